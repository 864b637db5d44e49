// The restore page's commands without the page: detail text and caption, the first column's
// width, the restore of the ticked rows and the change of one restore value.

#include <vector>

#include "core/functions.h"
#include "restore/RestoreCommands.h"
#include "tests/restore/RestoreLogicFixture.h"

namespace {

using restoretest::RestoreFixture;
using namespace restorepage;

const std::string Targets = RestoreTargetsKey;
const std::string UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";

// Runs on every backend. A command asks its questions while it runs, so the answers are queued in
// box before the call; afterwards box holds the questions that were asked, and the registry shows
// what was written.
class Commands : public RestoreFixture {};
// Cases whose registry refuses changes: the refusing hook is the memory registry's.
class CommandsOnMemory : public RestoreFixture {};

// The description, an empty line and three labelled values make the five lines. The & in an
// address is passed on unchanged, not doubled or dropped.
TEST_P(Commands, DetailTextIsFiveLinesJoinedByCrLf) {
  RestoreItem item;
  item.SettingName = "Start page (this user)";
  item.Description = "The start page.";
  item.CurrentValue = "http://hijack.example/?a=1&b=2";
  item.RestoreValue = "http://restore.example/";
  item.DefaultValue = "http://default.example/";
  EXPECT_EQ(DetailText(item),
            "The start page.\r\n\r\nCurrent value: http://hijack.example/?a=1&b=2\r\n"
            "Restore to: http://restore.example/\r\nBuilt-in default: http://default.example/");
  EXPECT_EQ(DetailsCaption(item), "Start page (this user): details");
  // Empty values keep their labels.
  EXPECT_EQ(DetailText(RestoreItem{}),
            "\r\n\r\nCurrent value: \r\nRestore to: \r\nBuilt-in default: ");
}

// The width is what the list leaves after the two value columns, but at least 120: 672 - 250 - 250
// = 172, while 500 leaves 0 and gives 120.
TEST_P(Commands, FirstColumnFillsTheRestAndKeeps120AtLeast) {
  struct Case {
    int list, expected;
  } cases[] = {{672, 172}, {621, 121}, {620, 120}, {500, 120}, {0, 120}, {1000, 500}};
  for (const auto& k : cases) EXPECT_EQ(FirstColumnWidth(k.list, 250, 250), k.expected) << k.list;
  EXPECT_EQ(FirstColumnWidth(672, 100, 250), 322);
}

// A plain test without the fixture, since the function computes from its arguments alone.
TEST(RestoreColumns, TheWidestNameIsShownWholeAndTheValueColumnsShareWhatIsLeft) {
  struct Case {
    const char* what;
    // widths are the fitted widths of the name column and the two value columns. user holds the
    // widths set by hand, where 0 or a missing entry means that none was set.
    std::vector<int> widths, user;
    int shown, widest;
    // With 421 shown and a name of 180, 241 are left: 121 and 120. With 600, a name of 200 and a
    // value column of 60, the other column stops at its fitted 250 and the name takes the
    // remaining 290. With 300 and a name of 240, only 60 are left, so both value columns take the
    // least width and the sum of 400 exceeds the list. A name width set by hand leaves all the
    // widths as they were.
    std::vector<int> expected;
  } cases[] = {
      {"room for the name: as fitted", {172, 250, 250}, {}, 672, 150, {172, 250, 250}},
      {"name exactly fits", {172, 250, 250}, {}, 672, 172, {172, 250, 250}},
      {"values share alike", {120, 250, 250}, {}, 420, 180, {180, 120, 120}},
      {"the odd pixel to the first", {120, 250, 250}, {}, 421, 180, {180, 121, 120}},
      {"never wider than fitted", {120, 250, 250}, {}, 900, 300, {400, 250, 250}},
      {"a narrow value column leaves the rest on", {120, 60, 250}, {}, 600, 200, {290, 60, 250}},
      {"too narrow: the least width, the list scrolls",
       {120, 250, 250},
       {},
       300,
       240,
       {240, 80, 80}},
      {"a hidden list", {120, 250, 250}, {}, 0, 240, {240, 80, 80}},
      {"a column narrower than the least keeps its width",
       {120, 50, 250},
       {},
       300,
       240,
       {240, 50, 80}},
      {"the user's name width wins", {100, 250, 250}, {100}, 420, 240, {100, 250, 250}},
      {"the user's value width is kept", {120, 250, 300}, {0, 0, 300}, 600, 200, {200, 100, 300}},
      {"the user's value width takes it all",
       {120, 250, 300},
       {0, 0, 300},
       450,
       200,
       {200, 80, 300}},
      {"no columns", {}, {}, 400, 200, {}},
  };
  // The 80 is the least width a value column is shrunk to; one that is already narrower is not
  // widened to it.
  for (const auto& c : cases)
    EXPECT_EQ(NamesShownWhole(c.widths, c.user, c.shown, c.widest, 80), c.expected) << c.what;
}

TEST_P(Commands, RestoreAsksWritesTheTickedRowsAsStringsAndCountsThem) {
  // Stored as REG_EXPAND_SZ so that the check further down shows the restore replacing the type as
  // well as the text.
  putTyped(HKEY_CURRENT_USER, UserMain, "Start Page", reg::stringValue(REG_EXPAND_SZ, "%x%"));
  put(HKEY_CURRENT_USER, UserMain, "Search Page", "http://keep.example/");
  auto c = filled();
  c.Rows[1].Checked = false;
  // Differs from the default, so the test can tell that the row's restore value is written and not
  // its default.
  c.Rows[0].Item.RestoreValue = "http://chosen.example/";
  // Two answers: one for the question before the restore, one for the message with the count after
  // it.
  box->answerNext(dialogs::IdOk);
  box->answerNext(dialogs::IdOk);
  int owner = 0;
  EXPECT_TRUE(RestoreTickedSettings(c.Rows, &owner));
  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_EQ(box->questions[0].text, LangText("23034"));
  EXPECT_EQ(box->questions[0].caption, LangText("10044"));
  // OK and Cancel with the warning icon; the closing message's 0x40 is OK alone with the
  // information icon.
  EXPECT_EQ(box->questions[0].flags, 0x31u);
  EXPECT_EQ(box->questions[1].text, "21 setting(s) restored.");
  EXPECT_EQ(box->questions[1].caption, LangText("10045"));
  EXPECT_EQ(box->questions[1].flags, 0x40u);
  EXPECT_EQ(*raw(HKEY_CURRENT_USER, UserMain, "Start Page"),
            reg::stringValue(REG_SZ, "http://chosen.example/"));
  EXPECT_EQ(read(HKEY_CURRENT_USER, UserMain, "Search Page"), "http://keep.example/");
  // Missing keys were created; every ticked row holds its restore value.
  for (const auto& row : c.Rows) {
    if (!row.Checked) continue;
    EXPECT_EQ(*raw(row.Item.RootKey, row.Item.KeyPath, row.Item.ValueName),
              reg::stringValue(REG_SZ, row.Item.RestoreValue))
        << row.Item.SettingName;
  }
}

TEST_P(CommandsOnMemory, AKeyThatCannotBeOpenedIsPassedOverAndNotCountedAsRestored) {
  auto c = filled();
  // Every key exists but the machine's AboutURLs key, the key of the last six rows, which the
  // registry refuses to create: it accepts the writes of the first 16 rows and nothing after.
  for (const auto& k : restoretest::catalogueKeys())
    if (std::string(k.path).find("AboutURLs") == std::string::npos) putKey(k.root, k.path);
  // Counting starts after the keys were made, so making them uses up none of the sixteen accepted
  // changes.
  int changes = 0;
  memory()->setChangeHook([&] { return ++changes <= 16; });
  box->answerNext(dialogs::IdOk);
  box->answerNext(dialogs::IdOk);
  std::vector<int> written;
  // The result is true even though six rows were missed. The last argument receives the indices of
  // the rows that were written.
  EXPECT_TRUE(RestoreTickedSettings(c.Rows, nullptr, &written));
  memory()->setChangeHook(nullptr);
  EXPECT_TRUE(box->errors.empty());
  // Sixteen were restored; the six that were not are counted and named, with a warning.
  std::string missed;
  for (int i = 16; i < 22; ++i) {
    // Makes sure that rows 16 to 21 are still the AboutURLs ones, on which the numbers in this
    // test rest.
    ASSERT_NE(c.Rows[i].Item.KeyPath.find("AboutURLs"), std::string::npos) << i;
    missed += (missed.empty() ? "" : ", ") + c.Rows[i].Item.SettingName;
  }
  EXPECT_EQ(box->questions.back().text,
            "16 setting(s) restored. " + LangPlainText("23290", "6", missed));
  // The comparison above takes its text from the same lookup as the command; this one checks that
  // the number really appears in the sentence.
  EXPECT_NE(box->questions.back().text.find("6 of them could not be restored"), std::string::npos);
  EXPECT_EQ(box->questions.back().flags, 0x30u);
  std::vector<int> first16(16);
  for (int i = 0; i < 16; ++i) first16[i] = i;
  EXPECT_EQ(written, first16);
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Internet Explorer\\Search",
                 "SearchAssistant"),
            c.Rows[13].Item.RestoreValue);
  EXPECT_FALSE(
      keyExists(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Internet Explorer\\AboutURLs"));
}

// Unlike a key that cannot be opened, which is passed over, a write refused in an open key ends
// the restore with an exception.
TEST_P(CommandsOnMemory, ARefusedWriteNamesTheValueAndItsKeyAndSaysWhatWasRestored) {
  auto c = filled();
  // With all keys present, the restore has none to create, and the changes counted below are its
  // value writes, in row order.
  for (const auto& k : restoretest::catalogueKeys()) putKey(k.root, k.path);
  // The first two writes are accepted, the third refused.
  int changes = 0;
  memory()->setChangeHook([&] { return ++changes <= 2; });
  box->answerNext(dialogs::IdOk);
  // Stays empty if nothing is thrown, and the comparison below then fails.
  std::string message;
  try {
    RestoreTickedSettings(c.Rows, nullptr);
  } catch (const ERegistryException& e) {
    message = e.what();
  }
  memory()->setChangeHook(nullptr);
  const RestoreItem& refused = c.Rows[2].Item;
  const std::string key = RootKeyName(refused.RootKey) + refused.KeyPath;
  EXPECT_EQ(message, LangText("23280", refused.ValueName, key));
  EXPECT_NE(message.find(key), std::string::npos);
  EXPECT_NE(message.find(refused.ValueName), std::string::npos);
  // No count of restored settings is reported; the first two hold their restore values.
  EXPECT_EQ(box->questions.size(), 1u);
  // The writes made before the refusal are not taken back.
  for (int i : {0, 1})
    EXPECT_EQ(read(c.Rows[i].Item.RootKey, c.Rows[i].Item.KeyPath, c.Rows[i].Item.ValueName),
              c.Rows[i].Item.RestoreValue);
}

TEST_P(Commands, ASnapshotThatCannotBeWrittenStopsTheRestoreBeforeAnyWrite) {
  auto c = filled();
  std::ofstream(temp.path() / "plainfile") << "x";
  // A plain file stands where a folder would be needed, so the backups folder cannot be created
  // below it.
  GlobalVars.BackupsFolder = (temp.path() / "plainfile" / "backups").string() + "/";
  // Makes the restore take a snapshot first. The order is question, snapshot, writes: the one
  // question is asked and confirmed, then the failure leaves the browser keys untouched and the
  // flag set, so the snapshot is still due.
  BackupPending = true;
  const std::string before = browserKeys();
  box->answerNext(dialogs::IdOk);
  EXPECT_ANY_THROW(RestoreTickedSettings(c.Rows, nullptr));
  EXPECT_EQ(browserKeys(), before);
  EXPECT_TRUE(BackupPending);
  EXPECT_EQ(box->questions.size(), 1u);
}

TEST_P(Commands, ChangeStartsFromTheDefaultAndStoresWhatWasChosen) {
  auto c = filled();
  RestoreItem& item = c.Rows[0].Item;
  // Neither the default nor any typed text, so the checks show that the input box starts from the
  // default and not from the present restore value.
  item.RestoreValue = "http://earlier.example/";
  // An empty text that is confirmed is a valid choice and is stored as such. Cancelling does not
  // keep the previous value: it sets and stores the default, whatever was typed.
  struct Case {
    bool ok;
    std::string typed, expected;
  } cases[] = {
      {true, "http://typed.example/", "http://typed.example/"},
      {true, "", ""},
      {false, "ignored", item.DefaultValue},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.expected);
    box->inputNext(k.ok, k.typed);
    ChangeRestoreValue(item);
    EXPECT_EQ(inputs->initialInputs.back(), item.DefaultValue);
    EXPECT_EQ(box->inputQuestions.back().caption, LangText("23036"));
    EXPECT_EQ(box->inputQuestions.back().text, "Restore value for Start page (this user):");
    EXPECT_EQ(item.RestoreValue, k.expected);
    EXPECT_EQ(*raw(HKEY_CURRENT_USER, Targets, item.SettingName),
              reg::stringValue(REG_SZ, k.expected));
  }
}

