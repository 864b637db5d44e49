// The browser settings catalogue: the 22 settings, the default hosts, the current values of every
// value kind, and the restore targets under Restoreto.

#include "restore/DefaultHosts.h"
#include "restore/SettingsCatalogue.h"
#include "tests/restore/RestoreLogicFixture.h"

namespace {

using restoretest::RestoreFixture;

// The tests use this key under HKEY_CURRENT_USER only. It holds one value per setting, named by
// the setting's displayed name, so two settings with the same name meet in one value.
const std::string Targets = RestoreTargetsKey;
const std::string UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";
const std::string MachineMain = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Main";
const std::string UserSearchUrl = "\\Software\\Microsoft\\Internet Explorer\\SearchUrl";
// PortalHost, SearchHost and SearchAssistantHost are read from here under HKEY_CURRENT_USER. While
// one of them is missing or unusable, the built-in host stands in its place.
const std::string Hosts = "\\Software\\Harwenn\\Tollery\\Ferrowick";

// Runs on every backend that testsupport::Backends() gives. Most tests put values into the
// registry first, then call filled(), which gives a catalogue with current and restore values
// read, and check its rows by index. What a fill wants to store is held back until the first
// change, so tests that look at stored entries call makeFirstChange() before they look.
class Catalogue : public RestoreFixture {};
// Cases whose registry refuses changes: the refusing hook is the memory registry's.
class CatalogueOnMemory : public RestoreFixture {};

// The order is part of what is checked: the other tests address rows by number (0 to 5 the user's
// Main key, 6 to 11 the machine's, 14 and 15 the SearchUrl keys, 16 to 21 AboutURLs), and the text
// numbers are computed from the row's index.
TEST_P(Catalogue, TheTwentyTwoSettingsInTheirOrder) {
  const std::string portalA = "http://search.harwenn.example/?src=iehome";
  const std::string portalB = "http://search.harwenn.example/?src=iesearch";
  // The %s belongs to the default value and is expected there literally.
  const std::string portalT = "http://search.harwenn.example/?q=%s&src=iesearch";
  const std::string blank = "C:\\Windows\\system32\\blank.htm";
  const std::string vendor = "http://search.msn.com/search/lobby/search.asp";
  const std::string um = UserMain, mm = MachineMain;
  const std::string ms = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Search";
  const std::string mu = "\\SOFTWARE\\Microsoft\\Internet Explorer\\SearchUrl";
  const std::string au = "\\SOFTWARE\\Microsoft\\Internet Explorer\\AboutURLs";
  const RegRoot CU = HKEY_CURRENT_USER, LM = HKEY_LOCAL_MACHINE;
  struct Row {
    RegRoot root;
    std::string path, value, defaultValue;
  } expected[] = {
      {CU, um, "Start Page", portalA},
      {CU, um, "Search Page", portalB},
      {CU, um, "Default_Page_URL", portalA},
      {CU, um, "Local Page", blank},
      {CU, um, "Search Bar", vendor},
      {CU, um, "Default_Search_URL", portalB},
      {LM, mm, "Start Page", portalA},
      {LM, mm, "Search Page", portalB},
      {LM, mm, "Default_Page_URL", portalA},
      {LM, mm, "Local Page", blank},
      {LM, mm, "Search Bar", vendor},
      {LM, mm, "Default_Search_URL", portalB},
      {LM, ms, "CustomizeSearch", "http://ie.search.msn.com/{SUB_RFC1766}/srchasst/srchcust.htm"},
      {LM, ms, "SearchAssistant", "http://ie.search.msn.com/{SUB_RFC1766}/srchasst/srchasst.htm"},
      {CU, UserSearchUrl, "", portalT},
      {LM, mu, "", portalT},
      {LM, au, "blank", "res://mshtml.dll/blank.htm"},
      {LM, au, "DesktopItemNavigationFailure", "res://shdoclc.dll/navcancl.htm"},
      {LM, au, "NavigationCanceled", "res://shdoclc.dll/navcancl.htm"},
      {LM, au, "NavigationFailure", "res://shdoclc.dll/navcancl.htm"},
      {LM, au, "OfflineInformation", "res://shdoclc.dll/offcancl.htm"},
      {LM, au, "PostNotCached", "res://mshtml.dll/repost.htm"},
  };
  // Only BuildSettingsCatalogue runs here, not the fill, so this shows the rows before any current
  // or restore value is read.
  TSettingsCatalogue c;
  c.BuildSettingsCatalogue();
  // An assertion that ends the test, because the loop below indexes 22 rows and would run past the
  // end of a shorter list.
  ASSERT_EQ(c.Rows.size(), 22u);
  for (int i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    const RestoreItem& item = c.Rows[i].Item;
    EXPECT_EQ(item.RootKey, expected[i].root);
    EXPECT_EQ(item.KeyPath, expected[i].path);
    EXPECT_EQ(item.ValueName, expected[i].value);
    EXPECT_EQ(item.DefaultValue, expected[i].defaultValue);
    // Names and descriptions alternate from 23038 on: row 0 has 23038 and 23039, row 21 has 23080
    // and 23081.
    EXPECT_EQ(item.SettingName, LangText(std::to_string(23038 + 2 * i)));
    EXPECT_EQ(item.Description, LangText(std::to_string(23039 + 2 * i)));
    // Both sides of the comparison above come from the same lookup, so a missing text that gave an
    // empty string on both would pass there; this check catches it.
    EXPECT_FALSE(item.SettingName.empty());
    EXPECT_TRUE(item.CurrentValue.empty());
    EXPECT_TRUE(item.RestoreValue.empty());
    EXPECT_TRUE(c.Rows[i].Checked);
  }
  // Building reads the default hosts only: nothing is written.
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Hosts));
}

