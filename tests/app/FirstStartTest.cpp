// The first start on a new embedded installation: it starts as the sample built with the
// program, every tab lists rows, the title names the installation, and a second start keeps
// what the first one changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "app/main.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/RegistryView.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/sysinfo/SystemInfo.h"
#include "qtui/AddonForm.h"
#include "tests/support/HiveLogWriter.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/ScriptedDialogs.h"

#ifdef FERROWICK_SAMPLE_DIR

namespace {

class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qApp) GTEST_SKIP() << "needs the application object";
    char tmpl[] = "/tmp/ferrowick-firststart-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dataHome_ = tmpl;
    dialogs_ = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs_);
  }
  void TearDown() override {
    Stop();
    dialogs::setService(nullptr);
    if (!dataHome_.empty()) std::filesystem::remove_all(dataHome_);
  }

  // Start-up as the program does it, on the embedded installation of this test's data home.
  installation::Installation Start() {
    installation::Settings settings{std::nullopt, std::nullopt, dataHome_, std::nullopt,
                                    std::string(FERROWICK_SAMPLE_DIR)};
    installation::Installation inst = installation::locate(settings);
    installation::activate(inst);
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
        std::string(FERROWICK_SOURCE_DIR) + "/"));
    InitGlobalVars();
    return inst;
  }
  void Stop() {
    FreeGlobalVars();
    installation::deactivate();
  }

  static QTreeView* ListOf(Tfrmmain& form, int tab) {
    form.PageControl1->setCurrentIndex(tab);
    return form.PageControl1->widget(tab)->findChild<QTreeView*>("vtree1");
  }

  std::string dataHome_;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs_;
};

TEST_F(FirstStart, EveryTabListsTheSampleAndASecondStartKeepsTheChanges) {
  const installation::Installation inst = Start();
  EXPECT_EQ(inst.root, dataHome_ + "/ferrowick/windows");
  EXPECT_TRUE(std::filesystem::exists(inst.root + "/Program Files/Acme/Search/acmesearch.dll"));
  std::string blockedName;
  {
    Tfrmmain form;
    EXPECT_NE(form.windowTitle().toStdString().find(inst.root), std::string::npos)
        << form.windowTitle().toStdString();
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
      QTreeView* list = ListOf(form, tab);
      ASSERT_NE(list, nullptr) << "tab " << tab << " has no list";
      EXPECT_GT(list->model()->rowCount(), 0) << "tab " << tab << " lists nothing";
    }

    // The sample is a 64-bit installation: its add-ons for 32-bit Internet Explorer alone are
    // listed in the 32-bit view, marked with it, beside the rows of the 64-bit view.
    for (const auto& [tab, name] :
         {std::pair{0, "DealFinder Toolbar Helper"}, std::pair{1, "DealFinder Toolbar"},
          std::pair{2, "DealFinder Deals Bar"}}) {
      ListOf(form, tab);
      auto* tabPage = form.PageControl1->widget(tab)->findChild<TAddonForm*>();
      ASSERT_NE(tabPage, nullptr) << "tab " << tab;
      int marked32 = -1;
      bool any64 = false;
      for (int row = 0; row < tabPage->rows().count(); ++row) {
        const AddonNode& node = tabPage->rows().node(row);
        if (node.DisplayName == name) marked32 = row;
        any64 = any64 || node.View == reg::RegView::Bits64;
      }
      ASSERT_GE(marked32, 0) << name << " is not listed on tab " << tab;
      const AddonNode& node = tabPage->rows().node(marked32);
      EXPECT_EQ(node.View, reg::RegView::Bits32) << name;
      EXPECT_EQ(node.Publisher, "Bargainly Media") << name;
      EXPECT_EQ(TAddonPage::ViewMarker(node), "(32-bit)") << name;
      EXPECT_TRUE(any64) << "tab " << tab << " lists no row of the 64-bit view";
    }

    // Block the first active row of the first tab.
    form.PageControl1->setCurrentIndex(0);
    auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
    ASSERT_NE(page, nullptr);
    int row = 0;
    while (row < page->rows().count() && page->rows().node(row).Blocked) ++row;
    ASSERT_LT(row, page->rows().count());
    page->SelectRow(row);
    page->UpdateActions();
    ASSERT_TRUE(page->actblock->isEnabled());
    blockedName = page->rows().node(row).DisplayName;
    dialogs_->answerNext(dialogs::IdYes);
    page->actblock->trigger();
    ASSERT_TRUE(page->rows().node(row).Blocked);
  }
  Stop();

  // The second start finds the installation as the first left it: not a fresh copy.
  Start();
  Tfrmmain form;
  auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
  ASSERT_NE(page, nullptr);
  bool foundBlocked = false;
  for (int row = 0; row < page->rows().count(); ++row)
    if (page->rows().node(row).DisplayName == blockedName)
      foundBlocked = page->rows().node(row).Blocked;
  EXPECT_TRUE(foundBlocked) << blockedName << " is not listed as blocked after a restart";
}

