#include "winui/OpenInstallationDialog.h"

#include <shlobj.h>

#include "core/globals.h"
#include "winui/Application.h"
#include "winui/FocusOrder.h"

using namespace winui;

namespace {

RECT at(int x, int y, int w, int h) {
  return {x, y, x + w, y + h};
}

std::string narrow(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  return out;
}

std::wstring wide(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  out.resize(out.find(L'\0') == std::wstring::npos ? out.size() : out.find(L'\0'));
  return out;
}

// The user logged on now, whose hive the live registry shows.
std::string loggedOnUser() {
  wchar_t name[256] = {};
  DWORD size = 256;
  return ::GetUserNameW(name, &size) ? narrow(name) : std::string();
}

}  // namespace

TOpenInstallationDialog::TOpenInstallationDialog(HWND owner, program::OpenInstallationChoice choice)
    : TForm("frmopen", "TfrmOpenInstallation", {DesignWidth, DesignHeight}),
      owner_(owner && ::IsWindow(owner) ? owner : nullptr),
      choice_(std::move(choice)) {
  // A dialog of its owner: above it, without a task-bar entry of its own, neither minimised
  // nor maximised.
  HWND h = Handle();
  ::SetWindowLongA(h, GWL_STYLE,
                   ::GetWindowLongA(h, GWL_STYLE) & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  ::SetWindowLongA(h, GWL_EXSTYLE,
                   (::GetWindowLongA(h, GWL_EXSTYLE) & ~WS_EX_APPWINDOW) | WS_EX_DLGMODALFRAME |
                       WS_EX_CONTROLPARENT);
  if (owner_) {
    ::SetWindowLongPtrA(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
    // Centred over the owner.
    RECT o{}, r{};
    ::GetWindowRect(owner_, &o);
    ::GetWindowRect(h, &r);
    const LONG w = r.right - r.left, hh = r.bottom - r.top;
    ::SetWindowPos(h, nullptr, o.left + (o.right - o.left - w) / 2,
                   o.top + (o.bottom - o.top - hh) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  SetCaption(LangPlainText("23270"));

  // The order of making is the keyboard order.
  Label1 = Add<TLabel>("Label1", at(8, 8, 424, 16), akLeft | akTop | akRight, LangText("23271"));
  lbinstallations = Add<TListBox>("lbinstallations", at(8, 26, 424, 128), akLeft | akTop | akRight);
  btnbrowse = Add<TButton>("btnbrowse", at(8, 160, 90, 24), akLeft | akTop, LangText("23273"));
  lbreason = Add<TLabel>("lbreason", at(106, 160, 326, 42), akLeft | akTop | akRight, "", true);
  lbreason->SetVisible(false);
  Label2 = Add<TLabel>("Label2", at(8, 208, 424, 16), akLeft | akTop | akRight, LangText("23274"));
  lbprofiles = Add<TListBox>("lbprofiles", at(8, 226, 424, 108), akAll);
  cbreadonly =
      Add<TCheckBox>("cbreadonly", at(8, 340, 300, 20), akLeft | akBottom, LangText("23276"));
  btnok = Add<TButton>("btnok", at(268, 368, 78, 24), akRight | akBottom, LangText("23279"));
  btncancel =
      Add<TButton>("btncancel", at(354, 368, 78, 24), akRight | akBottom, LangText("23283"));
  ::SetWindowLongA(btnok->Handle(), GWL_STYLE,
                   ::GetWindowLongA(btnok->Handle(), GWL_STYLE) | BS_DEFPUSHBUTTON);

  cbreadonly->SetChecked(choice_.ReadOnly());
  ShowEntries();

  PickFolder = [](HWND owner) { return BrowseForFolder(owner, LangPlainText("23284")); };
  lbinstallations->OnChange = [this] {
    choice_.Select(lbinstallations->ItemIndex());
    lbreason->SetVisible(false);
    ShowProfiles();
  };
  lbprofiles->OnChange = [this] {
    choice_.SelectProfile(lbprofiles->ItemIndex());
    UpdateOk();
  };
  cbreadonly->OnClick = [this] { choice_.SetReadOnly(cbreadonly->Checked()); };
  btnbrowse->OnClick = [this] {
    if (!PickFolder) return;
    if (const auto folder = PickFolder(Handle())) AddFolder(*folder);
  };
  btnok->OnClick = [this] { Accept(); };
  btncancel->OnClick = [this] { Cancel(); };
}

void TOpenInstallationDialog::ShowEntries() {
  std::vector<std::string> lines;
  for (const auto& entry : choice_.Entries())
    lines.push_back(entry.live() ? LangPlainText("23278") : entry.root);
  lbinstallations->SetItems(lines);
  lbinstallations->SetItemIndex(choice_.Selected());
  ShowProfiles();
}

void TOpenInstallationDialog::ShowProfiles() {
  std::vector<std::string> lines;
  const int selected = choice_.Selected();
  const bool live = selected >= 0 && choice_.Entries()[static_cast<std::size_t>(selected)].live();
  if (live) {
    // The live registry is that of the user logged on now: nothing to choose.
    lines.push_back(LangPlainText("23285", loggedOnUser()));
  } else {
    for (const installation::Profile& p : choice_.Profiles())
      lines.push_back(LangPlainText("23275", p.name,
                                    p.lastWritten ? installation::shownTime(*p.lastWritten) : ""));
  }
  lbprofiles->SetItems(lines);
  lbprofiles->SetItemIndex(live ? -1 : choice_.SelectedProfile());
  lbprofiles->SetEnabled(!live);
  UpdateOk();
}

void TOpenInstallationDialog::UpdateOk() {
  btnok->SetEnabled(choice_.Chosen().has_value());
}

bool TOpenInstallationDialog::AddFolder(const std::string& folder) {
  const std::string why = choice_.AddFolder(folder);
  if (!why.empty()) {
    // The label shows "&&" as "&": a folder's name is shown as it is.
    std::string shown;
    for (char c : why) shown += c == '&' ? std::string("&&") : std::string(1, c);
    lbreason->SetCaption(shown);
    lbreason->SetVisible(true);
    return false;
  }
  lbreason->SetVisible(false);
  ShowEntries();
  return true;
}

std::optional<installation::Settings> TOpenInstallationDialog::ShowModal() {
  done_ = accepted_ = false;
  if (owner_) ::EnableWindow(owner_, FALSE);
  Show();
  ::SetForegroundWindow(Handle());
  ::SetActiveWindow(Handle());
  ::SetFocus(lbinstallations->Handle());
  while (!done_ && !Application().Terminated()) {
    Application().ProcessMessages();
    if (!done_ && !Application().Terminated()) ::WaitMessage();
  }
  // The owner is enabled before the dialog goes, so that Windows activates it again (and it
  // puts the focus back where it was).
  if (owner_) ::EnableWindow(owner_, TRUE);
  ::ShowWindow(Handle(), SW_HIDE);
  if (owner_) ::SetActiveWindow(owner_);
  if (!accepted_) return std::nullopt;
  return choice_.Chosen();
}

void TOpenInstallationDialog::Accept() {
  if (!choice_.Chosen()) return;
  accepted_ = true;
  done_ = true;
}

void TOpenInstallationDialog::Cancel() {
  accepted_ = false;
  done_ = true;
}

bool TOpenInstallationDialog::DialogKey(WPARAM key, bool ctrl, bool shift) {
  if (key == VK_ESCAPE && !ctrl && !shift) {
    Cancel();
    return true;
  }
  if (key == VK_RETURN && !ctrl) {
    HWND focus = ::GetFocus();
    const bool onButton = focus && (::SendMessageA(focus, WM_GETDLGCODE, 0, 0) &
                                    (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON));
    if (!onButton) {
      Accept();
      return true;
    }
  }
  return TForm::DialogKey(key, ctrl, shift);
}

LRESULT TOpenInstallationDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Cancel();
    return 0;
  }
  return TForm::WndProc(message, wParam, lParam);
}

std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  wchar_t buffer[512] = {};
  const DWORD length = ::GetLogicalDriveStringsW(511, buffer);
  if (length == 0 || length > 511) return roots;
  for (const wchar_t* drive = buffer; *drive; drive += wcslen(drive) + 1) {
    // Floppy and CD drives without a disk would only be slow to ask.
    const UINT type = ::GetDriveTypeW(drive);
    if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_REMOTE ||
        type == DRIVE_RAMDISK)
      roots.push_back(narrow(drive));
  }
  return roots;
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& caption) {
  const std::wstring title = wide(caption);
  BROWSEINFOW box{};
  box.hwndOwner = owner;
  box.lpszTitle = title.c_str();
  box.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&box);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const bool ok = ::SHGetPathFromIDListW(chosen, path);
  ::ILFree(chosen);
  if (!ok) return std::nullopt;
  return narrow(path);
}

std::optional<installation::Settings> ChooseInstallation(HWND owner, const std::string& currentRoot,
                                                         const std::string& currentUser,
                                                         bool readOnly) {
  TOpenInstallationDialog dialog(
      owner, program::OpenInstallationChoice(installation::findInstallations(DriveRoots()),
                                             currentRoot, currentUser, readOnly));
  return dialog.ShowModal();
}
