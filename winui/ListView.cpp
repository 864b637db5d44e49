#include "winui/ListView.h"

#include <uxtheme.h>

#include <vector>

#include "program/ErrorGuard.h"
#include "winui/Colors.h"
#include "winui/Dpi.h"

namespace winui {

namespace {
constexpr UINT_PTR kSubclassId = 1;
constexpr int kStateChecked = 2;
constexpr int kStateUnchecked = 1;
// Posted to the list after the user let go of a column's border: the header has its new width.
constexpr UINT kColumnResized = WM_APP + 41;
// The one tool of the tooltip: the whole list.
constexpr UINT_PTR kToolId = 1;
// Room beside a header's title: its margins and the sort arrow.
constexpr int kTitleRoom = 28;

HWND headerOf(HWND list) {
  return reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
}

TTTOOLINFOA toolInfo(HWND list) {
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = list;
  tool.uId = kToolId;
  return tool;
}

// Whether `text` begins with `prefix`, compared as the list's own search compares.
bool beginsWith(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(),
                          static_cast<int>(prefix.size()), prefix.c_str(),
                          static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

RECT itemRect(HWND list, int row, int part) {
  RECT r{};
  r.left = part;
  ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return r;
}

void setItemState(HWND list, int row, UINT state, UINT mask) {
  LVITEMA item{};
  item.stateMask = mask;
  item.state = state;
  ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

TListView::TListView(TContainer& parent, std::string name, const RECT& design, int anchors,
                     bool checkBoxes)
    : TControl(&parent, std::move(name)),
      checkBoxes_(checkBoxes),
      headerHeight_(dpi::Scale(DesignHeaderHeight, parent.Dpi())) {
  CreateHandle(
      WC_LISTVIEWA, "",
      WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
      WS_EX_CLIENTEDGE, design, anchors);
  HWND h = Handle();
  if (!h) return;
  DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
  if (checkBoxes_) ex |= LVS_EX_CHECKBOXES;
  ::SendMessageA(h, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  ::SetWindowTheme(h, L"Explorer", nullptr);
  // The rows are one pixel higher than the images of the list's small image list: an empty
  // one that only sets the height.
  rowHeightImages_ =
      ImageList_Create(1, dpi::Scale(DesignRowHeight, parent.Dpi()) - 1, ILC_COLOR32, 1, 0);
  ::SendMessageA(h, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeightImages_));
  // The list keeps no check states of its own: it asks for them with the texts.
  if (checkBoxes_) ::SendMessageA(h, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
  ::SetWindowSubclass(h, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  if (HWND header = reinterpret_cast<HWND>(::SendMessageA(h, LVM_GETHEADER, 0, 0))) {
    ::SetWindowSubclass(header, HeaderProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    ::SendMessageA(header, WM_SETFONT, ::SendMessageA(h, WM_GETFONT, 0, 0), TRUE);
  }
  // The header takes its height when the list lays it out again.
  ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

TListView::~TListView() {
  if (toolTip_) ::DestroyWindow(toolTip_);
  if (HWND h = Handle()) {
    ::RemoveWindowSubclass(h, ListProc, kSubclassId);
    if (HWND header = reinterpret_cast<HWND>(::SendMessageA(h, LVM_GETHEADER, 0, 0)))
      ::RemoveWindowSubclass(header, HeaderProc, kSubclassId);
  }
  DestroyHandle();
  if (rowHeightImages_) ImageList_Destroy(rowHeightImages_);
}

int TListView::AddColumn(const std::string& title, int width) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.fmt = LVCFMT_LEFT;
  c.cx = dpi::Scale(width, Parent() ? Parent()->Dpi() : dpi::Design);
  std::string text = title;
  c.pszText = text.data();
  const int at = ColumnCount();
  return static_cast<int>(::SendMessageA(Handle(), LVM_INSERTCOLUMNA, static_cast<WPARAM>(at),
                                         reinterpret_cast<LPARAM>(&c)));
}

int TListView::ColumnCount() const {
  HWND header = reinterpret_cast<HWND>(::SendMessageA(Handle(), LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string TListView::ColumnTitle(int column) const {
  char buffer[512] = {};
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = sizeof buffer;
  if (!::SendMessageA(Handle(), LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&c)))
    return {};
  return buffer;
}

void TListView::SetColumnTitle(int column, const std::string& title) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT;
  std::string text = title;
  c.pszText = text.data();
  ::SendMessageA(Handle(), LVM_SETCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&c));
}

int TListView::ColumnWidth(int column) const {
  return static_cast<int>(
      ::SendMessageA(Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void TListView::SetColumnWidth(int column, int width) {
  ::SendMessageA(Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int TListView::HeaderHeight() const {
  HWND header = reinterpret_cast<HWND>(::SendMessageA(Handle(), LVM_GETHEADER, 0, 0));
  RECT r{};
  if (header) ::GetWindowRect(header, &r);
  return r.bottom - r.top;
}

void TListView::DeleteColumn(int column) {
  ::SendMessageA(Handle(), LVM_DELETECOLUMN, static_cast<WPARAM>(column), 0);
}

std::vector<int> TListView::ColumnOrder() const {
  std::vector<int> order(static_cast<std::size_t>(ColumnCount()));
  if (!order.empty())
    ::SendMessageA(Handle(), LVM_GETCOLUMNORDERARRAY, order.size(),
                   reinterpret_cast<LPARAM>(order.data()));
  return order;
}

void TListView::SetColumnOrder(const std::vector<int>& order) {
  if (static_cast<int>(order.size()) != ColumnCount()) return;
  std::vector<int> copy = order;
  ::SendMessageA(Handle(), LVM_SETCOLUMNORDERARRAY, copy.size(),
                 reinterpret_cast<LPARAM>(copy.data()));
  Repaint();
}

void TListView::SetSortIndicator(int column, bool descending) {
  HWND header = headerOf(Handle());
  if (!header) return;
  for (int i = 0; i < ColumnCount(); ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (!::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(&item)))
      continue;
    int fmt = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column) fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
    if (fmt == item.fmt) continue;
    item.fmt = fmt;
    ::SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
}

int TListView::SortIndicatorColumn() const {
  HWND header = headerOf(Handle());
  for (int i = 0; header && i < ColumnCount(); ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    if (::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(&item)) &&
        (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)))
      return i;
  }
  return -1;
}

bool TListView::SortIndicatorDescending() const {
  const int column = SortIndicatorColumn();
  if (column < 0) return false;
  HDITEMA item{};
  item.mask = HDI_FORMAT;
  ::SendMessageA(headerOf(Handle()), HDM_GETITEMA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
  return (item.fmt & HDF_SORTDOWN) != 0;
}

int TListView::RowCount() const {
  return static_cast<int>(::SendMessageA(Handle(), LVM_GETITEMCOUNT, 0, 0));
}

void TListView::SetRowCount(int count) {
  if (count < 0) count = 0;
  ::SendMessageA(Handle(), LVM_DELETEALLITEMS, 0, 0);
  checks_.assign(static_cast<std::size_t>(count), false);
  ::SendMessageA(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  Repaint();
}

int TListView::AddRow() {
  const int row = RowCount();
  checks_.resize(static_cast<std::size_t>(row) + 1, false);
  ::SendMessageA(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(row + 1),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  RepaintRow(row);
  return row;
}

void TListView::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  // The list moves the selection and focus of the rows after it up by one.
  ::SendMessageA(Handle(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  if (static_cast<std::size_t>(row) < checks_.size()) checks_.erase(checks_.begin() + row);
  Repaint();
}

int TListView::Selected() const {
  return static_cast<int>(
      ::SendMessageA(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TListView::Select(int row) {
  if (row < 0 || row >= RowCount()) {
    setItemState(Handle(), -1, 0, LVIS_SELECTED);
    return;
  }
  setItemState(Handle(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SendMessageA(Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

bool TListView::Checked(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < checks_.size() &&
         checks_[static_cast<std::size_t>(row)];
}

void TListView::SetChecked(int row, bool checked) {
  if (row < 0 || static_cast<std::size_t>(row) >= checks_.size()) return;
  if (checks_[static_cast<std::size_t>(row)] == checked) return;
  checks_[static_cast<std::size_t>(row)] = checked;
  RepaintRow(row);
}

void TListView::Toggle(int row) {
  if (!checkBoxes_ || row < 0 || static_cast<std::size_t>(row) >= checks_.size()) return;
  checks_[static_cast<std::size_t>(row)] = !checks_[static_cast<std::size_t>(row)];
  RepaintRow(row);
  // Screen readers hear of the new state as of any other change of the row.
  ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, row + 1);
  if (OnCheck) OnCheck(row);
}

void TListView::GetDispInfo(LVITEMA& item) {
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    cellText_ = OnCellText ? OnCellText(item.iItem, item.iSubItem) : std::string();
    lstrcpynA(item.pszText, cellText_.c_str(), item.cchTextMax);
  }
  if ((item.mask & LVIF_STATE) && checkBoxes_) {
    item.state = (item.state & ~LVIS_STATEIMAGEMASK) |
                 INDEXTOSTATEIMAGEMASK(Checked(item.iItem) ? kStateChecked : kStateUnchecked);
    item.stateMask |= LVIS_STATEIMAGEMASK;
  }
}

int TListView::FindRow(const std::string& prefix, int start, bool wrap) const {
  const int n = RowCount();
  if (n == 0 || !OnCellText) return -1;
  if (start < 0 || start >= n) start = 0;
  for (int i = 0; i < n; ++i) {
    const int row = start + i;
    if (row >= n && !wrap) break;
    if (beginsWith(OnCellText(row % n, 0), prefix)) return row % n;
  }
  return -1;
}

void TListView::Repaint() {
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TListView::RepaintRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  RECT r = itemRect(Handle(), row, LVIR_BOUNDS);
  ::InvalidateRect(Handle(), &r, TRUE);
}

RECT TListView::CellRect(int row, int column) const {
  RECT r{};
  r.top = column;
  r.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  ::SendMessageA(Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&r));
  return r;
}

RECT TListView::CheckBoxRect(int row) const {
  auto images =
      reinterpret_cast<HIMAGELIST>(::SendMessageA(Handle(), LVM_GETIMAGELIST, LVSIL_STATE, 0));
  int cx = 0, cy = 0;
  if (!checkBoxes_ || !images || !ImageList_GetIconSize(images, &cx, &cy)) return {};
  // The check box stands before the row's (empty) icon.
  const RECT icon = itemRect(Handle(), row, LVIR_ICON);
  const LONG top = icon.top + (icon.bottom - icon.top - cy) / 2;
  return {icon.left - cx, top, icon.left, top + cy};
}

int TListView::RowHeight() const {
  if (RowCount() == 0) return DesignRowHeight;
  const RECT r = itemRect(Handle(), 0, LVIR_BOUNDS);
  return r.bottom - r.top;
}

bool TListView::CellAt(POINT at, int& row, int& column) const {
  LVHITTESTINFO hit{};
  hit.pt = at;
  ::SendMessageA(Handle(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  row = hit.iItem;
  column = hit.iSubItem;
  return row >= 0 && row < RowCount() && column >= 0 && column < ColumnCount();
}

int TListView::FirstColumnIndent() const {
  if (RowCount() == 0) return 0;
  const RECT bounds = itemRect(Handle(), 0, LVIR_BOUNDS);
  return CellRect(0, 0).left - bounds.left;
}

int TListView::NeededWidth(const cells::TCellDrawing& drawing) const {
  HDC dc = ::GetDC(Handle());
  int width = 0;
  {
    TCanvas canvas(dc, reinterpret_cast<HFONT>(::SendMessageA(Handle(), WM_GETFONT, 0, 0)));
    width = cells::NeededWidth(drawing,
                               [&](const std::string& text) { return canvas.TextWidth(text); });
  }
  ::ReleaseDC(Handle(), dc);
  return width;
}

int TListView::TitleWidth(int column) const {
  HWND header = headerOf(Handle());
  if (!header) return 0;
  HDC dc = ::GetDC(header);
  int width = 0;
  {
    TCanvas canvas(dc, reinterpret_cast<HFONT>(::SendMessageA(header, WM_GETFONT, 0, 0)));
    width = canvas.TextWidth(ColumnTitle(column));
  }
  ::ReleaseDC(header, dc);
  return width + dpi::Scale(kTitleRoom, Parent() ? Parent()->Dpi() : dpi::Design);
}

void TListView::TrackToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!OnCellToolTip) return;
  HWND h = Handle();
  if (!toolTip_) {
    toolTip_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, h, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    if (!toolTip_) return;
    TTTOOLINFOA tool = toolInfo(h);
    tool.uFlags = TTF_TRANSPARENT;
    tool.rect = {0, 0, 32767, 32767};
    tool.lpszText = const_cast<char*>("");
    ::SendMessageA(toolTip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // Long paths stay on one line, up to the screen's width.
    ::SendMessageA(toolTip_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
    ::SendMessageA(toolTip_, WM_SETFONT, ::SendMessageA(h, WM_GETFONT, 0, 0), FALSE);
  }
  MSG relayed{h, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
  ::GetCursorPos(&relayed.pt);
  ::SendMessageA(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  if (message != WM_MOUSEMOVE) return;
  int row = -1, column = -1;
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (!CellAt(at, row, column)) row = column = -1;
  if (row == tipRow_ && column == tipColumn_) return;
  tipRow_ = row;
  tipColumn_ = column;
  std::string& text = tipText_;
  text.clear();
  if (row >= 0) program::Guarded([&] { text = OnCellToolTip(row, column); });
  // Another cell: the tip shown goes, the next one shows this cell's text (none if empty).
  ::SendMessageA(toolTip_, TTM_POP, 0, 0);
  TTTOOLINFOA tool = toolInfo(h);
  tool.lpszText = text.data();
  ::SendMessageA(toolTip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

bool TListView::HeaderNotify(const NMHDR& notice) {
  const auto& header = reinterpret_cast<const NMHEADERA&>(notice);
  switch (notice.code) {
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
      if (!OnColumnFit) return false;
      program::Guarded([&] { OnColumnFit(header.iItem); });
      return true;
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
      if (OnColumnResized) ::PostMessageA(Handle(), kColumnResized, header.iItem, 0);
      return false;
    default:
      return false;
  }
}

void TListView::PaintRow(HDC dc, int row) {
  HWND h = Handle();
  const RECT bounds = itemRect(h, row, LVIR_BOUNDS);
  const bool selected =
      ::SendMessageA(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED;
  if (selected) {
    const bool focused = ::GetFocus() == h;
    const int fill = focused ? 3 : 6;
    const int border = focused ? 9 : 10;
    ::FillRect(dc, &bounds,
               Colors.Assigned[fill] ? BrushFor(Colors.Colors[fill])
                                     : ::GetSysColorBrush(COLOR_HIGHLIGHT));
    if (Colors.Assigned[border]) ::FrameRect(dc, &bounds, BrushFor(Colors.Colors[border]));
  } else {
    // The list's background colour (a COLORREF has the byte order of a TColor).
    const auto background = static_cast<COLORREF>(::SendMessageA(h, LVM_GETBKCOLOR, 0, 0));
    ::FillRect(dc, &bounds, BrushFor(background == CLR_NONE ? clWindow : background));
  }
  if (checkBoxes_) {
    auto images = reinterpret_cast<HIMAGELIST>(::SendMessageA(h, LVM_GETIMAGELIST, LVSIL_STATE, 0));
    const int image = (Checked(row) ? kStateChecked : kStateUnchecked) - 1;
    const RECT box = CheckBoxRect(row);
    if (images && image >= 0) ImageList_Draw(images, image, dc, box.left, box.top, ILD_TRANSPARENT);
  }
  if (!OnDrawCell) return;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(h, WM_GETFONT, 0, 0));
  const bool focusedRow =
      ::GetFocus() == h &&
      (::SendMessageA(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED);
  const int columns = ColumnCount();
  for (int column = 0; column < columns; ++column) {
    const RECT cell = CellRect(row, column);
    if (cell.right <= cell.left) continue;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    {
      TCanvas canvas(dc, font);
      OnDrawCell(canvas, row, column, cell, focusedRow);
    }
    ::RestoreDC(dc, saved);
  }
}

void TListView::ItemChanged(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE)) return;
  const UINT changed = change.uOldState ^ change.uNewState;
  if (changed & LVIS_SELECTED) {
    // The whole row takes or loses the selection's colour: the list itself repaints only from
    // its text on, which would leave the colour in the strip before it.
    if (change.iItem >= 0)
      RepaintRow(change.iItem);
    else
      Repaint();
    if (OnChange) OnChange();
  }
  // Check states are the list's own (checks_): a state image the control reports is not a tick.
}

bool TListView::HandleNotify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
      } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        PaintRow(draw.nmcd.hdc, static_cast<int>(draw.nmcd.dwItemSpec));
        result = CDRF_SKIPDEFAULT;
      } else {
        result = CDRF_DODEFAULT;
      }
      return true;
    }
    case LVN_ITEMCHANGED:
      ItemChanged(reinterpret_cast<NMLISTVIEW&>(header));
      return true;
    case LVN_GETDISPINFOA:
      GetDispInfo(reinterpret_cast<NMLVDISPINFOA&>(header).item);
      return true;
    case LVN_GETDISPINFOW: {
      // Asked in UTF-16 (the list may ask so whatever its parent's notify format).
      auto& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      LVITEMA narrow{};
      narrow.mask = item.mask & ~LVIF_TEXT;
      narrow.iItem = item.iItem;
      narrow.iSubItem = item.iSubItem;
      narrow.state = item.state;
      narrow.stateMask = item.stateMask;
      GetDispInfo(narrow);
      item.state = narrow.state;
      item.stateMask = narrow.stateMask;
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const std::string text = OnCellText ? OnCellText(item.iItem, item.iSubItem) : "";
        const int n =
            ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, item.pszText, item.cchTextMax);
        if (n == 0) item.pszText[item.cchTextMax - 1] = L'\0';
      }
      return true;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW: {
      // Type-to-find: the row whose name begins with what was typed.
      auto& find = reinterpret_cast<NMLVFINDITEMA&>(header);
      result = -1;
      if (!(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return true;
      std::string prefix = find.lvfi.psz;
      if (header.code == LVN_ODFINDITEMW) {
        const auto* wide = reinterpret_cast<const wchar_t*>(find.lvfi.psz);
        char narrow[MAX_PATH] = {};
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        prefix = narrow;
      }
      result = FindRow(prefix, find.iStart, (find.lvfi.flags & LVFI_WRAP) != 0);
      return true;
    }
    case LVN_COLUMNCLICK:
      if (OnColumnClick) OnColumnClick(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      return true;
    case LVN_KEYDOWN: {
      const WORD key = reinterpret_cast<NMLVKEYDOWN&>(header).wVKey;
      if (key == VK_SPACE) Toggle(Selected());
      if (OnKeyDown) OnKeyDown(key);
      return true;
    }
    case NM_CLICK:
    case NM_RCLICK: {
      const auto& click = reinterpret_cast<NMITEMACTIVATE&>(header);
      if (header.code == NM_CLICK && checkBoxes_) {
        LVHITTESTINFO hit{};
        hit.pt = click.ptAction;
        ::SendMessageA(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // Full-row selection reports the whole row as on the item: the box's own place decides.
        if (hit.iItem >= 0) {
          const RECT box = CheckBoxRect(hit.iItem);
          if (::PtInRect(&box, click.ptAction)) Toggle(hit.iItem);
        }
      }
      if (OnMouseUp)
        OnMouseUp(header.code == NM_RCLICK ? TMouseButton::Right : TMouseButton::Left,
                  click.ptAction);
      // Non-zero: the right click is taken, the list asks for no context menu besides.
      result = header.code == NM_RCLICK && OnMouseUp ? 1 : 0;
      return true;
    }
    default:
      return false;
  }
}

void TListView::DpiChanged(int oldDpi, int newDpi) {
  TControl::DpiChanged(oldDpi, newDpi);
  HWND h = Handle();
  if (!h) return;
  headerHeight_ = dpi::Scale(DesignHeaderHeight, newDpi);
  HIMAGELIST old = rowHeightImages_;
  rowHeightImages_ =
      ImageList_Create(1, dpi::Scale(DesignRowHeight, newDpi) - 1, ILC_COLOR32, 1, 0);
  ::SendMessageA(h, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeightImages_));
  if (old) ImageList_Destroy(old);
  if (HWND header = reinterpret_cast<HWND>(::SendMessageA(h, LVM_GETHEADER, 0, 0)))
    ::SendMessageA(header, WM_SETFONT, ::SendMessageA(h, WM_GETFONT, 0, 0), TRUE);
  for (int i = 0; i < ColumnCount(); ++i)
    SetColumnWidth(i, ::MulDiv(ColumnWidth(i), newDpi, oldDpi));
  ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Repaint();
}

bool TListView::HandleContextMenu(LPARAM at) {
  if (!OnContextMenu) return false;
  POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == -1) {
    // From the keyboard: below the start of the selected row, or at the top of the rows.
    const int row = Selected();
    const RECT cell = row >= 0 ? CellRect(row, 0) : RECT{0, 0, 0, headerHeight_};
    p = {cell.left, cell.bottom};
  } else {
    ::ScreenToClient(Handle(), &p);
  }
  OnContextMenu(p);
  return true;
}

LRESULT CALLBACK TListView::ListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
  auto* self = reinterpret_cast<TListView*>(data);
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN: {
      const LRESULT top = ::SendMessageA(h, LVM_GETTOPINDEX, 0, 0);
      const int horizontal = ::GetScrollPos(h, SB_HORZ);
      const LRESULT r = ::DefSubclassProc(h, message, wParam, lParam);
      if ((::SendMessageA(h, LVM_GETTOPINDEX, 0, 0) != top ||
           ::GetScrollPos(h, SB_HORZ) != horizontal) &&
          self->OnScroll)
        program::Guarded(self->OnScroll);
      return r;
    }
    case WM_SIZE: {
      const LRESULT r = ::DefSubclassProc(h, message, wParam, lParam);
      if (self->OnResize) program::Guarded(self->OnResize);
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      self->TrackToolTip(message, wParam, lParam);
      return ::DefSubclassProc(h, message, wParam, lParam);
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice && notice->hwndFrom == headerOf(h) && self->HeaderNotify(*notice)) return 0;
      return ::DefSubclassProc(h, message, wParam, lParam);
    }
    case kColumnResized: {
      const int column = static_cast<int>(wParam);
      if (self->OnColumnResized && column >= 0 && column < self->ColumnCount())
        program::Guarded([&] { self->OnColumnResized(column, self->ColumnWidth(column)); });
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The selection has other colours while the list has the focus.
      self->RepaintRow(self->Selected());
      return ::DefSubclassProc(h, message, wParam, lParam);
    default:
      return ::DefSubclassProc(h, message, wParam, lParam);
  }
}

LRESULT CALLBACK TListView::HeaderProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  if (message != HDM_LAYOUT) return ::DefSubclassProc(h, message, wParam, lParam);
  const LRESULT r = ::DefSubclassProc(h, message, wParam, lParam);
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  const int height = reinterpret_cast<TListView*>(data)->headerHeight_;
  if (r && layout && layout->pwpos && layout->prc) {
    layout->pwpos->cy = height;
    layout->prc->top = layout->pwpos->y + height;
  }
  return r;
}

}  // namespace winui
