// The drives the open dialog looks on: every drive root Windows has, and the installations on a
// drive's root and one level below it, found through the drive letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/installation/InstallationFinder.h"
#include "winui/OpenInstallationDialog.h"
#include "winui/Win32.h"

namespace {

namespace fs = std::filesystem;

TEST(DriveRoots, EachIsADriveRootAndTheSystemDriveIsAmongThem) {
  const std::vector<std::string> roots = DriveRoots();
  ASSERT_FALSE(roots.empty());
  for (const std::string& root : roots) {
    ASSERT_EQ(root.size(), 3u) << root;
    EXPECT_EQ(root.substr(1), ":\\") << root;
  }
  char windows[MAX_PATH] = {};
  ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 2u);
  const std::string system = std::string(windows).substr(0, 3);
  EXPECT_NE(
      std::find_if(roots.begin(), roots.end(),
                   [&](const std::string& r) { return _stricmp(r.c_str(), system.c_str()) == 0; }),
      roots.end())
      << system;
}

TEST(DriveRoots, AnAttachedDriveHoldingInstallationsIsSearchedAtItsRootAndOneLevelBelow) {
  const fs::path disk =
      fs::temp_directory_path() / ("ferrowick-drive-" + std::to_string(::GetCurrentProcessId()));
  fs::remove_all(disk);
  for (const char* file :
       {"Windows/System32/config/SOFTWARE", "Backup/Windows/System32/config/SOFTWARE",
        "Deeper/a/Windows/System32/config/SOFTWARE"}) {
    const fs::path p = disk / fs::path(file).make_preferred();
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "x";
  }
  // A free drive letter for the folder, as a disk attached from another machine gets one.
  std::string letter;
  const DWORD used = ::GetLogicalDrives();
  for (char c = 'Q'; c <= 'Y' && letter.empty(); ++c)
    if (!(used & (1u << (c - 'A')))) letter = std::string(1, c) + ":";
  const std::string target = "\\??\\" + disk.string();
  if (letter.empty() || !::DefineDosDeviceA(DDD_RAW_TARGET_PATH, letter.c_str(), target.c_str())) {
    fs::remove_all(disk);
    GTEST_SKIP() << "no drive letter can be given to a folder here";
  }
  const std::string root = letter + "\\";
  const DWORD reached = ::GetFileAttributesA((root + "Windows").c_str());
  if (reached == INVALID_FILE_ATTRIBUTES || !(reached & FILE_ATTRIBUTE_DIRECTORY)) {
    // Wine takes the definition but its drives are its prefix's links: the letter reaches
    // nothing.
    ::DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE | DDD_RAW_TARGET_PATH,
                       letter.c_str(), target.c_str());
    fs::remove_all(disk);
    GTEST_SKIP() << "a drive letter given to a folder does not reach it here (Wine)";
  }
  const std::vector<std::string> roots = DriveRoots();
  const std::vector<std::string> found = installation::findInstallations({root});
  ::DefineDosDeviceA(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE | DDD_RAW_TARGET_PATH,
                     letter.c_str(), target.c_str());
  std::error_code ignored;
  fs::remove_all(disk, ignored);
  EXPECT_NE(std::find(roots.begin(), roots.end(), root), roots.end()) << root;
  EXPECT_EQ(found, (std::vector<std::string>{root, root + "Backup"}));
}

}  // namespace
