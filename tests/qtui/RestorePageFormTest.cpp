// The restore page's form: what it shows after creation and after a selection, the check boxes,
// the change link, the layout and column fitting, and how a cell is drawn.

#include <algorithm>
#include <cstdlib>

#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "pages/AddonPage.h"
#include "qtui/ListCells.h"
#include "qtui/RestoreModel.h"
#include "qtui/hijackrestore.h"
#include "tests/qtui/RestoreFixture.h"
#include "tests/support/RegistryWrites.h"

namespace {

const std::string Targets = RestoreTargetsKey;
const std::string UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";

class RestoreForm : public restoretest::RestoreFixture {
 protected:
  std::string memo(const Tfrmrestore& page) { return page.Memo1->toPlainText().toStdString(); }
  std::string title(const Tfrmrestore& page) { return page.GroupBox1->title().toStdString(); }
  // The detail text of row `i` as the memo shows it (one line feed per line break).
  std::string shownDetails(const RestoreItem& item) {
    std::string text = item.Description + "\n\n" + "Current value: " + item.CurrentValue + "\n" +
                       "Restore to: " + item.RestoreValue + "\n" +
                       "Built-in default: " + item.DefaultValue;
    return text;
  }
  static void runIdle() {
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
};

TEST_F(RestoreForm, AfterCreationTheFirstRowIsSelectedUnderThePlainCaption) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://hijack.example/");
  Tfrmrestore page(nullptr);
  EXPECT_EQ(page.SelectedRow(), 0);
  EXPECT_EQ(title(page), ": details");
  EXPECT_EQ(memo(page), shownDetails(page.rows()[0].Item));
  EXPECT_EQ(page.Memo1->document()->blockCount(), 5);
  EXPECT_TRUE(page.Memo1->isReadOnly());
  EXPECT_TRUE(page.CheckBox1->isChecked());
  EXPECT_EQ(page.CountCheckedRows(), 22);
  auto* m = page.vtree1->model();
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString().toStdString(), "Setting");
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString().toStdString(), "Current value");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString().toStdString(), "Restore to");
  EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(page.lbchange->text().toStdString(), "Choose another restore value...");
  EXPECT_EQ(page.CheckBox1->text().toStdString(), "Tick all");
  EXPECT_EQ(page.btnrestore->text().toStdString(), "Restore");

  // A selection gives the name before the caption text, and the row's details.
  page.SelectRow(16);
  EXPECT_EQ(title(page), "about:blank: details");
  EXPECT_EQ(memo(page), shownDetails(page.rows()[16].Item));
  // No row: nothing changes.
  page.SelectRow(-1);
  EXPECT_EQ(title(page), "about:blank: details");
}

