// What keeps the user's only copy of a hive whole, on every system (under Wine too): headers that
// do not add up, hives Windows left dirty, damaged cells, and the copy made ahead of a commit.
// What needs POSIX or parsers we did not write is in tests/platform/unix/HiveSafetyPosixTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/hive/HiveSafetyFixture.h"

namespace {

using namespace hivesafety;

// ---- Headers that do not add up ----------------------------------------------------------------

TEST_F(HiveSafety, AHiveCutOffAtAnyBinBoundaryIsRefusedNamingTheFile) {
  growUserHive(6);
  const std::string whole = readFile(files.ntuser);
  std::vector<std::size_t> boundaries;
  for (std::size_t at = 0x1000; at < whole.size(); at += le32(whole, at + 8)) {
    ASSERT_EQ(whole.compare(at, 4, "hbin"), 0);
    boundaries.push_back(at);
  }
  ASSERT_GE(boundaries.size(), 6u);
  for (std::size_t cut : boundaries) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    writeFile(files.ntuser, whole.substr(0, cut));
    const std::string error = errorOpening(files);
    EXPECT_NE(error.find(files.ntuser), std::string::npos) << error;
    EXPECT_NE(error.find(cut <= 0x1000 ? "too short" : "cut off"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(files.ntuser), cut) << "nothing was written";
  }
}

TEST_F(HiveSafety, HeadersThatDisagreeWithTheFileAreRefusedAndNeverWritten) {
  growUserHive(3);
  const std::string good = readFile(files.ntuser);
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"length beyond the file", [](std::string& s) { setLe32(s, 0x28, 0x7FFFF000); }, "cut off"},
      {"length of no whole bins", [](std::string& s) { setLe32(s, 0x28, le32(s, 0x28) - 8); },
       "hive bins"},
      {"root outside the file", [](std::string& s) { setLe32(s, 0x24, le32(s, 0x28) + 64); },
       "root key"},
      {"a log file's header", [](std::string& s) { setLe32(s, 0x1C, 1); }, "transaction log"},
      {"another major version", [](std::string& s) { setLe32(s, 0x14, 2); }, "version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.spoil(bad);
    reseal(bad);
    writeFile(files.ntuser, bad);
    const std::string error = errorOpening(files);
    EXPECT_NE(error.find(files.ntuser), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(readFile(files.ntuser), bad);
  }
}

TEST_F(HiveSafety, AHeaderLengthThatLeavesOutBinsOpensReadOnly) {
  growUserHive(4);
  std::string s = readFile(files.ntuser);
  // The last bin is left out, though keys in it are still listed.
  std::size_t last = 0x1000;
  for (std::size_t at = 0x1000; at < s.size(); at += le32(s, at + 8)) last = at;
  setLe32(s, 0x28, static_cast<std::uint32_t>(last - 0x1000));
  reseal(s);
  writeFile(files.ntuser, s);
  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
  EXPECT_NE(why.find(files.ntuser), std::string::npos) << why;
  EXPECT_NE(why.find("read-only"), std::string::npos) << why;
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software", false));
  EXPECT_THROW(r.WriteString("x", "y"), reg::RegistryError);
  EXPECT_FALSE(r.OpenKey("\\Software\\New", true));
  EXPECT_EQ(readFile(files.ntuser), s);
}

// ---- Hives Windows left dirty ------------------------------------------------------------------

TEST_F(HiveSafety, ADirtyHiveOpensReadOnlyAndSaysWhy) {
  {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Vendor", true));
    r.WriteString("kept", "as Windows left it");
  }
  std::string s = readFile(files.ntuser);
  setLe32(s, 0x04, le32(s, 0x08) + 1);  // a write began and did not end
  reseal(s);
  writeFile(files.ntuser, s);
  writeFile(files.ntuser + ".LOG1", "logged changes");
  writeFile(files.ntuser + ".LOG2", "");

  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software\\Vendor").english();
  for (const std::string& part : {files.ntuser, std::string("sequence numbers"),
                                  std::string("NTUSER.DAT.LOG1"), std::string("read-only")})
    EXPECT_NE(why.find(part), std::string::npos) << part << " in: " << why;
  EXPECT_EQ(b.changeRefusal(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Vendor").english(), "") << "the other hive";

  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Vendor"));
  EXPECT_EQ(r.ReadString("kept"), "as Windows left it");
  try {
    r.WriteString("kept", "overwritten");
    ADD_FAILURE() << "a dirty hive was written";
  } catch (const reg::RegistryError& e) {
    EXPECT_EQ(std::string(e.what()), why);
  }
  EXPECT_THROW(r.DeleteValue("kept"), reg::RegistryError);
  EXPECT_FALSE(r.OpenKey("\\Software\\Vendor\\New", true));
  EXPECT_THROW(r.DeleteKey("\\Software\\Vendor"), reg::RegistryError);
  EXPECT_EQ(readFile(files.ntuser), s);
  // The machine's hive is still written.
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Vendor", true));
  r.WriteString("machine", "written");
}

// ---- The copy made ahead of a commit -----------------------------------------------------------

TEST_F(HiveSafety, AChangeAskedAboutAndNotMadeLeavesTheFolderAsItWas) {
  const std::string software = readFile(files.software), ntuser = readFile(files.ntuser);
  {
    HiveRegistry b(files);
    EXPECT_EQ(b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english(), "");
    EXPECT_EQ(b.changeRefusal(HKEY_LOCAL_MACHINE, "\\SOFTWARE").english(), "");
    // A change made and then dropped.
    reg::BatchScope batch(b);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Dropped", true));
    r.WriteString("v", "x");
    batch.cancel();
  }
  EXPECT_EQ(othersIn(dir), std::vector<std::string>{});
  EXPECT_EQ(readFile(files.software), software);
  EXPECT_EQ(readFile(files.ntuser), ntuser);

  // A damaged hive refuses the change and keeps nothing beside it while the program runs on.
  // A bin after the last whose one cell runs past its end.
  std::string bytes = ntuser;
  bytes += testsupport::hiveBin(static_cast<std::uint32_t>(bytes.size() - 0x1000), 0x1008);
  setLe32(bytes, 0x28, static_cast<std::uint32_t>(bytes.size() - 0x1000));
  reseal(bytes);
  writeFile(files.ntuser, bytes);
  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
  EXPECT_NE(why.find("damaged cells"), std::string::npos) << why;
  EXPECT_EQ(othersIn(dir), std::vector<std::string>{});
  EXPECT_EQ(readFile(files.ntuser), bytes);
}

// A change of a large hive is not kept waiting for the check of its cells, which runs on while
// the change is asked about and made: whenever its verdict comes in, a damaged hive is not
// written and the message says why.
TEST_F(HiveSafety, ALargeDamagedHiveIsNeverWrittenWhicheverComesFirstTheCheckOrTheChange) {
  using reg::hive::ImageKey;
  ImageKey many{"Many", {}};
  for (int i = 0; i < 30000; ++i)
    many.subkeys.push_back(
        {"K" + std::to_string(i),
         {},
         {{"data", RegValue{REG_BINARY, std::vector<std::uint8_t>(240, std::uint8_t(i))}}}});
  reg::hive::writeHiveImage(files.ntuser, ImageKey{"ROOT", {{"Software", {std::move(many)}}}});
  std::string bytes = readFile(files.ntuser);
  ASSERT_GT(bytes.size(), std::size_t(8) << 20) << "large enough that a change does not wait";
  // A bin after the last whose one cell runs past its end.
  bytes += testsupport::hiveBin(static_cast<std::uint32_t>(bytes.size() - 0x1000), 0x1008);
  setLe32(bytes, 0x28, static_cast<std::uint32_t>(bytes.size() - 0x1000));
  reseal(bytes);
  writeFile(files.ntuser, bytes);
  for (bool askFirst : {true, false}) {
    SCOPED_TRACE(askFirst ? "asked first" : "changed at once");
    HiveRegistry b(files);
    if (askFirst) (void)b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    try {
      ASSERT_TRUE(r.OpenKey("\\Software\\Many\\K1", false));
      r.WriteString("v", "x");
      ADD_FAILURE() << "the change was made";
    } catch (const reg::RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find("damaged cells"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(readFile(files.ntuser), bytes);
  EXPECT_EQ(othersIn(dir), std::vector<std::string>{});
}

TEST_F(HiveSafety, OpeningTheHivesAgainInTheSameRunKeepsTheNewVersionBeingWritten) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  {
    reg::BatchScope batch(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\Kept", true));
    r.WriteString("v", "1");
    HiveRegistry again(files);  // as the snapshot or a second page may
    EXPECT_EQ(again.leftoversRemoved(), 0u);
  }
  EXPECT_EQ(othersIn(dir), std::vector<std::string>{});
  HiveRegistry check(files);
  TRegistry c(check);
  c.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(c.OpenKeyReadOnly("\\Software\\Kept"));
  EXPECT_EQ(c.ReadString("v"), "1");
}

}  // namespace
