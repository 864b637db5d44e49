// Looking keys up in hive files by their stored subkey lists, and reading keys and values from
// the file a cell at a time: the same answers as listing every subkey would give, on lists as
// Windows writes them and on lists that are not (unsorted, split, without hashes), and the same
// names, types and data as hivex reads.
#include <hivex.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveFile.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "platform/text/CaseFold.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;
using reg::HiveRegistry;
using reg::RegValue;
using reg::hive::ImageKey;

namespace {

using testsupport::le32;
using testsupport::readFile;
using testsupport::setLe32;
using testsupport::writeFile;
std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8);
}

RegValue text(const std::string& s) {
  return RegValue{REG_SZ, std::vector<std::uint8_t>(s.begin(), s.end())};
}

// The names of the listed keys: ASCII, Latin-1 (stored as one byte a letter), and letters that
// need UTF-16 in the hive; and a name with a "\" in it beside the key and subkey it would name
// as a path.
std::vector<std::string> listedNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        names.push_back("{Class-" + n + "}");
        break;
      case 1:
        names.push_back("\xC3\x84pfel-" + n);  // "Äpfel-"
        break;
      default:
        names.push_back("\xD0\x96\xD1\x83\xD0\xBA-" + n);  // "Жук-"
    }
  }
  names.push_back("Tail\\Sub");
  return names;
}

// Every listed key holds its own name in the value "id"; "Tail" holds a subkey "Sub".
ImageKey listHive(const std::vector<std::string>& names) {
  ImageKey list{"List", {}};
  for (const auto& n : names) list.subkeys.push_back({n, {}, {{"id", text(n)}}});
  list.subkeys.push_back(
      {"Tail", {{"Sub", {}, {{"id", text("Tail, Sub")}}}}, {{"id", text("Tail")}}});
  return ImageKey{"ROOT", {{"Software", {std::move(list)}}}};
}

// Other spellings of a name that must find the same key.
std::vector<std::string> spellings(const std::string& name) {
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
  std::vector<std::string> out{name, text::upperCase(name), lower};
  // Lower-case non-ASCII letters: "äpfel", "жук".
  if (name.rfind("\xC3\x84", 0) == 0) out.push_back("\xC3\xA4" + lower.substr(2));
  if (name.rfind("\xD0\x96", 0) == 0) out.push_back("\xD0\xB6" + lower.substr(2));
  return out;
}

// The file offset of the subkey list of the key at `path` (parts below the root).
std::size_t listOffset(const std::string& file, std::initializer_list<const char*> path) {
  hive_h* h = hivex_open(file.c_str(), 0);
  if (!h) return 0;
  hive_node_h node = hivex_root(h);
  for (const char* part : path) node = node ? hivex_node_get_child(h, node, part) : 0;
  hivex_close(h);
  if (!node) return 0;
  const std::string bytes = readFile(file);
  return le32(bytes, node + 4 + 0x1C) + 0x1000;
}

// Ways a subkey list may be stored. Each takes the file's bytes and the list's file offset.
using Spoil = std::function<void(std::string&, std::size_t)>;

// Moves the last entry of an lh or lf leaf to its front: out of order, hashes kept with entries.
void rotateLeaf(std::string& b, std::size_t leaf) {
  const std::size_t n = le16(b, leaf + 6);
  const std::string entries = b.substr(leaf + 8, 8 * n);
  b.replace(leaf + 8, 8 * n, entries.substr(8 * (n - 1)) + entries.substr(0, 8 * (n - 1)));
}

const Spoil kAsWritten = [](std::string&, std::size_t) {};
const Spoil kUnsortedLh = [](std::string& b, std::size_t list) { rotateLeaf(b, list); };
// An lf leaf: hints in place of the hashes (here wrong ones), out of order.
const Spoil kUnsortedLf = [](std::string& b, std::size_t list) {
  rotateLeaf(b, list);
  b[list + 5] = 'f';
  for (std::size_t i = 0; i < le16(b, list + 6); ++i) setLe32(b, list + 12 + 8 * i, 0x3F3F3F3F);
};
// An li leaf (cells only, no hashes), out of order.
const Spoil kUnsortedLi = [](std::string& b, std::size_t list) {
  rotateLeaf(b, list);
  const std::size_t n = le16(b, list + 6);
  std::string cells;
  for (std::size_t i = 0; i < n; ++i) cells += b.substr(list + 8 + 8 * i, 4);
  b[list + 5] = 'i';
  b.replace(list + 8, 4 * n, cells);
};
// An ri list whose leaves are out of order.
const Spoil kRiLeavesSwapped = [](std::string& b, std::size_t list) {
  ASSERT_EQ(b.substr(list + 4, 2), "ri");
  const std::uint32_t first = le32(b, list + 8);
  const std::size_t last = list + 8 + 4 * (le16(b, list + 6) - 1);
  setLe32(b, list + 8, le32(b, last));
  setLe32(b, last, first);
};
// A wrong hash on one entry of a list in order: the search by name still finds it.
const Spoil kWrongHashInOrder = [](std::string& b, std::size_t list) {
  setLe32(b, list + 12 + 8 * 3, le32(b, list + 12 + 8 * 3) ^ 0x5A5A5A5A);
};

