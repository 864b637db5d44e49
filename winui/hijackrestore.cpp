#include "winui/hijackrestore.h"

#include <algorithm>

#include "core/globals.h"
#include "pages/AddonPage.h"
#include "pages/RememberedLayout.h"
#include "program/ErrorGuard.h"
#include "report/WindowReport.h"
#include "restore/RestoreCommands.h"
#include "winui/Application.h"
#include "winui/CellCanvas.h"
#include "winui/Clipboard.h"
#include "winui/Dpi.h"
#include "winui/PageTable.h"
#include "winui/RememberedWindow.h"

using namespace winui;
using Design = program::RestoreFormDesign;

Tfrmrestore::Tfrmrestore(TForm&, TTabSheet& sheet)
    : TForm(sheet, "frmrestore", "Tfrmrestore", ClientSize) {
  SetColor(clMenu);
  vtree1 =
      Add<TListView>(Design::List.Name, ToRect(Design::List.Bounds), Design::List.Anchors, true);
  for (int i = 0; i < TRestorePage::ColumnCount; ++i)
    vtree1->AddColumn("", TRestorePage::ColumnWidths[i]);
  GroupBox1 = Add<TGroupBox>(Design::GroupBox.Name, ToRect(Design::GroupBox.Bounds),
                             Design::GroupBox.Anchors);
  Memo1 = GroupBox1->Add<TMemo>(Design::Memo.Name, ToRect(Design::Memo.Bounds),
                                Design::Memo.Anchors, clMenu);
  lbchange = GroupBox1->Add<TLinkLabel>(Design::ChangeLink.Name, ToRect(Design::ChangeLink.Bounds),
                                        Design::ChangeLink.Anchors);
  btnrestore = Add<TButton>(Design::RestoreButton.Name, ToRect(Design::RestoreButton.Bounds),
                            Design::RestoreButton.Anchors, Design::RestoreButton.DesignCaption);
  CheckBox1 = Add<TCheckBox>(Design::CheckAll.Name, ToRect(Design::CheckAll.Bounds),
                             Design::CheckAll.Anchors, Design::CheckAll.DesignCaption);

  vtree1->OnDrawCell = [this](TCanvas& canvas, int row, int column, const RECT& cell, bool) {
    vtree1DrawNode(canvas, row, column, cell);
  };
  vtree1->OnChange = [this] { vtree1Change(); };
  vtree1->OnCheck = [this](int row) { vtree1Check(row); };
  vtree1->OnResize = [this] { vtree1Resize(); };
  vtree1->OnScroll = [this] { vtree1Scroll(); };
  vtree1->OnCellText = [this](int row, int column) {
    if (row < 0 || row >= static_cast<int>(page_.rows().size())) return std::string();
    const RestoreRow& r = page_.rows()[static_cast<std::size_t>(row)];
    return column == TRestorePage::WrittenColumn ? cells::WholeText(TRestorePage::WrittenMarker(r))
                                                 : TRestorePage::CellText(r.Item, column);
  };
  vtree1->OnColumnClick = [this](int column) { vtree1HeaderClick(column); };
  vtree1->OnColumnFit = [this](int column) { ColumnFit(column); };
  vtree1->OnColumnResized = [](int column, int width) {
    rememberedwindow::Layout().SetUserWidth("restore", column, width);
  };
  vtree1->OnCellToolTip = [this](int row, int column) { return CellToolTip(row, column); };
  actcopy = ActionList1.Add("actcopy");
  actcopy->SetCaption(LangText("23417"));
  actcopy->OnUpdate = [this] { actcopy->SetEnabled(SelectedRow() >= 0); };
  actcopy->OnExecute = [this] { actcopyExecute(); };
  vtree1->OnMouseUp = [this](TMouseButton button, POINT at) {
    if (button == TMouseButton::Right) ShowMenu(at);
  };
  vtree1->OnContextMenu = [this](POINT at) { ShowMenu(at); };
  CheckBox1->OnClick = [this] { CheckBox1Click(); };
  btnrestore->OnClick = [this] { btnrestoreClick(); };
  lbchange->OnClick = [this] { lbchangeClick(); };
  Application().AddIdleHandler(this, [this] { UpdateControls(); });

  page_.SetView(this);
  FormCreate();
}

Tfrmrestore::~Tfrmrestore() {
  Application().RemoveIdleHandler(this);
  page_.SetView(nullptr);
}