TEST_F(RestoreForm, TickAllTicksOrClearsEveryRowAndAHandTickLeavesItAlone) {
  Tfrmrestore page(nullptr);
  page.show();
  QTest::mouseClick(page.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(page.CountCheckedRows(), 0);
  // A row ticked by hand, with a click on its check box in the list.
  auto* delegate = static_cast<TRestoreDelegate*>(page.vtree1->itemDelegate());
  const QModelIndex first = page.model().index(3, 0);
  QStyleOptionViewItem option;
  option.initFrom(page.vtree1->viewport());
  option.rect = page.vtree1->visualRect(first);
  option.widget = page.vtree1;
  const QRect box = delegate->checkBoxRect(option, first);
  ASSERT_TRUE(option.rect.contains(box));
  QTest::mouseClick(page.vtree1->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_TRUE(page.rows()[3].Checked);
  EXPECT_EQ(page.CountCheckedRows(), 1);
  EXPECT_FALSE(page.CheckBox1->isChecked());
  // Ticking all includes the rows changed by hand before; clearing all clears them.
  page.model().setData(page.model().index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
  QTest::mouseClick(page.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(page.CountCheckedRows(), 22);
  page.model().setData(page.model().index(5, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_TRUE(page.CheckBox1->isChecked());
  QTest::mouseClick(page.CheckBox1, Qt::LeftButton);
  EXPECT_EQ(page.CountCheckedRows(), 0);
}

TEST_F(RestoreForm, TheLinkAsksForAValueStartingFromTheDefault) {
  Tfrmrestore page(nullptr);
  page.show();
  EXPECT_EQ(page.lbchange->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(page.lbchange->font().underline());
  page.SelectRow(2);
  const RestoreItem& item = page.rows()[2].Item;
  const std::string before = memo(page);
  box->inputNext(true, "http://chosen.example/");
  QTest::mouseClick(page.lbchange, Qt::LeftButton);
  ASSERT_EQ(inputs->initialInputs.size(), 1u);
  EXPECT_EQ(inputs->initialInputs[0], item.DefaultValue);
  EXPECT_EQ(box->inputQuestions[0].text, "Restore value for " + item.SettingName + ":");
  EXPECT_EQ(item.RestoreValue, "http://chosen.example/");
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, item.SettingName), "http://chosen.example/");
  EXPECT_EQ(page.model().index(2, 2).data().toString().toStdString(), "http://chosen.example/");
  // The details show it once the selection changes.
  EXPECT_EQ(memo(page), before);
  page.SelectRow(3);
  page.SelectRow(2);
  EXPECT_NE(memo(page).find("Restore to: http://chosen.example/"), std::string::npos);

  // The next box starts from the default again; Cancel stores the default.
  box->inputNext(false, "");
  QTest::mouseClick(page.lbchange, Qt::LeftButton);
  EXPECT_EQ(inputs->initialInputs[1], item.DefaultValue);
  EXPECT_EQ(item.RestoreValue, item.DefaultValue);
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, item.SettingName), item.DefaultValue);
  EXPECT_TRUE(box->allAnswersUsed());
}

TEST_F(RestoreForm, AnEmptyRestoreValueIsWrittenEmptyAndTheNextFillTakesTheDefault) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://hijack.example/");
  {
    Tfrmrestore page(nullptr);
    box->inputNext(true, "");
    page.lbchangeClick();
    EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, page.rows()[0].Item.SettingName), "");
    box->answerNext(dialogs::IdOk);
    box->answerNext(dialogs::IdOk);
    page.btnrestoreClick();
    EXPECT_EQ(*raw(HKEY_CURRENT_USER, UserMain, "Start Page"), reg::stringValue(REG_SZ, ""));
  }
  Tfrmrestore next(nullptr);
  const RestoreItem& item = next.rows()[0].Item;
  EXPECT_EQ(item.CurrentValue, "");
  EXPECT_EQ(item.RestoreValue, item.DefaultValue);
  testsupport::makeFirstChange();  // which stores the default
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, item.SettingName), item.DefaultValue);
}

TEST_F(RestoreForm, TheLinkIsEnabledWhileARowIsSelected) {
  Tfrmrestore page(nullptr);
  page.show();
  runIdle();
  EXPECT_TRUE(page.lbchange->isEnabled());
  page.vtree1->selectionModel()->clearSelection();
  runIdle();
  EXPECT_FALSE(page.lbchange->isEnabled());
  // Nothing is asked without a row.
  page.lbchangeClick();
  EXPECT_TRUE(box->inputQuestions.empty());
  page.SelectRow(1);
  runIdle();
  EXPECT_TRUE(page.lbchange->isEnabled());
}