// Every entry of the list (of each leaf under an ri list) stored with the hash of the first
// name: the hashes pile up in one group, which a lookup does not go through, and every other
// name's hash is held by none; the search by name still finds every key of a list in order.
const Spoil kOneHashForAll = [](std::string& b, std::size_t list) {
  const std::uint32_t hash = reg::hive::nameHash(listedNames(1).front());
  std::vector<std::size_t> leaves{list};
  if (b.substr(list + 4, 2) == "ri") {
    leaves.clear();
    for (std::size_t i = 0; i < le16(b, list + 6); ++i)
      leaves.push_back(le32(b, list + 8 + 4 * i) + 0x1000);
  }
  for (std::size_t leaf : leaves) {
    ASSERT_EQ(b.substr(leaf + 4, 2), "lh");
    for (std::size_t i = 0; i < le16(b, leaf + 6); ++i) setLe32(b, leaf + 12 + 8 * i, hash);
  }
};

// The same spoiling done to every leaf under an ri list.
Spoil underIndex(Spoil leafSpoil) {
  return [leafSpoil](std::string& b, std::size_t list) {
    ASSERT_EQ(b.substr(list + 4, 2), "ri");
    for (std::size_t i = 0; i < le16(b, list + 6); ++i)
      leafSpoil(b, le32(b, list + 8 + 4 * i) + 0x1000);
  };
}

class HiveLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "hive-lookup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", dir + "/UsrClass.dat"};
    for (const auto& f : {files.software, files.usrclass}) HiveRegistry::createEmptyHive(f);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Every listed name found in every spelling, as the key of that name; "Tail\Sub" as one name;
  // names not there not found. `when` says at which point of the test it is checked.
  static void expectLookups(reg::RegistryBackend& b, const std::vector<std::string>& names,
                            const std::string& when) {
    auto list = b.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
    ASSERT_TRUE(list) << when;
    for (const auto& n : names) {
      for (const auto& s : spellings(n)) {
        auto key = list->openSubKey(s, false);
        ASSERT_TRUE(key) << when << ": " << s;
        auto id = key->readValue("id");
        ASSERT_TRUE(id) << when << ": " << s;
        EXPECT_EQ(std::string(id->data.begin(), id->data.end()), n) << when << ": " << s;
      }
    }
    for (const std::string missing :
         {"{Class-99999}", "\xC3\xA4pfel-x", "\xD0\xB6\xD1\x83\xD0\xBA-", "Tail\\Other", " "})
      EXPECT_FALSE(list->openSubKey(missing, false)) << when << ": " << missing;
    auto sub = list->openSubKey("Tail", false);
    ASSERT_TRUE(sub && sub->openSubKey("sub", false)) << when;
    auto id = sub->openSubKey("sub", false)->readValue("id");
    ASSERT_TRUE(id);
    EXPECT_EQ(std::string(id->data.begin(), id->data.end()), "Tail, Sub") << when;
  }

  std::string dir;
  reg::HiveFiles files;
};

