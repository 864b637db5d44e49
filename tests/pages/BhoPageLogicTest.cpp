// The browser helper object page's logic on every registry backend: listing, the selection
// rule, block, unblock, removal, the snapshot and failures during a move.

#include "pages/Glyphs.h"
#include "pages/bho.h"
#include "platform/export/RegistryExport.h"
#include "tests/pages/PageLogicFixture.h"
#include "tests/support/RegistryDump.h"

namespace {

const std::string BHO =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string Blocked = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked";
const std::string QLM = Blocked + "\\bhos\\HKEY_LOCAL_MACHINE";
const std::string QCU = Blocked + "\\bhos\\HKEY_CURRENT_USER";
const std::string A = "{AAAAAAAA-0000-0000-0000-000000000001}";
const std::string B = "{BBBBBBBB-0000-0000-0000-000000000002}";
const std::string C = "{CCCCCCCC-0000-0000-0000-000000000003}";
const std::string D = "{DDDDDDDD-0000-0000-0000-000000000004}";

class BhoPage : public pagelogic::PageLogicFixture {
 protected:
  // A registration with a value and a subkey, so that moves can be checked for both.
  void addRegistration(const std::string& parent, const std::string& clsid,
                       RegRoot root = HKEY_LOCAL_MACHINE) {
    put(root, parent + "\\" + clsid, "NoExplorer", "1");
    put(root, parent + "\\" + clsid + "\\Settings", "Mode", "fast");
  }

  std::unique_ptr<pagelogic::HeadlessForm<TbhoPage>> makePage() { return makeForm<TbhoPage>(); }

  // Both places a registration can be, every key and value, for before/after comparisons.
  std::string dumpAll() {
    return "browser key:\n" + testsupport::dumpTree(HKEY_LOCAL_MACHINE, BHO) + "quarantine:\n" +
           testsupport::dumpTree(HKEY_CURRENT_USER, Blocked);
  }

  // The key line a snapshot holds for a browser helper object at its browser place.
  static std::string snapshotKeyLine(const std::string& clsid) {
    return "[HKEY_LOCAL_MACHINE" + BHO + "\\" + clsid + "]";
  }
};

TEST_P(BhoPage, ListsTheThreeSourcesInOrder) {
  addRegistration(BHO, B);
  addRegistration(BHO, A);
  addRegistration(QLM, D, HKEY_CURRENT_USER);
  addRegistration(QCU, C, HKEY_CURRENT_USER);
  // Objects registered for the user alone are no source of this page.
  addRegistration(
      "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
      "{EEEEEEEE-0000-0000-0000-000000000005}", HKEY_CURRENT_USER);
  auto page = makePage();
  auto& rows = page->rows();
  ASSERT_EQ(rows.count(), 4);
  struct Expect {
    std::string key;
    RegRoot root;
    std::string path;
    bool blocked;
  } expected[] = {
      {A, HKEY_LOCAL_MACHINE, BHO, false},
      {B, HKEY_LOCAL_MACHINE, BHO, false},
      {C, HKEY_CURRENT_USER, Blocked + "\\bhos\\hkey_current_user", true},
      {D, HKEY_LOCAL_MACHINE, Blocked + "\\bhos\\hkey_local_machine", true},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows.node(i).KeyName, expected[i].key);
    EXPECT_EQ(rows.node(i).RootKey, expected[i].root);
    EXPECT_EQ(rows.node(i).KeyPath, expected[i].path);
    EXPECT_EQ(rows.node(i).Blocked, expected[i].blocked);
  }
  EXPECT_EQ(page->SelectedRow(), 0);
  EXPECT_EQ(page->page.TitleText(), "Browser Helper Objects");
  EXPECT_EQ(page->page.ColumnTitle(0), "Name");
  EXPECT_EQ(page->page.ColumnTitle(1), "Publisher");
  EXPECT_EQ(page->page.ColumnTitle(2), "File Path");
  EXPECT_EQ(page->PropertiesCaption(), "Properties");
  EXPECT_EQ(page->DeleteCaption(), "Remove this BHO");
}

TEST_P(BhoPage, ARegistrationInBothPlacesGivesTwoRows) {
  addRegistration(BHO, A);
  addRegistration(QLM, A, HKEY_CURRENT_USER);
  auto page = makePage();
  ASSERT_EQ(page->rows().count(), 2);
  EXPECT_FALSE(page->rows().node(0).Blocked);
  EXPECT_TRUE(page->rows().node(1).Blocked);
}

