// Block and unblock on damaged hive files: random bytes in the header and in the cells, and the
// files cut off at every bin boundary. Every hive either opens and comes through a block and an
// unblock with nothing lost, still read by hivex, or is refused or opened read-only with a
// message naming it (and then never written). Run under the sanitizers by the test command;
// FERROWICK_DAMAGE_SEEDS raises the number of seeds for a longer run.

#include <gtest/gtest.h>
#include <hivex.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "pages/transfer.h"
#include "platform/registry/HiveRegistry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"

namespace {

namespace fs = std::filesystem;

const std::string kBrowser =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string kQuarantine =
    "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\HKEY_LOCAL_MACHINE";
const std::string kId = "{5E6F7081-92A3-B4C5-D6E7-F8091A2B3C4D}";

using testsupport::readFile;
using testsupport::writeFile;

// Everything hivex reads of a hive: "key path|value name|type|data" for each value and
// "key path|" for each key, the path below the root with names in upper case. Tolerant of
// damage: what does not read is left out; a key is visited once.
std::set<std::string> hivexReads(const std::string& file, bool* opened = nullptr) {
  std::set<std::string> out;
  hive_h* h = hivex_open(file.c_str(), 0);
  if (opened) *opened = h != nullptr;
  if (!h) return out;
  std::set<hive_node_h> seen;
  std::vector<std::pair<hive_node_h, std::string>> pending{{hivex_root(h), ""}};
  while (!pending.empty()) {
    auto [node, path] = pending.back();
    pending.pop_back();
    if (!node || !seen.insert(node).second) continue;
    out.insert(path + "|");
    if (hive_value_h* values = hivex_node_values(h, node)) {
      for (hive_value_h* v = values; *v; ++v) {
        char* key = hivex_value_key(h, *v);
        // A damaged type is any number: hivex is handed a plain integer, never the enum.
        std::uint32_t t = 0;
        std::size_t len = 0;
        char* data = hivex_value_value(h, *v, reinterpret_cast<hive_type*>(&t), &len);
        if (key && data)
          out.insert(path + "|" + key + "|" + std::to_string(t) + "|" + std::string(data, len));
        std::free(key);
        std::free(data);
      }
      std::free(values);
    }
    if (hive_node_h* children = hivex_node_children(h, node)) {
      for (hive_node_h* c = children; *c; ++c) {
        char* name = hivex_node_name(h, *c);
        if (name) {
          std::string upper = name;
          for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          pending.emplace_back(*c, path.empty() ? upper : path + "\\" + upper);
        }
        std::free(name);
      }
      std::free(children);
    }
  }
  hivex_close(h);
  return out;
}

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The entries of `reads` below `prefix` (a key path as hivexReads gives it), with the prefix
// taken off.
std::set<std::string> below(const std::set<std::string>& reads, const std::string& prefix) {
  std::set<std::string> out;
  for (const auto& e : reads)
    if (e.compare(0, prefix.size(), prefix) == 0 &&
        (e.size() > prefix.size() && (e[prefix.size()] == '|' || e[prefix.size()] == '\\')))
      out.insert(e.substr(prefix.size()));
  return out;
}

class TransferDamage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristineDir_ = (fs::temp_directory_path() / "damage-pristine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pristineDir_.data()), nullptr);
    reg::HiveFiles files{pristineDir_ + "/SOFTWARE", pristineDir_ + "/NTUSER.DAT", ""};
    reg::HiveRegistry::createEmptyHive(files.software);
    reg::HiveRegistry::createEmptyHive(files.ntuser);
    reg::HiveRegistry b(files);
    TRegistry r(b);
    // Several commits, so that the files hold several bins.
    for (int round = 0; round < 4; ++round) {
      reg::BatchScope batch(b);
      r.RootKey = HKEY_LOCAL_MACHINE;
      for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(r.OpenKey(
            "\\SOFTWARE\\Vendor " + std::to_string(round) + "\\App" + std::to_string(i), true));
        r.WriteString("Path", "C:\\Program Files\\App " + std::to_string(i) + "\\app.exe");
        r.WriteInteger("Version", round * 10 + i);
      }
      r.RootKey = HKEY_CURRENT_USER;
      ASSERT_TRUE(r.OpenKey("\\Software\\Settings " + std::to_string(round), true));
      r.WriteString("Theme", "blue " + std::to_string(round));
    }
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey(kBrowser + "\\" + kId, true));
    r.WriteString("", "Damage Test Helper");
    r.WriteInteger("NoExplorer", 1);
    std::vector<std::uint8_t> blob(20000);
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 13);
    r.WriteBinaryData("Blob", blob.data(), static_cast<int>(blob.size()));
    r.WriteRawValue("Sites", reg::RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}});
    ASSERT_TRUE(r.OpenKey(kBrowser + "\\" + kId + "\\Settings\\Deeper", true));
    r.WriteString("Mode", "deep");
    ASSERT_TRUE(r.OpenKey(kBrowser + "\\{OTHER}", true));
    r.WriteString("", "Another Helper");
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(kQuarantine + "\\{BLOCKED}", true));
    r.WriteString("", "Blocked Before");
  }
  static void TearDownTestSuite() { fs::remove_all(pristineDir_); }

  void SetUp() override {
    dir = (fs::temp_directory_path() / "damage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", ""};
  }
  void TearDown() override {
    reg::setActiveBackend(nullptr);
    fs::remove_all(dir);
  }

  // One damaged variant: the file `target` (the machine's or the user's hive) spoilt. Checks
  // everything the test promises; returns what happened ("refused", "read-only", "moved" ...).
  std::string tryVariant(const std::string& target, const std::string& spoilt) {
    fs::copy_file(pristineDir_ + "/SOFTWARE", files.software, fs::copy_options::overwrite_existing);
    fs::copy_file(pristineDir_ + "/NTUSER.DAT", files.ntuser, fs::copy_options::overwrite_existing);
    writeFile(target, spoilt);
    const std::string softwareBefore = readFile(files.software),
                      userBefore = readFile(files.ntuser);
    bool machineOpens = false, userOpens = false;
    const auto machine = hivexReads(files.software, &machineOpens),
               user = hivexReads(files.ntuser, &userOpens);

    std::shared_ptr<reg::HiveRegistry> hives;
    try {
      hives = std::make_shared<reg::HiveRegistry>(files);
    } catch (const reg::RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
      EXPECT_EQ(readFile(files.software), softwareBefore);
      EXPECT_EQ(readFile(files.ntuser), userBefore);
      return "refused";
    }
    reg::setActiveBackend(hives);
    const std::string machineRefusal = hives->changeRefusal(HKEY_LOCAL_MACHINE, kBrowser).english();
    const std::string userRefusal = hives->changeRefusal(HKEY_CURRENT_USER, kQuarantine).english();
    for (const auto* why : {&machineRefusal, &userRefusal})
      if (!why->empty()) EXPECT_NE(why->find(target), std::string::npos) << *why;

    // The page's block and unblock: a copy, and the deletion of the source once it is whole.
    std::string outcome = "not moved";
    const auto move = [&](bool block) {
      const RegRoot from = block ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
      const RegRoot to = block ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
      const std::string& fromKey = block ? kBrowser : kQuarantine;
      const std::string& toKey = block ? kQuarantine : kBrowser;
      if (!CopyRegistrySubKey(reg::RegView::Default, from, to, fromKey, toKey, kId)) return false;
      try {
        TRegistry r;
        r.RootKey = from;
        return r.OpenKey(fromKey, false) && r.DeleteSubKey(kId);
      } catch (const reg::RegistryError&) {
        return false;
      }
    };
    if (move(true)) outcome = move(false) ? "moved and back" : "moved";
    reg::setActiveBackend(nullptr);
    hives.reset();

    // A hive that must not be written was not.
    if (!machineRefusal.empty()) EXPECT_EQ(readFile(files.software), softwareBefore);
    if (!userRefusal.empty()) EXPECT_EQ(readFile(files.ntuser), userBefore);
    if (!machineRefusal.empty() || !userRefusal.empty()) outcome += ", read-only";

    // A hive hivex cannot open may still be read (it is read a cell at a time), but it is never
    // written: no new version of it would read back.
    if (!machineOpens) EXPECT_EQ(readFile(files.software), softwareBefore);
    if (!userOpens) EXPECT_EQ(readFile(files.ntuser), userBefore);
    if (!machineOpens || !userOpens) return outcome + ", hivex cannot open it";

    // hivex opens both, and nothing it read before is lost: the registration whole at one place.
    bool opened = false;
    const auto machineAfter = hivexReads(files.software, &opened);
    EXPECT_TRUE(opened) << "hivex cannot open the machine's hive";
    const auto userAfter = hivexReads(files.ntuser, &opened);
    EXPECT_TRUE(opened) << "hivex cannot open the user's hive";
    const std::string browserPath =
        upper(kBrowser.substr(1)).substr(std::string("SOFTWARE\\").size());
    const std::string registration = browserPath + "\\" + upper(kId);
    const std::string quarantined = upper(kQuarantine.substr(1)) + "\\" + upper(kId);
    const auto whole = below(machine, registration);
    for (const auto& e : machine)
      if (e.compare(0, registration.size(), registration) != 0)
        EXPECT_TRUE(machineAfter.count(e)) << "lost from the machine's hive: " << e;
    for (const auto& e : user)
      EXPECT_TRUE(userAfter.count(e)) << "lost from the user's hive: " << e;
    const bool atHome = below(machineAfter, registration) == whole;
    const bool inQuarantine = below(userAfter, quarantined) == whole;
    EXPECT_TRUE(atHome || inQuarantine) << "the registration is not whole at either place";
    return outcome;
  }

  static int seeds(int fallback) {
    const char* n = std::getenv("FERROWICK_DAMAGE_SEEDS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
  }

  static std::string pristineDir_;
  std::string dir;
  reg::HiveFiles files;
};

