// The restore list's order on every registry backend: header clicks sort the rows by a column,
// reverse, and give the catalogue's order back; the rows move with their ticks and marks, the
// selection stays on its setting, the commands work on the row the user selected, and F5 keeps
// the order shown.

#include <algorithm>

#include "pages/ListOrder.h"
#include "tests/restore/RestoreLogicFixture.h"

namespace {

const std::string UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";
const std::string Targets = RestoreTargetsKey;

class RestoreOrder : public restoretest::RestoreFixture {
 protected:
  static std::vector<std::string> column(const std::vector<RestoreRow>& rows, int c) {
    std::vector<std::string> out;
    for (const RestoreRow& r : rows) out.push_back(TRestorePage::SortText(r, c));
    return out;
  }
  static bool inCatalogueOrder(const std::vector<RestoreRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].ListedAt != static_cast<int>(i)) return false;
    return true;
  }
  static int rowOf(const std::vector<RestoreRow>& rows, const std::string& name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Item.SettingName == name) return static_cast<int>(i);
    return -1;
  }
  static auto byText() {
    return [](const std::string& a, const std::string& b) {
      return TListOrder::CompareText(a, b) < 0;
    };
  }
};

TEST_P(RestoreOrder, HeaderClicksSortRisingFallingThenTheCatalogueOrderWithTheSelectionKept) {
  auto form = makePage();
  auto& rows = form->rows();
  ASSERT_GT(rows.size(), 3u);
  ASSERT_TRUE(inCatalogueOrder(rows));
  const std::vector<RestoreRow> catalogue = rows;
  // A setting that is not first in either sorted order is selected, another one unticked.
  form->SelectRow(5);
  const std::string selected = rows[5].Item.SettingName;
  const reg::RegView selectedView = rows[5].Item.View;
  const std::string unticked = rows[9].Item.SettingName;
  const reg::RegView untickedView = rows[9].Item.View;
  rows[9].Checked = false;

  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    form->page.SortBy(0);
    const std::vector<std::string> names = column(rows, 0);
    if (step == 0) {
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), byText()));
      EXPECT_EQ(form->page.Order().Column(), 0);
      EXPECT_FALSE(form->page.Order().Descending());
    } else if (step == 1) {
      EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend(), byText()));
      EXPECT_TRUE(form->page.Order().Descending());
    } else {
      EXPECT_TRUE(form->page.Order().IsDesigned());
      EXPECT_TRUE(inCatalogueOrder(rows));
      for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Item.SettingName, catalogue[i].Item.SettingName) << i;
    }
    if (step < 2) EXPECT_FALSE(inCatalogueOrder(rows));
    // The selection is on the same setting, and the details show it.
    const int at = form->SelectedRow();
    ASSERT_GE(at, 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(at)].Item.SettingName, selected);
    EXPECT_EQ(rows[static_cast<std::size_t>(at)].Item.View, selectedView);
    EXPECT_NE(form->GroupBox1.find(TAddonPage::ShownText(selected)), std::string::npos);
    // The tick went with its row.
    for (const RestoreRow& r : rows)
      EXPECT_EQ(r.Checked, !(r.Item.SettingName == unticked && r.Item.View == untickedView))
          << r.Item.SettingName;
  }
}