TEST_P(Catalogue, TheLocalBlankPageFollowsTheSystemFolder) {
  // Set before the build, which is when the default is computed. The folder ends in a backslash
  // and its spelling is kept, so WINDOWS stays in capitals. Rows 3 and 9 are the Local Page of the
  // user and of the machine.
  GlobalVars.SystemDir = "C:\\WINDOWS\\system32\\";
  TSettingsCatalogue c;
  c.BuildSettingsCatalogue();
  EXPECT_EQ(c.Rows[3].Item.DefaultValue, "C:\\WINDOWS\\system32\\blank.htm");
  EXPECT_EQ(c.Rows[9].Item.DefaultValue, "C:\\WINDOWS\\system32\\blank.htm");
}

TEST_P(Catalogue, DefaultHostsAreSettingsAndOnlyHostNamesCount) {
  put(HKEY_CURRENT_USER, Hosts, "PortalHost", "portal.example.org");
  // A port is allowed after the host name and is carried into the address.
  put(HKEY_CURRENT_USER, Hosts, "SearchHost", "find.example.net:8080");
  // The slash and the question mark make this more than a host name; taken as it is, it would
  // change the path and query of the address built around it.
  put(HKEY_CURRENT_USER, Hosts, "SearchAssistantHost", "evil.example/x?");
  TSettingsCatalogue c;
  c.BuildSettingsCatalogue();
  // One stored host reaches several rows: PortalHost sets rows 0 and 14, SearchHost sets row 4.
  EXPECT_EQ(c.Rows[0].Item.DefaultValue, "http://portal.example.org/?src=iehome");
  EXPECT_EQ(c.Rows[14].Item.DefaultValue, "http://portal.example.org/?q=%s&src=iesearch");
  EXPECT_EQ(c.Rows[4].Item.DefaultValue, "http://find.example.net:8080/search/lobby/search.asp");
  // Not a host name: the built-in host.
  EXPECT_EQ(c.Rows[12].Item.DefaultValue,
            "http://ie.search.msn.com/{SUB_RFC1766}/srchasst/srchcust.htm");

  // A host is dot-separated labels of ASCII letters, digits and inner hyphens, with an optional
  // port. A port must be present after a colon and lie in range: 443 passes, while an empty port,
  // 0 and 99999 fail.
  struct Case {
    const char* text;
    bool host;
  } cases[] = {
      {"search.msn.com", true},        {"localhost", true},
      {"a-b.example:443", true},       {"", false},
      {"evil.example/x", false},       {"user@evil.example", false},
      {"evil.example?q", false},       {"two words", false},
      {"-lead.example", false},        {"trail-.example", false},
      {"double..dot", false},          {"port.example:", false},
      {"port.example:99999", false},   {"port.example:0", false},
      {"\xC3\xA4rger.example", false}, {"javascript:alert(1)", false},
  };
  for (const auto& k : cases) EXPECT_EQ(defaulthosts::IsHostName(k.text), k.host) << k.text;
  // The limit for one label is 63 characters, tested from both sides.
  EXPECT_FALSE(defaulthosts::IsHostName(std::string(64, 'a') + ".example"));
  EXPECT_TRUE(defaulthosts::IsHostName(std::string(63, 'a') + ".example"));

  // A host stored with another type than REG_SZ counts as not set.
  freshRegistry();
  putTyped(HKEY_CURRENT_USER, Hosts, "PortalHost", reg::stringValue(REG_EXPAND_SZ, "%PORTAL%"));
  EXPECT_EQ(ReadDefaultHosts().Portal, "search.harwenn.example");
}

