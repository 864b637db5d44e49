// The Windows program on another installation's folder (an attached disk): the browser helper
// object page blocks a row into the quarantine of that installation's own hives and unblocks it
// again, through our hive layer. Run by tests/platform/unix/WineFolderInstallationTest.cpp, which
// gives the folder (FERROWICK_FOLDER_INSTALLATION, a copy of the sample installation) and reads
// the hives with parsers we did not write between the steps; skipped without it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/globals.h"
#include "pages/bho.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/installation/Installation.h"
#include "platform/registry/Registry.h"
#include "tests/pages/PageLogicFixture.h"
#include "tests/support/PageFixtureBase.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

const std::string kAcme = "{1A2B3C4D-0001-4000-8000-00AA00000001}";
const std::string kBho =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
// Where the 64-bit helper's registration waits while it is blocked.
const std::string kQuarantine =
    "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\64-bit\\bhos\\HKEY_LOCAL_MACHINE";

class FolderInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("FERROWICK_FOLDER_INSTALLATION");
    if (!folder || !*folder) GTEST_SKIP() << "FERROWICK_FOLDER_INSTALLATION names no folder";
    installation::Settings settings;
    settings.windowsRoot = std::string(folder);
    inst = installation::locate(settings);
    installation::activate(inst);
    box = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(box);
    texts = testsupport::pageTexts();
    GlobalVars.LanguageStrings = &texts;
    GlobalVars.DefaultLanguageStrings = &texts;
    // Snapshots outside the installation: the hives are what is looked at here.
    GlobalVars.BackupsFolder = (backups.path() / "backups").string() + "\\";
    BackupPending = false;
  }
  void TearDown() override {
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
    dialogs::setService(nullptr);
    reg::setActiveBackend(nullptr);
  }

  bool keyExists(RegRoot root, const std::string& path) {
    TRegistry r;
    r.RootKey = root;
    return r.KeyExists(path);
  }

  // The row of the Acme helper, or -1.
  template <class Form>
  int acmeRow(Form& form) {
    for (int i = 0; i < form.rows().count(); ++i)
      if (form.rows().node(i).KeyName == kAcme) return i;
    return -1;
  }

  installation::Installation inst;
  testsupport::TempDir backups;
  std::shared_ptr<testsupport::ScriptedDialogs> box;
  TStringList texts;
};

TEST_F(FolderInstallation, BlocksARowIntoItsOwnHives) {
  ASSERT_FALSE(inst.root.empty());
  EXPECT_EQ(inst.userName, "User");
  ASSERT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kBho + "\\" + kAcme));
  auto form = std::make_unique<pagelogic::HeadlessForm<TbhoPage>>();
  const int row = acmeRow(*form);
  ASSERT_GE(row, 0);
  ASSERT_FALSE(form->rows().node(row).Blocked);
  form->Select(row);
  box->answerNext(dialogs::IdYes);
  form->Block();
  EXPECT_TRUE(box->errors.empty()) << (box->errors.empty() ? "" : box->errors.front());
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kBho + "\\" + kAcme));
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kQuarantine + "\\" + kAcme));
  const int after = acmeRow(*form);
  ASSERT_GE(after, 0);
  EXPECT_TRUE(form->rows().node(after).Blocked);
}

TEST_F(FolderInstallation, UnblocksTheRowAgain) {
  ASSERT_TRUE(keyExists(HKEY_CURRENT_USER, kQuarantine + "\\" + kAcme));
  auto form = std::make_unique<pagelogic::HeadlessForm<TbhoPage>>();
  const int row = acmeRow(*form);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(form->rows().node(row).Blocked);
  form->Select(row);
  box->answerNext(dialogs::IdYes);
  form->Block();
  EXPECT_TRUE(box->errors.empty()) << (box->errors.empty() ? "" : box->errors.front());
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kBho + "\\" + kAcme));
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kQuarantine + "\\" + kAcme));
}

// FERROWICK_READ_ONLY's way: a folder opened read-only refuses the block and writes nothing.
TEST_F(FolderInstallation, OpenedReadOnlyRefusesTheBlock) {
  installation::Settings settings;
  settings.windowsRoot = inst.root;
  settings.readOnly = true;
  inst = installation::locate(settings);
  installation::activate(inst);
  auto form = std::make_unique<pagelogic::HeadlessForm<TbhoPage>>();
  const int row = acmeRow(*form);
  ASSERT_GE(row, 0);
  form->Select(row);
  form->page.UpdateActions();
  box->answerNext(dialogs::IdYes);
  program::Guarded([&] { form->page.actblockExecute(); });
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kBho + "\\" + kAcme));
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kQuarantine + "\\" + kAcme));
}

}  // namespace