TEST_F(FirstStart, AnExistingEmbeddedInstallationIsNeverReplacedByTheSample) {
  const std::string root = dataHome_ + "/ferrowick/windows";
  // An installation from before the sample existed: empty hives, made by the program itself.
  installation::createEmbedded(root);
  installation::createEmbedded(root, std::string(FERROWICK_SAMPLE_DIR));
  EXPECT_FALSE(std::filesystem::exists(root + "/Program Files/Acme/Search/acmesearch.dll"));
  Start();
  Tfrmmain form;
  QTreeView* list = ListOf(form, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(root + ".new"));
}

TEST_F(FirstStart, TheTitleNamesAMountedInstallationAndItsProfile) {
  const std::string root = dataHome_ + "/mounted & copied";
  installation::createEmbedded(root);
  installation::Installation inst = installation::locate(
      {root, std::string(installation::kEmbeddedUser), std::nullopt, std::nullopt});
  installation::activate(inst);
  sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
      sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
      std::string(FERROWICK_SOURCE_DIR) + "/"));
  InitGlobalVars();
  Tfrmmain form;
  const std::string title = form.windowTitle().toStdString();
  EXPECT_NE(title.find(root + ", user User"), std::string::npos) << title;
  EXPECT_EQ(title.find("sample"), std::string::npos) << title;
}

TEST_F(FirstStart, TheTitleSaysWhichHiveIsShownWithItsLogsChanges) {
  const std::string root = dataHome_ + "/hard switched off";
  installation::createEmbedded(root);
  const std::string ntuser = root + "/Users/User/NTUSER.DAT";
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::Bytes(std::istreambuf_iterator<char>(in), {});
  };
  const testsupport::Bytes before = bytes(ntuser);
  {
    reg::HiveRegistry b({root + "/Windows/System32/config/SOFTWARE", ntuser, ""});
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Logged", true));
    r.WriteString("v", "only in the log");
  }
  const testsupport::Bytes after = bytes(ntuser);
  const std::uint32_t s = reg::hive::get32(before.data() + reg::hive::base::Sequence1);
  const auto length = static_cast<std::uint32_t>(after.size() - reg::hive::kBaseBlockSize);
  const testsupport::Bytes log = testsupport::newFormatLog(
      before, s + 1,
      {testsupport::logEntry(s + 1, length, testsupport::changedPages(before, after))});
  const testsupport::Bytes primary = testsupport::dirtyPrimary(before, s + 1, s);
  std::ofstream(ntuser, std::ios::binary)
      .write(reinterpret_cast<const char*>(primary.data()),
             static_cast<std::streamsize>(primary.size()));
  std::ofstream(ntuser + ".LOG1", std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));

  installation::Installation inst = installation::locate(
      {root, std::string(installation::kEmbeddedUser), std::nullopt, std::nullopt});
  installation::activate(inst);
  sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
      sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
      std::string(FERROWICK_SOURCE_DIR) + "/"));
  InitGlobalVars();
  Tfrmmain form;
  const std::string title = form.windowTitle().toStdString();
  EXPECT_NE(title.find("transaction logs"), std::string::npos) << title;
  EXPECT_NE(title.find("NTUSER.DAT (NTUSER.DAT.LOG1)"), std::string::npos) << title;
  TRegistry r;
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Logged"));
  EXPECT_EQ(r.ReadString("v"), "only in the log");
}

}  // namespace

#endif  // FERROWICK_SAMPLE_DIR