std::string TransferDamage::pristineDir_;

TEST_F(TransferDamage, RandomBytesInTheHeaders) {
  std::map<std::string, int> outcomes;
  std::mt19937 random(20240601);
  const int n = seeds(60);
  for (int seed = 0; seed < n; ++seed) {
    const std::string& target = seed % 2 ? files.ntuser : files.software;
    std::string bytes = readFile(pristineDir_ + (seed % 2 ? "/NTUSER.DAT" : "/SOFTWARE"));
    const int count = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k)
      bytes[random() % 0x200] = static_cast<char>(random());  // the fields and the checksum
    SCOPED_TRACE("seed " + std::to_string(seed));
    ++outcomes[tryVariant(target, bytes)];
  }
  for (const auto& [what, times] : outcomes) std::printf("  %s: %d\n", what.c_str(), times);
}

TEST_F(TransferDamage, RandomHeaderFieldsUnderACorrectChecksum) {
  std::map<std::string, int> outcomes;
  std::mt19937 random(20240603);
  const int n = seeds(60);
  for (int seed = 0; seed < n; ++seed) {
    const std::string& target = seed % 2 ? files.ntuser : files.software;
    std::string bytes = readFile(pristineDir_ + (seed % 2 ? "/NTUSER.DAT" : "/SOFTWARE"));
    // Sequence numbers, versions, type, format, root, length: what a damaged header gets wrong.
    const int count = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < count; ++k) bytes[4 + random() % 0x2C] = static_cast<char>(random());
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::uint32_t sum = 0;
    for (int i = 0; i < 0x1FC; i += 4)
      sum ^= block[i] | block[i + 1] << 8 | block[i + 2] << 16 |
             static_cast<std::uint32_t>(block[i + 3]) << 24;
    for (int i = 0; i < 4; ++i) block[0x1FC + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    SCOPED_TRACE("seed " + std::to_string(seed));
    ++outcomes[tryVariant(target, bytes)];
  }
  for (const auto& [what, times] : outcomes) std::printf("  %s: %d\n", what.c_str(), times);
}

