// What the user does with a list on the Qt forms: a tooltip for a cut cell, a header click that
// sorts, a double-click on a column border that fits, Delete that asks, the context menu's
// entries and Copy, a new reading, and the restore tab's mark of written rows.

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include "qtui/RestoreModel.h"
#include "qtui/bho.h"
#include "qtui/hijackrestore.h"
#include "qtui/toolbar.h"
#include "tests/qtui/RestoreFixture.h"

namespace {

const std::string BHO =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string A = "{AAAAAAAA-0000-0000-0000-000000000001}";
const std::string B = "{BBBBBBBB-0000-0000-0000-000000000002}";
const std::string C = "{CCCCCCCC-0000-0000-0000-000000000003}";
const std::string LongPath =
    "C:\\Program Files\\A Vendor With A Long Name\\Its Product\\bin\\helpers\\browserhelper.dll";

class ListInteractions : public restoretest::RestoreFixture {
 protected:
  void SetUp() override {
    RestoreFixture::SetUp();
    add(A, "Zulu", LongPath);
    add(B, "Alpha", "C:\\a.dll");
    add(C, "Mike", "");
  }
  void add(const std::string& clsid, const std::string& name, const std::string& file) {
    put(HKEY_LOCAL_MACHINE, BHO + "\\" + clsid, "NoExplorer", "1");
    addClass(clsid, name, file);
  }
  static std::vector<std::string> names(Tfrmbho& page) {
    std::vector<std::string> out;
    for (int i = 0; i < page.page().rows().count(); ++i)
      out.push_back(page.page().rows().node(i).DisplayName);
    return out;
  }
  static std::string selectedName(Tfrmbho& page) {
    const int row = page.SelectedRow();
    return row < 0 ? "(none)" : page.page().rows().node(row).DisplayName;
  }
  static QStringList entries(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? "-" : a->objectName());
    return out;
  }
};
using Names = std::vector<std::string>;

TEST_F(ListInteractions, ACutCellShowsItsWholeTextAsATooltip) {
  Tfrmbho page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  ASSERT_EQ(names(page), (Names{"Zulu", "Alpha", "Mike"}));
  // Cut at the designed 300 px: the path and the word that says the file is missing.
  EXPECT_EQ(page.CellToolTip(0, 2).toStdString(), LongPath + " (file missing)");
  EXPECT_EQ(page.CellToolTip(1, 2), QString());  // fits: no tooltip
  EXPECT_EQ(page.CellToolTip(0, 0), QString());
  // The tooltip event over the cut cell shows it.
  QWidget* viewport = page.vtree1->viewport();
  const QRect cell = page.vtree1->visualRect(page.rows().index(0, 2));
  QHelpEvent help(QEvent::ToolTip, cell.center(), viewport->mapToGlobal(cell.center()));
  QApplication::sendEvent(viewport, &help);
  EXPECT_EQ(QToolTip::text().toStdString(), LongPath + " (file missing)");
  QToolTip::hideText();
  // Once the column is fitted to its widest text, nothing is cut any more.
  emit page.vtree1->header()->sectionHandleDoubleClicked(2);
  EXPECT_EQ(page.vtree1->header()->sectionSize(2), page.FittedColumnWidth(2));
  EXPECT_GT(page.vtree1->header()->sectionSize(2), 300);
  EXPECT_EQ(page.CellToolTip(0, 2), QString());
}