void Tfrmrestore::FormCreate() {
  ApplyTreeColors(vtree1->Colors);
  page_.FormCreate();
  // Headers show their text as it stands; the group box, the link, the check box and the button
  // show LangText's doubled "&" as one.
  for (int i = 0; i < TRestorePage::ColumnCount; ++i)
    vtree1->SetColumnTitle(i, TAddonPage::ShownText(TRestorePage::ColumnTitle(i)));
  lbchange->SetCaption(LangText(Design::ChangeLink.CaptionId));
  // The link sizes itself to its text, from its design place.
  lbchange->AdjustSize();
  CheckBox1->SetCaption(LangText(Design::CheckAll.CaptionId));
  btnrestore->SetCaption(LangText(Design::RestoreButton.CaptionId));
  vtree1Resize();
  UpdateControls();
}

int Tfrmrestore::SelectedRow() const {
  return vtree1->Selected();
}

void Tfrmrestore::SelectRow(int row) {
  // The list reports the change, which fills the details.
  vtree1->Select(row);
}

void Tfrmrestore::vtree1DrawNode(TCanvas& canvas, int row, int column, const RECT& cell) {
  DrawCell(canvas, CellDrawing(row, column), cell);
}

cells::TCellDrawing Tfrmrestore::CellDrawing(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(page_.rows().size())) return {};
  const RestoreRow& r = page_.rows()[static_cast<std::size_t>(row)];
  return column == TRestorePage::WrittenColumn ? TRestorePage::WrittenMarker(r)
                                               : page_.vtree1DrawNode(r.Item, column);
}

std::string Tfrmrestore::CellToolTip(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(page_.rows().size()) || column < 0 ||
      column >= vtree1->ColumnCount())
    return {};
  const cells::TCellDrawing drawing = CellDrawing(row, column);
  const RECT cell = vtree1->CellRect(row, column);
  if (vtree1->NeededWidth(drawing) <= cell.right - cell.left) return {};
  return cells::WholeText(drawing);
}

int Tfrmrestore::FittedColumnWidth(int column) const {
  int width = vtree1->TitleWidth(column);
  const int indent = column == 0 ? vtree1->FirstColumnIndent() : 0;
  for (int row = 0; row < static_cast<int>(page_.rows().size()); ++row)
    width = std::max(width, indent + vtree1->NeededWidth(CellDrawing(row, column)));
  return width;
}

void Tfrmrestore::ColumnFit(int column) {
  if (column < 0 || column >= vtree1->ColumnCount()) return;
  const int width = FittedColumnWidth(column);
  vtree1->SetColumnWidth(column, width);
  rememberedwindow::Layout().SetUserWidth("restore", column, width);
}

void Tfrmrestore::vtree1HeaderClick(int column) {
  program::Guarded([this, column] { page_.SortBy(column); });
  const TListOrder& order = page_.Order();
  vtree1->SetSortIndicator(order.IsDesigned() ? -1 : order.Column(), order.Descending());
}

void Tfrmrestore::RefreshPage() {
  program::Guarded([this] { page_.Refresh(); });
  neededWidths_.clear();
  vtree1Resize();
  vtree1->Repaint();
}

void Tfrmrestore::ShowMenu(POINT at) {
  if (!ListMenu) {
    ListMenu = std::make_unique<TPopupMenu>(*this, "ListMenu");
    ListMenu->Add("actcopy")->SetAction(actcopy);
  }
  POINT screen = at;
  ::ClientToScreen(vtree1->Handle(), &screen);
  ListMenu->Popup(screen);
}

void Tfrmrestore::actcopyExecute() {
  const int row = SelectedRow();
  if (row < 0 || row >= static_cast<int>(page_.rows().size())) return;
  program::Guarded([this, row] {
    SetClipboardText(::GetAncestor(Handle(), GA_ROOT),
                     report::restoreRowLine(page_.rows()[static_cast<std::size_t>(row)].Item));
  });
}

bool Tfrmrestore::WrittenColumnShown() const {
  return vtree1->ColumnCount() > TRestorePage::WrittenColumn;
}

void Tfrmrestore::ShowWrittenColumn() {
  bool any = false;
  for (const RestoreRow& row : page_.rows()) any = any || row.Written;
  if (any == WrittenColumnShown()) return;
  if (any) {
    vtree1->AddColumn("", TRestorePage::WrittenColumnWidth);
    // Right after the setting's name, so that it is in sight at the designed size.
    vtree1->SetColumnOrder({0, TRestorePage::WrittenColumn, 1, 2});
  } else {
    vtree1->DeleteColumn(TRestorePage::WrittenColumn);
  }
  neededWidths_.clear();
  vtree1Resize();
  vtree1->Repaint();
}

