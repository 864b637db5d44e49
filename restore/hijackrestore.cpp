#include "restore/hijackrestore.h"

#include <algorithm>

#include "core/globals.h"
#include "pages/AddonPage.h"
#include "program/ErrorGuard.h"
#include "restore/RestoreCommands.h"

namespace {

// The mark of a written row: dark green, as a done thing.
constexpr TColor WrittenColor = 0x00008000u;

// The page of a form that is gone, or of none yet.
TRestorePageView& noView() {
  static TRestorePageView none;
  return none;
}

}  // namespace

TRestorePage::TRestorePage() : view_(&noView()) {}

void TRestorePage::SetView(TRestorePageView* view) {
  view_ = view ? view : &noView();
}

int TRestorePage::SelectedRow() const {
  const int row = view_->SelectedRow();
  return row >= 0 && row < static_cast<int>(rows().size()) ? row : -1;
}

void TRestorePage::FormCreate() {
  // An error while reading or storing is shown in the error box; the page still comes up.
  program::Guarded([this] { FillRestoreList(); });
  // Selecting the first row fills the details; the group box then takes its plain caption.
  if (!rows().empty()) view_->SelectRow(0);
  groupCaption_ = LangText("14009");
  view_->DetailsChanged();
}

void TRestorePage::FillRestoreList() {
  {
    view_->BeginFill();
    // The form takes the rows as they are, also when reading them stops with an error, in the
    // order the list shows.
    struct EndFill {
      TRestorePage* page;
      ~EndFill() {
        page->ArrangeRows();
        page->view_->EndFill();
      }
    } end{this};
    catalogue_.Rows.clear();
    catalogue_.BuildSettingsCatalogue();
    catalogue_.ReadCurrentValues();
    catalogue_.LoadRestoreTargets();
  }
  // CheckBox1 starts unticked: ticking it ticks every row.
  CheckBox1Click(true);
}

int TRestorePage::CountCheckedRows() const {
  return restorepage::CountCheckedRows(rows());
}

std::string TRestorePage::ColumnTitle(int column) {
  if (column < 0 || column >= ColumnCount) return {};
  return LangText(std::to_string(23028 + column));
}

const std::string& TRestorePage::CellText(const RestoreItem& item, int column) {
  static const std::string none;
  switch (column) {
    case 0:
      return item.SettingName;
    case 1:
      return item.CurrentValue;
    case 2:
      return item.RestoreValue;
    default:
      return none;
  }
}

cells::TCellDrawing TRestorePage::vtree1DrawNode(const RestoreItem& item, int column) const {
  // The same look for every row: nothing depends on the values.
  cells::TCellDrawing d;
  // A setting's name is a language text with each "&" doubled for a caption: drawn as the group
  // box below shows it, each "&" once.
  const std::string text =
      column == 0 ? TAddonPage::ShownText(CellText(item, column)) : CellText(item, column);
  // On a 64-bit installation a machine setting's name is followed by its view's marker, 2 pixels
  // after it, as the add-on pages mark their rows.
  const std::string marker = column == 0 ? TAddonPage::ViewMarkerText(item.View) : std::string();
  if (!text.empty() || !marker.empty()) d.Runs.push_back({text, clWindowText});
  if (!marker.empty()) d.Runs.push_back({marker, clWindowText, true});
  return d;
}

void TRestorePage::vtree1Change(int row) {
  if (row < 0 || row >= static_cast<int>(rows().size())) return;
  const RestoreItem& item = rows()[static_cast<std::size_t>(row)].Item;
  groupCaption_ = restorepage::DetailsCaption(item);
  detailText_ = restorepage::DetailText(item);
  view_->DetailsChanged();
}

void TRestorePage::CheckBox1Click(bool checked) {
  const bool changed = checkAll_ != checked;
  checkAll_ = checked;
  for (auto& row : catalogue_.Rows) row.Checked = checked;
  if (changed) view_->CheckAllChanged();
  view_->ChecksChanged();
}

