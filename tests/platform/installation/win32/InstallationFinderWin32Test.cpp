// Windows: finding installations in folders and drive roots and the profiles of one: names in
// any case, hives that are missing or folders, profile folders without a hive, the profiles no
// one logs on as, when each hive was last written, and the file a message names.
#include "platform/installation/InstallationFinder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InstallationFinderWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() /
           ("ferrowick-finder-" + std::to_string(::GetCurrentProcessId())))
              .string();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void file(const std::string& relative, const std::string& content = "x") {
    const fs::path p = fs::path(dir) / fs::path(relative).make_preferred();
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  static std::string hiveWrittenAt(std::uint64_t ticks) {
    std::string head = "regf" + std::string(60, '\0');
    for (int i = 0; i < 8; ++i) head[12 + i] = static_cast<char>((ticks >> (8 * i)) & 0xFF);
    return head;
  }
  std::string dir;
};

TEST_F(InstallationFinderWin32, InstallationsInAFolderAndOneLevelBelowIt) {
  file("vol1/windows/SYSTEM32/Config/software");  // any case
  file("vol2/Win10/Windows/System32/config/SOFTWARE");
  fs::create_directories(dir + "\\vol2\\NoHive\\Windows\\System32\\config");
  fs::create_directories(dir + "\\vol2\\HiveIsAFolder\\Windows\\System32\\config\\SOFTWARE");
  file("vol2/Deeper/a/Windows/System32/config/SOFTWARE");  // two levels down: not looked at
  fs::create_directories(dir + "\\vol3");
  const std::vector<std::string> found = installation::findInstallations(
      {dir + "\\vol1", dir + "\\vol2\\", dir + "\\vol3", dir + "\\gone", dir + "\\VOL1"});
  EXPECT_EQ(found, (std::vector<std::string>{dir + "\\vol1", dir + "\\vol2\\Win10"}));
  EXPECT_TRUE(installation::holdsInstallation(dir + "\\vol1"));
  EXPECT_TRUE(installation::holdsInstallation(dir + "/vol2/Win10/"));
  EXPECT_FALSE(installation::holdsInstallation(dir + "\\vol2"));
  EXPECT_FALSE(installation::holdsInstallation(dir + "\\vol2\\HiveIsAFolder"));
}

TEST_F(InstallationFinderWin32, ProfilesWithAUserHiveAndWhenItWasLastWritten) {
  const std::uint64_t march = 1709301900ull * 10000000ull + 116444736000000000ull;
  file("win/users/Ann/NTUSER.DAT", hiveWrittenAt(march));
  file("win/users/bob/ntuser.dat", "not a hive's header");
  fs::create_directories(dir + "\\win\\users\\Cy");               // no hive
  fs::create_directories(dir + "\\win\\users\\Dee\\NTUSER.DAT");  // a folder, not a hive
  for (const char* nobody : {"Default", "PUBLIC", "Default User", "All Users"})
    file(std::string("win/users/") + nobody + "/NTUSER.DAT", hiveWrittenAt(march));

  const auto profiles = installation::findProfiles(dir + "\\win");
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].name, "Ann");
  EXPECT_EQ(profiles[0].lastWritten, march);  // the hive's header
  EXPECT_EQ(profiles[1].name, "bob");
  // A file that is no hive: its own time, which is now.
  ASSERT_TRUE(profiles[1].lastWritten);
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  EXPECT_LT(ticks - *profiles[1].lastWritten, 600ull * 10000000ull);
  EXPECT_TRUE(installation::findProfiles(dir + "\\nowhere").empty());
}

TEST_F(InstallationFinderWin32, PathsAreTheProgramsText) {
  // "B\u00fccher", a folder name outside ASCII, as the program's 8-bit text (the ANSI code page).
  const std::wstring wide = L"B\u00fccher";
  char ansi[32] = {};
  ASSERT_GT(::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr),
            0);
  const std::string name = ansi;
  const fs::path folder = fs::path(dir) / wide;
  fs::create_directories(folder / "Windows" / "System32" / "config");
  std::ofstream(folder / "Windows" / "System32" / "config" / "SOFTWARE") << "x";
  fs::create_directories(folder / "Users" / wide);
  std::ofstream(folder / "Users" / wide / "NTUSER.DAT") << "x";
  EXPECT_EQ(installation::findInstallations({dir}), (std::vector<std::string>{dir + "\\" + name}));
  const auto profiles = installation::findProfiles(dir + "\\" + name);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, name);
}

TEST(InstallationFinderWin32Names, TheHiveAMessageNamesAndTheTimeShown) {
  const std::pair<std::string, std::string> cases[] = {
      {"E:\\", "E:\\Windows\\System32\\config\\SOFTWARE"},
      {"E:", "E:\\Windows\\System32\\config\\SOFTWARE"},
      {"E:\\Images\\", "E:\\Images\\Windows\\System32\\config\\SOFTWARE"},
  };
  for (const auto& [folder, hive] : cases)
    EXPECT_EQ(installation::softwareHive(folder), hive) << folder;
  const std::string shown =
      installation::shownTime(1709301900ull * 10000000ull + 116444736000000000ull);
  ASSERT_EQ(shown.size(), 16u) << shown;  // "2024-03-01 14:05" in local time
  EXPECT_EQ(shown.substr(0, 8), "2024-03-");
  EXPECT_EQ(installation::shownTime(0), "");
}

}  // namespace
