// The main window and its lists: F5 reads every open page again, and the window and its lists'
// column widths come back as the user left them (from the user's XDG configuration folder).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "app/main.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "platform/prefs/UserPrefs.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "qtui/RememberedWindow.h"
#include "qtui/bho.h"
#include "qtui/hijackrestore.h"
#include "qtui/toolbar.h"
#include "tests/support/LanguageFile.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;

const std::string BHO =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string Toolbars = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";

class ListsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    english = testsupport::languageFileLines(std::string(FERROWICK_SOURCE_DIR) +
                                             "/languages/english.lng");
    GlobalVars.LanguageStrings = &english;
    GlobalVars.DefaultLanguageStrings = &english;
    reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
    dialogs = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs);
    BackupPending = false;
    config = fs::temp_directory_path() / ("lists-window-" + std::to_string(::getpid()));
    fs::remove_all(config);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    rememberedwindow::Enable(true);
  }
  void TearDown() override {
    rememberedwindow::Enable(false);
    if (savedConfig.empty())
      ::unsetenv("XDG_CONFIG_HOME");
    else
      ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    fs::remove_all(config);
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
    reg::setActiveBackend(nullptr);
    dialogs::setService(nullptr);
  }
  void put(const std::string& path, const std::string& name, const std::string& value) {
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey(path, true));
    r.WriteString(name, value);
  }
  static std::vector<TPageFactory> table() {
    std::vector<TPageFactory> t(7);
    t[0] = [](QWidget* owner) -> QWidget* { return new Tfrmbho(owner); };
    t[1] = [](QWidget* owner) -> QWidget* { return new Tfrmtoolbar(owner); };
    t[6] = [](QWidget* owner) -> QWidget* { return new Tfrmrestore(owner); };
    return t;
  }

  TStringList english;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs;
  fs::path config;
  std::string savedConfig;
};

TEST_F(ListsWindow, F5ReadsEveryOpenPageAgain) {
  put(BHO + "\\{AAAAAAAA-0000-0000-0000-000000000001}", "NoExplorer", "1");
  Tfrmmain form(table());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.PageControl1->setCurrentIndex(1);  // the toolbars' page opens too
  form.PageControl1->setCurrentIndex(0);
  auto* bho = form.findChild<Tfrmbho*>();
  auto* toolbar = form.findChild<Tfrmtoolbar*>();
  ASSERT_TRUE(bho && toolbar);
  ASSERT_EQ(bho->page().rows().count(), 1);
  ASSERT_EQ(toolbar->page().rows().count(), 0);
  put(BHO + "\\{BBBBBBBB-0000-0000-0000-000000000002}", "NoExplorer", "1");
  put(Toolbars, "{CCCCCCCC-0000-0000-0000-000000000003}", "");
  QTest::keyClick(&form, Qt::Key_F5);
  EXPECT_EQ(bho->page().rows().count(), 2);
  EXPECT_EQ(bho->rows().rowCount(), 2);
  EXPECT_EQ(toolbar->page().rows().count(), 1);
  EXPECT_EQ(bho->SelectedRow(), 0);
}

TEST_F(ListsWindow, TheWindowAndTheWidthsTheUserGaveComeBack) {
  {
    Tfrmmain form(table());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The first start: the designed size, nothing stored yet.
    EXPECT_EQ(form.size(), QSize(Tfrmmain::DesignWidth, Tfrmmain::DesignHeight));
    EXPECT_TRUE(userprefs::Read().empty());
    form.resize(760, 560);  // within the offscreen screen
    QTreeView* list = form.findChild<Tfrmbho*>()->vtree1;
    list->header()->resizeSection(2, 420);  // as a drag of its border does
    form.close();
  }
  EXPECT_TRUE(fs::is_regular_file(config / "ferrowick" / "preferences.ini"));
  rememberedwindow::Forget();  // as the next start reads them
  Tfrmmain form(table());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.size(), QSize(760, 560));
  QHeaderView* header = form.findChild<Tfrmbho*>()->vtree1->header();
  EXPECT_EQ(header->sectionSize(2), 420);
  // The first column still takes what the others leave.
  QTreeView* list = form.findChild<Tfrmbho*>()->vtree1;
  EXPECT_EQ(
      header->sectionSize(0),
      TAddonPage::FirstColumnWidth(list->width(), header->sectionSize(1) + header->sectionSize(2)));
}

TEST_F(ListsWindow, AtTheDesignedSizeTheRestoreTabShowsEverySettingNameWhole) {
  for (const bool twoViews : {false, true}) {
    if (twoViews)  // a 64-bit installation: its machine settings stand once per view
      put("\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\Main", "Start Page",
          "http://hijack32.example/");
    Tfrmmain form(table());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.size(), QSize(Tfrmmain::DesignWidth, Tfrmmain::DesignHeight));
    form.PageControl1->setCurrentIndex(6);
    auto* page = form.findChild<Tfrmrestore*>();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rows().size(), twoViews ? 37u : 22u);
    QHeaderView* header = page->vtree1->header();
    const std::string where = twoViews ? "64-bit" : "32-bit";
    // The widest name as drawn, its view marker included, fits; beside it both value columns
    // are in sight, each wide enough to start its value.
    EXPECT_GE(header->sectionSize(0), page->FittedColumnWidth(0)) << where;
    EXPECT_LE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
              page->vtree1->viewport()->width())
        << where;
    EXPECT_GE(header->sectionSize(1), TRestorePage::LeastValueWidth) << where;
    EXPECT_GE(header->sectionSize(2), TRestorePage::LeastValueWidth) << where;
  }
}

}  // namespace
