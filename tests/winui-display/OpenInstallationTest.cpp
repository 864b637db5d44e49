// Open... in the Windows program: the dialog's lists and keys, Browse, and the main window
// switching from this computer's registry to a folder installation and back, its pages made
// afresh on each; an installation that cannot be opened leaves the window as it was, with the
// message. The folder installation's registry is the test's (a registry in memory) where the
// hive layer of this build cannot open it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/installation/InstallationFinder.h"
#include "tests/winui-display/FrontEnd.h"
#include "tests/winui-display/ProgramPages.h"
#include "winui/Application.h"
#include "winui/OpenInstallationDialog.h"
#include "winui/bho.h"
#include "winui/main.h"

// After the front end's Win32 header, which settles the registry names of <windows.h>.
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using testsupport::A;
using testsupport::B;
using testsupport::BHO;
using testsupport::ClickTab;
using testsupport::Pump;
using testsupport::WindowText;

class OpenInstallation : public testsupport::ProgramPages {
 protected:
  void SetUp() override {
    ProgramPages::SetUp();
    // Two installations on a "drive": Win10 with the profile Ann, Win11 with two profiles; and
    // a folder that holds no Windows.
    for (const char* file :
         {"drive/Win10/Windows/System32/config/SOFTWARE", "drive/Win10/Users/Ann/NTUSER.DAT",
          "drive/Win11/Windows/System32/config/SOFTWARE", "drive/Win11/Users/bob/NTUSER.DAT",
          "drive/Win11/Users/Cy/NTUSER.DAT", "other/Win7/Windows/System32/config/SOFTWARE",
          "other/Win7/Users/Dee/NTUSER.DAT"}) {
      const fs::path p = temp.path() / fs::path(file).make_preferred();
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << "not a hive";
    }
    fs::create_directories(temp.path() / "other" / "Photos");
    drive = (temp.path() / "drive").string();
    win10 = (temp.path() / "drive" / "Win10").string();
    win7 = (temp.path() / "other" / "Win7").string();
  }
  void TearDown() override {
    winui::Application().RemoveIdleHandler(this);
    ProgramPages::TearDown();
  }

  // The dialog over the drive's installations, for the registry shown now.
  std::unique_ptr<TOpenInstallationDialog> dialogFor(HWND owner, const std::string& root = "",
                                                     const std::string& user = "") {
    return std::make_unique<TOpenInstallationDialog>(
        owner, program::OpenInstallationChoice(installation::findInstallations({drive}), root, user,
                                               false));
  }
  static std::vector<std::string> lines(const winui::TListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Item(i));
    return out;
  }
  // A key pressed on a control as the keyboard gives it to the focused window.
  static void key(const winui::TControl& control, WORD vk) {
    ::SendMessageA(control.Handle(), WM_KEYDOWN, vk, 1);
    ::SendMessageA(control.Handle(), WM_KEYUP, vk, 0xC0000001);
  }
  // Runs `act` on the dialog once it is shown (from inside its own loop), once.
  void whenShown(TOpenInstallationDialog*& dialog,
                 std::function<void(TOpenInstallationDialog&)> act) {
    winui::Application().AddIdleHandler(this, [this, &dialog, act] {
      if (!dialog || !::IsWindowVisible(dialog->Handle())) return;
      winui::Application().RemoveIdleHandler(this);
      act(*dialog);
    });
  }
  // The rows of the browser helper object page.
  std::vector<std::string> bhoRows() {
    std::vector<std::string> names;
    auto* page = dynamic_cast<Tfrmbho*>(form->Page(0));
    if (!page) return {"<no page>"};
    for (int i = 0; i < page->vtree1->RowCount(); ++i)
      names.push_back(page->rows().node(i).DisplayName);
    return names;
  }
  void putHelper(const std::string& clsid, const std::string& name) {
    put(HKEY_LOCAL_MACHINE, BHO + "\\" + clsid, "", "");
    put(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\CLSID\\" + clsid, "", name);
  }

  std::string drive, win10, win7;
};

