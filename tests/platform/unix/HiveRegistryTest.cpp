// The hive backend beyond the shared registry cases: files on disk, faults, the merged classes
// root and very large keys.
#include <fcntl.h>
#include <hivex.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/unix/Privileges.h"

namespace fs = std::filesystem;
using reg::HiveRegistry;
using reg::RegValue;

namespace {

using testsupport::le32;
using testsupport::readFile;
using testsupport::writeFile;

// Runs hivexsh on a hive with the given commands on its input; returns what it printed.
// HOME is the hive's folder, so no start-up file of the user running the tests takes part.
std::string hivexsh(const std::string& hive, const std::string& commands, int* status) {
  // The commands go through a file beside the hive because popen in "r" mode gives this process
  // only the output end of the pipe. The file is deleted after the run, so it doesn't remain in
  // the folder.
  const std::string script = hive + ".commands";
  const std::string folder = fs::path(hive).parent_path().string();
  writeFile(script, commands);
  // The paths stand in single quotes for the shell, so spaces in them do no harm. 2>&1 merges the
  // error messages into the output, so a failed run shows its reason where the callers print
  // `out`.
  FILE* p = ::popen(
      ("HOME='" + folder + "' hivexsh '" + hive + "' < '" + script + "' 2>&1").c_str(), "r");
  std::string out;
  // With no process started there is nothing to wait for. The status -1 then differs from the 0
  // that the callers expect.
  if (!p) {
    *status = -1;
    return out;
  }
  // fread returns 0 at the end of the pipe, which ends the loop. pclose must follow the reading:
  // it waits for the shell and gives its wait status, which is 0 only when the shell exited
  // normally with code 0.
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  *status = ::pclose(p);
  ::unlink(script.c_str());
  return out;
}

// Gives each test a temporary folder of its own with three empty hives in it. A registry opened by
// a test works on these real files, so a second registry opened on the same `files` shows what has
// reached the disk.
class HiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so `dir` holds the real folder name only after the
    // call. The file paths must be built after it.
    dir = (fs::temp_directory_path() / "hive-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", dir + "/UsrClass.dat"};
    for (const auto& f : {files.software, files.ntuser, files.usrclass})
      HiveRegistry::createEmptyHive(f);
  }
  // The folder's mode is restored first. A test that made the folder read-only and stopped early
  // would otherwise keep remove_all from deleting the files in it.
  void TearDown() override {
    ::chmod(dir.c_str(), 0700);
    fs::remove_all(dir);
  }
  // Names in the folder other than the three hives (left-over temporary files).
  std::vector<std::string> strayFiles() const {
    // The directory iterator promises no order. The tests compare the result only with an empty
    // list, so it is not sorted here.
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "SOFTWARE" && name != "NTUSER.DAT" && name != "UsrClass.dat")
        stray.push_back(name);
    }
    return stray;
  }

  std::string dir;
  // A test may still change a path here, for instance to leave out the user classes, as long as it
  // does so before it builds its HiveRegistry.
  reg::HiveFiles files;
};

TEST_F(HiveTest, KeysAndValuesPersistAcrossReopening) {
  // The order of this list matters: the values are written in it, and the names must come back in
  // it. It includes the unnamed default value, a value without data and a type number outside the
  // usual REG_ set, whose three bytes must come back untouched.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"", reg::stringValue(REG_SZ, "default")},
      {"Gr\xC3\xBCn \xE2\x82\xAC", reg::stringValue(REG_SZ, "\xD0\x96 gr\xC3\xBCn")},
      {"expand", reg::stringValue(REG_EXPAND_SZ, "%SystemRoot%\\a.dll")},
      {"multi", RegValue{REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}}},
      {"dword", reg::dwordValue(7)},
      {"empty", RegValue{REG_BINARY, {}}},
      {"odd type", RegValue{0x7777, {1, 2, 3}}},
  };
  const std::string user = "\\Software\\Test\\\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87 \xC3\xA9t\xC3\xA9";
  {
    // The block ends this registry before the next one opens, so what is read further down can
    // come only from the files.
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(user, true));
    for (const auto& [name, v] : values) r.WriteRawValue(name, v);
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Vendor\\Zeta", true));
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Vendor\\alpha", true));
    r.WriteInteger("n", 5);
  }
  HiveRegistry again(files);
  TRegistry r(again);
  r.RootKey = HKEY_CURRENT_USER;
  // Looked up in another letter case, Cyrillic included.
  ASSERT_TRUE(
      r.OpenKeyReadOnly("\\SOFTWARE\\TEST\\\xD0\xBA\xD0\x9B\xD0\xAE\xD0\xA7 \xC3\x89T\xC3\x89"));
  std::vector<std::string> names;
  for (const auto& [name, v] : values) {
    names.push_back(name);
    EXPECT_EQ(r.ReadRawValue(name), v) << name;
  }
  // Value names are listed in the order they were written, unlike subkey names, which are sorted.
  EXPECT_EQ(r.GetValueNames(), names);
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\SOFTWARE\\Vendor"));
  // Zeta was created first but alpha is listed first, because names compare without regard to
  // case: ALPHA comes before ZETA. A plain byte comparison would put the capital Z before the
  // small a.
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"alpha", "Zeta"}));
  // Without a leading backslash the name is looked up below the key that is open now, here
  // \SOFTWARE\Vendor.
  ASSERT_TRUE(r.OpenKeyReadOnly("alpha"));
  EXPECT_EQ(r.ReadInteger("n"), 5);
}

