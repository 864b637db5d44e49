#include "winui/AddonForm.h"

#include <algorithm>

#include "core/globals.h"
#include "pages/FactsProvider.h"
#include "pages/FactsText.h"
#include "pages/RememberedLayout.h"
#include "program/ErrorGuard.h"
#include "report/ProviderFileFacts.h"
#include "report/WindowReport.h"
#include "winui/CellCanvas.h"
#include "winui/Clipboard.h"
#include "winui/Dpi.h"
#include "winui/Glyphs.h"
#include "winui/RememberedWindow.h"

using namespace winui;

namespace {
// The details view's height below the list, and the gap between them, in design pixels.
constexpr int kDetailsHeight = 180;
constexpr int kDetailsGap = 6;
// Posted by the facts' worker: a file's facts came in.
constexpr UINT kFactsReady = WM_APP + 27;
}  // namespace

TAddonForm::TAddonForm(TTabSheet& sheet, const char* name, const char* className,
                       std::unique_ptr<TAddonPage> page)
    : TForm(sheet, name, className, {page->kind().ClientWidth, page->kind().ClientHeight}),
      page_(std::move(page)) {
  const AddonPageKind& k = page_->kind();
  SetColor(clMenu);
  // The order of making is the keyboard order: the list, then the buttons.
  Label1 = Add<TLabel>("Label1", ToRect(k.Label1Rect), akLeft | akTop);
  Label1->SetBold(true);
  vtree1 = Add<TListView>("vtree1", ToRect(k.ListRect), akAll);
  for (const auto& column : k.Columns) vtree1->AddColumn("", column.Width);

  actblock = ActionList1.Add("actblock");
  actdelete = ActionList1.Add("actdelete");
  actproperties = ActionList1.Add("actproperties");
  // Whenever the interface falls idle the page recomputes the three states; the form copies them.
  for (TAction* a : {actblock, actdelete, actproperties})
    a->OnUpdate = [this] { page_->UpdateActions(); };
  actblock->OnExecute = [this] { actblockExecute(); };
  actdelete->OnExecute = [this] { actdeleteExecute(); };
  actproperties->OnExecute = [this] { actpropertiesExecute(); };
  actcopy = ActionList1.Add("actcopy");
  actcopy->SetCaption(LangText("23417"));
  actcopy->OnUpdate = [this] { actcopy->SetEnabled(SelectedRow() >= 0); };
  actcopy->OnExecute = [this] { actcopyExecute(); };

  btnblock = Add<TButton>("btnblock", ToRect(k.BlockButtonRect), akLeft | akBottom);
  btnblock->SetGlyph(ActionImages(Dpi()), glyphs::Block);
  btnblock->SetAction(actblock);
  BitBtn2 = Add<TButton>("BitBtn2", ToRect(k.DeleteButtonRect), akLeft | akBottom);
  BitBtn2->SetGlyph(ActionImages(Dpi()), glyphs::Remove);
  BitBtn2->SetAction(actdelete);
  if (k.HasProperties) {
    BitBtn3 = Add<TButton>("BitBtn3", ToRect(k.PropertiesButtonRect), akRight | akBottom);
    BitBtn3->SetAction(actproperties);
  }
  {
    const RECT list = ToRect(k.ListRect);
    details = Add<TMemo>("details",
                         RECT{list.left, list.bottom - kDetailsHeight, list.right, list.bottom},
                         akLeft | akRight | akBottom);
    details->SetVisible(false);
    // Labels and values in two columns: one tab stop past the longest label.
    const int stops[] = {72};
    ::SendMessageA(static_cast<HWND>(details->Handle()), EM_SETTABSTOPS, 1,
                   reinterpret_cast<LPARAM>(stops));
  }

  vtree1->OnDrawCell = [this](TCanvas& canvas, int row, int column, const RECT& cell,
                              bool focusedRow) {
    vtree1DrawNode(canvas, row, column, cell, focusedRow);
  };
  vtree1->OnChange = [this] { vtree1Change(); };
  vtree1->OnResize = [this] { vtree1Resize(); };
  vtree1->OnScroll = [this] { vtree1Scroll(); };
  vtree1->OnMouseUp = [this](TMouseButton button, POINT at) { vtree1MouseUp(button, at); };
  vtree1->OnCellText = [this](int row, int column) {
    return page_->rows().contains(row) ? page_->ListText(page_->rows().node(row), column)
                                       : std::string();
  };
  vtree1->OnKeyDown = [this](WORD key) { vtree1KeyDown(key); };
  vtree1->OnContextMenu = [this](POINT at) { vtree1ContextMenu(at); };
  vtree1->OnColumnClick = [this](int column) { vtree1HeaderClick(column); };
  vtree1->OnColumnFit = [this](int column) { ColumnFit(column); };
  vtree1->OnColumnResized = [this](int column, int width) {
    rememberedwindow::Layout().SetUserWidth(ListName(), column, width);
  };
  vtree1->OnCellToolTip = [this](int row, int column) { return CellToolTip(row, column); };
  page_->SetView(this);
  FormCreate();
  MakeDescriptionAndMenu();
}

