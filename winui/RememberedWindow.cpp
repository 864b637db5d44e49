#include "winui/RememberedWindow.h"

#include <optional>

#include "platform/prefs/UserPrefs.h"

namespace winui::rememberedwindow {
namespace {

bool enabled = false;
std::optional<TRememberedLayout>& current() {
  static std::optional<TRememberedLayout> layout;
  return layout;
}

}  // namespace

void Enable(bool on) {
  enabled = on;
  current().reset();
}

bool Enabled() {
  return enabled;
}

TRememberedLayout& Layout() {
  if (!current())
    current() = enabled ? TRememberedLayout::FromValues(userprefs::Read()) : TRememberedLayout();
  return *current();
}

void Forget() {
  current().reset();
}

bool Store() {
  if (!enabled) return false;
  return userprefs::Write(Layout().ToValues());
}

void RestorePlace(HWND window) {
  const std::optional<TWindowPlace>& saved = Layout().Window;
  if (!saved || !window) return;
  MINMAXINFO limits{};
  ::SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const int minWidth = static_cast<int>(limits.ptMinTrackSize.x);
  const int minHeight = static_cast<int>(limits.ptMinTrackSize.y);
  TWindowPlace place = *saved;
  const RECT wanted{place.Left, place.Top, place.Left + place.Width, place.Top + place.Height};
  // The monitor the window was on, or the nearest one left.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoA(::MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& a = monitor.rcWork;
    place = TRememberedLayout::FitToScreen(
        place, {a.left, a.top, a.right - a.left, a.bottom - a.top}, minWidth, minHeight);
  }
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ::GetWindowPlacement(window, &wp);
  wp.rcNormalPosition = {place.Left, place.Top, place.Left + place.Width, place.Top + place.Height};
  const bool visible = ::IsWindowVisible(window);
  wp.showCmd = !visible ? SW_HIDE : place.Maximized ? SW_MAXIMIZE : SW_SHOWNORMAL;
  ::SetWindowPlacement(window, &wp);
}

void ShowRemembered(HWND window) {
  const std::optional<TWindowPlace>& saved = Layout().Window;
  ::ShowWindow(window, saved && saved->Maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  ::UpdateWindow(window);
}

void RememberPlace(HWND window) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!window || !::GetWindowPlacement(window, &wp)) return;
  // The normal place, in workspace coordinates: the same as screen coordinates on a desktop
  // without a taskbar at the left or top; the difference is what SetWindowPlacement takes back.
  const RECT& r = wp.rcNormalPosition;
  if (r.right <= r.left || r.bottom <= r.top) return;
  Layout().Window =
      TWindowPlace{r.left, r.top, r.right - r.left, r.bottom - r.top, ::IsZoomed(window) != FALSE};
}

}  // namespace winui::rememberedwindow