TEST_P(BhoPage, OddClassValuesStillGiveRows) {
  addRegistration(BHO, A);
  addRegistration(BHO, B);
  {
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Classes\\CLSID\\" + A, true));
    r.WriteInteger("", 7);
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Classes\\CLSID\\" + A + "\\InprocServer32", true));
    const char bytes[] = {1, 2, 3};
    r.WriteBinaryData("", bytes, 3);
  }
  addClass(B, "Fine", "");
  auto page = makePage();
  ASSERT_EQ(page->rows().count(), 2);
  EXPECT_EQ(page->rows().node(0).DisplayName, A);
  EXPECT_EQ(page->rows().node(1).DisplayName, "Fine");
}

TEST_P(BhoPage, BlockMovesTheKeyTreeIntoQuarantine) {
  addRegistration(BHO, A);
  addClass(A, "Alpha", "");
  put(HKEY_LOCAL_MACHINE, BHO + "\\" + B, "", "other");
  auto page = makePage();
  box->answerNext(dialogs::IdYes);
  page->Block();

  ASSERT_EQ(box->questions.size(), 1u);
  EXPECT_EQ(box->questions[0].text, "Block Alpha?");
  EXPECT_EQ(box->questions[0].caption, "Confirm");
  EXPECT_EQ(box->questions[0].flags, 0x33u);

  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  EXPECT_EQ(read(HKEY_CURRENT_USER, QLM + "\\" + A, "NoExplorer"), "1");
  EXPECT_EQ(read(HKEY_CURRENT_USER, QLM + "\\" + A + "\\Settings", "Mode"), "fast");
  // The class registration is not touched.
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, "\\CLSID\\" + A, ""), "Alpha");

  const AddonNode& n = page->rows().node(0);
  EXPECT_TRUE(n.Blocked);
  EXPECT_EQ(n.KeyPath, QLM);
  EXPECT_EQ(n.RootKey, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(page->BlockCaption(), "Unblock this BHO");
  EXPECT_EQ(page->BlockCaption(), "Unblock this BHO");
  EXPECT_EQ(page->BlockGlyph(), glyphs::Unblock);
}

TEST_P(BhoPage, UnblockMovesItBack) {
  addRegistration(BHO, A);
  addClass(A, "Alpha", "");
  auto page = makePage();
  box->answerNext(dialogs::IdYes);
  page->Block();
  box->answerNext(dialogs::IdYes);
  page->Block();

  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_EQ(box->questions[1].text, "Unblock Alpha?");
  EXPECT_EQ(box->questions[1].flags, 0x33u);
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, BHO + "\\" + A + "\\Settings", "Mode"), "fast");
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, QLM + "\\" + A));
  // The quarantine key itself stays when it falls empty.
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, QLM));
  const AddonNode& n = page->rows().node(0);
  EXPECT_FALSE(n.Blocked);
  EXPECT_EQ(n.KeyPath, BHO);
  EXPECT_EQ(page->BlockCaption(), "Block this BHO");
  EXPECT_EQ(page->BlockGlyph(), glyphs::Block);
}

TEST_P(BhoPage, UnblockOfARowListedFromTheUsersQuarantineGoesToItsRoot) {
  addRegistration(QCU, C, HKEY_CURRENT_USER);
  auto page = makePage();
  box->answerNext(dialogs::IdYes);
  page->Block();
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, QCU + "\\" + C));
  EXPECT_EQ(read(HKEY_CURRENT_USER, BHO + "\\" + C, "NoExplorer"), "1");
  EXPECT_FALSE(page->rows().node(0).Blocked);
}

// A block onto an older blocked copy of the same name, and an unblock onto a newer registration
// at the browser place, ask first, naming both; No leaves both as they are, Yes leaves the moved
// registration alone at its new place. Nothing is merged.
TEST_P(BhoPage, AMoveOntoARegistrationOfTheSameNameAsksFirst) {
  for (bool unblock : {false, true}) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(std::string(unblock ? "unblock" : "block") + (replace ? " yes" : " no"));
      freshRegistry();
      const RegRoot fromRoot = unblock ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
      const RegRoot toRoot = unblock ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
      const std::string from = (unblock ? QLM : BHO) + "\\" + A;
      const std::string to = (unblock ? BHO : QLM) + "\\" + A;
      put(fromRoot, from, "x", "moving");
      put(toRoot, to, "x", "there");
      put(toRoot, to, "keep", "only there");
      auto page = makePage();
      const int row = unblock ? 1 : 0;
      ASSERT_EQ(page->rows().node(row).Blocked, unblock);
      page->Select(row);
      box->answerNext(dialogs::IdYes);
      box->answerNext(replace ? dialogs::IdYes : dialogs::IdNo);
      const std::size_t asked = box->questions.size();
      page->Block();
      ASSERT_EQ(box->questions.size(), asked + 2);
      const std::string& question = box->questions[asked + 1].text;
      EXPECT_NE(question.find(A), std::string::npos) << question;
      EXPECT_NE(question.find(regexport::rootName(toRoot) + "\\" + to), std::string::npos)
          << question;
      EXPECT_EQ(box->questions[asked + 1].flags & 0x0Fu, 0x03u);
      EXPECT_EQ(read(fromRoot, from, "x"), replace ? "<no key>" : "moving");
      EXPECT_EQ(keyExists(fromRoot, from), !replace);
      EXPECT_EQ(read(toRoot, to, "x"), replace ? "moving" : "there");
      EXPECT_EQ(read(toRoot, to, "keep"), replace ? "<no value>" : "only there");
      EXPECT_EQ(page->rows().node(row).Blocked, replace != unblock);
      EXPECT_TRUE(box->allAnswersUsed());
    }
  }
}