TEST_F(HiveLookup, EveryStoredListFindsWhatListingWouldFind) {
  struct Case {
    const char* what;
    int count;  // above 512 the writer splits the list under an ri list
    Spoil spoil;
  };
  const Case cases[] = {
      {"an lh list as written", 40, kAsWritten},
      {"an lh list out of order", 40, kUnsortedLh},
      {"an lf list out of order", 40, kUnsortedLf},
      {"an li list out of order", 40, kUnsortedLi},
      {"an lh list with a wrong hash", 40, kWrongHashInOrder},
      {"an ri list as written", 1500, kAsWritten},
      {"an ri list with its leaves out of order", 1500, kRiLeavesSwapped},
      {"an lh list whose entries all hold one hash", 40, kOneHashForAll},
      {"an ri list whose entries all hold one hash", 1500, kOneHashForAll},
      {"an ri list of lh leaves out of order", 1500, underIndex(kUnsortedLh)},
      {"an ri list of lf leaves out of order", 1500, underIndex(kUnsortedLf)},
      {"an ri list of li leaves out of order", 1500, underIndex(kUnsortedLi)},
      {"an ri list with a wrong hash in each leaf", 1500, underIndex(kWrongHashInOrder)},
      {"an ri list out of order, its leaves too", 1500,
       [](std::string& b, std::size_t list) {
         kRiLeavesSwapped(b, list);
         underIndex(kUnsortedLh)(b, list);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto names = listedNames(c.count);
    reg::hive::writeHiveImage(files.ntuser, listHive(names));
    std::string bytes = readFile(files.ntuser);
    const std::size_t list = listOffset(files.ntuser, {"Software", "List"});
    ASSERT_NE(list, 0u);
    c.spoil(bytes, list);
    writeFile(files.ntuser, bytes);

    // Looked up before the key is listed, then listed, then looked up again.
    HiveRegistry b(files);
    expectLookups(b, names, "before listing");
    auto listed = b.openKey(HKEY_CURRENT_USER, "\\Software\\List", false)->subkeyNames();
    std::vector<std::string> expected = names;
    expected.push_back("Tail");
    std::set<std::string> got(listed.begin(), listed.end());
    EXPECT_EQ(got, std::set<std::string>(expected.begin(), expected.end()));
    expectLookups(b, names, "after listing");

    // The memory backend holding the same keys answers alike (it makes no key whose name holds
    // a "\", which only a hive written by other hands can hold).
    std::vector<std::string> made;
    std::copy_if(names.begin(), names.end(), std::back_inserter(made),
                 [](const std::string& n) { return n.find('\\') == std::string::npos; });
    reg::MemoryRegistry memory;
    for (const auto& n : made) {
      auto key = memory.openKey(HKEY_CURRENT_USER, "\\Software\\List\\" + n, true);
      ASSERT_TRUE(key) << n;
      key->writeValue("id", text(n));
    }
    auto tail = memory.openKey(HKEY_CURRENT_USER, "\\Software\\List\\Tail", true);
    ASSERT_TRUE(tail);
    tail->writeValue("id", text("Tail"));
    tail->openSubKey("Sub", true)->writeValue("id", text("Tail, Sub"));
    expectLookups(memory, made, "memory backend");
  }
}

TEST_F(HiveLookup, KeysFoundBeforeTheirParentIsListedStayTheSameKeys) {
  const auto names = listedNames(600);
  reg::hive::writeHiveImage(files.ntuser, listHive(names));
  {
    HiveRegistry b(files);
    auto found = b.openKey(HKEY_CURRENT_USER, "\\Software\\List\\{class-300}", false);
    ASSERT_TRUE(found);
    // Listing the parent, adding a key beside it, then changing the key found first.
    auto list = b.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
    EXPECT_EQ(list->subkeyNames().size(), names.size() + 1);
    ASSERT_TRUE(list->openSubKey("{Class-New}", true));
    EXPECT_TRUE(found->writeValue("changed", reg::dwordValue(7)));
    EXPECT_TRUE(list->deleteSubKey("{CLASS-303}"));
  }
  HiveRegistry again(files);
  auto list = again.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
  EXPECT_EQ(list->subkeyNames().size(), names.size() + 1);
  EXPECT_TRUE(list->openSubKey("{class-new}", false));
  EXPECT_FALSE(list->openSubKey("{class-303}", false));
  auto changed = list->openSubKey("{Class-300}", false);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->readValue("changed"), reg::dwordValue(7));
  EXPECT_EQ(changed->valueNames(), (std::vector<std::string>{"id", "changed"}));
}

// Lookups in a list of 1,500 keys (split under an ri list) that is not listed, within one
// session in which the file is committed anew several times: each new version is searched as
// it is, never by what was gathered from the one before.
TEST_F(HiveLookup, LookupsFollowEachCommittedVersion) {
  const auto names = listedNames(1500);
  reg::hive::writeHiveImage(files.ntuser, listHive(names));
  HiveRegistry b(files);
  const auto lookupAll = [&](const std::string& when, const std::set<std::string>& gone) {
    auto list = b.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
    ASSERT_TRUE(list) << when;
    for (std::size_t i = 0; i < names.size(); i += 7) {
      const auto key = list->openSubKey(text::upperCase(names[i]), false);
      ASSERT_EQ(bool(key), !gone.count(names[i])) << when << ": " << names[i];
      if (!key) continue;
      auto id = key->readValue("id");
      ASSERT_TRUE(id) << when << ": " << names[i];
      EXPECT_EQ(std::string(id->data.begin(), id->data.end()), names[i]) << when;
    }
    EXPECT_FALSE(list->openSubKey("{Class-99999}", false)) << when;
  };
  lookupAll("as written", {});
  // A value changed under a key of the list: committed, the list itself not listed.
  auto found = b.openKey(HKEY_CURRENT_USER, "\\Software\\List\\" + names[700], false);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->writeValue("changed", reg::dwordValue(1)));
  lookupAll("after a value was changed", {});
  // A key added beside them and one deleted: the list is written anew.
  auto list = b.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
  ASSERT_TRUE(list->openSubKey("{Class-New}", true));
  EXPECT_TRUE(list->deleteSubKey(names[7]));
  lookupAll("after a key was added and one deleted", {names[7]});
  HiveRegistry again(files);
  auto reread = again.openKey(HKEY_CURRENT_USER, "\\Software\\List", false);
  ASSERT_TRUE(reread);
  EXPECT_TRUE(reread->openSubKey("{class-new}", false));
  EXPECT_FALSE(reread->openSubKey(names[7], false));
  for (std::size_t i = 0; i < names.size(); i += 11)
    EXPECT_EQ(bool(reread->openSubKey(names[i], false)), i != 7) << names[i];
  auto changed = reread->openSubKey(names[700], false);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->readValue("changed"), reg::dwordValue(1));
}