void Tfrmrestore::vtree1Change() {
  page_.vtree1Change(vtree1->Selected());
}

void Tfrmrestore::vtree1Check(int row) {
  // A tick by hand belongs to the row; CheckBox1 stays as it is.
  if (row < 0 || row >= static_cast<int>(page_.rows().size())) return;
  page_.rows()[static_cast<std::size_t>(row)].Checked = vtree1->Checked(row);
}

void Tfrmrestore::CheckBox1Click() {
  if (!showingCheckAll_) page_.CheckBox1Click(CheckBox1->Checked());
}

void Tfrmrestore::btnrestoreClick() {
  program::Guarded([this] { page_.btnrestoreClick(); });
}

void Tfrmrestore::lbchangeClick() {
  if (!lbchange->Enabled()) return;
  program::Guarded([this] { page_.lbchangeClick(); });
}

void Tfrmrestore::vtree1Resize() {
  std::vector<int> design;
  for (int width : TRestorePage::ColumnWidths) design.push_back(dpi::Scale(width, Dpi()));
  if (neededWidths_.size() != design.size()) {
    neededWidths_.clear();
    for (int i = 0; i < TRestorePage::ColumnCount; ++i)
      neededWidths_.push_back(FittedColumnWidth(i));
  }
  const std::vector<int>& user = rememberedwindow::Layout().UserWidths("restore");
  // The mark of written rows keeps its width; the others share what is left of the list.
  const int marks = WrittenColumnShown() ? vtree1->ColumnWidth(TRestorePage::WrittenColumn) : 0;
  RECT client{};
  ::GetClientRect(vtree1->Handle(), &client);
  std::vector<int> widths = TRememberedLayout::ColumnWidths(
      design, user, vtree1->Width() - marks,
      [](int listWidth, int others) { return restorepage::FirstColumnWidth(listWidth, others, 0); },
      neededWidths_, client.right - marks);
  // Every setting name is shown whole, view marker included: the names alone tell the two
  // views and the two roots of a setting apart.
  widths = restorepage::NamesShownWhole(widths, user, client.right - marks, neededWidths_[0],
                                        dpi::Scale(TRestorePage::LeastValueWidth, Dpi()));
  for (int i = 0; i < TRestorePage::ColumnCount; ++i)
    if (vtree1->ColumnWidth(i) != widths[static_cast<std::size_t>(i)])
      vtree1->SetColumnWidth(i, widths[static_cast<std::size_t>(i)]);
}

void Tfrmrestore::vtree1Scroll() {
  vtree1->Repaint();
}

void Tfrmrestore::UpdateControls() {
  const bool enabled = page_.ChangeLinkEnabled();
  if (lbchange->Enabled() != enabled) lbchange->SetEnabled(enabled);
}

void Tfrmrestore::DpiChanged(int oldDpi, int newDpi) {
  TForm::DpiChanged(oldDpi, newDpi);
  lbchange->AdjustSize();
}

void Tfrmrestore::EndFill() {
  vtree1->SetRowCount(static_cast<int>(page_.rows().size()));
  ChecksChanged();
  ShowWrittenColumn();
}

void Tfrmrestore::RowChanged(int row) {
  vtree1->RepaintRow(row);
  ShowWrittenColumn();
}

void Tfrmrestore::ChecksChanged() {
  const auto& rows = page_.rows();
  for (int i = 0; i < static_cast<int>(rows.size()) && i < vtree1->RowCount(); ++i)
    vtree1->SetChecked(i, rows[static_cast<std::size_t>(i)].Checked);
  vtree1->Repaint();
}

void Tfrmrestore::CheckAllChanged() {
  // Setting the box runs its click handler, which must not hand the state back to the page.
  showingCheckAll_ = true;
  CheckBox1->SetChecked(page_.CheckAll());
  showingCheckAll_ = false;
}

void Tfrmrestore::DetailsChanged() {
  GroupBox1->SetCaption(page_.GroupCaption());
  Memo1->SetLines(page_.DetailText());
}

void Tfrmrestore::RepaintList() {
  vtree1->Repaint();
}

void* Tfrmrestore::DialogOwner() const {
  return ::GetAncestor(Handle(), GA_ROOT);
}

std::unique_ptr<winui::TForm> CreateTfrmrestore(winui::TForm& owner, winui::TTabSheet& sheet) {
  return std::make_unique<Tfrmrestore>(owner, sheet);
}
