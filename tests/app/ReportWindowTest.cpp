// The report and the window on the sample installation: every tab of the window lists what the
// report lists, row for row; "Save report..." writes the form of the file's extension; "Copy"
// puts a row's line of the text form on the clipboard.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "qtui/AddonForm.h"
#include "qtui/hijackrestore.h"
#include "report/ReportFormats.h"
#include "report/ReportRows.h"
#include "report/WindowReport.h"
#include "restore/SettingsCatalogue.h"
#include "tests/support/PageFixtureBase.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/ScriptedDialogs.h"

#ifdef FERROWICK_SAMPLE_DIR

namespace {

namespace fs = std::filesystem;

class ReportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qApp) GTEST_SKIP() << "needs the application object";
    root_ = temp_.path() / "sample";
    fs::copy(FERROWICK_SAMPLE_DIR, root_, fs::copy_options::recursive);
    const installation::Installation inst = installation::locate(
        {root_.string(), std::string(installation::kEmbeddedUser), std::nullopt, std::nullopt});
    installation::activate(inst);
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
        std::string(FERROWICK_SOURCE_DIR) + "/"));
    InitGlobalVars();
    dialogs_ = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs_);
  }
  void TearDown() override {
    dialogs::setService(nullptr);
    FreeGlobalVars();
    installation::deactivate();
  }

  static QTreeView* ListOf(Tfrmmain& form, int tab) {
    form.PageControl1->setCurrentIndex(tab);
    return form.PageControl1->widget(tab)->findChild<QTreeView*>("vtree1");
  }
  static std::string cell(QTreeView* list, int row, int column) {
    return list->model()->index(row, column).data().toString().toStdString();
  }
  static std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testsupport::TempDir temp_;
  fs::path root_;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs_;
};

TEST_F(ReportWindow, EveryTabOfTheWindowListsWhatTheReportLists) {
  Tfrmmain form;
  // Every tab shown first, as a user goes through them (the restore tab stores its defaults).
  for (int tab = 0; tab < form.PageControl1->count(); ++tab) ASSERT_NE(ListOf(form, tab), nullptr);
  const std::vector<report::Tab> tabs = report::collectTabs();
  ASSERT_EQ(static_cast<int>(tabs.size()), form.PageControl1->count());

  for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
    const report::Tab& listed = tabs[static_cast<std::size_t>(tab)];
    SCOPED_TRACE(listed.Caption);
    EXPECT_EQ(form.PageControl1->tabText(tab).toStdString(), listed.Caption);
    QTreeView* list = ListOf(form, tab);
    // The columns the list shows (the restore tab's "restored" column stays hidden until a
    // restore writes a row, and the report has its own field for that).
    std::vector<int> shown;
    for (int c = 0; c < list->model()->columnCount(); ++c)
      if (!list->header()->isSectionHidden(c)) shown.push_back(c);
    const int columns = static_cast<int>(shown.size());
    ASSERT_EQ(static_cast<int>(listed.Columns.size()), columns);
    for (int i = 0; i < columns; ++i)
      EXPECT_EQ(list->model()
                    ->headerData(shown[static_cast<std::size_t>(i)], Qt::Horizontal)
                    .toString()
                    .toStdString(),
                listed.Columns[static_cast<std::size_t>(i)].second);
    ASSERT_EQ(static_cast<std::size_t>(list->model()->rowCount()), listed.Rows.size());
    EXPECT_GT(listed.Rows.size(), 0u);

    auto* addons = form.PageControl1->widget(tab)->findChild<TAddonForm*>();
    auto* restore = form.PageControl1->widget(tab)->findChild<Tfrmrestore*>();
    ASSERT_TRUE(addons || restore);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const report::Row& r = listed.Rows[static_cast<std::size_t>(row)];
      const std::string fields[] = {r.Name,   r.Publisher, r.File,        r.Command,
                                    r.Status, r.Value,     r.RestoreValue};
      const char* keys[] = {"name",   "publisher", "file",         "command",
                            "status", "value",     "restore_value"};
      for (int c = 0; c < columns; ++c) {
        const std::string& key = listed.Columns[static_cast<std::size_t>(c)].first;
        std::string expected;
        for (std::size_t k = 0; k < std::size(keys); ++k)
          if (key == keys[k]) expected = fields[k];
        if (key == "file" && expected.empty()) expected = listed.EmptyFileText;
        EXPECT_EQ(cell(list, row, c), expected) << "row " << row << " column " << c;
      }
      if (addons) {
        const AddonNode& node = addons->rows().node(row);
        EXPECT_EQ(r.ViewMarker, TAddonPage::ViewMarker(node)) << row;
        EXPECT_EQ(r.Blocked, node.Blocked) << row;
      } else {
        const RestoreItem& item = restore->rows()[static_cast<std::size_t>(row)].Item;
        EXPECT_EQ(r.ViewMarker, TAddonPage::ViewMarkerText(item.View)) << row;
      }
    }
  }
}