TEST_F(ListInteractions, AHeaderClickSortsAndTheBlockActsOnTheSelectedRow) {
  Tfrmbho page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.SelectRow(2);  // Mike
  QHeaderView* header = page.vtree1->header();
  const QPoint title(header->sectionViewportPosition(0) + 20, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(names(page), (Names{"Alpha", "Mike", "Zulu"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(selectedName(page), "Mike");
  // The shown rows and the page's rows are the same rows.
  EXPECT_EQ(page.rows().index(1, 0).data().toString().toStdString(), "Mike");
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(names(page), (Names{"Zulu", "Mike", "Alpha"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  page.SelectRow(0);  // Zulu
  box->answerNext(dialogs::IdYes);
  trigger(page.actblock);
  ASSERT_EQ(box->questions.size(), 1u);
  EXPECT_EQ(box->questions[0].text,
            "Block \"Zulu\"? The browser will no longer load it; you can unblock it later.");
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_FALSE(header->isSortIndicatorShown());
  EXPECT_EQ(names(page), (Names{"Zulu", "Alpha", "Mike"}));
}

TEST_F(ListInteractions, DeleteOnTheListAsksAndRemoves) {
  Tfrmtoolbar toolbar(nullptr);  // a page without a menu of its own
  Tfrmbho page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.vtree1->setFocus();
  page.SelectRow(1);  // Alpha
  box->answerNext(dialogs::IdNo);
  QTest::keyClick(page.vtree1, Qt::Key_Delete);
  ASSERT_EQ(box->questions.size(), 1u);
  EXPECT_EQ(box->questions[0].text,
            "Remove \"Alpha\" permanently? This cannot be undone from this program.");
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  box->answerNext(dialogs::IdYes);
  QTest::keyClick(page.vtree1, Qt::Key_Delete);
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  EXPECT_EQ(names(page), (Names{"Zulu", "Mike"}));
  EXPECT_EQ(selectedName(page), "Mike");
}

TEST_F(ListInteractions, EveryPagesMenuHoldsItsActionsAndCopy) {
  Tfrmtoolbar toolbar(nullptr);
  toolbar.show();
  ASSERT_EQ(toolbar.ListMenu, nullptr);
  emit toolbar.vtree1->customContextMenuRequested(QPoint(20, 8));
  ASSERT_NE(toolbar.ListMenu, nullptr);
  EXPECT_TRUE(toolbar.ListMenu->isVisible());
  EXPECT_EQ(entries(*toolbar.ListMenu),
            (QStringList{"actblock", "actdelete", "actproperties", "-", "actcopy"}));
  toolbar.ListMenu->hide();

  // The helper-object page opens its own menu, its entry first, then the same.
  Tfrmbho page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTest::mouseClick(page.vtree1->viewport(), Qt::RightButton, {},
                    page.vtree1->visualRect(page.rows().index(0, 0)).center());
  ASSERT_TRUE(page.PopupMenu1->isVisible());
  EXPECT_EQ(entries(*page.PopupMenu1),
            (QStringList{"BlockthisBHO1", "actdelete", "actproperties", "-", "actcopy"}));
  page.PopupMenu1->hide();
  // Copy puts the row's line of the report's text form on the clipboard: its name first, its
  // file among its facts, on one line.
  page.SelectRow(1);
  trigger(page.actcopy);
  const std::string copied = QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied.rfind("Alpha | ", 0), 0u) << copied;
  EXPECT_NE(copied.find("File: C:\\a.dll"), std::string::npos) << copied;
  EXPECT_EQ(copied.find('\n'), std::string::npos) << copied;
}

TEST_F(ListInteractions, ANewReadingShowsTheRegistryAndKeepsTheSelectedRegistration) {
  Tfrmbho page(nullptr);
  page.SelectRow(2);  // Mike
  add("{DDDDDDDD-0000-0000-0000-000000000004}", "Delta", "");
  TRegistry r;
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.DeleteKey(BHO + "\\" + A));
  page.RefreshPage();
  EXPECT_EQ(names(page), (Names{"Alpha", "Mike", "Delta"}));
  EXPECT_EQ(selectedName(page), "Mike");
  EXPECT_EQ(page.rows().rowCount(), 3);
}

TEST_F(ListInteractions, WrittenRowsAreMarkedUntilTheTabIsReadAgain) {
  put(HKEY_CURRENT_USER, "\\Software\\Microsoft\\Internet Explorer\\Main", "Start Page",
      "http://hijack.example/");
  Tfrmrestore page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  EXPECT_FALSE(page.WrittenColumnShown());
  QHeaderView* header = page.vtree1->header();
  const int firstBefore = header->sectionSize(0);
  for (int i = 1; i < static_cast<int>(page.rows().size()); ++i) page.rows()[i].Checked = false;
  box->answerNext(dialogs::IdOk);
  box->answerNext(dialogs::IdOk);
  page.btnrestoreClick();
  EXPECT_TRUE(page.rows()[0].Written);
  EXPECT_FALSE(page.rows()[1].Written);
  EXPECT_TRUE(page.WrittenColumnShown());
  // Shown right after the setting's name; the current value still shows what was read.
  EXPECT_EQ(header->visualIndex(TRestorePage::WrittenColumn), 1);
  auto* m = page.vtree1->model();
  EXPECT_EQ(m->index(0, TRestorePage::WrittenColumn).data().toString().toStdString(), "restored");
  EXPECT_EQ(m->index(1, TRestorePage::WrittenColumn).data().toString().toStdString(), "");
  EXPECT_EQ(m->index(0, 1).data().toString().toStdString(), "http://hijack.example/");
  EXPECT_LE(header->sectionSize(0), firstBefore);  // the mark takes its room from the name
  // F5: the values now in the registry, no marks; the ticks stay as the user left them.
  page.RefreshPage();
  EXPECT_FALSE(page.rows()[0].Written);
  EXPECT_FALSE(page.WrittenColumnShown());
  EXPECT_EQ(page.rows()[0].Item.CurrentValue, page.rows()[0].Item.RestoreValue);
  EXPECT_TRUE(page.rows()[0].Checked);
  EXPECT_FALSE(page.rows()[1].Checked);
  EXPECT_EQ(header->sectionSize(0), firstBefore);
}

TEST_F(ListInteractions, AHeaderClickSortsTheRestoreListAndTheSelectionStaysOnItsSetting) {
  Tfrmrestore page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.SelectRow(4);
  const std::string selected = page.rows()[4].Item.SettingName;
  QHeaderView* header = page.vtree1->header();
  auto* m = page.vtree1->model();
  auto shownNames = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < m->rowCount(); ++r)
      out.push_back(m->index(r, 0).data().toString().toStdString());
    return out;
  };
  const std::vector<std::string> designed = shownNames();
  auto byText = [](const std::string& a, const std::string& b) {
    return TListOrder::CompareText(a, b) < 0;
  };
  const QPoint title(header->sectionViewportPosition(0) + 20, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  std::vector<std::string> rising = shownNames();
  EXPECT_NE(rising, designed);
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end(), byText));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  ASSERT_GE(page.SelectedRow(), 0);
  EXPECT_EQ(page.rows()[static_cast<std::size_t>(page.SelectedRow())].Item.SettingName, selected);
  EXPECT_NE(page.GroupBox1->title().toStdString().find(TAddonPage::ShownText(selected)),
            std::string::npos);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  std::vector<std::string> falling = shownNames();
  EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend(), byText));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_FALSE(header->isSortIndicatorShown());
  EXPECT_EQ(shownNames(), designed);
  EXPECT_EQ(page.rows()[static_cast<std::size_t>(page.SelectedRow())].Item.SettingName, selected);
}

}  // namespace