TEST_F(HiveTest, HivexshReadsWhatTheProgramWrote) {
  {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Tollery Test\\\xC3\x84rger \xE2\x82\xAC", true));
    r.WriteString("", "the default");
    r.WriteString("Gr\xC3\xBCn", "gr\xC3\xBCn \xD0\x96");
    r.WriteInteger("n", 42);
    r.WriteBinaryData("b", "\x01\x02\x03", 3);
    r.WriteExpandString("e", "%SystemRoot%\\x");
    // In memory a multi-string is held as narrow text with its zero bytes: a, 0, b, 0, 0. The hive
    // stores each of these as a UTF-16 unit, so the five bytes become the ten that hivexsh prints
    // below.
    r.WriteRawValue("m", RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}});
    ASSERT_TRUE(r.OpenKey("\\Software\\Tollery Test\\Beta", true));
  }
  int status = 0;
  std::string out = hivexsh(files.ntuser, "cd \\Software\\Tollery Test\nls\n", &status);
  EXPECT_EQ(status, 0) << out;
  // ls shows the keys in the order of the list in the file. Beta comes first although it was
  // created second, since B is 0x42 and A-umlaut is 0xC4.
  EXPECT_EQ(out, "Beta\n\xC3\x84rger \xE2\x82\xAC\n");
  out = hivexsh(files.ntuser, "cd \\Software\\Tollery Test\\\xC3\x84rger \xE2\x82\xAC\nlsval\n",
                &status);
  EXPECT_EQ(status, 0) << out;
  // hivexsh prints the default value as "@", the number 42 as the hexadecimal 2a, and a backslash
  // in a string doubled. The types without a form of their own appear as hex or str with the type
  // number in parentheses: 3 for binary, 2 for an expandable string, 7 for a multi-string.
  EXPECT_EQ(out,
            "\"@\"=\"the default\"\n"
            "\"Gr\xC3\xBCn\"=\"gr\xC3\xBCn \xD0\x96\"\n"
            "\"n\"=dword:0000002a\n"
            "\"b\"=hex(3):01,02,03\n"
            "\"e\"=str(2):\"%SystemRoot%\\\\x\"\n"
            "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\n");
  // A new empty hive opens too, with nothing in it.
  out = hivexsh(files.software, "ls\nlsval\n", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
}

TEST_F(HiveTest, StringsAreStoredAsUtf16InTheHive) {
  {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\K", true));
    r.WriteString("s", "\xC3\xA4\xE2\x82\xAC");
  }
  // The file is opened with hivex and not through TRegistry, because a read through the same code
  // would undo a wrong encoding and hide it. The writing registry is already closed here.
  hive_h* h = hivex_open(files.ntuser.c_str(), 0);
  ASSERT_NE(h, nullptr);
  // hivex returns 0 for a child or value it does not find, so the value is looked up only when the
  // key was found.
  hive_node_h k = hivex_node_get_child(h, hivex_root(h), "K");
  hive_value_h v = k ? hivex_node_get_value(h, k, "s") : 0;
  ASSERT_NE(v, 0u);
  hive_type t;
  std::size_t len = 0;
  // hivex returns a malloc'd copy of the raw data, which the test must free. `len` counts bytes
  // and includes the terminator.
  char* data = hivex_value_value(h, v, &t, &len);
  ASSERT_NE(data, nullptr);
  // U+00E4 is stored as E4 00, U+20AC as AC 20, and the terminating zero as 00 00. The explicit
  // length 6 is needed because the literal has zero bytes in it, at which a plain conversion to
  // std::string would stop.
  EXPECT_EQ(std::string(data, len), std::string("\xE4\x00\xAC\x20\x00\x00", 6));
  EXPECT_EQ(t, hive_t_REG_SZ);
  std::free(data);
  hivex_close(h);
}

TEST_F(HiveTest, SubkeyListsInTheFileAreInWindowsOrder) {
  // hivex alone would store the A-umlaut-Z key before "a-umlaut-rger": it folds ASCII letters only.
  const std::string aUmlautZ = "\xC3\x84Z", aerger = "\xC3\xA4rger", ete = "\xC3\xA9t\xC3\xA9",
                    euro =
                        "\xE2\x82\xAC"
                        "euro";
  const std::vector<std::string> created = {aUmlautZ, euro, "b", aerger, "Zeta", ete, "A_", "AB"};
  // Names compare by their upper-case form. AB comes before A_ since B is 0x42 and the underscore
  // 0x5F; compared in lower case, b would be 0x62 and the two would change places. The small
  // a-umlaut counts as 0xC4, the small e-acute as 0xC9, and the euro sign, 0x20AC, is last.
  const std::vector<std::string> windowsOrder = {"AB",   "A_",     "b", "Zeta",
                                                 aerger, aUmlautZ, ete, euro};
  {
    HiveRegistry b(files);
    for (const auto& name : created)
      ASSERT_TRUE(b.openKey(HKEY_CURRENT_USER, "\\Order\\" + name, true)) << name;
    // This is the order the registry reports while it is open. The part after the block checks the
    // list in the file, where an order made up only on reading would not show.
    EXPECT_EQ(b.openKey(HKEY_CURRENT_USER, "\\Order", false)->subkeyNames(), windowsOrder);
  }
  hive_h* h = hivex_open(files.ntuser.c_str(), 0);
  ASSERT_NE(h, nullptr);
  hive_node_h order = hivex_node_get_child(h, hivex_root(h), "Order");
  ASSERT_NE(order, 0u);
  std::vector<std::string> stored;
  hive_node_h* children = hivex_node_children(h, order);
  // hivex_node_children gives an array that ends with a 0 handle. The array and each name are
  // malloc'd and are freed separately.
  for (hive_node_h* c = children; c && *c; ++c) {
    char* name = hivex_node_name(h, *c);
    stored.emplace_back(name ? name : "?");
    std::free(name);
  }
  std::free(children);
  hivex_close(h);
  EXPECT_EQ(stored, windowsOrder);
}