TEST_P(Catalogue, CurrentValuesOfEveryKind) {
  const std::vector<std::uint8_t> bytes(100, 0xAB);
  // Strings end at the first zero or, without one, at the end of the data. Other types are shown
  // as in a .reg file: 42 is 2a in hexadecimal, padded to eight digits, and the type number stands
  // in brackets except for REG_BINARY. The multi-string's three characters are shown as two bytes
  // each, low byte first: 61,00 for the letter, then 00,00 twice.
  struct Case {
    const char* what;
    reg::RegValue value;
    std::string shown;
  } cases[] = {
      {"string", reg::stringValue(REG_SZ, "http://hijack.example/"), "http://hijack.example/"},
      {"expandable, unexpanded", reg::stringValue(REG_EXPAND_SZ, "%SystemRoot%\\x.htm"),
       "%SystemRoot%\\x.htm"},
      {"embedded zero", {REG_SZ, {'a', 'b', 0, 'c', 0}}, "ab"},
      {"no terminating zero", {REG_SZ, {'a', 'b'}}, "ab"},
      {"number", reg::dwordValue(42), "dword:0000002a"},
      {"binary", {REG_BINARY, {1, 2, 0xFF}}, "hex:01,02,ff"},
      {"multi-string", {REG_MULTI_SZ, {'a', 0, 0}}, "hex(7):61,00,00,00,00,00"},
      {"empty binary", {REG_BINARY, {}}, "hex:"},
      {"unknown type", {0x777u, {9}}, "hex(777):09"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts on a fresh registry, so nothing stored for the case before can be read in
    // its place.
    freshRegistry();
    putTyped(HKEY_CURRENT_USER, UserMain, "Start Page", k.value);
    // The row after it reads on as usual.
    put(HKEY_CURRENT_USER, UserMain, "Search Page", "after");
    auto c = filled();
    EXPECT_EQ(c.Rows[0].Item.CurrentValue, k.shown);
    EXPECT_EQ(c.Rows[1].Item.CurrentValue, "after");
  }
  // A long value of another type is cut after 64 bytes.
  freshRegistry();
  putTyped(HKEY_CURRENT_USER, UserMain, "Start Page", {REG_BINARY, bytes});
  auto c = filled();
  std::string expected = "hex:";
  // The first byte has no comma before it. Of the 100 bytes 64 are shown, and the ending ,...
  // stands for the other 36.
  for (int i = 0; i < 64; ++i) expected += i ? ",ab" : "ab";
  EXPECT_EQ(c.Rows[0].Item.CurrentValue, expected + ",...");
}

TEST_P(Catalogue, MissingKeysAndValuesGiveEmptyTextAndSearchUrlIsTheDefaultValue) {
  // An empty value name means the key's default value, which is what rows 14 and 15 read.
  put(HKEY_CURRENT_USER, UserSearchUrl, "", "http://find.example/?q=%s");
  // A value named like the catalogue's display of the default is not the default value.
  put(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Internet Explorer\\SearchUrl", "(Default)",
      "http://named.example/");
  // The key exists without values, so row 6 covers a missing value, while rows 0 and 16 cover
  // missing keys.
  putKey(HKEY_LOCAL_MACHINE, MachineMain);
  auto c = filled();
  EXPECT_EQ(c.Rows[14].Item.CurrentValue, "http://find.example/?q=%s");
  EXPECT_EQ(c.Rows[15].Item.CurrentValue, "");
  for (int i : {0, 6, 16}) EXPECT_EQ(c.Rows[i].Item.CurrentValue, "") << i;
}

TEST_P(Catalogue, FirstFillStoresOneEntryPerSettingAndLaterFillsReadThem) {
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Targets));
  auto first = filled();
  // Held until the first change, then stored with it.
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Targets));
  // Any change to the registry brings the held entries with it; without this call the key would
  // still be missing.
  testsupport::makeFirstChange();
  auto names = valueNames(HKEY_CURRENT_USER, Targets);
  ASSERT_EQ(names.size(), 22u);
  for (const auto& row : first.Rows) {
    EXPECT_EQ(row.Item.RestoreValue, row.Item.DefaultValue);
    const auto entry = raw(HKEY_CURRENT_USER, Targets, row.Item.SettingName);
    // Ends the test when the entry is missing, since the next line dereferences it.
    ASSERT_TRUE(entry) << row.Item.SettingName;
    EXPECT_EQ(*entry, reg::stringValue(REG_SZ, row.Item.DefaultValue));
  }
  // The user's entries win at the next fill; an empty one is replaced by the default; one of
  // another type gives the default and stays as it is; an expandable one is taken unexpanded.
  const std::string start = first.Rows[0].Item.SettingName;
  const std::string search = first.Rows[1].Item.SettingName;
  const std::string local = first.Rows[3].Item.SettingName;
  const std::string bar = first.Rows[4].Item.SettingName;
  put(HKEY_CURRENT_USER, Targets, start, "http://mine.example/");
  put(HKEY_CURRENT_USER, Targets, search, "");
  putTyped(HKEY_CURRENT_USER, Targets, local, reg::dwordValue(5));
  putTyped(HKEY_CURRENT_USER, Targets, bar, reg::stringValue(REG_EXPAND_SZ, "%Bar%"));
  auto second = filled();
  // Needed again: the default that replaces the empty entry is held like those of the first fill.
  testsupport::makeFirstChange();
  EXPECT_EQ(second.Rows[0].Item.RestoreValue, "http://mine.example/");
  EXPECT_EQ(second.Rows[1].Item.RestoreValue, second.Rows[1].Item.DefaultValue);
  EXPECT_EQ(second.Rows[3].Item.RestoreValue, second.Rows[3].Item.DefaultValue);
  EXPECT_EQ(second.Rows[4].Item.RestoreValue, "%Bar%");
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, search), second.Rows[1].Item.DefaultValue);
  EXPECT_EQ(*raw(HKEY_CURRENT_USER, Targets, local), reg::dwordValue(5));
  EXPECT_EQ(raw(HKEY_CURRENT_USER, Targets, bar)->type, REG_EXPAND_SZ);
  // Still 22, since the entries were kept or overwritten under their own names and none was added.
  EXPECT_EQ(valueNames(HKEY_CURRENT_USER, Targets).size(), 22u);
}

