// Loading the language tables and settling the suite's language and skin values.
#include "tests/core/unix/GlobalsTestFixture.h"

namespace {

using testsupport::GlobalsTest;

const char* const kSuiteKey = "\\SOFTWARE\\Harwenn\\Tollery";

class LangFilesTest : public GlobalsTest {
 protected:
  std::string suiteString(const std::string& name) {
    auto v = readRaw(HKEY_CURRENT_USER, kSuiteKey, name);
    return v ? reg::stringFromValue(*v) : std::string("<missing>");
  }
  std::string defaultSkin() { return dir + "/app/skins/Default/skin.ini"; }
};

TEST_F(LangFilesTest, LanguageValueChoosesTheFile) {
  writeFile("app/languages/deutsch.lng", "10004=Hilfe\r\n23001=\r\n");
  struct Case {
    const char* stored;  // nullptr: no value
    const char* used;
    const char* help;
  };
  const Case cases[] = {
      {nullptr, "english.lng", "Help"},
      {"", "english.lng", "Help"},
      {"missing.lng", "english.lng", "Help"},
      {"deutsch.lng", "deutsch.lng", "Hilfe"},
  };
  for (const auto& c : cases) {
    {
      TRegistry r;
      r.RootKey = HKEY_CURRENT_USER;
      ASSERT_TRUE(r.OpenKey(kSuiteKey, true));
      if (c.stored)
        r.WriteString("Language", c.stored);
      else
        r.DeleteValue("Language");
    }
    InitGlobalVars();
    EXPECT_EQ(GlobalVars.LanguageFile, c.used);
    EXPECT_EQ(suiteString("Language"), c.used);
    EXPECT_EQ(LangText("10004"), c.help);
    EXPECT_EQ(LangText("23001"), "Title");  // empty in the chosen file: English
  }
}

TEST_F(LangFilesTest, EnglishChosenGivesTheSameLinesTwice) {
  writeFile("app/languages/english.lng", "  10004 = Help \r\nno equals\n23001=A\rlast=x");
  InitGlobalVars();
  const TStringList expected = {"10004= Help", "no equals", "23001=A", "last=x"};
  EXPECT_EQ(*GlobalVars.DefaultLanguageStrings, expected);
  EXPECT_EQ(*GlobalVars.LanguageStrings, expected);
  EXPECT_EQ(LangText("10004"), "Help");
}

TEST_F(LangFilesTest, SkinValueIsSettled) {
  struct Case {
    const char* stored;  // nullptr: no value; "%EXISTS": a file that exists
    bool keepsStored;
  };
  writeFile("skins/mine.ini", "[x]\r\n");
  const std::string existing = dir + "/skins/mine.ini";
  const Case cases[] = {
      {nullptr, false}, {"", false}, {"/no/such/skin.ini", false}, {"%EXISTS", true}};
  for (const auto& c : cases) {
    {
      TRegistry r;
      r.RootKey = HKEY_CURRENT_USER;
      ASSERT_TRUE(r.OpenKey(kSuiteKey, true));
      if (!c.stored)
        r.DeleteValue("Skin");
      else
        r.WriteString("Skin", std::string(c.stored) == "%EXISTS" ? existing : c.stored);
    }
    InitGlobalVars();
    const std::string expected = c.keepsStored ? existing : defaultSkin();
    EXPECT_EQ(GlobalVars.SkinFile, expected);
    EXPECT_EQ(suiteString("Skin"), expected);
  }
}

TEST_F(LangFilesTest, SuiteKeyThatCannotBeOpenedEndsStartUp) {
  registry->setChangeHook([] { return false; });
  try {
    InitGlobalVars();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("languages/"), std::string::npos) << e.what();
  }
  EXPECT_EQ(GlobalVars.LanguageFile, "");
}

TEST_F(LangFilesTest, MissingEnglishFileNamesTheFile) {
  std::filesystem::remove(dir + "/app/languages/english.lng");
  try {
    InitGlobalVars();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(dir + "/app/languages/english.lng"), std::string::npos)
        << e.what();
  }
}

}  // namespace