// Everything hivex reads from the hive, walked from its root: keys by path, each value's name,
// type and data (strings as the program reads them), in their stored order.
std::vector<std::string> hivexWalk(const std::string& file) {
  std::vector<std::string> out;
  hive_h* h = hivex_open(file.c_str(), 0);
  if (!h) return {"hivex cannot open it"};
  std::vector<std::pair<hive_node_h, std::string>> pending{{hivex_root(h), ""}};
  while (!pending.empty()) {
    auto [node, path] = pending.back();
    pending.pop_back();
    out.push_back("key " + path);
    hive_value_h* values = hivex_node_values(h, node);
    for (hive_value_h* v = values; v && *v; ++v) {
      char* name = hivex_value_key(h, *v);
      // Types outside hivex's enumeration are carried as the 32-bit number stored.
      std::uint32_t type = 0;
      static_assert(sizeof(hive_type) == sizeof type);
      std::size_t len = 0;
      char* data = hivex_value_value(h, *v, reinterpret_cast<hive_type*>(&type), &len);
      const RegValue value = reg::hive::fromHiveData(type, data ? data : "", data ? len : 0);
      out.push_back(path + "|" + (name ? name : "?") + "|" + std::to_string(value.type) + "|" +
                    std::string(value.data.begin(), value.data.end()));
      std::free(name);
      std::free(data);
    }
    std::free(values);
    hive_node_h* children = hivex_node_children(h, node);
    std::vector<std::pair<hive_node_h, std::string>> below;
    for (hive_node_h* c = children; c && *c; ++c) {
      char* name = hivex_node_name(h, *c);
      below.emplace_back(*c, path + "\\" + (name ? name : "?"));
      std::free(name);
    }
    std::free(children);
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
  hivex_close(h);
  return out;
}

std::vector<std::string> backendWalk(reg::RegistryBackend& b) {
  std::vector<std::string> out;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    out.push_back("key " + path);
    auto key = b.openKey(HKEY_CURRENT_USER, path, false);
    if (!key) {
      out.push_back("cannot open " + path);
      continue;
    }
    for (const auto& name : key->valueNames()) {
      auto value = key->readValue(name);
      out.push_back(path + "|" + name + "|" + (value ? std::to_string(value->type) : "?") + "|" +
                    (value ? std::string(value->data.begin(), value->data.end()) : ""));
    }
    const auto names = key->subkeyNames();
    for (auto it = names.rbegin(); it != names.rend(); ++it) pending.push_back(path + "\\" + *it);
  }
  return out;
}