TEST_P(Catalogue, EntriesOfAnotherLanguageStayAndAreNotRead) {
  put(HKEY_CURRENT_USER, Targets, "Startseite (Benutzer)", "http://old.example/");
  auto c = filled();
  testsupport::makeFirstChange();
  EXPECT_EQ(c.Rows[0].Item.RestoreValue, c.Rows[0].Item.DefaultValue);
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, "Startseite (Benutzer)"), "http://old.example/");
  // The 22 entries of this language and the one that was there before.
  EXPECT_EQ(valueNames(HKEY_CURRENT_USER, Targets).size(), 23u);
}

TEST_P(Catalogue, SettingsOfTheSameNameShareOneEntry) {
  // These are the names of rows 0 and 1, which now read alike. 22 settings therefore need only 21
  // entries.
  texts.insert(texts.begin(), {"23038=Same name", "23040=Same name"});
  auto c = filled();
  testsupport::makeFirstChange();
  EXPECT_EQ(valueNames(HKEY_CURRENT_USER, Targets).size(), 21u);
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, "Same name"), c.Rows[0].Item.DefaultValue);
  // The second takes the first one's entry as its restore value.
  EXPECT_EQ(c.Rows[1].Item.RestoreValue, c.Rows[0].Item.DefaultValue);
  // The two defaults differ, so the equality above can only come from the shared entry.
  EXPECT_NE(c.Rows[1].Item.DefaultValue, c.Rows[0].Item.DefaultValue);
}

