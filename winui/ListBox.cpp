#include "winui/ListBox.h"

namespace winui {

TListBox::TListBox(TContainer& parent, std::string name, const RECT& design, int anchors)
    : TControl(&parent, std::move(name)) {
  CreateHandle(
      "LISTBOX", "",
      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
      WS_EX_CLIENTEDGE, design, anchors);
}

void TListBox::SetItems(const std::vector<std::string>& lines) {
  if (!Handle()) return;
  ::SendMessageA(Handle(), WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
  int widest = 0;
  HDC dc = ::GetDC(Handle());
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(Handle(), WM_GETFONT, 0, 0)));
  for (const std::string& line : lines) {
    ::SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx > widest) widest = size.cx;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(Handle(), dc);
  // A line wider than the list can be scrolled to (a long folder name).
  ::SendMessageA(Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 8), 0);
  ::SendMessageA(Handle(), WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

int TListBox::Count() const {
  return Handle() ? static_cast<int>(::SendMessageA(Handle(), LB_GETCOUNT, 0, 0)) : 0;
}

std::string TListBox::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  const LRESULT length = ::SendMessageA(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  ::SendMessageA(Handle(), LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int TListBox::ItemIndex() const {
  if (!Handle()) return -1;
  const LRESULT index = ::SendMessageA(Handle(), LB_GETCURSEL, 0, 0);
  return index == LB_ERR ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index) {
  if (Handle()) ::SendMessageA(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool TListBox::HandleCommand(WORD code) {
  if (code != LBN_SELCHANGE) return false;
  if (OnChange) OnChange();
  return true;
}

}  // namespace winui