TEST_P(BhoPage, RemovalDeletesTheRegistrationWhereItStands) {
  struct Case {
    const char* what;
    int row;
    std::string gone;   // key deleted
    std::string stays;  // key not touched
    RegRoot goneRoot, staysRoot;
  } cases[] = {
      {"active", 0, BHO + "\\" + A, QLM + "\\" + A, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
      {"blocked", 1, QLM + "\\" + A, BHO + "\\" + A, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshRegistry();
    addRegistration(BHO, A);
    addRegistration(QLM, A, HKEY_CURRENT_USER);
    auto page = makePage();
    ASSERT_EQ(page->rows().count(), 2);
    page->Select(c.row);
    box->answerNext(dialogs::IdYes);
    page->Delete();
    EXPECT_EQ(box->questions.back().text, std::string("Remove ") + A + " for good?");
    EXPECT_FALSE(keyExists(c.goneRoot, c.gone));
    EXPECT_TRUE(keyExists(c.staysRoot, c.stays));
    ASSERT_EQ(page->rows().count(), 1);
    EXPECT_EQ(page->rows().node(0).Blocked, c.row == 0);
  }
}

TEST_P(BhoPage, NoAndCancelChangeNothing) {
  for (int answer : {dialogs::IdNo, dialogs::IdCancel}) {
    SCOPED_TRACE(answer);
    freshRegistry();
    addRegistration(BHO, A);
    addRegistration(QLM, B, HKEY_CURRENT_USER);
    BackupPending = true;
    auto page = makePage();
    const std::string before = dumpAll();
    for (int row : {0, 1}) {
      page->Select(row);
      box->answerNext(answer);
      page->Block();
      box->answerNext(answer);
      page->Delete();
    }
    EXPECT_EQ(box->questions.size() % 4, 0u);
    EXPECT_TRUE(box->allAnswersUsed());
    EXPECT_EQ(dumpAll(), before);
    ASSERT_EQ(page->rows().count(), 2);
    EXPECT_FALSE(page->rows().node(0).Blocked);
    EXPECT_TRUE(page->rows().node(1).Blocked);
    EXPECT_EQ(page->BlockCaption(), "Unblock this BHO");
    EXPECT_TRUE(BackupPending);
    EXPECT_EQ(snapshots(), 0);
  }
}

TEST_P(BhoPage, OneSnapshotPerRunBeforeTheFirstBlockOrRemoval) {
  addRegistration(BHO, A);
  addRegistration(BHO, B);
  addRegistration(QLM, C, HKEY_CURRENT_USER);
  BackupPending = true;
  auto page = makePage();
  // An unblock takes no snapshot.
  page->Select(2);
  box->answerNext(dialogs::IdYes);
  page->Block();
  EXPECT_TRUE(BackupPending);
  EXPECT_EQ(snapshots(), 0);
  // The first block does, and it shows the registration still at its browser place.
  page->Select(0);
  box->answerNext(dialogs::IdYes);
  page->Block();
  EXPECT_FALSE(BackupPending);
  ASSERT_EQ(snapshots(), 1);
  EXPECT_NE(snapshotText().find(snapshotKeyLine(A)), std::string::npos);
  // Later changes of the run take none.
  page->Select(1);
  box->answerNext(dialogs::IdYes);
  page->Delete();
  EXPECT_EQ(snapshots(), 1);
}

TEST_P(BhoPage, RemovalAloneTakesTheSnapshot) {
  addRegistration(BHO, A);
  BackupPending = true;
  auto page = makePage();
  box->answerNext(dialogs::IdYes);
  page->Delete();
  EXPECT_FALSE(BackupPending);
  ASSERT_EQ(snapshots(), 1);
  // Written before the deletion: it still holds the registration.
  EXPECT_NE(snapshotText().find(snapshotKeyLine(A)), std::string::npos);
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
}

// Writes that fail or raise, which the memory registry's change hook makes.
class BhoPageFailures : public BhoPage {};

TEST_P(BhoPageFailures, AFailedTransferLosesNothing) {
  addRegistration(BHO, A);
  put(HKEY_LOCAL_MACHINE, BHO + "\\" + A, "Third", "3");
  auto page = makePage();
  const std::string before = testsupport::dumpTree(HKEY_LOCAL_MACHINE, BHO);
  // The registry refuses one change of the copy and would accept everything else, the
  // deletion of the source included.
  int changes = 0;
  memory()->setChangeHook([&] { return ++changes != 3; });
  box->answerNext(dialogs::IdYes);
  box->answerNext(dialogs::IdOk);
  page->Block();
  memory()->setChangeHook(nullptr);

  EXPECT_EQ(testsupport::dumpTree(HKEY_LOCAL_MACHINE, BHO), before);
  EXPECT_FALSE(page->rows().node(0).Blocked);
  EXPECT_EQ(page->rows().node(0).KeyPath, BHO);
  EXPECT_EQ(page->BlockCaption(), "Block this BHO");
  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_EQ(box->questions[1].text.rfind(A + " could not be moved.", 0), 0u)
      << "the not-moved text and why: " << box->questions[1].text;
  EXPECT_TRUE(box->errors.empty());

  // Acting again, with the registry willing, completes the move over the partial copy.
  box->answerNext(dialogs::IdYes);
  page->Block();
  EXPECT_TRUE(page->rows().node(0).Blocked);
  EXPECT_EQ(read(HKEY_CURRENT_USER, QLM + "\\" + A, "Third"), "3");
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
}

TEST_P(BhoPageFailures, TheNotMovedMessageHasAWordingOfItsOwnWhenTheLanguageFileHasNone) {
  texts.erase(std::remove(texts.begin(), texts.end(), "23082=%s could not be moved."), texts.end());
  addRegistration(BHO, A);
  auto page = makePage();
  memory()->setChangeHook([] { return false; });
  box->answerNext(dialogs::IdYes);
  box->answerNext(dialogs::IdOk);
  page->Block();
  memory()->setChangeHook(nullptr);
  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_NE(box->questions[1].text.find(A), std::string::npos);
  EXPECT_NE(box->questions[1].text.find("could not be moved"), std::string::npos);
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
}

TEST_P(BhoPageFailures, AnErrorThatEscapesReachesTheErrorBoxAndEndsTheAction) {
  addRegistration(BHO, A);
  auto page = makePage();
  const std::string before = dumpAll();
  // A registry that raises instead of refusing: the move keeps everything in place...
  memory()->setChangeHook(
      []() -> bool { throw reg::RegistryError(msg::Message::value("disk full")); });
  box->answerNext(dialogs::IdYes);
  box->answerNext(dialogs::IdOk);
  page->Block();
  EXPECT_EQ(dumpAll(), before);
  EXPECT_FALSE(page->rows().node(0).Blocked);
  // ...and the removal's error reaches the error box, with the row kept.
  box->answerNext(dialogs::IdYes);
  page->Delete();
  memory()->setChangeHook(nullptr);
  ASSERT_EQ(box->errors.size(), 1u);
  EXPECT_EQ(box->errors[0], "disk full");
  EXPECT_TRUE(box->allAnswersUsed());
  EXPECT_EQ(dumpAll(), before);
  ASSERT_EQ(page->rows().count(), 1);
}

TEST_P(BhoPage, ASnapshotThatCannotBeWrittenStopsTheBlock) {
  addRegistration(BHO, A);
  // The backups folder lies below a file, so neither folder nor index can be written.
  std::ofstream(temp.path() / "plainfile") << "x";
  GlobalVars.BackupsFolder = (temp.path() / "plainfile" / "backups").string() + "/";
  BackupPending = true;
  auto page = makePage();
  const std::string before = dumpAll();
  box->answerNext(dialogs::IdYes);
  page->Block();
  EXPECT_EQ(box->errors.size(), 1u);
  EXPECT_EQ(dumpAll(), before);
  EXPECT_FALSE(page->rows().node(0).Blocked);
  EXPECT_TRUE(BackupPending);
}

INSTANTIATE_TEST_SUITE_P(Backends, BhoPage, ::testing::ValuesIn(pagelogic::Backends()),
                         pagelogic::BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, BhoPageFailures, ::testing::Values(pagelogic::Backend::Memory),
                         pagelogic::BackendName);

}  // namespace
