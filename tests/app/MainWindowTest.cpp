// The main window on the offscreen platform, with fake pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <stdexcept>

#include "app/main.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "platform/help/Help.h"
#include "platform/installation/Installation.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "tests/support/LanguageFile.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using testsupport::languageFileLines;

// The text of an ID as the file writes it, found without the lookup under test.
std::string fileText(const TStringList& lines, const std::string& id) {
  return testsupport::languageFileText(lines, id);
}

struct FakePages {
  std::vector<int> created = std::vector<int>(7, 0);
  std::vector<bool> ownerVisible = std::vector<bool>(7, false);

  std::vector<TPageFactory> table() {
    std::vector<TPageFactory> t(7);
    for (int i = 0; i < 7; ++i)
      t[i] = [this, i](QWidget* owner) -> QWidget* {
        ++created[i];
        ownerVisible[i] = owner->isVisible();
        auto* page = new QLabel(QString("page %1").arg(i), owner);
        page->setObjectName(QString("page%1").arg(i));
        return page;
      };
    return t;
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    english = languageFileLines(std::string(FERROWICK_SOURCE_DIR) + "/languages/english.lng");
    chosen = english;
    GlobalVars.LanguageStrings = &chosen;
    GlobalVars.DefaultLanguageStrings = &english;
    // The window of no installation: its title names none.
    installation::deactivate();
    registry = std::make_shared<reg::MemoryRegistry>();
    reg::setActiveBackend(registry);
    dialogs = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs);
    BackupPending = false;
  }
  void TearDown() override {
    GlobalVars.LanguageStrings = nullptr;
    GlobalVars.DefaultLanguageStrings = nullptr;
    reg::setActiveBackend(nullptr);
    dialogs::setService(nullptr);
    help::setOpener({});
  }

  QWidget* pageOf(QWidget* sheet) {
    auto children = sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.front();
  }

  TStringList english, chosen;
  std::shared_ptr<reg::MemoryRegistry> registry;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs;
  FakePages pages;
};

TEST_F(MainWindowTest, FirstPageExistsBeforeTheWindowIsShown) {
  Tfrmmain form(pages.table());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(pages.created, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(pages.ownerVisible[0]);
  EXPECT_EQ(form.PageControl1->currentIndex(), 0);
  QWidget* page = pageOf(form.TabSheets[0]);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "page0");
  EXPECT_EQ(page->parent(), form.TabSheets[0]);
  for (QWidget* sheet : {form.TabSheets[1], form.TabSheets[2], form.TabSheets[3], form.TabSheets[4],
                         form.TabSheets[5], form.TabSheets[6]})
    EXPECT_EQ(pageOf(sheet), nullptr);
  form.show();
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->geometry(), form.TabSheets[0]->rect());  // fills the tab
}

TEST_F(MainWindowTest, EachPageIsCreatedOnce) {
  Tfrmmain form(pages.table());
  form.show();
  for (int index : {2, 0, 2, 6, 2, 0}) form.PageControl1->setCurrentIndex(index);
  EXPECT_EQ(pages.created, (std::vector<int>{1, 0, 1, 0, 0, 0, 1}));
  form.PageControl1Change(form.PageControl1);  // a direct call for the active tab
  EXPECT_EQ(pages.created[0], 1);
}

TEST_F(MainWindowTest, TabsWithoutAPageStayEmpty) {
  std::vector<TPageFactory> table = pages.table();
  table[3] = nullptr;
  table.resize(5);  // indexes past the table select nothing
  Tfrmmain form(table);
  for (int index : {3, 5, 6}) {
    form.PageControl1->setCurrentIndex(index);
    EXPECT_EQ(pageOf(form.PageControl1->widget(index)), nullptr) << index;
  }
}