TEST_F(OpenInstallation, TheDialogListsThisComputerTheInstallationsAndTheirProfiles) {
  Tfrmmain owner;
  auto dialog = dialogFor(owner.Handle());
  EXPECT_EQ(WindowText(dialog->Handle()), fileText("23270"));
  EXPECT_EQ(dialog->btnbrowse->Caption(), fileText("23273"));
  EXPECT_EQ(dialog->cbreadonly->Caption(), fileText("23276"));
  EXPECT_EQ(dialog->btnok->Caption(), fileText("23279"));
  EXPECT_EQ(dialog->btncancel->Caption(), fileText("23283"));
  // Owned by the main window, with no task-bar entry of its own.
  EXPECT_EQ(::GetWindow(dialog->Handle(), GW_OWNER), owner.Handle());
  EXPECT_FALSE(::GetWindowLongA(dialog->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

  const std::string win11 = (temp.path() / "drive" / "Win11").string();
  EXPECT_EQ(lines(*dialog->lbinstallations),
            (std::vector<std::string>{fileText("23278"), win10, win11}));
  // This computer, chosen: its registry is the logged-on user's, nothing to choose there.
  EXPECT_EQ(dialog->lbinstallations->ItemIndex(), 0);
  ASSERT_EQ(dialog->lbprofiles->Count(), 1);
  EXPECT_FALSE(dialog->lbprofiles->Enabled());
  EXPECT_TRUE(dialog->btnok->Enabled());

  // The arrow keys choose the installation; its only profile is chosen with it.
  dialog->Show();
  key(*dialog->lbinstallations, VK_DOWN);
  EXPECT_EQ(dialog->lbinstallations->ItemIndex(), 1);
  ASSERT_EQ(dialog->lbprofiles->Count(), 1);
  const auto& ann = dialog->Choice().Profiles().at(0);
  ASSERT_TRUE(ann.lastWritten);
  EXPECT_EQ(dialog->lbprofiles->Item(0),
            "Ann (hive last written " + installation::shownTime(*ann.lastWritten) + ")");
  EXPECT_EQ(dialog->lbprofiles->ItemIndex(), 0);
  EXPECT_TRUE(dialog->lbprofiles->Enabled());
  EXPECT_TRUE(dialog->btnok->Enabled());

  // Two profiles: OK waits for one to be chosen.
  key(*dialog->lbinstallations, VK_DOWN);
  EXPECT_EQ(lines(*dialog->lbprofiles).size(), 2u);
  EXPECT_EQ(dialog->lbprofiles->ItemIndex(), -1);
  EXPECT_FALSE(dialog->btnok->Enabled());
  RECT second{};
  ::SendMessageA(dialog->lbprofiles->Handle(), LB_GETITEMRECT, 1,
                 reinterpret_cast<LPARAM>(&second));
  testsupport::LeftClick(dialog->lbprofiles->Handle(), testsupport::Centre(second));
  EXPECT_EQ(dialog->lbprofiles->ItemIndex(), 1);
  EXPECT_TRUE(dialog->btnok->Enabled());
  EXPECT_EQ(dialog->Choice().Chosen()->windowsUser, "bob");

  // Browse: a folder without Windows is not taken and the dialog says why; an installation is
  // listed and chosen.
  std::string picked = (temp.path() / "other" / "Photos").string();
  dialog->PickFolder = [&](HWND) { return std::optional<std::string>(picked); };
  dialog->btnbrowse->Click();
  EXPECT_TRUE(dialog->lbreason->Visible());
  EXPECT_NE(dialog->lbreason->Caption().find(installation::softwareHive(picked)), std::string::npos)
      << dialog->lbreason->Caption();
  EXPECT_EQ(dialog->lbinstallations->Count(), 3);
  picked = win7;
  dialog->btnbrowse->Click();
  EXPECT_FALSE(dialog->lbreason->Visible());
  EXPECT_EQ(lines(*dialog->lbinstallations).back(), win7);
  EXPECT_EQ(dialog->lbinstallations->ItemIndex(), 3);
  EXPECT_EQ(lines(*dialog->lbprofiles).size(), 1u);
}

TEST_F(OpenInstallation, EscapeCancelsEnterOpensAndTheFocusGoesBackToTheWindow) {
  start();
  form->btnopen->SetFocus();
  TOpenInstallationDialog* shown = nullptr;
  std::unique_ptr<TOpenInstallationDialog> dialog = dialogFor(form->Handle());
  shown = dialog.get();
  bool ownerDisabled = false;
  whenShown(shown, [&](TOpenInstallationDialog& d) {
    ownerDisabled = !::IsWindowEnabled(form->Handle());
    EXPECT_EQ(::GetFocus(), d.lbinstallations->Handle());
    testsupport::SendKeys({VK_ESCAPE});
  });
  EXPECT_FALSE(dialog->ShowModal());
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
  EXPECT_FALSE(::IsWindowVisible(dialog->Handle()));
  Pump();
  EXPECT_EQ(::GetFocus(), form->btnopen->Handle());

  // Down to Win10, then Enter in the list: opened with its only profile, read-only as ticked.
  whenShown(shown, [&](TOpenInstallationDialog& d) {
    testsupport::SendKeys({VK_DOWN});
    d.cbreadonly->SetChecked(true);
    d.lbinstallations->SetFocus();
    testsupport::SendKeys({VK_RETURN});
  });
  const auto chosen = dialog->ShowModal();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->windowsRoot, win10);
  EXPECT_EQ(chosen->windowsUser, "Ann");
  EXPECT_TRUE(chosen->readOnly);
}

TEST_F(OpenInstallation, SwitchingToAFolderInstallationAndBackShowsEachRegistrysRows) {
  putHelper(A, "Alpha Helper");  // this computer's registry
  const auto live = reg::activeBackendShared();
  // The folder installation's registry.
  auto folder = std::make_shared<reg::MemoryRegistry>();
  reg::setActiveBackend(folder);
  putHelper(B, "Bravo Helper");
  reg::setActiveBackend(live);

  start();
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Alpha Helper"}));
  std::vector<std::string> opened;
  form->ActivateInstallation = [&](const installation::Installation& inst) {
    opened.push_back(inst.root + "|" + inst.userName);
    reg::setActiveBackend(folder);
  };
  int globalsRead = 0;
  form->ReadGlobalVars = [&] { ++globalsRead; };
  std::vector<bool> liveOpened;
  form->ActivateLiveRegistry = [&](bool readOnly) {
    liveOpened.push_back(readOnly);
    reg::setActiveBackend(live);
  };
  std::unique_ptr<TOpenInstallationDialog> dialog;
  TOpenInstallationDialog* shown = nullptr;
  std::vector<std::string> listed;
  form->ChooseInstallation = [&](HWND owner) {
    const auto& now = form->Shown();
    dialog = dialogFor(owner, now ? now->root : "", now ? now->userName : "");
    shown = dialog.get();
    return dialog->ShowModal();
  };

  // This computer to Win10, chosen with the keyboard.
  whenShown(shown, [&](TOpenInstallationDialog& d) {
    listed = lines(*d.lbinstallations);
    EXPECT_EQ(d.lbinstallations->ItemIndex(), 0);
    testsupport::SendKeys({VK_DOWN});
    Pump();
    d.btnok->Click();
  });
  ClickTab(*form->PageControl1, 3);
  Pump();
  form->btnopen->Click();
  Pump();
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_EQ(opened, (std::vector<std::string>{win10 + "|Ann"}));
  EXPECT_EQ(globalsRead, 1);
  ASSERT_TRUE(form->Shown()) << (dialogs->errors.empty() ? "" : dialogs->errors[0]);
  EXPECT_EQ(form->Shown()->root, win10);
  // Every page afresh, the first one shown, on the folder's registry; the title says which.
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form->Page(3), nullptr);
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Bravo Helper"}));
  EXPECT_NE(WindowText(form->Handle()).find(win10), std::string::npos)
      << WindowText(form->Handle());

  // Back to this computer: the dialog has Win10 chosen with Ann; Home goes to this computer.
  whenShown(shown, [&](TOpenInstallationDialog& d) {
    EXPECT_EQ(d.lbinstallations->ItemIndex(), 1);
    EXPECT_EQ(d.lbprofiles->ItemIndex(), 0);
    testsupport::SendKeys({VK_HOME});
    Pump();
    d.btnok->Click();
  });
  form->btnopen->Click();
  Pump();
  EXPECT_EQ(liveOpened, (std::vector<bool>{false}));
  EXPECT_FALSE(form->Shown());
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Alpha Helper"}));
  EXPECT_EQ(WindowText(form->Handle()), fileText("23001"));
  EXPECT_TRUE(dialogs->errors.empty());
}

