// The transfer on hive files: what it copies is on disk after one commit, and a commit that
// fails is reported and leaves the files as they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pages/transfer.h"
#include "platform/registry/HiveRegistry.h"
#include "tests/pages/TransferTestTree.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/SampleSecurity.h"

using namespace transfertest;

namespace {

const std::string kSource = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\{B1}";
const std::string kDestination = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\x\\{B1}";

const std::vector<Entry> kTree = {
    {"", "", sz(REG_SZ, "Button")},
    {"", "Icon", sz(REG_EXPAND_SZ, "%ProgramFiles%\\b.ico")},
    {"", "Flags", reg::dwordValue(7)},
    {"", "Blob", raw(REG_BINARY, {0, 1, 2, 0xFF})},
    {"", "Empty", raw(REG_BINARY, {})},
    {"Sub", "Sites", multi({"a", "b"})},
    {"Sub", "Stamp", raw(REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8})},
    {"Sub", "None", raw(REG_NONE, {})},
    {"Sub\\Deeper", "Odd", raw(0x777u, {9, 9})},
    {"Sub\\Deeper\\Empty", "", {}},
};

class TransferOnHive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "xfer-hive-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir = pattern;
    files.software = dir + "/SOFTWARE";
    files.ntuser = dir + "/NTUSER.DAT";
    reg::HiveRegistry::createEmptyHive(files.software);
    reg::HiveRegistry::createEmptyHive(files.ntuser);
    hive = std::make_shared<reg::HiveRegistry>(files);
    build(*hive, HKEY_LOCAL_MACHINE, kSource, kTree);
    reg::setActiveBackend(hive);
  }
  void TearDown() override {
    reg::setActiveBackend(nullptr);
    hive.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The files as a new run of the program would find them.
  std::shared_ptr<reg::HiveRegistry> reopen() { return std::make_shared<reg::HiveRegistry>(files); }

  std::string dir;
  reg::HiveFiles files;
  std::shared_ptr<reg::HiveRegistry> hive;
};

TEST_F(TransferOnHive, TheCopyIsOnDiskAfterOneCommit) {
  int commits = 0;
  hive->setCommitHook([&](const std::string&, const std::string&) { return ++commits > 0; });
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  EXPECT_EQ(commits, 1);  // only the user's hive changed

  auto fresh = reopen();
  auto source = dumpTree(*fresh, HKEY_LOCAL_MACHINE, kSource);
  ASSERT_TRUE(source);
  EXPECT_EQ(*source, expectedDump(kTree));
  EXPECT_EQ(dumpTree(*fresh, HKEY_CURRENT_USER, kDestination), source);
}

TEST_F(TransferOnHive, AFailedCommitIsReportedAndLeavesTheFiles) {
  hive->setCommitHook([](const std::string&, const std::string&) { return false; });
  EXPECT_FALSE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                               kSource, kDestination));
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       kSource, kDestination, "Flags"));

  auto fresh = reopen();
  EXPECT_EQ(dumpTree(*fresh, HKEY_LOCAL_MACHINE, kSource), expectedDump(kTree));
  EXPECT_FALSE(fresh->openKey(HKEY_CURRENT_USER, "\\Software\\Harwenn", false));
}