TEST_F(ReportWindow, SaveReportWritesTheFormOfTheExtension) {
  Tfrmmain form;
  ASSERT_NE(form.btnreport, nullptr);
  EXPECT_EQ(form.btnreport->text().toStdString(), "Save report...");
  bool saveKey = false;
  for (QShortcut* s : form.findChildren<QShortcut*>())
    saveKey = saveKey || s->key() == QKeySequence(QKeySequence::Save);
  EXPECT_TRUE(saveKey) << "no Ctrl+S";

  for (const char* name : {"r.txt", "r.csv", "r.json", "r.jsonl"}) {
    const std::string path = (temp_.path() / name).string();
    dialogs_->saveFileNext(path);
    form.btnreport->click();
    const std::string saved = fileText(path);
    ASSERT_FALSE(saved.empty()) << name;
    const report::Format format = *report::formatOfFile(name);
    if (format == report::Format::Text) EXPECT_EQ(saved.rfind("Ferrowick report\n", 0), 0u);
    if (format == report::Format::Csv) EXPECT_EQ(saved.rfind("installation,profile,tab,", 0), 0u);
    if (format == report::Format::Json) EXPECT_EQ(saved.rfind("{\n  \"program\": ", 0), 0u);
    if (format == report::Format::JsonLines) EXPECT_EQ(saved.rfind("{\"installation\":", 0), 0u);
    EXPECT_NE(saved.find("DealFinder Toolbar Helper"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(path + ".part"));
  }
  EXPECT_EQ(dialogs_->saveQuestions.front().text, "ferrowick-report.txt");

  // A cancelled box saves nothing; a name of no known form says which names are.
  dialogs_->saveFileNext("");
  form.btnreport->click();
  const std::string html = (temp_.path() / "r.html").string();
  dialogs_->saveFileNext(html);
  dialogs_->answerNext(dialogs::IdOk);
  form.btnreport->click();
  EXPECT_FALSE(fs::exists(html));
  ASSERT_FALSE(dialogs_->questions.empty());
  EXPECT_NE(dialogs_->questions.back().text.find(".csv"), std::string::npos);
  // A folder that does not exist: the message names the file, and nothing is left behind.
  const std::string nowhere = (temp_.path() / "missing" / "r.txt").string();
  dialogs_->saveFileNext(nowhere);
  dialogs_->answerNext(dialogs::IdOk);
  form.btnreport->click();
  EXPECT_NE(dialogs_->questions.back().text.find(nowhere), std::string::npos);
  EXPECT_TRUE(dialogs_->allAnswersUsed());
}

TEST_F(ReportWindow, CopyPutsTheRowsLineOfTheTextFormOnTheClipboard) {
  Tfrmmain form;
  ListOf(form, 0);
  auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
  ASSERT_NE(page, nullptr);
  page->SelectRow(5);
  page->UpdateActions();
  ASSERT_TRUE(page->actcopy->isEnabled());
  page->actcopy->trigger();
  const std::string line = QGuiApplication::clipboard()->text().toStdString();
  // The row's line as the saved report has it, the facts of its file included.
  const std::string saved = (temp_.path() / "r.txt").string();
  dialogs_->saveFileNext(saved);
  form.btnreport->click();
  EXPECT_NE(fileText(saved).find("\n" + line + "\n"), std::string::npos) << line;
  EXPECT_NE(line.find(" | SHA-256: "), std::string::npos) << line;
  EXPECT_EQ(line.rfind("Old Helper (32-bit) (blocked) | Publisher: Legacy Corp | File: ", 0), 0u)
      << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);

  // Every list has Copy on Ctrl+C; the add-on pages' context menus hold it with their actions,
  // the restore list's context menu is Copy alone.
  for (int tab : {1, 2, 3, 4, 5, 6}) {
    QTreeView* list = ListOf(form, tab);
    QAction* copy = nullptr;
    for (QAction* a : list->actions())
      if (a->shortcut() == QKeySequence(QKeySequence::Copy)) copy = a;
    ASSERT_NE(copy, nullptr) << tab;
    EXPECT_EQ(copy->text().toStdString(), "Copy") << tab;
    EXPECT_EQ(list->contextMenuPolicy(), tab == 6 ? Qt::ActionsContextMenu : Qt::CustomContextMenu)
        << tab;
  }
  EXPECT_EQ(page->vtree1->contextMenuPolicy(), Qt::DefaultContextMenu);  // its own popup

  ListOf(form, 6);
  auto* restore = form.TabSheets[6]->findChild<Tfrmrestore*>();
  ASSERT_NE(restore, nullptr);
  restore->SelectRow(0);
  restore->actcopy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString().rfind(
                "Start page (this user) | Current value: http://www.hijacked-home.example/", 0),
            0u);
}

}  // namespace

#endif  // FERROWICK_SAMPLE_DIR