void TAddonForm::MakeDescriptionAndMenu() {
  const AddonPageKind& k = page_->kind();
  if (k.Description) {
    Label2 = Add<TLabel>("Label2", ToRect(k.Description->Bounds), akAll, k.Description->Text, true);
    // A label without text stays hidden too: a static window shown over the list would paint
    // its background across the list's header.
    Label2->SetVisible(!k.Description->Hidden && !k.Description->Text.empty());
  }
  if (k.HasListMenu) {
    PopupMenu1 = std::make_unique<TPopupMenu>(*this, "PopupMenu1");
    BlockthisBHO1 = PopupMenu1->Add("BlockthisBHO1");
    BlockthisBHO1->SetGlyph(ActionImages(Dpi()), page_->BlockGlyph());
    BlockthisBHO1->SetAction(actblock);
  }
}

TAddonForm::~TAddonForm() {
  // No news of file facts once the form goes (a call under way is waited for).
  if (provider_ && provider_ == &TFactsProvider::shared())
    provider_->removeReadyListener(listener_);
  page_->SetView(nullptr);
}

void TAddonForm::ShowDetails(bool shown) {
  if (shown == DetailsShown()) return;
  RECT list = ToRect(kind().ListRect);
  if (shown) list.bottom -= kDetailsHeight + kDetailsGap;
  vtree1->SetLayout(list, akAll);
  details->SetVisible(shown);
  Realign();
  // The facts come once the message loop runs again, after the rows are shown.
  ::PostMessageA(static_cast<HWND>(Handle()), kFactsReady, 0, 0);
}

bool TAddonForm::DetailsShown() const {
  return details && details->Visible();
}

void TAddonForm::RefreshDetails() {
  if (!DetailsShown()) return;
  const int row = SelectedRow();
  if (row < 0 || !page_->rows().contains(row)) {
    details->SetLines("");
    return;
  }
  TFactsProvider& provider = TFactsProvider::shared();
  if (&provider != provider_) {
    provider_ = &provider;
    // The worker's news goes to the interface thread as a message; a window that is gone by
    // then gets none.
    HWND window = Handle();
    listener_ = provider.addReadyListener([window] { ::PostMessageA(window, kFactsReady, 0, 0); });
  }
  std::string text;
  for (const FactLine& line : factLines(provider.factsOf(*page_, page_->rows().node(row)))) {
    if (!text.empty()) text += "\r\n";
    text += (line.Label.empty() ? std::string("\t") : line.Label + ":\t") + line.Value;
  }
  details->SetLines(text);
}

LRESULT TAddonForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFactsReady) {
    program::Guarded([this] { RefreshDetails(); });
    return 0;
  }
  return TForm::WndProc(message, wParam, lParam);
}

void TAddonForm::FormCreate() {
  // The suite's list colours; one level of rows, a visible header with resizable columns,
  // single full-row selection (a right click selects too), no focus rectangle, no ellipsis.
  ApplyTreeColors(vtree1->Colors);
  // The page fills the list, selects its first row and sets its captions.
  page_->FormCreate();
  // Labels show LangText's doubled "&" as one; headers show their text as it stands.
  Label1->SetCaption(LangText(kind().TitleId));
  Label1->AdjustSize();
  for (int i = 0; i < static_cast<int>(kind().Columns.size()); ++i)
    vtree1->SetColumnTitle(i, page_->ColumnTitle(i));
  ActionsChanged();
  neededWidths_.clear();  // measured with the rows and titles now there
  vtree1Resize();
  page_->UpdateActions();
}

int TAddonForm::SelectedRow() const {
  return vtree1->Selected();
}

void TAddonForm::SelectRow(int row) {
  // The list reports a change, which applies the selection rule; an unchanged selection is
  // reported here.
  const int before = vtree1->Selected();
  vtree1->Select(row);
  if (vtree1->Selected() == before) vtree1Change();
}

