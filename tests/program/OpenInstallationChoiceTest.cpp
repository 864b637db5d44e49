// What the Windows program's open dialog offers and what it opens, in a tree of folders: this
// computer's registry first and chosen while nothing else is open, the installation open now
// chosen with its profile, profiles listed per installation (the only one chosen), folders
// added with Browse (missing, holding no Windows, listed already), and read-only carried.
#include "program/OpenInstallationChoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "tests/support/LanguageFile.h"

namespace {

namespace fs = std::filesystem;

class OpenInstallationChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The English file, as the Linux tests and the Windows tests under Wine reach it.
    const std::string file = std::string(FERROWICK_SOURCE_DIR) + "/languages/english.lng";
    english = testsupport::languageFileLines(file);
    if (english.empty()) english = testsupport::languageFileLines("Z:" + file);
    ASSERT_FALSE(english.empty());
    GlobalVars.LanguageStrings = &english;
    GlobalVars.DefaultLanguageStrings = &english;
    static std::atomic<int> serial{0};
    base =
        fs::temp_directory_path() /
        ("ferrowick-choice-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(serial++));
    fs::remove_all(base);
    fs::create_directories(base);
    // Two installations on a drive: "Win10" with one profile, "Win11" with two; a folder that
    // holds no Windows.
    file_("drive/Win10/Windows/System32/config/SOFTWARE");
    file_("drive/Win10/Users/Ann/NTUSER.DAT");
    file_("drive/Win10/Users/Public/NTUSER.DAT");
    file_("drive/Win11/Windows/System32/config/SOFTWARE");
    file_("drive/Win11/Users/bob/NTUSER.DAT");
    file_("drive/Win11/Users/Cy/NTUSER.DAT");
    file_("other/Win7/Windows/System32/config/SOFTWARE");
    file_("other/Win7/Users/Dee/NTUSER.DAT");
    fs::create_directories(base / "drive" / "Photos");
  }
  void TearDown() override {
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
  void file_(const std::string& relative) {
    const fs::path p = base / fs::path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "x";
  }
  std::string at(const std::string& relative) const {
    return (base / fs::path(relative)).make_preferred().string();
  }
  std::vector<std::string> roots(const program::OpenInstallationChoice& c) const {
    std::vector<std::string> out;
    for (const auto& e : c.Entries()) out.push_back(e.live() ? "<this computer>" : e.root);
    return out;
  }
  static std::vector<std::string> names(const program::OpenInstallationChoice& c) {
    std::vector<std::string> out;
    for (const auto& p : c.Profiles()) out.push_back(p.name);
    return out;
  }

  TStringList english;
  fs::path base;
};

TEST_F(OpenInstallationChoice, ThisComputerComesFirstAndIsChosenWhileNothingElseIsOpen) {
  const std::string win10 = at("drive/Win10"), win11 = at("drive/Win11");
  // Each installation once, however its folder was written.
  program::OpenInstallationChoice c({win10, win11 + "/", win10}, "", "", true);
  EXPECT_EQ(roots(c), (std::vector<std::string>{"<this computer>", win10, win11}));
  EXPECT_EQ(c.Selected(), 0);
  EXPECT_TRUE(c.Profiles().empty());  // the live registry is the logged-on user's
  const auto chosen = c.Chosen();
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(chosen->windowsRoot);
  EXPECT_FALSE(chosen->windowsUser);
  EXPECT_TRUE(chosen->readOnly);
}

TEST_F(OpenInstallationChoice, TheInstallationOpenNowIsChosenWithItsProfile) {
  const std::string win10 = at("drive/Win10"), win11 = at("drive/Win11"), win7 = at("other/Win7");
  {
    program::OpenInstallationChoice c({win10, win11}, win11, "Cy", false);
    EXPECT_EQ(c.Selected(), 2);
    EXPECT_EQ(names(c), (std::vector<std::string>{"Cy", "bob"}));
    ASSERT_EQ(c.SelectedProfile(), 0);
    EXPECT_EQ(c.Chosen()->windowsUser, "Cy");
  }
  {
    // Opened from a folder that is on no drive's list (chosen with Browse before): listed last.
    program::OpenInstallationChoice c({win10}, win7, "Dee", false);
    EXPECT_EQ(roots(c), (std::vector<std::string>{"<this computer>", win10, win7}));
    EXPECT_EQ(c.Selected(), 2);
    EXPECT_EQ(c.Chosen()->windowsRoot, win7);
  }
}

TEST_F(OpenInstallationChoice, AnInstallationsProfilesAreListedAndTheOnlyOneIsChosen) {
  const std::string win10 = at("drive/Win10"), win11 = at("drive/Win11");
  program::OpenInstallationChoice c({win10, win11}, "", "", false);

  c.Select(1);  // Win10: Ann alone (Public is no one's logon)
  EXPECT_EQ(names(c), (std::vector<std::string>{"Ann"}));
  EXPECT_EQ(c.SelectedProfile(), 0);
  auto chosen = c.Chosen();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->windowsRoot, win10);
  EXPECT_EQ(chosen->windowsUser, "Ann");