TEST_F(MainWindowTest, CaptionsComeFromTheLanguageFile) {
  Tfrmmain form(pages.table());
  EXPECT_EQ(form.windowTitle().toStdString(), fileText(english, "23001"));
  EXPECT_EQ(qApp->property("Title").toString().toStdString(), fileText(english, "23001"));
  EXPECT_EQ(form.btnhelp->text().toStdString(), fileText(english, "10004"));
  EXPECT_EQ(form.btnclose->text().toStdString(), fileText(english, "10014"));
  ASSERT_EQ(form.PageControl1->count(), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(form.PageControl1->tabText(i).toStdString(),
              fileText(english, std::to_string(23002 + i)));
  EXPECT_TRUE(form.PageControl1->tabIcon(0).isNull());
}

TEST_F(MainWindowTest, MissingIdsGiveEmptyCaptions) {
  english = {"23003=Toolbars & more"};
  chosen = {"23001=", "10004=Hilfe"};
  Tfrmmain form(pages.table());
  EXPECT_EQ(form.windowTitle(), "");
  EXPECT_EQ(qApp->property("Title").toString(), "");
  EXPECT_TRUE(qApp->property("Title").isValid());
  EXPECT_EQ(form.btnhelp->text(), "Hilfe");
  EXPECT_EQ(form.btnclose->text(), "");
  EXPECT_EQ(form.PageControl1->tabText(0), "");                  // not "IE BHOs"
  EXPECT_EQ(form.PageControl1->tabText(1), "Toolbars && more");  // shown as one "&"
}

TEST_F(MainWindowTest, LayoutOfTheDesignAndAfterResizing) {
  Tfrmmain form(pages.table());
  form.show();
  EXPECT_EQ(form.size(), QSize(497, 527));
  EXPECT_EQ(form.PageControl1->geometry(), QRect(6, 6, 482, 475));
  EXPECT_EQ(form.btnhelp->geometry(), QRect(406, 494, 82, 24));
  EXPECT_EQ(form.btnclose->geometry(), QRect(317, 494, 82, 24));
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{800, 600}, Size{520, 700}, Size{497, 527}}) {
    form.resize(s.w, s.h);
    QApplication::processEvents();
    ASSERT_EQ(form.size(), QSize(s.w, s.h));
    EXPECT_EQ(form.PageControl1->geometry(), QRect(6, 6, s.w - 15, s.h - 52));
    EXPECT_EQ(form.btnhelp->geometry(), QRect(s.w - 91, s.h - 33, 82, 24));
    EXPECT_EQ(form.btnclose->geometry(), QRect(s.w - 180, s.h - 33, 82, 24));
    QWidget* page = pageOf(form.TabSheets[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->size(), form.TabSheets[0]->size());
  }
}

TEST_F(MainWindowTest, KeyboardOrderIsTabsHelpClose) {
  Tfrmmain form(pages.table());
  QWidget* w = form.PageControl1;
  std::vector<QWidget*> order;
  for (int i = 0; i < 64 && order.size() < 2; ++i) {
    w = w->nextInFocusChain();
    if (w == form.btnhelp || w == form.btnclose) order.push_back(w);
  }
  EXPECT_EQ(order, (std::vector<QWidget*>{form.btnhelp, form.btnclose}));
}

TEST_F(MainWindowTest, BackupPendingFollowsTheModuleSwitch) {
  const std::string key = "\\Software\\Harwenn\\Tollery\\Settings\\AvailableModules";
  {
    Tfrmmain form(pages.table());
    EXPECT_TRUE(BackupPending);  // no switch: available
  }
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteInteger("Ferrowick", 0);
  }
  BackupPending = true;
  Tfrmmain form(pages.table());
  EXPECT_FALSE(BackupPending);
}

TEST_F(MainWindowTest, HelpOpensTheTopicOfTheShownTab) {
  std::vector<std::pair<std::string, std::string>> calls;
  help::setOpener([&](void*, const std::string& file, const std::string& topic) {
    calls.push_back({file, topic});
    return false;  // a failure shows nothing
  });
  Tfrmmain form(pages.table());
  form.show();
  form.btnhelp->click();
  form.PageControl1->setCurrentIndex(6);
  form.btnhelp->click();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, help::helpLocation());
  EXPECT_EQ(calls[0].second, "/bho.htm");
  EXPECT_EQ(calls[1].second, "/hijackrestore.htm");
  EXPECT_TRUE(dialogs->errors.empty());
  EXPECT_TRUE(dialogs->questions.empty());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(MainWindowTest, HelpWithoutTheFileOpensNothing) {
  EXPECT_FALSE(help::openWithPlatform(nullptr, "/nonexistent/ferrowick/help.chm", "/Pellmara.htm"));
}

TEST_F(MainWindowTest, CloseEndsTheWindow) {
  Tfrmmain form(pages.table());
  form.show();
  ASSERT_TRUE(form.isVisible());
  form.btnclose->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, PageErrorIsShownAndTheTabStaysEmpty) {
  std::vector<TPageFactory> table = pages.table();
  table[1] = [](QWidget*) -> QWidget* { throw std::runtime_error("cannot read the toolbars"); };
  Tfrmmain form(table);
  form.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(dialogs->errors, (std::vector<std::string>{"cannot read the toolbars"}));
  EXPECT_EQ(pageOf(form.TabSheets[1]), nullptr);
  EXPECT_EQ(form.PageControl1->currentIndex(), 1);
}

}  // namespace