void TAddonForm::vtree1DrawNode(TCanvas& canvas, int row, int column, const RECT& cell,
                                bool focusedRow) {
  if (!page_->rows().contains(row)) return;
  DrawCell(canvas, page_->vtree1DrawNode(page_->rows().node(row), column, focusedRow), cell);
}

void TAddonForm::vtree1Resize() {
  std::vector<int> design;
  for (const AddonColumn& c : kind().Columns) design.push_back(dpi::Scale(c.Width, Dpi()));
  if (neededWidths_.size() != design.size()) {
    neededWidths_.clear();
    for (int i = 0; i < static_cast<int>(design.size()); ++i)
      neededWidths_.push_back(FittedColumnWidth(i));
  }
  RECT client{};
  ::GetClientRect(vtree1->Handle(), &client);
  const std::vector<int> widths = TRememberedLayout::ColumnWidths(
      design, rememberedwindow::Layout().UserWidths(ListName()), vtree1->Width(),
      &TAddonPage::FirstColumnWidth, neededWidths_, client.right);
  for (int i = 0; i < vtree1->ColumnCount() && i < static_cast<int>(widths.size()); ++i)
    if (vtree1->ColumnWidth(i) != widths[static_cast<std::size_t>(i)])
      vtree1->SetColumnWidth(i, widths[static_cast<std::size_t>(i)]);
}

std::string TAddonForm::CellToolTip(int row, int column) const {
  if (!page_->rows().contains(row) || column < 0 || column >= vtree1->ColumnCount()) return {};
  const cells::TCellDrawing drawing = page_->vtree1DrawNode(page_->rows().node(row), column);
  const RECT cell = vtree1->CellRect(row, column);
  if (vtree1->NeededWidth(drawing) <= cell.right - cell.left) return {};
  return cells::WholeText(drawing);
}

int TAddonForm::FittedColumnWidth(int column) const {
  int width = vtree1->TitleWidth(column);
  const int indent = column == 0 ? vtree1->FirstColumnIndent() : 0;
  for (int row = 0; row < page_->rows().count(); ++row)
    width = std::max(width, indent + vtree1->NeededWidth(
                                         page_->vtree1DrawNode(page_->rows().node(row), column)));
  return width;
}

void TAddonForm::ColumnFit(int column) {
  if (column < 0 || column >= vtree1->ColumnCount()) return;
  const int width = FittedColumnWidth(column);
  vtree1->SetColumnWidth(column, width);
  // A width the user asked for, as a drag of the border gives one.
  rememberedwindow::Layout().SetUserWidth(ListName(), column, width);
}

void TAddonForm::vtree1HeaderClick(int column) {
  program::Guarded([this, column] { page_->SortBy(column); });
  ShowSortIndicator();
}

void TAddonForm::ShowSortIndicator() {
  const TListOrder& order = page_->Order();
  vtree1->SetSortIndicator(order.IsDesigned() ? -1 : order.Column(), order.Descending());
}

void TAddonForm::RefreshPage() {
  program::Guarded([this] { page_->Refresh(); });
  neededWidths_.clear();
  vtree1Resize();
  vtree1->Repaint();
}

void TAddonForm::EndResetRows() {
  vtree1->SetRowCount(page_->rows().count());
}

void TAddonForm::actcopyExecute() {
  const int row = SelectedRow();
  if (!page_->rows().contains(row)) return;
  program::Guarded([this, row] {
    SetClipboardText(::GetAncestor(Handle(), GA_ROOT),
                     report::rowLine(*page_, page_->rows().node(row), &report::sharedFileFacts()));
  });
}

void TAddonForm::AddListEntries(TPopupMenu& menu, bool withBlock) {
  if (withBlock) {
    TMenuItem* block = menu.Add("actblock");
    block->SetGlyph(ActionImages(Dpi()), page_->BlockGlyph());
    block->SetAction(actblock);
  }
  TMenuItem* remove = menu.Add("actdelete");
  remove->SetGlyph(ActionImages(Dpi()), glyphs::Remove);
  remove->SetAction(actdelete);
  if (kind().HasProperties) menu.Add("actproperties")->SetAction(actproperties);
  menu.AddSeparator();
  menu.Add("actcopy")->SetAction(actcopy);
}

void TAddonForm::ShowMenu(POINT at) {
  POINT screen = at;
  ::ClientToScreen(vtree1->Handle(), &screen);
  if (PopupMenu1) {
    // When it first opens, the page's other actions and Copy follow its own entry.
    if (PopupMenu1->Count() == 1) AddListEntries(*PopupMenu1, false);
    PopupMenu1->Popup(screen);
    return;
  }
  if (!ListMenu) {
    ListMenu = std::make_unique<TPopupMenu>(*this, "ListMenu");
    AddListEntries(*ListMenu, true);
  }
  ListMenu->Popup(screen);
}