TEST_P(CatalogueOnMemory, WithoutRestoretoEverySettingTakesItsDefaultAndNothingIsStored) {
  // Refused as a key that cannot be created, then as a registry that raises.
  for (bool raises : {false, true}) {
    SCOPED_TRACE(raises);
    freshRegistry();
    // Returning false refuses a change; throwing stands for a registry that fails outright. The
    // fill must get through both without an exception.
    memory()->setChangeHook([raises]() -> bool {
      if (raises) throw reg::RegistryError(msg::Message::value("read-only"));
      return false;
    });
    auto c = filled();
    try {
      // Opening with create set is a change, so the held defaults are tried here and fail too.
      // Depending on the round, the open returns false or raises, and both are accepted.
      TRegistry first;  // the first change, refused as well
      first.RootKey = HKEY_CURRENT_USER;
      EXPECT_FALSE(first.OpenKey(testsupport::kFirstChangeKey, true));
    } catch (const reg::RegistryError&) {
    }
    memory()->setChangeHook(nullptr);
    for (const auto& row : c.Rows) EXPECT_EQ(row.Item.RestoreValue, row.Item.DefaultValue);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Targets));
  }
}

TEST_P(CatalogueOnMemory, ARefusedDefaultDoesNotKeepTheOthersFromBeingStored) {
  // The key is made beforehand so that creating it is not counted: change 1 is then the entry of
  // row 0 and change 2 that of row 1.
  putKey(HKEY_CURRENT_USER, Targets);
  int changes = 0;
  auto c = filled();
  // The defaults go with the first change, one write each; the second is refused.
  memory()->setChangeHook([&] { return ++changes != 2; });
  testsupport::makeFirstChange();
  memory()->setChangeHook(nullptr);
  EXPECT_EQ(valueNames(HKEY_CURRENT_USER, Targets).size(), 21u);
  // The refused entry is missing from the registry, yet its row still has the default as its
  // restore value, as the loop below shows.
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, c.Rows[1].Item.SettingName), "<no value>");
  for (const auto& row : c.Rows) EXPECT_EQ(row.Item.RestoreValue, row.Item.DefaultValue);
}

INSTANTIATE_TEST_SUITE_P(Backends, Catalogue, ::testing::ValuesIn(testsupport::Backends()),
                         testsupport::BackendName);
INSTANTIATE_TEST_SUITE_P(Memory, CatalogueOnMemory, ::testing::Values(testsupport::Backend::Memory),
                         testsupport::BackendName);

}  // namespace