  c.Select(2);  // Win11: two profiles, none chosen until the user does
  EXPECT_EQ(names(c), (std::vector<std::string>{"Cy", "bob"}));
  EXPECT_EQ(c.SelectedProfile(), -1);
  EXPECT_FALSE(c.Chosen());
  c.SelectProfile(5);  // no such line
  EXPECT_FALSE(c.Chosen());
  c.SelectProfile(1);
  ASSERT_TRUE(c.Chosen());
  EXPECT_EQ(c.Chosen()->windowsUser, "bob");

  c.SetReadOnly(true);
  EXPECT_TRUE(c.Chosen()->readOnly);

  c.Select(0);  // back to this computer: its registry again, the profile forgotten
  chosen = c.Chosen();
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(chosen->windowsRoot);
  EXPECT_FALSE(chosen->windowsUser);
  EXPECT_TRUE(c.Profiles().empty());

  c.Select(-1);
  EXPECT_FALSE(c.Chosen());
}

TEST_F(OpenInstallationChoice, FoldersAddedWithBrowse) {
  const std::string win10 = at("drive/Win10"), win7 = at("other/Win7");
  const std::string photos = at("drive/Photos"), gone = at("drive/Gone");
  struct Case {
    std::string folder;
    std::string message;  // empty: taken
    int selected;
    std::size_t entries;
  };
  const Case cases[] = {
      {gone, LangPlainText("23252", gone), 0, 2},
      {photos, LangPlainText("23254", photos, installation::softwareHive(photos)), 0, 2},
      {win10 + "/", "", 1, 2},  // listed already: chosen again, not listed twice
      {win7, "", 2, 3},
  };
  for (const Case& k : cases) {
    program::OpenInstallationChoice c({win10}, "", "", false);
    EXPECT_EQ(c.AddFolder(k.folder), k.message) << k.folder;
    EXPECT_EQ(c.Selected(), k.selected) << k.folder;
    EXPECT_EQ(c.Entries().size(), k.entries) << k.folder;
  }
  // The message says which file was looked for and which folder to choose.
  const std::string why = LangPlainText("23254", photos, installation::softwareHive(photos));
  EXPECT_NE(why.find(installation::softwareHive(photos)), std::string::npos) << why;
  EXPECT_NE(why.find("Windows and Users"), std::string::npos) << why;

  program::OpenInstallationChoice c({win10}, "", "", false);
  ASSERT_EQ(c.AddFolder(win7), "");
  EXPECT_EQ(names(c), (std::vector<std::string>{"Dee"}));
  EXPECT_EQ(c.Chosen()->windowsRoot, win7);
  EXPECT_EQ(c.Chosen()->windowsUser, "Dee");
}

TEST(ListedFolder, TrailingSeparatorsGoButARootStays) {
  const std::pair<std::string, std::string> cases[] = {
      {"E:\\", "E:\\"},
      {"E:", "E:\\"},
      {"E:\\Images\\", "E:\\Images"},
      {"/", "/"},
      {"/mnt/disk//", "/mnt/disk"},
      {"/mnt/disk", "/mnt/disk"},
  };
  for (const auto& [given, listed] : cases)
    EXPECT_EQ(program::ListedFolder(given), listed) << given;
}

}  // namespace