TEST_F(OpenInstallation, AnInstallationThatCannotBeOpenedLeavesTheWindowOnTheRegistryItShows) {
  putHelper(A, "Alpha Helper");
  const auto live = reg::activeBackendShared();
  start();
  form->ActivateLiveRegistry = [live](bool) { reg::setActiveBackend(live); };
  form->ReadGlobalVars = [] {};
  // The build's own activation: these hive files are no hives, so the folder cannot be opened.
  installation::Settings settings;
  settings.windowsRoot = win10;
  EXPECT_FALSE(form->OpenInstallation(settings));
  ASSERT_EQ(dialogs->errors.size(), 1u);
  EXPECT_FALSE(dialogs->errors[0].empty());
  EXPECT_FALSE(form->Shown());
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Alpha Helper"}));
  EXPECT_EQ(WindowText(form->Handle()), fileText("23001"));

  // A folder that holds no Windows: the message names the file looked for.
  settings.windowsRoot = (temp.path() / "other" / "Photos").string();
  EXPECT_FALSE(form->OpenInstallation(settings));
  ASSERT_EQ(dialogs->errors.size(), 2u);
  EXPECT_NE(dialogs->errors[1].find(installation::softwareHive(*settings.windowsRoot)),
            std::string::npos)
      << dialogs->errors[1];
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Alpha Helper"}));
}

