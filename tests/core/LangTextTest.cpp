// Language lines and lookups, on tables filled directly.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/languagelines.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryBackend.h"

namespace {

struct LineCase {
  const char* line;
  const char* expected;
};

TEST(LanguageLines, NormalisingKeepsBlanksAfterTheEqualsSign) {
  const LineCase cases[] = {
      {"23001=Title", "23001=Title"},
      {"  23001 \t=  Title  \t", "23001=  Title"},
      {"\x01"
       "23001=Title\x1f",
       "23001=Title"},
      {"   no equals sign   ", "no equals sign"},
      {"=starts with equals  ", "=starts with equals"},
      {"  =  x", "=  x"},
      {"23002=", "23002="},
      {"23003 = a = b ", "23003= a = b"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseLanguageLine(c.line), c.expected) << c.line;
}

class LangTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalVars.LanguageStrings = &chosen;
    GlobalVars.DefaultLanguageStrings = &english;
  }
  void TearDown() override {
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
  }
  TStringList chosen;
  TStringList english;
};

struct LookupCase {
  const char* id;
  const char* s1;
  const char* s2;
  const char* expected;
};

TEST_F(LangTextTest, LookupSubstitutionAndAmpersands) {
  english = {"10001=English one", "10002=English two", "10003=Fallback", "10010=Only English",
             "abcde=lower"};
  chosen = {"garbage line",      "=no name",         "10001=Chosen one",
            "10001=Second copy", "10002=",           "10004=   leading blanks",
            "10005=Block %s?",   "10006=%s and %s2", "10007=Save & exit",
            "10008=%s2%s",       "10009=%s%s%s",     "ABCDE=upper"};
  for (auto& l : chosen) l = NormaliseLanguageLine(l);
  const LookupCase cases[] = {
      {"10001", "", "", "Chosen one"},         // the first line of an ID counts
      {"10002", "", "", "English two"},        // an empty text falls back to English
      {"10003", "", "", "Fallback"},           // missing in the chosen table
      {"10099", "x", "y", ""},                 // in neither table
      {"10004", "", "", "leading blanks"},     // leading blanks removed
      {"10005", "A&B", "", "Block A&&B?"},     // ampersands of S1 doubled too
      {"10006", "one", "two", "one and two"},  // "%s2" before "%s"
      {"10006", "one", "", "one and "},        // "%s2" without S2 vanishes
      {"10007", "", "", "Save && exit"},
      {"10008", "%s2", "%s", "%s2%s2"},  // each pass leaves what it put in alone
      {"10009", "&", "", "&&&&&&"},
      {"abcde", "", "", "upper"},  // IDs compare without regard to case
      {"", "", "", "no name"},     // a line starting with "=" has an empty name
  };
  for (const auto& c : cases) EXPECT_EQ(LangText(c.id, c.s1, c.s2), c.expected) << c.id;
}

TEST_F(LangTextTest, WithoutTablesEveryTextIsEmpty) {
  GlobalVars.LanguageStrings = nullptr;
  GlobalVars.DefaultLanguageStrings = nullptr;
  EXPECT_EQ(LangText("23001"), "");
}

TEST_F(LangTextTest, MessagesTakeEachIdFromTheTablesAndEnglishForWhatTheyLack) {
  namespace id = msg::id;
  // The chosen language has the outer sentence, the English table nothing, so the fragment is
  // said in the English built into the program; "&" and "%s" of a path are kept as they are.
  chosen = {NormaliseLanguageLine(std::to_string(id::HiveReadOnlyBecause.number()) +
                                  "=  Die Datei '%s' %s2; nichts wird geändert.")};
  const msg::Message m(id::HiveReadOnlyBecause, std::string("/a & b/%s"), id::HiveOnReadOnlyFs);
  EXPECT_EQ(LangMessage(m),
            "Die Datei '/a & b/%s' lies on a read-only file system; nichts wird "
            "geändert.");
  // A registry error says its message in the user's language; another error its what().
  EXPECT_EQ(LangError(reg::RegistryError(m)), LangMessage(m));
  EXPECT_EQ(reg::RegistryError(m).what(), m.english());
  EXPECT_EQ(LangError(std::runtime_error("plain")), "plain");
  // With no table at all, English.
  chosen.clear();
  EXPECT_EQ(LangMessage(m), m.english());
}

}  // namespace