void TRestorePage::btnrestoreClick() {
  // Rows written before a refusal are marked too.
  struct Mark {
    TRestorePage& page;
    std::vector<int> written;
    ~Mark() {
      for (int r : written) {
        if (r < 0 || r >= static_cast<int>(page.rows().size())) continue;
        page.rows()[static_cast<std::size_t>(r)].Written = true;
        page.view_->RowChanged(r);
      }
    }
  } mark{*this, {}};
  restorepage::RestoreTickedSettings(rows(), view_->DialogOwner(), &mark.written);
}

cells::TCellDrawing TRestorePage::WrittenMarker(const RestoreRow& row) {
  cells::TCellDrawing d;
  if (row.Written) d.Runs.push_back({TAddonPage::ShownText(LangText("23500")), WrittenColor});
  return d;
}

std::string TRestorePage::SortText(const RestoreRow& row, int column) {
  if (column == WrittenColumn) return cells::WholeText(WrittenMarker(row));
  if (column != 0) return CellText(row.Item, column);
  std::string text = TAddonPage::ShownText(row.Item.SettingName);
  const std::string marker = TAddonPage::ViewMarkerText(row.Item.View);
  if (!marker.empty()) text += " " + marker;
  return text;
}

void TRestorePage::ArrangeRows() {
  std::vector<RestoreRow>& r = catalogue_.Rows;
  std::stable_sort(r.begin(), r.end(), [](const RestoreRow& a, const RestoreRow& b) {
    return a.ListedAt < b.ListedAt;
  });
  if (order_.IsDesigned()) return;
  const std::vector<int> order = order_.Arrange(
      static_cast<int>(r.size()),
      [&r](int row, int column) { return SortText(r[static_cast<std::size_t>(row)], column); });
  std::vector<RestoreRow> arranged;
  arranged.reserve(r.size());
  for (int i : order) arranged.push_back(std::move(r[static_cast<std::size_t>(i)]));
  r = std::move(arranged);
}

void TRestorePage::SortBy(int column) {
  if (column < 0 || column > WrittenColumn) return;
  const int selected = SelectedRow();
  const int listedAt = selected >= 0 ? rows()[static_cast<std::size_t>(selected)].ListedAt : -1;
  order_.Click(column);
  view_->BeginFill();
  ArrangeRows();
  view_->EndFill();
  int row = -1;
  for (int i = 0; i < static_cast<int>(rows().size()) && listedAt >= 0; ++i)
    if (rows()[static_cast<std::size_t>(i)].ListedAt == listedAt) row = i;
  view_->SelectRow(row);
}

void TRestorePage::Refresh() {
  const int selected = SelectedRow();
  const std::vector<RestoreRow> before = rows();
  const bool checkAll = checkAll_;
  program::Guarded([this] { FillRestoreList(); });
  // Each row keeps its tick, and the check-all box its state.
  for (RestoreRow& row : rows())
    for (const RestoreRow& old : before)
      if (old.Item.SettingName == row.Item.SettingName && old.Item.View == row.Item.View)
        row.Checked = old.Checked;
  if (checkAll_ != checkAll) {
    checkAll_ = checkAll;
    view_->CheckAllChanged();
  }
  view_->ChecksChanged();
  if (rows().empty()) return;
  // The selection stays on its setting (and view), wherever the fill put it.
  int row = selected < 0 ? 0 : std::min(selected, static_cast<int>(rows().size()) - 1);
  if (selected >= 0 && static_cast<std::size_t>(selected) < before.size()) {
    const RestoreItem& was = before[static_cast<std::size_t>(selected)].Item;
    for (int i = 0; i < static_cast<int>(rows().size()); ++i) {
      const RestoreItem& item = rows()[static_cast<std::size_t>(i)].Item;
      if (item.SettingName == was.SettingName && item.View == was.View) row = i;
    }
  }
  view_->SelectRow(row);
}

void TRestorePage::lbchangeClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The rows of the setting (on a 64-bit installation, one per view) show the new value, also
  // when storing it fails.
  struct Changed {
    TRestorePageView* view;
    std::vector<int> rows;
    ~Changed() {
      for (int r : rows) view->RowChanged(r);
    }
  } changed{view_, restorepage::RowsOfSetting(rows(), row)};
  restorepage::ChangeRestoreValue(catalogue_.Rows, row);
}

int TRestorePage::FirstColumnWidth(int listWidth, int column1, int column2) {
  return restorepage::FirstColumnWidth(listWidth, column1, column2);
}
