// registrations-check: makes a Windows installation tree with a large machine hive holding
// browser helper object registrations of known contents, and checks such a tree afterwards:
// both hives open, and every registration is whole at its browser place or in the quarantine
// area. For scripts/kill-test.sh, which kills the program at random moments of a block.
//
//   registrations-check make <root> <registrations> <megabytes of other keys>
//   registrations-check check <root> <registrations>
//
// "check" counts the temporary files a killed commit left beside the hives before it opens
// them (opening removes them), prints one line of figures, and exits 0 only when nothing was
// lost or torn.

#include <dirent.h>
#include <hivex.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveImageFile.h"

namespace fs = std::filesystem;
using reg::hive::ImageKey;

namespace {

const std::vector<std::string> kBrowser = {"Microsoft", "Windows", "CurrentVersion", "Explorer",
                                           "Browser Helper Objects"};
const std::string kQuarantine =
    "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\HKEY_LOCAL_MACHINE";

std::string idOf(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{0D1E2F30-4152-6374-8596-%012d}", i);
  return buf;
}

std::vector<std::uint8_t> blobOf(int i) {
  std::vector<std::uint8_t> b(20000);
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(k * 31 + i);
  return b;
}

// The registration `i` as it must be found.
ImageKey registration(int i) {
  ImageKey k{idOf(i),
             {{"Settings",
               {{"Deeper", {}, {{"Level", reg::dwordValue(static_cast<std::uint32_t>(i))}}}},
               {{"Mode", reg::stringValue(REG_SZ, "mode " + std::to_string(i))}}}},
             {{"", reg::stringValue(REG_SZ, "Kill Test Helper " + std::to_string(i))},
              {"NoExplorer", reg::dwordValue(1)},
              {"Blob", reg::RegValue{REG_BINARY, blobOf(i)}}}};
  return k;
}

std::string machineHive(const std::string& root) {
  return root + "/Windows/System32/config/SOFTWARE";
}
std::string userHive(const std::string& root) {
  return root + "/Users/User/NTUSER.DAT";
}

int make(const std::string& root, int count, int megabytes) {
  fs::create_directories(root + "/Windows/System32/config");
  fs::create_directories(root + "/Users/User");
  ImageKey helpers{kBrowser.back(), {}};
  for (int i = 0; i < count; ++i) helpers.subkeys.push_back(registration(i));
  ImageKey key = std::move(helpers);
  for (auto it = kBrowser.rbegin() + 1; it != kBrowser.rend(); ++it)
    key = ImageKey{*it, {std::move(key)}};
  // Other keys, in groups of 250 keys with a 1000-byte value each.
  ImageKey filler{"Filler", {}};
  const int keys = megabytes * 900;
  for (int g = 0; g * 250 < keys; ++g) {
    ImageKey group{"Group " + std::to_string(g), {}};
    for (int k = 0; k < 250 && g * 250 + k < keys; ++k)
      group.subkeys.push_back({"Key " + std::to_string(k),
                               {},
                               {{"Data", reg::RegValue{REG_BINARY, std::vector<std::uint8_t>(
                                                                       1000, std::uint8_t(k))}}}});
    filler.subkeys.push_back(std::move(group));
  }
  reg::hive::writeHiveImage(machineHive(root),
                            ImageKey{"ROOT", {std::move(key), std::move(filler)}});
  reg::hive::writeHiveImage(userHive(root), ImageKey{"ROOT", {}});
  std::printf("made %s: %lld bytes of machine hive\n", root.c_str(),
              static_cast<long long>(fs::file_size(machineHive(root))));
  return 0;
}

// Our temporary files beside a hive: ".<name>.XXXXXX".
int leftoversBeside(const std::string& hive) {
  const fs::path p(hive);
  const std::string prefix = "." + p.filename().string() + ".";
  int n = 0;
  for (const auto& e : fs::directory_iterator(p.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

// The key below `root` as a tree of names and values, compared with the expected registration.
bool same(reg::BackendKey& key, const ImageKey& expected) {
  const auto names = key.valueNames();
  if (names.size() != expected.values.size()) return false;
  for (const auto& [name, value] : expected.values)
    if (key.readValue(name) != value) return false;
  const auto subkeys = key.subkeyNames();
  if (subkeys.size() != expected.subkeys.size()) return false;
  for (const auto& sub : expected.subkeys) {
    auto child = key.openSubKey(sub.name, false);
    if (!child || !same(*child, sub)) return false;
  }
  return true;
}

int check(const std::string& root, int count) {
  const int leftovers = leftoversBeside(machineHive(root)) + leftoversBeside(userHive(root));
  for (const auto& hive : {machineHive(root), userHive(root)}) {
    hive_h* h = hivex_open(hive.c_str(), 0);
    if (!h) {
      std::printf("hivex cannot open %s\n", hive.c_str());
      return 2;
    }
    hivex_close(h);
  }
  int home = 0, blocked = 0, both = 0, lost = 0, torn = 0;
  try {
    reg::HiveRegistry hives({machineHive(root), userHive(root), ""});
    std::string browser = "\\SOFTWARE";
    for (const auto& part : kBrowser) browser += "\\" + part;
    auto browserKey = hives.openKey(HKEY_LOCAL_MACHINE, browser, false);
    auto quarantineKey = hives.openKey(HKEY_CURRENT_USER, kQuarantine, false);
    for (int i = 0; i < count; ++i) {
      const ImageKey expected = registration(i);
      auto atHome = browserKey ? browserKey->openSubKey(expected.name, false) : nullptr;
      auto inQuarantine = quarantineKey ? quarantineKey->openSubKey(expected.name, false) : nullptr;
      const bool homeWhole = atHome && same(*atHome, expected);
      const bool quarantineWhole = inQuarantine && same(*inQuarantine, expected);
      if ((atHome && !homeWhole) || (inQuarantine && !quarantineWhole)) ++torn;
      if (homeWhole && quarantineWhole)
        ++both;
      else if (homeWhole)
        ++home;
      else if (quarantineWhole)
        ++blocked;
      else
        ++lost;
    }
    std::printf(
        "registrations %d: at home %d, blocked %d, in both places %d, lost %d, torn %d; "
        "leftovers %d (removed on opening: %zu)\n",
        count, home, blocked, both, lost, torn, leftovers, hives.leftoversRemoved());
  } catch (const std::exception& e) {
    std::printf("the hives do not open: %s\n", e.what());
    return 2;
  }
  return lost == 0 && torn == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "make" && argc == 5)
      return make(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    if (command == "check" && argc == 4) return check(argv[2], std::stoi(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "registrations-check: %s\n", e.what());
    return 2;
  }
  std::fprintf(stderr,
               "usage: registrations-check make <root> <registrations> <megabytes>\n"
               "       registrations-check check <root> <registrations>\n");
  return 2;
}
