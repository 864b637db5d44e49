// The Windows build on a folder installation, under Wine: its page logic (the Windows pages_tests,
// tests/pages/win32/FolderInstallationBlockTest.cpp) blocks a row of a copy of the sample
// installation and unblocks it again through our hive layer, and between the steps the hives are
// read here with parsers we did not write. A folder opened read-only is left byte for byte as it
// was. Skipped where there is no Windows build beside this one or no Wine.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "tests/support/HiveCheckers.h"

namespace {

namespace fs = std::filesystem;

#if defined(FERROWICK_SAMPLE_DIR) && defined(FERROWICK_WINDOWS_TESTS_DIR)

const std::string kAcme = "{1A2B3C4D-0001-4000-8000-00AA00000001}";

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Every file of the tree with its bytes.
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string((std::istreambuf_iterator<char>(in)), {});
  }
  return files;
}

class WineFolderInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = fs::path(FERROWICK_WINDOWS_TESTS_DIR) / "pages_tests.exe";
    if (!fs::exists(exe_)) GTEST_SKIP() << "no Windows build at " << exe_;
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Wine";
    std::random_device seed;
    scratch_ = fs::temp_directory_path() / ("wine-folder-" + std::to_string(seed()));
    fs::create_directories(scratch_);
    root_ = scratch_ / "disk";
    fs::copy(FERROWICK_SAMPLE_DIR, root_, fs::copy_options::recursive);
    prefix_ = scratch_ / "prefix";
    ASSERT_EQ(wine("wineboot -i"), 0) << "the Wine prefix could not be made";
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    wine("wineserver -k");
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  // Runs a command in the test's own Wine prefix: 0 when it succeeded.
  int wine(const std::string& command) {
    const std::string line = "cd " + shellQuoted(scratch_.string()) +
                             " && env WINEPREFIX=" + shellQuoted(prefix_.string()) +
                             " WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
                             " DISPLAY= LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 600 " +
                             command + " >>wine.log 2>&1";
    return std::system(line.c_str());
  }
  // One test of the Windows page logic on the folder; 0 when it passed.
  int step(const std::string& filter, bool readOnly = false) {
    std::string folder = "Z:" + root_.string();
    for (char& c : folder)
      if (c == '/') c = '\\';
    return wine("env FERROWICK_FOLDER_INSTALLATION=" + shellQuoted(folder) +
                (readOnly ? " FERROWICK_READ_ONLY=1" : "") + " wine " + shellQuoted(exe_.string()) +
                " --gtest_color=no --gtest_filter=" + filter);
  }
  std::string log() {
    std::ifstream in(scratch_ / "wine.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::string software() const { return (root_ / "Windows/System32/config/SOFTWARE").string(); }
  std::string ntuser() const { return (root_ / "Users/User/NTUSER.DAT").string(); }

  fs::path exe_, scratch_, root_, prefix_;
};

TEST_F(WineFolderInstallation, BlockAndUnblockLeaveHivesThatOtherParsersRead) {
  const std::string bho = "Browser Helper Objects\\" + kAcme + "]";
  const std::string blocked = "Blocked\\64-bit\\bhos\\HKEY_LOCAL_MACHINE\\" + kAcme + "]";
  ASSERT_NE(testsupport::exportWithHivex(software(), "HKEY_LOCAL_MACHINE\\SOFTWARE").find(bho),
            std::string::npos);

  struct stat old {};
  ASSERT_EQ(::stat(ntuser().c_str(), &old), 0);
  ASSERT_EQ(step("FolderInstallation.BlocksARowIntoItsOwnHives"), 0) << log();
  // A new file took the hive's place: the old one was not written in place.
  struct stat now {};
  ASSERT_EQ(::stat(ntuser().c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(now.st_mode, old.st_mode);
  testsupport::expectReadableByOutsideParsers(software());
  testsupport::expectReadableByOutsideParsers(ntuser());
  EXPECT_EQ(testsupport::exportWithHivex(software(), "HKEY_LOCAL_MACHINE\\SOFTWARE").find(bho),
            std::string::npos);
  EXPECT_NE(testsupport::exportWithHivex(ntuser(), "HKEY_CURRENT_USER").find(blocked),
            std::string::npos);
  // No temporary file of a new version is left beside the hives.
  for (const auto& folder : {root_ / "Windows/System32/config", root_ / "Users/User"})
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".ferrowick-"), std::string::npos) << e.path();

  ASSERT_EQ(step("FolderInstallation.UnblocksTheRowAgain"), 0) << log();
  testsupport::expectReadableByOutsideParsers(software());
  testsupport::expectReadableByOutsideParsers(ntuser());
  EXPECT_NE(testsupport::exportWithHivex(software(), "HKEY_LOCAL_MACHINE\\SOFTWARE").find(bho),
            std::string::npos);
  EXPECT_EQ(testsupport::exportWithHivex(ntuser(), "HKEY_CURRENT_USER").find(blocked),
            std::string::npos);
}

TEST_F(WineFolderInstallation, OpenedReadOnlyItChangesNoByte) {
  const auto before = contents(root_);
  ASSERT_EQ(step("FolderInstallation.OpenedReadOnlyRefusesTheBlock", true), 0) << log();
  EXPECT_TRUE(contents(root_) == before) << "a file of the installation changed";
}

#endif

}  // namespace
