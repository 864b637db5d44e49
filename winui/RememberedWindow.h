#pragma once
// The Windows side of the remembered layout (pages/RememberedLayout.h): the main window's place
// and the column widths the user gave, read from the user's preferences once and stored when the
// main window closes. Off until the program turns it on, so that test windows leave the user's
// preferences alone.

#include "winui/Win32.h"

#include "pages/RememberedLayout.h"

namespace winui::rememberedwindow {

void Enable(bool on);
bool Enabled();
// The layout: read from the preferences the first time it is asked for while on; empty while off.
TRememberedLayout& Layout();
// Drops what was read, so that the next Layout() reads the preferences again.
void Forget();
// Writes the layout to the preferences (nothing while off). False when they could not be written.
bool Store();

// Puts `window` at its remembered place, fitted to the work area of the monitor it was on and at
// least the smallest size the window allows; without one it stays where it is. A hidden window
// stays hidden: ShowRemembered shows it as it was left (maximised or not).
void RestorePlace(HWND window);
void ShowRemembered(HWND window);
// Keeps `window`'s place (its normal place while maximised) in the layout.
void RememberPlace(HWND window);

}  // namespace winui::rememberedwindow
