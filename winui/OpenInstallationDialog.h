#pragma once
// The dialog that opens another Windows installation (the Windows program): "This computer"
// (the live registry), the installations found on the drives, any folder chosen with Browse;
// then the chosen installation's profiles with a user hive, and whether to open it read-only.
// Modal over its owner, which has the focus back where it was when the dialog closes. What it
// offers and what is chosen is program/OpenInstallationChoice.h.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/OpenInstallationChoice.h"
#include "winui/Button.h"
#include "winui/CheckBox.h"
#include "winui/Form.h"
#include "winui/Label.h"
#include "winui/ListBox.h"

class TOpenInstallationDialog : public winui::TForm {
 public:
  TOpenInstallationDialog(HWND owner, program::OpenInstallationChoice choice);

  winui::TLabel* Label1 = nullptr;
  winui::TListBox* lbinstallations = nullptr;
  winui::TButton* btnbrowse = nullptr;
  winui::TLabel* lbreason = nullptr;  // why a folder chosen with Browse was not taken
  winui::TLabel* Label2 = nullptr;
  winui::TListBox* lbprofiles = nullptr;
  winui::TCheckBox* cbreadonly = nullptr;
  winui::TButton* btnok = nullptr;
  winui::TButton* btncancel = nullptr;

  const program::OpenInstallationChoice& Choice() const { return choice_; }
  // Takes a folder as Browse does once the user has picked it; false (the reason shown) when it
  // holds no Windows installation.
  bool AddFolder(const std::string& folder);

  // Asks the user for a folder (Browse); tests put their answer in its place.
  std::function<std::optional<std::string>(HWND owner)> PickFolder;

  // Shows the dialog over its owner (disabled meanwhile) until OK or Cancel: the settings chosen,
  // or nothing when cancelled.
  std::optional<installation::Settings> ShowModal();
  void Accept();  // OK, when a choice is complete
  void Cancel();

  // Escape cancels; Enter outside a button is OK.
  bool DialogKey(WPARAM key, bool ctrl, bool shift) override;

  static constexpr int DesignWidth = 440;
  static constexpr int DesignHeight = 400;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowEntries();
  void ShowProfiles();
  void UpdateOk();
  HWND owner_;
  program::OpenInstallationChoice choice_;
  bool done_ = false;
  bool accepted_ = false;
};

// The roots of the drives Windows has now ("C:\", "E:\"), from GetLogicalDriveStringsW.
std::vector<std::string> DriveRoots();
// The system's box for choosing a folder; nothing when cancelled.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& caption);

// Shows the dialog over `owner` for the installation shown now (`currentRoot` empty: the live
// registry): the settings chosen, or nothing.
std::optional<installation::Settings> ChooseInstallation(HWND owner, const std::string& currentRoot,
                                                         const std::string& currentUser,
                                                         bool readOnly);