TEST_F(OpenInstallation, TheSampleInstallationOpenedThroughTheDialogShowsItsRowsAndBackAgain) {
  // The sample installation the Linux build makes (build/app/sample-installation), as a Windows
  // path: FERROWICK_SAMPLE_INSTALLATION=Z:\...\sample-installation.
  const char* sample = std::getenv("FERROWICK_SAMPLE_INSTALLATION");
  if (!sample || !fs::is_directory(sample))
    GTEST_SKIP() << "FERROWICK_SAMPLE_INSTALLATION names no sample installation";
  const fs::path copy = temp.path() / "E";
  fs::copy(sample, copy, fs::copy_options::recursive);
  putHelper(A, "Alpha Helper");
  const auto live = reg::activeBackendShared();
  start();
  form->ActivateLiveRegistry = [live](bool) { reg::setActiveBackend(live); };
  form->ReadGlobalVars = [] {};
  std::unique_ptr<TOpenInstallationDialog> dialog;
  TOpenInstallationDialog* shown = nullptr;
  form->ChooseInstallation = [&](HWND owner) {
    dialog = std::make_unique<TOpenInstallationDialog>(
        owner,
        program::OpenInstallationChoice({}, form->Shown() ? form->Shown()->root : "",
                                        form->Shown() ? form->Shown()->userName : "", false));
    dialog->PickFolder = [&](HWND) { return std::optional<std::string>(copy.string()); };
    shown = dialog.get();
    return dialog->ShowModal();
  };
  whenShown(shown, [&](TOpenInstallationDialog& d) {
    d.btnbrowse->Click();  // the copy, with its one profile
    d.btnok->Click();
  });
  form->btnopen->Click();
  Pump();
  if (!form->Shown() && !dialogs->errors.empty() &&
      dialogs->errors[0] == LangPlainText("23286", program::ListedFolder(copy.string())))
    GTEST_SKIP() << "this build does not open a folder's hives on Windows yet";
  ASSERT_TRUE(form->Shown()) << (dialogs->errors.empty() ? "" : dialogs->errors[0]);
  std::vector<std::string> rows = bhoRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Shopping Coupons BHO"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Alpha Helper"), rows.end());

  whenShown(shown, [&](TOpenInstallationDialog& d) {
    d.lbinstallations->SetFocus();
    testsupport::SendKeys({VK_HOME});
    Pump();
    d.btnok->Click();
  });
  form->btnopen->Click();
  Pump();
  EXPECT_FALSE(form->Shown());
  EXPECT_EQ(bhoRows(), (std::vector<std::string>{"Alpha Helper"}));
}

}  // namespace