TEST_P(RestoreOrder, SortingByAValueMovesTheHijackedRowAndTheCommandsWorkOnTheRowSelected) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://aaa.hijack.example/");
  auto form = makePage();
  auto& rows = form->rows();
  const int startPage = rowOf(rows, rows[0].Item.SettingName);
  ASSERT_EQ(startPage, 0);
  const std::string name = rows[0].Item.SettingName;
  // Rising by the current value: the settings without a value come first, so the hijacked
  // "http://aaa..." is not first any more, and the row keeps its value.
  form->page.SortBy(1);
  const std::vector<std::string> values = column(rows, 1);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), byText()));
  const int shown = rowOf(rows, name);
  ASSERT_GT(shown, 0);
  EXPECT_EQ(rows[static_cast<std::size_t>(shown)].Item.CurrentValue, "http://aaa.hijack.example/");

  // The change link on the selected row changes that setting's restore value.
  form->SelectRow(shown);
  box->inputNext(true, "http://chosen.example/");
  form->ClickChange();
  EXPECT_EQ(rows[static_cast<std::size_t>(shown)].Item.RestoreValue, "http://chosen.example/");
  EXPECT_EQ(read(HKEY_CURRENT_USER, Targets, name), "http://chosen.example/");

  // Only that row ticked: the restore writes that setting and marks that row.
  form->ClickCheckAll();
  rows[static_cast<std::size_t>(shown)].Checked = true;
  box->answerNext(dialogs::IdOk);
  box->answerNext(dialogs::IdOk);
  form->ClickRestore();
  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_EQ(box->questions[1].text, "1 setting(s) restored.");
  EXPECT_EQ(read(HKEY_CURRENT_USER, UserMain, "Start Page"), "http://chosen.example/");
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].Written, static_cast<int>(i) == shown) << rows[i].Item.SettingName;

  // Sorted by the mark, the written row comes last rising (the others have none), first falling.
  form->page.SortBy(TRestorePage::WrittenColumn);
  EXPECT_TRUE(rows.back().Written);
  form->page.SortBy(TRestorePage::WrittenColumn);
  EXPECT_TRUE(rows.front().Written);
  EXPECT_EQ(rows.front().Item.SettingName, name);
}

TEST_P(RestoreOrder, RefreshKeepsTheOrderShownAndTheSelectedSetting) {
  auto form = makePage();
  auto& rows = form->rows();
  form->page.SortBy(0);
  form->page.SortBy(0);
  const std::vector<std::string> before = column(rows, 0);
  form->SelectRow(3);
  const std::string selected = rows[3].Item.SettingName;
  const reg::RegView view = rows[3].Item.View;
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://later.example/");

  form->page.Refresh();
  EXPECT_EQ(column(rows, 0), before);
  EXPECT_EQ(form->page.Order().Column(), 0);
  EXPECT_TRUE(form->page.Order().Descending());
  ASSERT_GE(form->SelectedRow(), 0);
  EXPECT_EQ(rows[static_cast<std::size_t>(form->SelectedRow())].Item.SettingName, selected);
  EXPECT_EQ(rows[static_cast<std::size_t>(form->SelectedRow())].Item.View, view);
  // What the registry now holds.
  bool seen = false;
  for (const RestoreRow& r : rows)
    if (r.Item.CurrentValue == "http://later.example/") seen = true;
  EXPECT_TRUE(seen);
}

TEST_P(RestoreOrder, TheNameIsSortedAsDrawnWithItsViewMarkerAndTheMarkAsItsWord) {
  RestoreRow row;
  row.Item.SettingName = "A && B";
  row.Item.CurrentValue = "current";
  row.Item.RestoreValue = "restore";
  EXPECT_EQ(TRestorePage::SortText(row, 0), "A & B");
  EXPECT_EQ(TRestorePage::SortText(row, 1), "current");
  EXPECT_EQ(TRestorePage::SortText(row, 2), "restore");
  EXPECT_EQ(TRestorePage::SortText(row, TRestorePage::WrittenColumn), "");
  // A view's marker (shown on a 64-bit installation only) follows the name as drawn.
  row.Item.View = reg::RegView::Bits64;
  const std::string marker = TAddonPage::ViewMarkerText(row.Item.View);
  EXPECT_EQ(TRestorePage::SortText(row, 0), marker.empty() ? "A & B" : "A & B " + marker);
  row.Written = true;
  EXPECT_EQ(TRestorePage::SortText(row, TRestorePage::WrittenColumn), "restored");
}

INSTANTIATE_TEST_SUITE_P(Backends, RestoreOrder, ::testing::ValuesIn(testsupport::Backends()),
                         testsupport::BackendName);

}  // namespace