TEST_F(TransferDamage, RandomBytesInTheCells) {
  std::map<std::string, int> outcomes;
  std::mt19937 random(20240602);
  const int n = seeds(150);
  for (int seed = 0; seed < n; ++seed) {
    const std::string& target = seed % 3 == 2 ? files.ntuser : files.software;
    std::string bytes = readFile(pristineDir_ + (seed % 3 == 2 ? "/NTUSER.DAT" : "/SOFTWARE"));
    const int count = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < count; ++k)
      bytes[0x1000 + random() % (bytes.size() - 0x1000)] = static_cast<char>(random());
    SCOPED_TRACE("seed " + std::to_string(seed));
    ++outcomes[tryVariant(target, bytes)];
  }
  for (const auto& [what, times] : outcomes) std::printf("  %s: %d\n", what.c_str(), times);
  EXPECT_GT(outcomes["moved and back"], 0) << "most damage spares the registration";
}

TEST_F(TransferDamage, FilesCutOffAtEveryBinBoundary) {
  for (const std::string name : {"SOFTWARE", "NTUSER.DAT"}) {
    const std::string whole = readFile(pristineDir_ + "/" + name);
    const std::string& target = name == "SOFTWARE" ? files.software : files.ntuser;
    int bins = 0;
    for (std::size_t at = 0x1000; at + 12 <= whole.size();) {
      ++bins;
      SCOPED_TRACE(name + " cut at " + std::to_string(at));
      EXPECT_EQ(tryVariant(target, whole.substr(0, at)), "refused");
      const std::uint32_t size =
          static_cast<std::uint8_t>(whole[at + 8]) | static_cast<std::uint8_t>(whole[at + 9]) << 8 |
          static_cast<std::uint8_t>(whole[at + 10]) << 16 |
          static_cast<std::uint32_t>(static_cast<std::uint8_t>(whole[at + 11])) << 24;
      if (size == 0) break;
      at += size;
    }
    EXPECT_GE(bins, 3) << name;
  }
}

TEST_F(TransferDamage, WrittenHivesReadCleanlyWithTheOutsideParsers) {
  // An undamaged pair through the whole round, checked with the parsers we did not write.
  EXPECT_EQ(tryVariant(files.software, readFile(pristineDir_ + "/SOFTWARE")), "moved and back");
  testsupport::expectReadableByOutsideParsers(files.software);
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

}  // namespace
