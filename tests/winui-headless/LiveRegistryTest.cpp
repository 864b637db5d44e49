// The reasons the live registry gives for refused changes: the system's message for the error
// code, the language file's sentence around it, and the word about administrator rights only
// where they would help.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "tests/support/LanguageFile.h"
#include "winui/LiveRegistry.h"
#include "winui/Win32.h"

#include "platform/registry/win32/Win32Registry.h"

namespace {

class LiveRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    english = testsupport::languageFileLines(std::string("Z:") + FERROWICK_SOURCE_DIR +
                                             "/languages/english.lng");
    ASSERT_FALSE(english.empty());
    GlobalVars.LanguageStrings = &english;
    GlobalVars.DefaultLanguageStrings = &english;
  }
  void TearDown() override {
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
  }
  TStringList english;
};

std::string systemText(DWORD code) {
  char text[512] = {};
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.' || s.back() == ' '))
    s.pop_back();
  return s;
}

TEST_F(LiveRegistry, ARefusalSaysTheSystemsReasonAndWhenAdministratorRightsWouldHelp) {
  const std::string denied = systemText(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(denied.empty());
  const std::string rights = LangText("23282");
  ASSERT_FALSE(rights.empty());
  struct Case {
    unsigned long code;
    bool machine, elevated, rights;
  } cases[] = {
      {ERROR_ACCESS_DENIED, true, false, true},
      {ERROR_ACCESS_DENIED, true, true, false},    // rights would not help
      {ERROR_ACCESS_DENIED, false, false, false},  // the user's own keys
      {ERROR_WRITE_PROTECT, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text =
        LangMessage(winui::TLiveRegistry::Refusal(c.code, c.machine, c.elevated));
    EXPECT_EQ(
        text.rfind(
            LangText("23281", systemText(static_cast<DWORD>(c.code)), std::to_string(c.code)), 0),
        0u)
        << text;
    EXPECT_EQ(text.find(rights) != std::string::npos, c.rights) << text;
  }
  EXPECT_NE(
      LangMessage(winui::TLiveRegistry::Refusal(ERROR_ACCESS_DENIED, true, false)).find(denied),
      std::string::npos);
}

TEST_F(LiveRegistry, AKeyThatCanBeChangedHasNoRefusalAndAMissingOneIsAskedOfItsParent) {
  winui::TLiveRegistry live(reg::makeWin32Registry());
  EXPECT_TRUE(live.changeRefusal(HKEY_CURRENT_USER, "\\Software").empty());
  EXPECT_TRUE(
      live.changeRefusal(HKEY_CURRENT_USER, "\\Software\\Harwenn\\No such key\\Below").empty());
}

}  // namespace