TEST_P(CommandsOnMemory, AChangeOfOneRowOfASettingIsEveryRowsOfThatSetting) {
  auto c = filled();
  // The setting of row 1 in a second view, at the end of the list.
  c.Rows.push_back(c.Rows[1]);
  // The copy keeps the setting's name and differs only in its registry view; both rows therefore
  // share one entry under Restoreto.
  c.Rows.back().Item.View = reg::RegView::Bits64;
  const int twin = static_cast<int>(c.Rows.size()) - 1;
  const std::string other = c.Rows[2].Item.RestoreValue;
  box->inputNext(true, "http://shared.example/");
  // The row asked for comes first, then the others of its setting: here 22, then 1.
  EXPECT_EQ(RowsOfSetting(c.Rows, twin), (std::vector<int>{twin, 1}));
  ChangeRestoreValue(c.Rows, twin);
  EXPECT_EQ(box->inputQuestions.size(), 1u);
  EXPECT_EQ(c.Rows[1].Item.RestoreValue, "http://shared.example/");
  EXPECT_EQ(c.Rows[twin].Item.RestoreValue, "http://shared.example/");
  EXPECT_EQ(c.Rows[2].Item.RestoreValue, other);
  EXPECT_EQ(*raw(HKEY_CURRENT_USER, Targets, c.Rows[1].Item.SettingName),
            reg::stringValue(REG_SZ, "http://shared.example/"));
  // A refused write raises once both rows have the value; no row is asked for twice.
  memory()->setChangeHook([] { return false; });
  box->inputNext(true, "http://refused.example/");
  // Starts from the other row this time, so the sharing is seen in both directions.
  EXPECT_ANY_THROW(ChangeRestoreValue(c.Rows, 1));
  memory()->setChangeHook(nullptr);
  EXPECT_EQ(c.Rows[1].Item.RestoreValue, "http://refused.example/");
  EXPECT_EQ(c.Rows[twin].Item.RestoreValue, "http://refused.example/");
  // No such row: nothing asked, nothing changed.
  for (int row : {-1, twin + 1}) {
    EXPECT_TRUE(RowsOfSetting(c.Rows, row).empty());
    ChangeRestoreValue(c.Rows, row);
  }
  // One for each of the two valid changes; the row numbers outside the list added none.
  EXPECT_EQ(box->inputQuestions.size(), 2u);
}

TEST_P(CommandsOnMemory, AChangeWithoutRestoretoHoldsForThisRunOnly) {
  auto c = filled();
  // Gets the held defaults out of the way before the key is deleted, so that the missing key is
  // all the change below meets.
  testsupport::makeFirstChange();  // which stores the defaults under Restoreto
  TRegistry r;
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.DeleteKey(Targets));
  memory()->setChangeHook([] { return false; });
  box->inputNext(true, "http://only-now.example/");
  // Must not raise: with Restoreto missing and refused, the value is kept in the row alone. A
  // refused write to an existing Restoreto does raise, as the test before this one shows.
  ChangeRestoreValue(c.Rows[2].Item);
  memory()->setChangeHook(nullptr);
  EXPECT_EQ(c.Rows[2].Item.RestoreValue, "http://only-now.example/");
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, Targets));
}

INSTANTIATE_TEST_SUITE_P(Backends, Commands, ::testing::ValuesIn(testsupport::Backends()),
                         testsupport::BackendName);
INSTANTIATE_TEST_SUITE_P(Memory, CommandsOnMemory, ::testing::Values(testsupport::Backend::Memory),
                         testsupport::BackendName);

}  // namespace