void TAddonForm::vtree1Scroll() {
  vtree1->Repaint();
}

void TAddonForm::vtree1Change() {
  page_->vtree1Change();
  RefreshDetails();
}

void TAddonForm::actblockExecute() {
  program::Guarded([this] { page_->actblockExecute(); });
  ReturnToList();
}

void TAddonForm::actdeleteExecute() {
  program::Guarded([this] { page_->actdeleteExecute(); });
  ReturnToList();
}

void TAddonForm::ReturnToList() {
  // The keyboard goes on in the list, at the row the page selected, whatever the command left
  // enabled; only a page that is shown takes the focus.
  if (::IsWindowVisible(vtree1->Handle()) && vtree1->Enabled()) vtree1->SetFocus();
}

void TAddonForm::vtree1KeyDown(WORD key) {
  if (key == VK_DELETE) actdelete->Execute();
}

void TAddonForm::vtree1ContextMenu(POINT at) {
  ShowMenu(at);
}

void TAddonForm::DpiChanged(int oldDpi, int newDpi) {
  TForm::DpiChanged(oldDpi, newDpi);
  btnblock->SetGlyph(ActionImages(newDpi), page_->BlockGlyph());
  BitBtn2->SetGlyph(ActionImages(newDpi), glyphs::Remove);
  if (BlockthisBHO1) BlockthisBHO1->SetGlyph(ActionImages(newDpi), page_->BlockGlyph());
  // The list menus' glyphs: Block (ListMenu only) and Remove permanently.
  if (ListMenu) {
    ListMenu->Item(0)->SetGlyph(ActionImages(newDpi), page_->BlockGlyph());
    ListMenu->Item(1)->SetGlyph(ActionImages(newDpi), glyphs::Remove);
  }
  if (PopupMenu1 && PopupMenu1->Count() > 1)
    PopupMenu1->Item(1)->SetGlyph(ActionImages(newDpi), glyphs::Remove);
  Label1->AdjustSize();
}

void TAddonForm::actpropertiesExecute() {
  program::Guarded([this] { page_->actpropertiesExecute(); });
}

void TAddonForm::vtree1MouseUp(TMouseButton button, POINT at) {
  if (button == TMouseButton::Right) ShowMenu(at);
}

void TAddonForm::EndAppendRow() {
  vtree1->AddRow();
}

void TAddonForm::BeginRemoveRow(int row) {
  removing_ = row;
}

void TAddonForm::EndRemoveRow() {
  // The page's rows no longer hold the row: the list lets go of it too.
  if (removing_ >= 0) vtree1->DeleteRow(removing_);
  removing_ = -1;
}

void TAddonForm::RowChanged(int row) {
  vtree1->RepaintRow(row);
  RefreshDetails();
}

void TAddonForm::RepaintList() {
  vtree1->Repaint();
}

void TAddonForm::ActionsChanged() {
  // Captions as LangText gives them (every "&" doubled), so that a button shows each "&".
  actblock->SetCaption(LangText(page_->BlockAction().CaptionId));
  actdelete->SetCaption(LangText(page_->DeleteAction().CaptionId));
  actproperties->SetCaption(LangText(page_->PropertiesAction().CaptionId));
  actblock->SetEnabled(page_->BlockAction().Enabled);
  actdelete->SetEnabled(page_->DeleteAction().Enabled);
  actproperties->SetEnabled(page_->PropertiesAction().Enabled);
  if (btnblock->GlyphIndex() != page_->BlockGlyph())
    btnblock->SetGlyph(ActionImages(Dpi()), page_->BlockGlyph());
  // The menu's entry shows the block button's glyph too.
  if (BlockthisBHO1 && BlockthisBHO1->GlyphIndex() != page_->BlockGlyph())
    BlockthisBHO1->SetGlyph(ActionImages(Dpi()), page_->BlockGlyph());
  if (ListMenu && ListMenu->Item(0)->GlyphIndex() != page_->BlockGlyph())
    ListMenu->Item(0)->SetGlyph(ActionImages(Dpi()), page_->BlockGlyph());
}

void* TAddonForm::DialogOwner() const {
  // The question boxes belong to the main window, which they disable while they are shown.
  return ::GetAncestor(Handle(), GA_ROOT);
}

void* TAddonForm::NativeWindow() const {
  // The shell wants the top-level window as the owner of its property sheet.
  return ::GetAncestor(Handle(), GA_ROOT);
}
