#pragma once
// Unit main of the Windows program: the main window with the program's tabs (program/Tabs.h),
// Help and Close, laid out as program/MainWindowDesign.h gives it, Open... for another
// installation, and the keys that save the report and copy a row.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "platform/installation/Installation.h"
#include "program/MainWindowDesign.h"
#include "winui/Button.h"
#include "winui/Form.h"
#include "winui/PageControl.h"
#include "winui/PageTable.h"

// This computer's registry made the one the program works on, as the program starts with it
// (refusals in the user's words; `readOnly`: every change refused).
void ActivateLiveRegistry(bool readOnly);

class Tfrmmain : public winui::TForm {
 public:
  explicit Tfrmmain(std::vector<TPageFactory> pageTable = DefaultPageTable());
  ~Tfrmmain() override;

  winui::TPageControl* PageControl1 = nullptr;
  std::vector<winui::TTabSheet*> TabSheets;  // in tab order
  winui::TButton* btnhelp = nullptr;
  winui::TButton* btnclose = nullptr;
  winui::TButton* btnopen = nullptr;  // opens another Windows installation

  // Asks which installation to open (the open dialog; tests put their answer in its place).
  std::function<std::optional<installation::Settings>(HWND owner)> ChooseInstallation;
  // Make a folder installation, or this computer's registry, the one the program works on
  // (tests give theirs).
  std::function<void(const installation::Installation&)> ActivateInstallation =
      installation::activate;
  std::function<void(bool readOnly)> ActivateLiveRegistry;
  // Reads the program-wide record afresh from the registry just opened (tests keep theirs).
  std::function<void()> ReadGlobalVars = InitGlobalVars;

  void FormCreate();
  void PageControl1Change(winui::TControl* sender);
  void btnhelpClick();
  void btncloseClick();
  void btnopenClick();
  // Closes every page, lets go of the registry shown now and opens the one of `settings` (no
  // windowsRoot: this computer's), its pages afresh. False, with the registry as it was, when
  // it cannot be opened (the message says why).
  bool OpenInstallation(const installation::Settings& settings);
  // The folder installation shown; nothing while it is this computer's registry.
  const std::optional<installation::Installation>& Shown() const { return shown_; }
  // Saves the report of every tab in the form the file's extension names (Ctrl+S).
  void SaveReport();
  // Puts the selected row's line of the report's text form on the clipboard (Ctrl+C on a list);
  // false when the focus is on no page's list.
  bool CopyRow();

  // After the user's change of tab the focus is in the shown page (its list), so that no key
  // reaches the page just hidden; on an empty tab it is on the tab strip.
  void FocusShownPage();

  // The page docked in tab `index`, or null.
  winui::TForm* Page(int index) const;
  // F5: every page opened so far reads the registry again.
  void RefreshPages();

  // Ctrl+Tab and Ctrl+Shift+Tab move between the tabs while the focus is on the tab control or
  // on its page; Ctrl+S saves the report; Ctrl+C on a page's list copies its selected row; F5
  // reads the pages again.
  bool DialogKey(WPARAM key, bool ctrl, bool shift) override;

  // The client size the window is designed for.
  static constexpr int DesignWidth = program::MainWindowDesign::ClientSize.Width;
  static constexpr int DesignHeight = program::MainWindowDesign::ClientSize.Height;

 protected:
  // Closing keeps the window's place and the column widths in the user's preferences (when the
  // program remembers its layout: winui/RememberedWindow.h).
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void KeepFocus();
  std::vector<TPageFactory> pageTable_;
  std::vector<std::unique_ptr<winui::TForm>> pages_;
  std::optional<installation::Installation> shown_;
  bool shownReadOnly_ = false;
};
