// Unit functions: the list colours, root names, the property sheet and version strings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/functions.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/InstallationFiles.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

TEST(RootKeyName, NamesEveryRootAndFallsBackToTheCurrentUser) {
  const struct {
    RegRoot root;
    const char* name;
  } cases[] = {
      {0x80000000u, "HKEY_CLASSES_ROOT"},   {0x80000001u, "HKEY_CURRENT_USER"},
      {0x80000002u, "HKEY_LOCAL_MACHINE"},  {0x80000003u, "HKEY_USERS"},
      {0x80000005u, "HKEY_CURRENT_CONFIG"}, {0x80000006u, "HKEY_DYN_DATA"},
      {0x80000004u, "HKEY_CURRENT_USER"},  // performance data: not in the table
      {0x80000007u, "HKEY_CURRENT_USER"},   {0x00000000u, "HKEY_CURRENT_USER"},
      {0x7FFFFFFFu, "HKEY_CURRENT_USER"},   {0xFFFFFFFFu, "HKEY_CURRENT_USER"},
  };
  for (const auto& c : cases) EXPECT_EQ(RootKeyName(c.root), c.name) << std::hex << c.root;
}

TEST(ApplyTreeColors, SetsAllFifteenEntriesByIndex) {
  constexpr TColor lightBlue = 0x00FFDBBFu;
  const TColor expected[TVTColors::Count] = {
      clBtnShadow,  lightBlue, lightBlue, lightBlue, clBtnFace, clBtnShadow, clBtnFace,   clBtnFace,
      clWindowText, lightBlue, clBtnFace, lightBlue, lightBlue, lightBlue,   clBtnShadow,
  };
  TVTColors colors;
  for (auto& c : colors.Colors) c = 0x12345678u;  // every entry must be overwritten
  ApplyTreeColors(colors);
  for (int i = 0; i < TVTColors::Count; ++i) {
    EXPECT_EQ(colors.Colors[i], expected[i]) << "index " << i;
    EXPECT_TRUE(colors.Assigned[i]) << "index " << i;
  }
  // Light blue is red 191, green 219, blue 255 in the 0x00BBGGRR order.
  EXPECT_EQ(colors.Colors[1] & 0xFF, 191u);
  EXPECT_EQ((colors.Colors[1] >> 8) & 0xFF, 219u);
  EXPECT_EQ((colors.Colors[1] >> 16) & 0xFF, 255u);
}

TEST(ShowFileProperties, MissingFileGivesFalseWithoutAnyBox) {
  auto dialogs = std::make_shared<testsupport::ScriptedDialogs>();
  dialogs::setService(dialogs);  // no answers queued: any box would throw
  EXPECT_FALSE(ShowFileProperties("C:\\WINDOWS\\system32\\no-such-addon-4711.dll", nullptr));
  EXPECT_FALSE(ShowFileProperties("", nullptr));
  EXPECT_TRUE(dialogs->questions.empty());
  EXPECT_TRUE(dialogs->errors.empty());
}

// Version strings of the built test DLLs, read through the path the registry would give.
class ReadVersionStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    base_ = std::string(FERROWICK_VERSION_FIXTURES) + "\\";
#else
    // Linux: the DLLs are copied into an installation tree as C:\WINDOWS\system32\<name>.
    char pattern[] = "/tmp/ferrowick-functions-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    const std::filesystem::path system32 = root_ + "/Windows/System32";
    std::filesystem::create_directories(system32);
    for (const auto& entry : std::filesystem::directory_iterator(FERROWICK_VERSION_FIXTURES))
      if (entry.path().extension() == ".dll")
        std::filesystem::copy_file(entry.path(), system32 / entry.path().filename());
    previousRoot_ = files::installationRoot();
    files::setInstallationRoot(root_);
    base_ = "C:\\WINDOWS\\system32\\";
#endif
  }
  void TearDown() override {
    if (root_.empty()) return;
    files::setInstallationRoot(previousRoot_);
    std::filesystem::remove_all(root_);
  }
  std::string base_;
  std::string root_;
  std::string previousRoot_;
};

TEST_F(ReadVersionStringTest, ReadsTheFirstTranslationOnly) {
  const struct {
    const char* file;
    const char* name;
    const char* expected;
  } cases[] = {
      {"several.dll", "ProductName", "Erstes Produkt"},
      {"several.dll", "CompanyName", "Erste Firma"},
      {"SEVERAL64.DLL", "ProductName", "Erstes Produkt"},
      {"notable.dll", "ProductName", ""},
      {"noblock.dll", "CompanyName", ""},
      {"noversion.dll", "ProductName", ""},
      {"languages.dll", "ProductName", "English Product"},
      {"no-such-file.dll", "ProductName", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadVersionString(base_ + c.file, c.name), c.expected) << c.file << " " << c.name;
}

TEST_F(ReadVersionStringTest, PathsOutsideTheInstallationGiveNothing) {
  EXPECT_EQ(ReadVersionString("", "ProductName"), "");
  EXPECT_EQ(ReadVersionString("D:\\several.dll", "ProductName"), "");
  EXPECT_EQ(ReadVersionString(base_, "ProductName"), "");  // a folder
}

}  // namespace