// Windows orders and hashes names code unit by code unit: a character beyond U+FFFF is two
// surrogates, which sort before U+E000 and are not upper-cased (U+10428 is not U+10400).
TEST_F(HiveTest, NamesBeyondTheBasicPlaneSortAndHashByTheirSurrogates) {
  const std::string deseretSmall = "\xF0\x90\x90\xA8",  // U+10428: D801 DC28
      deseretCapital = "\xF0\x90\x90\x80",              // U+10400: D801 DC00
      fullwidthA = "\xEF\xBC\xA1",                      // U+FF21
      privateUse = "\xEE\x80\x80";                      // U+E000
  const std::vector<std::string> created = {fullwidthA, privateUse, deseretSmall, deseretCapital,
                                            "Z"};
  // Both Deseret letters begin with the unit 0xD801, which is below 0xE000 and 0xFF21. A
  // comparison by code point, or by UTF-8 bytes, would put them last. Between the two, the second
  // unit decides: DC00 before DC28.
  const std::vector<std::string> windowsOrder = {"Z", deseretCapital, deseretSmall, privateUse,
                                                 fullwidthA};
  {
    HiveRegistry b(files);
    for (const auto& name : created)
      ASSERT_TRUE(b.openKey(HKEY_CURRENT_USER, "\\Planes\\" + name, true)) << name;
    EXPECT_EQ(b.openKey(HKEY_CURRENT_USER, "\\Planes", false)->subkeyNames(), windowsOrder);
  }
  HiveRegistry again(files);
  auto planes = again.openKey(HKEY_CURRENT_USER, "\\Planes", false);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->subkeyNames(), windowsOrder);
  // Two keys, not one: the small letter is no case form of the capital for Windows.
  auto small = planes->openSubKey(deseretSmall, false);
  ASSERT_TRUE(small);
  // Only the small letter's key gets the value. If the two names led to one key, the capital would
  // show it too.
  ASSERT_TRUE(small->writeValue("which", reg::stringValue(REG_SZ, "small")));
  EXPECT_FALSE(planes->openSubKey(deseretCapital, false)->readValue("which"));

  // The list in the file: that order, and each entry's lh hash taken over its code units.
  const std::string bytes = readFile(files.ntuser);
  // The four bytes at 0x28 of the header give the length of the hive data without the 0x1000-byte
  // base block, so that block is added to get the size of the whole image.
  const reg::hive::Image image{reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               0x1000 + le32(bytes, 0x28)};
  std::vector<std::uint32_t> rootKeys, hashes;
  // The header holds the offset of the root key's cell at 0x24. Cell offsets in a hive count from
  // the end of the base block, not from the start of the file.
  ASSERT_TRUE(reg::hive::keySubkeys(image, le32(bytes, 0x24), rootKeys));
  // Offset 0 is where the header of the first bin lies, so no cell can have it and it can stand
  // for "not found".
  std::uint32_t planesCell = 0;
  for (std::uint32_t k : rootKeys)
    if (reg::hive::keyRecordName(image, k) == "Planes") planesCell = k;
  ASSERT_NE(planesCell, 0u);
  std::vector<std::uint32_t> keys;
  ASSERT_TRUE(reg::hive::keySubkeys(image, planesCell, keys, &hashes));
  std::vector<std::string> stored;
  for (std::uint32_t k : keys) stored.push_back(reg::hive::keyRecordName(image, k).value_or("?"));
  EXPECT_EQ(stored, windowsOrder);
  ASSERT_EQ(hashes.size(), windowsOrder.size());
  // The hash starts at 0 and for each upper-cased code unit becomes hash * 37 + unit. A name of
  // one unit therefore hashes to that unit. D801 DC00 gives 55297 * 37 + 56320 = 2102309, where
  // hashing the code point as one number would give 0x10400.
  EXPECT_EQ(hashes[0], std::uint32_t{'Z'});
  EXPECT_EQ(hashes[1], 0xD801u * 37 + 0xDC00u);
  EXPECT_EQ(hashes[2], 0xD801u * 37 + 0xDC28u);
  EXPECT_EQ(hashes[3], 0xE000u);
  EXPECT_EQ(hashes[4], 0xFF21u);
}