// Strings that are not whole text, or lack a terminator, and large values cross the hives and
// come back as the bytes they were, key and value, with one copy there and one back.
TEST_F(TransferOnHive, StoredBytesGoAndComeBackAsTheyAre) {
  std::vector<std::uint8_t> large(1 << 20);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i % 251);
  const std::vector<std::pair<std::string, reg::RegValue>> values = {
      {"odd", raw(REG_SZ, {'a', 0, 'b', 0, 'c'})},
      {"open", raw(REG_EXPAND_SZ, {'%', 0, 'x', 0})},
      {"multi odd", raw(REG_MULTI_SZ, {'a', 0, 0, 0, 0})},
      {"lone surrogate", raw(REG_SZ, {0x3D, 0xD8, 0, 0})},
      {"unknown", raw(0x80000001u, {1})},
      {"large", raw(REG_SZ, large)},
  };
  {
    auto key = hive->openKey(HKEY_LOCAL_MACHINE, kSource + "\\Stored", true);
    ASSERT_TRUE(key);
    for (const auto& [name, value] : values) ASSERT_TRUE(key->writeStoredValue(name, value));
  }
  const std::string back = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\{B2}";
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                              kDestination, back));

  auto fresh = reopen();
  for (const auto& [root, path] :
       {std::pair{HKEY_CURRENT_USER, kDestination}, {HKEY_LOCAL_MACHINE, back}}) {
    auto key = fresh->openKey(root, path + "\\Stored", false);
    ASSERT_TRUE(key) << path;
    for (const auto& [name, value] : values) {
      const auto got = key->readStoredValue(name);
      ASSERT_TRUE(got) << path << "|" << name;
      EXPECT_EQ(got->type, value.type) << path << "|" << name;
      EXPECT_TRUE(got->data == value.data) << path << "|" << name << ": " << got->data.size();
    }
  }
  testsupport::expectReadableByOutsideParsers(files.software);
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

// A key carries its class name, its link flag with its link value, and its own security
// descriptor into the other hive and back; keys that share a descriptor share its cell there.
TEST_F(TransferOnHive, KeysKeepTheirClassLinkAndSecurity) {
  const auto utf16 = [](const std::string& ascii) {
    std::vector<std::uint8_t> out;
    for (char c : ascii) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    return out;
  };
  const reg::KeyAttributes classed{utf16("Shell"), false, testsupport::sampleSecurity(0x20019)};
  const reg::KeyAttributes link{{}, true, testsupport::sampleSecurity(0xF003F)};
  const reg::KeyAttributes shared{utf16("Other"), false, testsupport::sampleSecurity(0x20019)};
  {
    auto top = hive->openKey(HKEY_LOCAL_MACHINE, kSource, false);
    ASSERT_TRUE(top);
    auto a = top->createSubKey("Classed", classed);
    ASSERT_TRUE(a);
    auto l = a->createSubKey("Link", link);
    ASSERT_TRUE(l);
    ASSERT_TRUE(l->writeStoredValue("SymbolicLinkValue", raw(REG_LINK, utf16("\\REGISTRY\\X"))));
    ASSERT_TRUE(top->createSubKey("Shared", shared));
  }
  const std::string back = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\{B3}";
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                              kDestination, back));

  hive.reset();
  auto fresh = reopen();
  for (const auto& [root, path] : {std::pair{HKEY_LOCAL_MACHINE, kSource},
                                   {HKEY_CURRENT_USER, kDestination},
                                   {HKEY_LOCAL_MACHINE, back}}) {
    const auto attributesOf = [&, root = root, path = path](const std::string& sub) {
      auto key = fresh->openKey(root, path + sub, false);
      return key ? key->attributes() : std::nullopt;
    };
    EXPECT_EQ(attributesOf("\\Classed"), classed) << path;
    EXPECT_EQ(attributesOf("\\Shared"), shared) << path;
    // The link itself, not what it leads to (a target no hive here holds).
    EXPECT_FALSE(fresh->openKey(root, path + "\\Classed\\Link", false)) << path;
    auto l = fresh->openKey(root, path + "\\Classed", false)->openLinkSubKey("Link");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->attributes(), link) << path;
    EXPECT_EQ(l->readStoredValue("SymbolicLinkValue"), raw(REG_LINK, utf16("\\REGISTRY\\X")));
  }
  // The hives pass the program's own check of every cell, security counts included.
  EXPECT_EQ(fresh->changeRefusal(HKEY_CURRENT_USER, "Software").english(), "");
  EXPECT_EQ(fresh->changeRefusal(HKEY_LOCAL_MACHINE, "SOFTWARE").english(), "");
  testsupport::expectReadableByOutsideParsers(files.software);
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

}  // namespace
