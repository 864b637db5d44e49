#include "winui/PopupMenu.h"

#include "winui/Container.h"

namespace winui {

namespace {
TPopupMenu::Tracker& tracker() {
  static TPopupMenu::Tracker t;
  return t;
}
constexpr UINT kFirstId = 1;
constexpr UINT kGlyphGap = 4;  // between the glyph and the caption
}  // namespace

TMenuItem::TMenuItem(TPopupMenu& menu, std::string name, UINT id)
    : menu_(menu), name_(std::move(name)), id_(id) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA;
  info.wID = id_;
  info.dwTypeData = const_cast<char*>("");
  info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  ::InsertMenuItemA(menu_.menu_, id_, FALSE, &info);
}

TMenuItem::~TMenuItem() {
  SetAction(nullptr);
}

void TMenuItem::Refresh() {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP;
  std::string text = caption_;
  info.dwTypeData = text.data();
  info.fState = enabled_ ? MFS_ENABLED : MFS_DISABLED;
  info.hbmpItem = images_ && images_->Icon(glyph_) ? HBMMENU_CALLBACK : nullptr;
  ::SetMenuItemInfoA(menu_.menu_, id_, FALSE, &info);
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  Refresh();
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Refresh();
}

void TMenuItem::SetGlyph(const TImageList& images, int index) {
  images_ = &images;
  glyph_ = index;
  Refresh();
}

void TMenuItem::ActionChanged(const TAction& action) {
  caption_ = action.Caption();
  enabled_ = action.Enabled();
  Refresh();
}

void TMenuItem::Click() {
  if (Action()) {
    Action()->Execute();
  } else if (enabled_ && OnClick) {
    OnClick();
  }
}

void TMenuItem::MeasureGlyph(MEASUREITEMSTRUCT& measure) const {
  const int size = images_ ? images_->IconSize() : TImageList::Size;
  measure.itemWidth = static_cast<UINT>(size) + kGlyphGap;
  measure.itemHeight = static_cast<UINT>(size);
}

void TMenuItem::DrawGlyph(const DRAWITEMSTRUCT& draw) const {
  if (!images_) return;
  const bool disabled = draw.itemState & (ODS_GRAYED | ODS_DISABLED);
  HICON icon = disabled ? images_->DisabledIcon(glyph_) : images_->Icon(glyph_);
  if (!icon) return;
  const RECT& r = draw.rcItem;
  const int size = images_->IconSize();
  const int x = r.left + (r.right - r.left - static_cast<int>(kGlyphGap) - size) / 2;
  const int y = r.top + (r.bottom - r.top - size) / 2;
  ::DrawIconEx(draw.hDC, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
}

TPopupMenu::TPopupMenu(TContainer& owner, std::string name)
    : owner_(owner), name_(std::move(name)), menu_(::CreatePopupMenu()) {}

TPopupMenu::~TPopupMenu() {
  items_.clear();
  if (menu_) ::DestroyMenu(menu_);
}

TMenuItem* TPopupMenu::Add(std::string name) {
  const UINT id = kFirstId + static_cast<UINT>(items_.size());
  items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(*this, std::move(name), id)));
  return items_.back().get();
}

void TPopupMenu::AddSeparator() {
  ::AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
}

void TPopupMenu::SetTracker(Tracker t) {
  tracker() = std::move(t);
}

int TPopupMenu::TrackWithSystem(POINT screen) {
  const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD;
  const BOOL chosen =
      ::TrackPopupMenuEx(menu_, flags, screen.x, screen.y, owner_.Handle(), nullptr);
  return chosen ? static_cast<int>(chosen) - static_cast<int>(kFirstId) : -1;
}

void TPopupMenu::Popup(POINT screen) {
  for (const auto& item : items_)
    if (item->Action()) item->Action()->Update();
  const int chosen = tracker() ? tracker()(*this, screen) : TrackWithSystem(screen);
  if (chosen >= 0 && chosen < Count()) Item(chosen)->Click();
}

}  // namespace winui