TEST_F(HiveTest, BadHiveFilesRaiseOneErrorNamingTheFile) {
  // An intact empty hive, from which several cases make their spoiled copy. It is read before any
  // case runs, since the cases overwrite the files.
  const std::string valid = readFile(files.ntuser);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
  };
  const std::vector<Case> cases = {
      {"missing", [](const std::string& p) { fs::remove(p); }},
      {"empty", [](const std::string& p) { writeFile(p, ""); }},
      {"not a hive", [](const std::string& p) { writeFile(p, std::string(9000, 'x')); }},
      {"base block only", [&](const std::string& p) { writeFile(p, valid.substr(0, 4096)); }},
      {"bad checksum",
       [&](const std::string& p) {
         std::string s = valid;
         // The header's checksum is at 0x1FC. XOR with a value other than zero changes the byte
         // whatever it was, so the stored sum can no longer match.
         s[0x1FC] ^= 0x55;
         writeFile(p, s);
       }},
      {"root cell out of range",
       [&](const std::string& p) {
         std::string s = valid;
         s[0x24] = 0x7F, s[0x25] = 0x7F;  // and fix the checksum so only the root is wrong
         // The checksum is the XOR of the 127 little-endian words before 0x1FC. The casts to
         // uint8_t keep bytes from 0x80 up from being sign-extended into the higher bits, and the
         // top byte is widened to 32 unsigned bits before its shift by 24.
         std::uint32_t sum = 0;
         for (int i = 0; i < 0x1FC; i += 4)
           sum ^= std::uint8_t(s[i]) | std::uint8_t(s[i + 1]) << 8 | std::uint8_t(s[i + 2]) << 16 |
                  std::uint32_t(std::uint8_t(s[i + 3])) << 24;
         for (int i = 0; i < 4; ++i) s[0x1FC + i] = char(sum >> (8 * i));
         writeFile(p, s);
       }},
      {"a folder",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const auto& c : cases) {
    for (std::string reg::HiveFiles::*slot :
         {&reg::HiveFiles::software, &reg::HiveFiles::ntuser, &reg::HiveFiles::usrclass}) {
      // Each of the seven cases is tried on each of the three hives while the other two are
      // intact, so the path in the error must be that of the spoiled one.
      const std::string target = files.*slot;
      c.spoil(target);
      try {
        HiveRegistry b(files);
        ADD_FAILURE() << c.what << ": opened " << target;
      } catch (const reg::RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find(target), std::string::npos)
            << c.what << ": " << e.what();
      }
      // remove_all copes with all that a case can leave: a file, a folder or nothing. The new
      // empty hive then keeps this damage out of the next turn.
      fs::remove_all(target);
      HiveRegistry::createEmptyHive(target);
    }
  }
}

TEST_F(HiveTest, OneFileForTwoRootsIsRefused) {
  // The two paths differ as text and meet only through the link, so comparing the strings would
  // not notice. Two images of one file would each overwrite the other's changes.
  fs::remove(files.usrclass);
  fs::create_symlink(files.ntuser, files.usrclass);
  try {
    HiveRegistry b(files);
    ADD_FAILURE() << "two roots over one file";
  } catch (const reg::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find(files.usrclass), std::string::npos) << e.what();
  }
}

// Visits every key below `path`, reading every value; returns the deepest level reached.
int walk(reg::RegistryBackend& b, const std::string& path, int depth, int limit) {
  auto key = b.openKey(HKEY_CURRENT_USER, path, false);
  // The limit ends the recursion where a damaged list forms a circle. A key that is listed but
  // does not open still counts as a level, since its parent has already gone one deeper.
  if (!key || depth >= limit) return depth;
  for (const auto& v : key->valueNames()) (void)key->readValue(v);
  int deepest = depth;
  for (const auto& name : key->subkeyNames())
    deepest = std::max(deepest, walk(b, path + "\\" + name, depth + 1, limit));
  return deepest;
}

TEST_F(HiveTest, AListThatLeadsBackToAnAncestorIsNotFollowed) {
  // The tree is ROOT, with Software below it, A and B below that, and C below A. A needs a child
  // of its own so that it has a subkey list to redirect.
  reg::hive::writeHiveImage(
      files.ntuser, reg::hive::ImageKey{"ROOT", {{"Software", {{"A", {{"C", {}}}}, {"B", {}}}}}});
  // Point A's one subkey entry at Software, which lists A: a circle.
  std::string bytes = readFile(files.ntuser);
  hive_h* h = hivex_open(files.ntuser.c_str(), 0);
  ASSERT_NE(h, nullptr);
  const hive_node_h software = hivex_node_get_child(h, hivex_root(h), "Software");
  const hive_node_h a = hivex_node_get_child(h, software, "A");
  hivex_close(h);
  ASSERT_TRUE(software && a);
  // hivex handles are file offsets of cells. The offset of the subkey list is 0x1C into the key
  // record, and the cell's size field takes 4 bytes before that, which makes 0x20. The stored
  // offset counts from the end of the base block, hence the 0x1000.
  const std::size_t list = le32(bytes, a + 0x20) + 0x1000;
  ASSERT_EQ(bytes.substr(list + 4, 2), "lh");
  const std::uint32_t target = static_cast<std::uint32_t>(software - 0x1000);
  // After the 4-byte cell size come the signature and the entry count, two bytes each, so the
  // first entry's offset is at list + 8. Only this offset changes. The header's checksum stays
  // right, because it covers the base block alone.
  for (int i = 0; i < 4; ++i) bytes[list + 8 + i] = char(target >> (8 * i));
  writeFile(files.ntuser, bytes);

  HiveRegistry b(files);
  // Software is level 1, A and B are level 2. C would have been level 3, but its entry now names
  // Software and is left out. If the circle were followed, the walk would run up to the limit of
  // 50.
  EXPECT_EQ(walk(b, "", 0, 50), 2);
  EXPECT_TRUE(b.openKey(HKEY_CURRENT_USER, "\\Software\\A", false)->subkeyNames().empty());
  EXPECT_EQ(b.openKey(HKEY_CURRENT_USER, "\\Software\\A\\Software", false), nullptr);
}