TEST_F(RestoreForm, LayoutAndColumnFitting) {
  Tfrmrestore page(nullptr);
  page.show();
  EXPECT_EQ(page.size(), QSize(688, 447));
  EXPECT_EQ(page.vtree1->geometry(), QRect(8, 7, 672, 250));
  EXPECT_EQ(page.GroupBox1->geometry(), QRect(8, 264, 673, 145));
  EXPECT_EQ(page.Memo1->geometry(), QRect(8, 16, 657, 105));
  EXPECT_EQ(page.lbchange->pos(), QPoint(10, 125));
  EXPECT_EQ(page.btnrestore->geometry(), QRect(8, 417, 137, 24));
  EXPECT_EQ(page.CheckBox1->geometry(), QRect(192, 421, 97, 17));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));  // the scroll bar shown
  QHeaderView* header = page.vtree1->header();
  // Column 0 fills what the value columns leave, and is never narrower than the widest name.
  const int widest = page.FittedColumnWidth(0);
  ASSERT_GT(widest, 120);
  EXPECT_EQ(header->sectionSize(0), std::max(172, widest));
  if (widest > 172) {  // the value columns give the name its room
    EXPECT_EQ(header->sectionSize(1) + header->sectionSize(2),
              listcells::ShownWidth(*page.vtree1) - widest);
  } else {
    EXPECT_EQ(header->sectionSize(1), 250);
    EXPECT_EQ(header->sectionSize(2), 250);
  }
  EXPECT_EQ(header->height(), 20);

  page.resize(788, 547);
  EXPECT_EQ(page.vtree1->geometry(), QRect(8, 7, 772, 350));
  EXPECT_EQ(page.GroupBox1->geometry(), QRect(8, 364, 773, 145));
  EXPECT_EQ(page.Memo1->geometry(), QRect(8, 16, 757, 105));
  EXPECT_EQ(page.btnrestore->geometry(), QRect(8, 517, 137, 24));
  EXPECT_EQ(header->sectionSize(0), std::max(272, widest));
  EXPECT_EQ(header->sectionSize(1), 250);
  page.resize(636, 447);  // list 620 wide
  EXPECT_EQ(page.vtree1->width(), 620);
  EXPECT_EQ(header->sectionSize(0), widest);
  page.resize(400, 447);
  EXPECT_EQ(header->sectionSize(0), widest);
  EXPECT_GE(header->sectionSize(1), TRestorePage::LeastValueWidth);
  EXPECT_LT(header->sectionSize(1), 250);
  page.resize(300, 447);
  EXPECT_EQ(header->sectionSize(0), widest);
  EXPECT_EQ(header->sectionSize(1), TRestorePage::LeastValueWidth);
}

// On a 32-bit and a 64-bit installation, at the form's designed size, at the size the restore
// tab has in the window at its designed size, and narrower: every setting name, with its view
// marker, lies inside column 0, and the value columns share what is left of the list.
TEST_F(RestoreForm, EveryNameIsShownWholeOnBothInstallationKinds) {
  const std::string MachineMain32 = "\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\Main";
  for (const bool twoViews : {false, true}) {
    if (twoViews) put(HKEY_LOCAL_MACHINE, MachineMain32, "Start Page", "http://hijack32.example/");
    Tfrmrestore page(nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.rows().size(), twoViews ? 37u : 22u);
    QHeaderView* header = page.vtree1->header();
    const QFontMetrics metrics(listcells::Tahoma(page.vtree1->font()));
    auto* delegate = static_cast<TRestoreDelegate*>(page.vtree1->itemDelegate());
    for (const QSize size : {QSize(688, 447), QSize(481, 447), QSize(400, 447), QSize(300, 447)}) {
      page.resize(size);
      QCoreApplication::processEvents();  // the scroll bar shown or hidden
      const std::string where =
          (twoViews ? "64-bit, " : "32-bit, ") + std::to_string(size.width()) + " wide";
      bool marked = false;
      for (int row = 0; row < static_cast<int>(page.rows().size()); ++row) {
        const RestoreItem& item = page.rows()[static_cast<std::size_t>(row)].Item;
        const std::string marker = TAddonPage::ViewMarkerText(item.View);
        marked = marked || !marker.empty();
        const QModelIndex index = page.model().index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(page.vtree1->viewport());
        option.widget = page.vtree1;
        option.rect = QRect(0, 0, header->sectionSize(0), 18);
        // The name starts right of the check box and ends inside the text margin.
        const int textStart = delegate->checkBoxRect(option, index).right() + 1;
        const int text =
            metrics.horizontalAdvance(
                QString::fromStdString(TAddonPage::ShownText(item.SettingName))) +
            (marker.empty() ? 0 : metrics.horizontalAdvance(QString::fromStdString(" " + marker)));
        EXPECT_LE(textStart + text + listcells::TextMargin, header->sectionSize(0))
            << where << ", row " << row << ": " << item.SettingName << " " << marker;
      }
      EXPECT_EQ(marked, twoViews) << where;
      const int shown = listcells::ShownWidth(*page.vtree1);
      const int widest = page.FittedColumnWidth(0);
      if (header->sectionSize(0) > widest) {
        // Room for the designed value columns.
        EXPECT_EQ(header->sectionSize(1), 250) << where;
        EXPECT_EQ(header->sectionSize(2), 250) << where;
      } else if (shown - widest >= 2 * TRestorePage::LeastValueWidth) {
        // Nothing goes out of sight to the right; the value columns share alike.
        EXPECT_EQ(header->sectionSize(0), widest) << where;
        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2), shown)
            << where;
        EXPECT_LE(std::abs(header->sectionSize(1) - header->sectionSize(2)), 1) << where;
      } else {
        EXPECT_EQ(header->sectionSize(1), TRestorePage::LeastValueWidth) << where;
        EXPECT_EQ(header->sectionSize(2), TRestorePage::LeastValueWidth) << where;
      }
    }
  }
}