TEST_F(HiveLookup, KeysAndValuesReadAsHivexReadsThem) {
  const auto bytes = [](std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
  };
  // Data of every size class: none, inline (up to 4 bytes), one cell, and big-data segments.
  std::vector<std::pair<std::string, RegValue>> values = {
      {"", text("default")},
      {"text", text("Gr\xC3\xBC\xC3\x9F"
                    "e \xE2\x82\xAC")},
      {"expand", RegValue{REG_EXPAND_SZ, {'%', 'X', '%'}}},
      {"multi", RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}}},
      {"dword", reg::dwordValue(0x01020304)},
      {"\xC3\x84nderung", reg::dwordValue(5)},
      {"\xD0\x96", RegValue{REG_BINARY, bytes(3, 1)}},
      {"empty", RegValue{REG_BINARY, {}}},
      {"one", RegValue{REG_BINARY, bytes(1, 2)}},
      {"four", RegValue{REG_BINARY, bytes(4, 3)}},
      {"five", RegValue{REG_BINARY, bytes(5, 4)}},
      {"segment", RegValue{REG_BINARY, bytes(16344, 5)}},
      {"past a segment", RegValue{REG_BINARY, bytes(16345, 6)}},
      {"big", RegValue{REG_BINARY, bytes(100000, 7)}},
      {"unknown type", RegValue{0x12345, bytes(9, 8)}},
  };
  ImageKey many{"Many", {}};
  for (int i = 0; i < 700; ++i) many.subkeys.push_back({"K" + std::to_string(i), {}});
  ImageKey root{"ROOT",
                {{"Software",
                  {{"Values", {}, values},
                   std::move(many),
                   {"\xC3\x89t\xC3\xA9", {{"\xCE\xA9mega", {}, {{"x", text("y")}}}}}}}}};
  reg::hive::writeHiveImage(files.ntuser, root);

  HiveRegistry b(files);
  const auto ours = backendWalk(b);
  EXPECT_EQ(ours, hivexWalk(files.ntuser));
  EXPECT_GT(ours.size(), 700u);
}

}  // namespace

TEST_F(HiveLookup, TwoSubkeysOfOneNameKeepTheHiveFromBeingWritten) {
  const std::string aUmlaut = "\xC3\x84", aUmlautLower = "\xC3\xA4";
  const std::vector<std::vector<std::string>> siblings = {
      {"Dup", "Other", "DUP"},
      {aUmlaut + "b", "x", aUmlautLower + "B"},
      {"Same", "Same"},
  };
  // The list as written (sorted, the two side by side) and out of order (its last entry first).
  for (const Spoil& spoil : {kAsWritten, kUnsortedLh}) {
    for (const auto& names : siblings) {
      SCOPED_TRACE(names.front());
      ImageKey software{"Software", {}};
      for (const auto& n : names) software.subkeys.push_back({n, {}});
      // Many siblings of other names around them, so that the two are far apart in the list.
      for (int i = 0; i < 300; ++i) software.subkeys.push_back({"K" + std::to_string(i), {}});
      reg::hive::writeHiveImage(files.ntuser, ImageKey{"ROOT", {std::move(software)}});
      std::string bytes = readFile(files.ntuser);
      spoil(bytes, listOffset(files.ntuser, {"Software"}));
      writeFile(files.ntuser, bytes);
      HiveRegistry b(files);
      const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
      EXPECT_NE(why.find("have the same name"), std::string::npos) << why;
      EXPECT_NE(why.find(files.ntuser), std::string::npos) << why;
      EXPECT_THROW(b.openKey(HKEY_CURRENT_USER, "\\Software\\K1", false)
                       ->writeValue("v", reg::dwordValue(1)),
                   reg::RegistryError);
      EXPECT_EQ(readFile(files.ntuser), bytes);
    }
    // Names that only look alike are not the same name, in order or not.
    ImageKey software{"Software", {{"Dup", {}}, {"Dup ", {}}, {"D\xC3\xBCp", {}}, {"DUP_", {}}}};
    reg::hive::writeHiveImage(files.ntuser, ImageKey{"ROOT", {std::move(software)}});
    std::string bytes = readFile(files.ntuser);
    spoil(bytes, listOffset(files.ntuser, {"Software"}));
    writeFile(files.ntuser, bytes);
    HiveRegistry b(files);
    EXPECT_EQ(b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english(), "");
  }
}