TEST_F(HiveTest, DamagedCellsNeverCrashOpeningOrReading) {
  {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    // The batch turns the many writes into one commit at the end of the block. It is declared
    // after the registry, so it ends while the registry still exists.
    reg::BatchScope batch(b);
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(
          r.OpenKey("\\Software\\K" + std::to_string(i % 4) + "\\S" + std::to_string(i), true));
      r.WriteString("", "default " + std::to_string(i));
      r.WriteInteger("n", i);
      r.WriteBinaryData("b", "\x01\x02\x03\x04\x05", 5);
      r.WriteRawValue("m", RegValue{REG_MULTI_SZ, {'a', 0, 'b', 0, 0}});
    }
  }
  const std::string good = readFile(files.ntuser);
  // A fixed seed gives the same damage on each run, so a failure can be repeated from its round
  // number.
  unsigned seed = 12345;
  // The comma expression first advances the seed, with the overflow wrapping as unsigned
  // arithmetic does, and then returns it without its low 8 bits. The low bits of such a generator
  // repeat after short periods.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int opened = 0;
  for (int round = 0; round < 150; ++round) {
    std::string bad = good;
    // Only bytes after the base block are hit. The header and its checksum stay valid, so the
    // damage reaches the code that reads bins and cells and is not turned away at the header.
    for (int k = 0; k < 6; ++k) bad[0x1000 + next() % (bad.size() - 0x1000)] = char(next());
    writeFile(files.ntuser, bad);
    try {
      HiveRegistry b(files);
      ++opened;
      // The undamaged tree has three levels: Software, K0 to K3, and the S keys. Damage may hide
      // keys but must not make the tree deeper, and the walk's limit of 10 leaves room for a
      // deeper tree to show.
      EXPECT_LE(walk(b, "", 0, 10), 3) << "round " << round;
    } catch (const reg::RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find(files.ntuser), std::string::npos) << e.what();
    }
  }
  // If each damaged file were refused at opening, the rounds would say nothing about reading.
  EXPECT_GT(opened, 0);
}

TEST_F(HiveTest, UnreadableHiveRaisesAnErrorNamingTheFile) {
  ::chmod(files.software.c_str(), 0);
  // Root reads every file: as root, tried without the capabilities that let it.
  EXPECT_TRUE(testsupport::withFilePermissions([&] {
    try {
      HiveRegistry b(files);
      ADD_FAILURE() << "opened an unreadable hive";
    } catch (const reg::RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find(files.software), std::string::npos) << e.what();
    }
  }));
}

TEST_F(HiveTest, FailedCommitLeavesThePreviousFileIntactAndReadable) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
  r.WriteString("v", "old");
  const std::string before = readFile(files.ntuser);

  // The disk fills up half-way through writing the new file.
  b.setCommitHook([](const std::string& temp, const std::string&) {
    ::truncate(temp.c_str(), 100);
    // false makes the commit count as failed. Had the shortened temporary file still been moved
    // into place, the hive would now be 100 bytes long and the comparison with `before` would show
    // it.
    return false;
  });
  try {
    r.WriteString("v", "new");
    ADD_FAILURE() << "the failed commit was reported as success";
  } catch (const reg::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find(files.ntuser), std::string::npos) << e.what();
  }
  // The hook is still set, so creating a key, which commits as a write does, fails in the same
  // way.
  EXPECT_THROW(r.OpenKey("\\Software\\Other", true), reg::RegistryError);
  EXPECT_EQ(readFile(files.ntuser), before);
  EXPECT_EQ(strayFiles(), std::vector<std::string>{});
  {
    // A second registry reads the file afresh, so this checks the disk and not what the first
    // registry holds in memory.
    HiveRegistry other(files);
    TRegistry o(other);
    o.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Keep"));
    EXPECT_EQ(o.ReadString("v"), "old");
    EXPECT_FALSE(o.KeyExists("\\Software\\Other"));
  }

  // The failed changes are gone from the registry too: it reads as the file does, and once
  // the disk has room again the next commit writes only what was changed after the failure.
  b.setCommitHook({});
  EXPECT_FALSE(r.ValueExists("v")) << "the key object of before the failure is stale";
  TRegistry after(b);
  after.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(after.OpenKey("\\Software\\Keep", false));
  EXPECT_EQ(after.ReadString("v"), "old");
  EXPECT_FALSE(after.KeyExists("\\Software\\Other"));
  after.WriteString("w", "later");
  // "w" must be there and "Other" must not: a change left over in memory from the failed commits
  // would have reached the file together with this write.
  HiveRegistry reopened(files);
  TRegistry o(reopened);
  o.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Keep"));
  EXPECT_EQ(o.ReadString("v"), "old");
  EXPECT_EQ(o.ReadString("w"), "later");
  EXPECT_FALSE(o.KeyExists("\\Software\\Other"));
}