// Paints one cell into an image, on white.
QImage paintCell(Tfrmrestore& page, const RestoreItem& item, int column, QSize size = {200, 18}) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  page.vtree1DrawNode(p, item, column, QRect(QPoint(0, 0), size));
  return img;
}

int lastInkColumn(const QImage& img) {
  int last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixelColor(x, y).red() < 128) last = x;
  return last;
}

TEST_F(RestoreForm, CellsShowTheirColumnsTextTheSameWayWhateverTheValues) {
  Tfrmrestore page(nullptr);
  RestoreItem differs;
  differs.SettingName = "Start page";
  differs.CurrentValue = "http://a.example/?x=1&y=2";
  differs.RestoreValue = "http://b.example/";
  RestoreItem same = differs;
  same.CurrentValue = same.RestoreValue;
  // Column 0 of two rows whose values differ or agree looks the same.
  EXPECT_EQ(paintCell(page, differs, 0), paintCell(page, same, 0));
  // Column 1 shows the current value, column 2 the restore value: same text, same picture.
  EXPECT_EQ(paintCell(page, same, 1), paintCell(page, same, 2));
  EXPECT_NE(paintCell(page, differs, 1), paintCell(page, differs, 2));
  // Text in window text, starting at the margin; an empty value draws nothing.
  const QImage cell = paintCell(page, differs, 1);
  int firstInk = -1;
  for (int x = 0; x < cell.width() && firstInk < 0; ++x)
    for (int y = 0; y < cell.height(); ++y)
      if (cell.pixelColor(x, y).red() < 128) {
        firstInk = x;
        break;
      }
  EXPECT_GE(firstInk, listcells::TextMargin);
  EXPECT_LE(firstInk, listcells::TextMargin + 2);
  RestoreItem empty;
  EXPECT_EQ(lastInkColumn(paintCell(page, empty, 1)), -1);
  // A long value is cut one pixel inside the margin, without an ellipsis.
  RestoreItem longer;
  longer.CurrentValue = std::string(300, 'W');
  const QImage narrow = paintCell(page, longer, 1, {120, 18});
  EXPECT_LE(lastInkColumn(narrow), 120 - listcells::TextMargin - 2);
  EXPECT_GE(lastInkColumn(narrow), 120 - listcells::TextMargin - 12);
  const int clip = 120 - listcells::TextMargin - 1;
  EXPECT_EQ(narrow.copy(0, 0, clip, 18),
            paintCell(page, longer, 1, {300, 18}).copy(0, 0, clip, 18));
}

TEST_F(RestoreForm, TheListIsPaintedWithCheckBoxesAndTheSuitesColours) {
  Tfrmrestore page(nullptr);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const TVTColors& colors = page.TreeColors();
  ASSERT_TRUE(colors.Assigned[3]);
  EXPECT_EQ(page.vtree1->palette().color(QPalette::Active, QPalette::Highlight),
            QColor(191, 219, 255));
  // A ticked and a cleared row paint their check box differently, and the text of column 0
  // starts right of it.
  page.model().setData(page.model().index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  page.SelectRow(5);
  const QImage shot = page.vtree1->viewport()->grab().toImage();
  const QRect row0 = page.vtree1->visualRect(page.model().index(0, 0));
  const QRect row1 = page.vtree1->visualRect(page.model().index(1, 0));
  auto* delegate = static_cast<TRestoreDelegate*>(page.vtree1->itemDelegate());
  QStyleOptionViewItem option;
  option.initFrom(page.vtree1->viewport());
  option.widget = page.vtree1;
  option.rect = row0;
  const QRect box0 = delegate->checkBoxRect(option, page.model().index(0, 0));
  const QRect box1 = box0.translated(0, row1.top() - row0.top());
  const qreal ratio = shot.devicePixelRatio();
  auto scaled = [ratio](const QRect& r) { return QRect((r.topLeft() * ratio), r.size() * ratio); };
  EXPECT_NE(shot.copy(scaled(box0)), shot.copy(scaled(box1)));
}

}  // namespace