TEST_F(HiveTest, CreatingAHiveWhereNoFolderIsRaisesAnErrorNamingIt) {
  const std::string path = dir + "/missing/SOFTWARE";
  try {
    HiveRegistry::createEmptyHive(path);
    ADD_FAILURE() << "created " << path;
  } catch (const reg::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // A failed creation must not leave the missing parent folder behind.
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(HiveTest, ReadOnlyFolderFailsTheCommitAndKeepsTheFile) {
  // A read-only folder does not stop root: as root, tried without the capabilities that let it.
  EXPECT_TRUE(testsupport::withFilePermissions([&] {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
    r.WriteString("v", "old");
    const std::string before = readFile(files.ntuser);
    // With 0500 the folder can be read and entered but takes no new file. The hive file's own mode
    // is unchanged, so it is the temporary file beside it that the commit cannot create.
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
    EXPECT_THROW(r.WriteString("v", "new"), reg::RegistryError);
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(readFile(files.ntuser), before);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
  }));
}

TEST_F(HiveTest, BatchesCommitOnceAtTheOutermostEnd) {
  HiveRegistry b(files);
  int commits = 0;
  // The comma expression counts the commit and then returns true, which lets it go on.
  b.setCommitHook([&](const std::string&, const std::string&) { return ++commits, true; });
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  {
    reg::BatchScope outer(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\Batch", true));
    {
      reg::BatchScope inner(b);
      r.WriteString("a", "1");
      r.WriteString("b", "2");
    }
    r.WriteString("c", "3");
    EXPECT_EQ(commits, 0);
    HiveRegistry other(files);
    // The open batch is visible only to the registry that holds it. Another one reads the file,
    // which has nothing of it yet, even though the inner batch has ended.
    EXPECT_EQ(other.openKey(HKEY_CURRENT_USER, "\\Software\\Batch", false), nullptr);
  }
  EXPECT_EQ(commits, 1);  // only the user's hive changed
  HiveRegistry other(files);
  TRegistry o(other);
  o.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Batch"));
  EXPECT_EQ(o.GetValueNames(), (std::vector<std::string>{"a", "b", "c"}));

  // A failed commit at the end of a batch is raised by the batch's end.
  b.setCommitHook([](const std::string&, const std::string&) { return false; });
  // The batch is opened and closed by direct calls here, so that the error can be tied to
  // commitBatch: the write before it must not throw.
  b.beginBatch();
  r.WriteString("d", "4");
  EXPECT_THROW(b.commitBatch(), reg::RegistryError);
}

TEST_F(HiveTest, HivesAreCommittedInTheOrderOfTheirFirstChange) {
  // A move writes its copy before it deletes the original, so the hive that receives the
  // registration is committed first; when that commit fails, the other hive keeps its file.
  for (const bool userFirst : {true, false}) {
    SCOPED_TRACE(userFirst ? "the user's hive changed first" : "the machine's hive first");
    HiveRegistry b(files);
    std::vector<std::string> committed;
    bool failFirst = false;
    b.setCommitHook([&](const std::string&, const std::string& hive) {
      committed.push_back(fs::path(hive).filename().string());
      // The name is added before the size is tested, so the size counts the current commit too.
      // With failFirst set and the list cleared, exactly the next commit fails.
      return !(failFirst && committed.size() == 1);
    });
    TRegistry r(b);
    const auto change = [&](const std::string& v) {
      reg::BatchScope batch(b);
      // The pair is user then machine when userFirst is true, and the reverse when it is false.
      // Both changes are in one batch, so only their order can decide which hive is committed
      // first.
      for (const bool user : {userFirst, !userFirst}) {
        r.RootKey = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(r.OpenKey(user ? "\\Software\\Order" : "\\SOFTWARE\\Order", true));
        r.WriteString("v", v);
        r.CloseKey();
      }
    };
    // The text differs between the two rounds, which share the same files. With equal text the
    // second round would rewrite unchanged values and commit nothing.
    const std::string first = userFirst ? "user first" : "machine first";
    change(first);
    const std::vector<std::string> userThenMachine{"NTUSER.DAT", "SOFTWARE"};
    const std::vector<std::string> machineThenUser{"SOFTWARE", "NTUSER.DAT"};
    EXPECT_EQ(committed, userFirst ? userThenMachine : machineThenUser);

    const std::string software = readFile(files.software), ntuser = readFile(files.ntuser);
    committed.clear();
    failFirst = true;
    // The writes succeed in memory, and the error comes when the batch ends at the close of
    // `change`.
    EXPECT_THROW(change("second"), reg::RegistryError);
    EXPECT_EQ(committed.size(), 1u) << "the hive after the failed one is not written";
    EXPECT_EQ(readFile(files.software), software);
    EXPECT_EQ(readFile(files.ntuser), ntuser);
    // Both hives must be back at the earlier value, including the one whose commit was never
    // tried. Otherwise a later commit would write half of the failed batch.
    for (const bool user : {true, false}) {
      r.RootKey = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
      ASSERT_TRUE(r.OpenKeyReadOnly(user ? "\\Software\\Order" : "\\SOFTWARE\\Order"));
      EXPECT_EQ(r.ReadString("v"), first) << "as the file is";
      r.CloseKey();
    }
  }
}

TEST_F(HiveTest, AnExceptionThroughABatchWritesNothing) {
  HiveRegistry b(files);
  const std::string before = readFile(files.ntuser);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  try {
    // When the exception leaves this block, the scope's destructor must drop the changes. That
    // differs from a normal end, which commits them.
    reg::BatchScope batch(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\HalfWay", true));
    r.WriteString("v", "1");
    throw std::runtime_error("the change stops half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(readFile(files.ntuser), before);
  EXPECT_FALSE(r.KeyExists("\\Software\\HalfWay"));
  // A batch left open would hold back the commits of later writes.
  EXPECT_FALSE(b.batchOpen());
}

TEST_F(HiveTest, RewritingAnUnchangedValueLeavesTheFileAlone) {
  HiveRegistry b(files);
  int commits = 0;
  b.setCommitHook([&](const std::string&, const std::string&) { return ++commits, true; });
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Same", true));
  r.WriteString("Language", "english.lng");
  r.WriteInteger("Skin", 1);
  const std::string before = readFile(files.ntuser);
  // Creating the key and the first two writes commit as well, so the checks below count from here
  // and not from zero.
  const int committed = commits;
  // The other spelling names the same value, as value names ignore case. With equal type and data
  // there is nothing to commit, and the stored spelling stays too, since the file must not change.
  for (int i = 0; i < 50; ++i) r.WriteString("LANGUAGE", "english.lng");
  EXPECT_EQ(commits, committed);
  EXPECT_EQ(readFile(files.ntuser), before);
  // The same text as another type is a change.
  r.WriteExpandString("Language", "english.lng");
  EXPECT_EQ(commits, committed + 1);
  EXPECT_EQ(r.GetDataType("Language"), rdExpandString);
}

TEST_F(HiveTest, ClassesRootIsTheUserClassesOverTheMachineClasses) {
  HiveRegistry b(files);
  TRegistry m(b);
  m.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(m.OpenKey("\\SOFTWARE\\Classes\\CLSID\\{A}", true));
  m.WriteString("", "machine A");
  ASSERT_TRUE(m.OpenKey("\\SOFTWARE\\Classes\\CLSID\\{B}", true));
  m.WriteString("", "machine B");
  m.WriteString("OnlyMachine", "m");
  TRegistry u(b);
  u.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(u.OpenKey("\\Software\\Classes\\CLSID\\{b}", true));
  u.WriteString("", "user B");
  u.WriteString("OnlyUser", "u");
  ASSERT_TRUE(u.OpenKey("\\Software\\Classes\\CLSID\\{C}", true));
  ASSERT_TRUE(u.OpenKey("\\Software\\Classes\\UserOnly", true));

  TRegistry c(b);
  c.RootKey = HKEY_CLASSES_ROOT;
  ASSERT_TRUE(c.OpenKeyReadOnly("\\CLSID"));
  // {B} of the machine and {b} of the user are one key in the merged view, and it appears once, in
  // the user's spelling.
  EXPECT_EQ(c.GetKeyNames(), (std::vector<std::string>{"{A}", "{b}", "{C}"}));
  ASSERT_TRUE(c.OpenKeyReadOnly("\\CLSID\\{B}"));
  EXPECT_EQ(c.ReadString(""), "user B");
  EXPECT_EQ(c.ReadString("OnlyMachine"), "m");
  // The user's names come first, then those that only the machine has. The default value is in
  // both and is listed once, with the user's data.
  EXPECT_EQ(c.GetValueNames(), (std::vector<std::string>{"", "OnlyUser", "OnlyMachine"}));
  EXPECT_TRUE(c.KeyExists("\\CLSID\\{a}"));
  EXPECT_TRUE(c.KeyExists("\\CLSID\\{c}"));
  EXPECT_FALSE(c.KeyExists("\\CLSID\\{D}"));

  // Values go to the user's key where it exists, else to the machine's.
  ASSERT_TRUE(c.OpenKey("\\CLSID\\{B}", false));
  c.WriteString("New", "1");
  ASSERT_TRUE(c.OpenKey("\\CLSID\\{A}", false));
  c.WriteString("New", "2");
  // New keys go where their parent is: the machine's classes first.
  ASSERT_TRUE(c.OpenKey("\\CLSID\\{D}", true));
  ASSERT_TRUE(c.OpenKey("\\UserOnly\\Sub", true));
  // `u` still has UserOnly open, the last key it opened above, and nothing was written there. The
  // user's {B} has to be opened before its value can be read.
  EXPECT_EQ(u.ReadRawValue("New"), std::nullopt);
  ASSERT_TRUE(u.OpenKeyReadOnly("\\Software\\Classes\\CLSID\\{B}"));
  EXPECT_EQ(u.ReadString("New"), "1");
  ASSERT_TRUE(m.OpenKeyReadOnly("\\SOFTWARE\\Classes\\CLSID\\{A}"));
  EXPECT_EQ(m.ReadString("New"), "2");
  EXPECT_TRUE(m.KeyExists("\\SOFTWARE\\Classes\\CLSID\\{D}"));
  EXPECT_FALSE(u.KeyExists("\\Software\\Classes\\CLSID\\{D}"));
  EXPECT_TRUE(u.KeyExists("\\Software\\Classes\\UserOnly\\Sub"));

  // Deleting removes the key from both, so the merged view no longer shows it.
  EXPECT_TRUE(c.DeleteKey("\\CLSID\\{B}"));
  // A deletion in the user's classes alone would bring the machine's {B} back into view, so both
  // places are checked as well.
  EXPECT_FALSE(c.KeyExists("\\CLSID\\{B}"));
  EXPECT_FALSE(m.KeyExists("\\SOFTWARE\\Classes\\CLSID\\{B}"));
  EXPECT_FALSE(u.KeyExists("\\Software\\Classes\\CLSID\\{B}"));
}

TEST_F(HiveTest, WithoutUserClassesTheClassesRootIsTheMachineClasses) {
  // An empty path stands for a missing user classes hive. It must be set before the registry is
  // built from `files`.
  files.usrclass.clear();
  HiveRegistry b(files);
  TRegistry c(b);
  c.RootKey = HKEY_CLASSES_ROOT;
  EXPECT_FALSE(c.KeyExists("\\CLSID"));
  // The machine's hive is still empty, so this has to create the keys on the way too, as the
  // lookup through HKEY_LOCAL_MACHINE below confirms.
  ASSERT_TRUE(c.OpenKey("\\CLSID\\{X}", true));
  c.WriteString("", "x");
  TRegistry m(b);
  m.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(m.OpenKeyReadOnly("\\SOFTWARE\\Classes\\CLSID\\{x}"));
  EXPECT_EQ(m.ReadString(""), "x");
}

TEST_F(HiveTest, OnlyTheSoftwareTreeOfTheMachineOpens) {
  HiveRegistry b(files);
  EXPECT_EQ(b.openKey(HKEY_LOCAL_MACHINE, "\\SYSTEM\\CurrentControlSet", true), nullptr);
  // The root of HKEY_LOCAL_MACHINE itself does not open, because the hive stands for its SOFTWARE
  // key only. The root of HKEY_CURRENT_USER does, as its hive is that root.
  EXPECT_EQ(b.openKey(HKEY_LOCAL_MACHINE, "", false), nullptr);
  EXPECT_EQ(b.openKey(HKEY_USERS, "\\.DEFAULT", true), nullptr);
  EXPECT_NE(b.openKey(HKEY_LOCAL_MACHINE, "\\software", false), nullptr);
  EXPECT_NE(b.openKey(HKEY_CURRENT_USER, "", false), nullptr);
}

TEST_F(HiveTest, KeyObjectOfADeletedKeyFailsWithoutTouchingOtherKeys) {
  HiveRegistry b(files);
  // This object is for a key two levels below the one whose subtree is deleted next, so it has to
  // notice a deletion made through another object and higher up.
  auto deep = b.openKey(HKEY_CURRENT_USER, "\\Software\\Gone\\Deep", true);
  ASSERT_TRUE(deep);
  ASSERT_TRUE(deep->writeValue("v", reg::stringValue(REG_SZ, "x")));
  auto parent = b.openKey(HKEY_CURRENT_USER, "\\Software", false);
  ASSERT_TRUE(parent->deleteSubKey("GONE"));
  // New keys may take the cells the deleted ones held.
  auto fresh = b.openKey(HKEY_CURRENT_USER, "\\Software\\Fresh\\Deep", true);
  ASSERT_TRUE(fresh->writeValue("v", reg::stringValue(REG_SZ, "fresh")));

  // Through a stale object reads find nothing and changes return false, without an exception. The
  // list of `fresh` below shows that the refused write of "w" did not land in a key that may now
  // use the same cells.
  EXPECT_EQ(deep->readValue("v"), std::nullopt);
  EXPECT_TRUE(deep->valueNames().empty());
  EXPECT_TRUE(deep->subkeyNames().empty());
  EXPECT_FALSE(deep->writeValue("w", reg::dwordValue(1)));
  EXPECT_FALSE(deep->deleteValue("v"));
  EXPECT_EQ(fresh->valueNames(), std::vector<std::string>{"v"});
  EXPECT_EQ(b.openKey(HKEY_CURRENT_USER, "\\Software\\Gone", false), nullptr);
  EXPECT_EQ(parent->subkeyNames(), std::vector<std::string>{"Fresh"});
}

TEST_F(HiveTest, KeyWithAHundredThousandSubkeysIsListedAndSearched) {
  constexpr int kCount = 100000;
  reg::hive::ImageKey big{"Big", {}};
  for (int i = 0; i < kCount; ++i) big.subkeys.push_back({"{Key-" + std::to_string(i) + "}", {}});
  // The tree is written to the file in one go, without creating a hundred thousand keys through
  // the registry.
  reg::hive::writeHiveImage(files.ntuser,
                            reg::hive::ImageKey{"ROOT", {{"Software", {std::move(big)}}}});

  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Big"));
  const auto names = r.GetKeyNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
  // The keys were added in numeric order, which is not the order of the names. {Key-10} comes
  // before {Key-1}, because 0 is 0x30 and the closing brace 0x7D.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));  // upper-case order of these names
  for (int i : {0, 1, 4242, 99999}) {
    const std::string name = "{KEY-" + std::to_string(i) + "}";
    EXPECT_TRUE(r.KeyExists("\\Software\\Big\\" + name)) << name;
  }
  // The highest number in the list is 99999, so a search for this name must end without a match.
  EXPECT_FALSE(r.KeyExists("\\Software\\Big\\{Key-100000}"));

  // Keys below it read and write as any other.
  ASSERT_TRUE(r.OpenKey("\\Software\\Big\\{key-77}\\Sub", true));
  r.WriteString("v", "deep");
  HiveRegistry again(files);
  TRegistry o(again);
  o.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Big\\{Key-77}\\sub"));
  EXPECT_EQ(o.ReadString("v"), "deep");
  ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Big"));
  // The count is unchanged: opening {key-77} with creation allowed found the existing {Key-77} and
  // did not add a second key in the other spelling.
  EXPECT_EQ(o.GetKeyNames().size(), static_cast<std::size_t>(kCount));
}

}  // namespace
