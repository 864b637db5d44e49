// Program entry of the Windows program: the guard against a second copy on the live registry,
// the live registry, the program-wide record and the dialog service first, then the main window
// and the message loop; the record is freed after the window is gone. A second start brings the
// first copy's window to the front and ends before it reads or writes anything.
// FERROWICK_WINDOWS_ROOT names the folder of another installation (an attached disk) instead:
// its hives are opened through the hive layer, whose folder locks keep a second copy off them.
#include "winui/Win32.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/win32/Win32Dialogs.h"
#include "platform/installation/Installation.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/win32/Win32Registry.h"
#include "winui/Application.h"
#include "winui/LiveRegistry.h"
#include "winui/RememberedWindow.h"
#include "winui/SingleInstance.h"
#include "winui/main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const bool folder = std::getenv("FERROWICK_WINDOWS_ROOT") != nullptr;
  std::unique_ptr<winui::TSingleInstance> instance;
  if (!folder) {
    instance = std::make_unique<winui::TSingleInstance>(winui::TSingleInstance::LiveRegistryName());
    if (!instance->First()) {
      instance->ActivateFirst();
      return 0;
    }
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  if (folder) {
    try {
      installation::openFromEnvironment();
    } catch (const std::exception& e) {
      ::MessageBoxA(nullptr, e.what(), "Ferrowick", MB_OK | MB_ICONERROR);
      return 1;
    }
  } else {
    auto live = std::make_shared<reg::Win32Registry>();
    const char* readOnly = std::getenv("FERROWICK_READ_ONLY");
    live->setOpenedReadOnly(readOnly && std::string(readOnly) == "1");
    // Refusals in the user's words (LiveRegistry.h) over the system's registry.
    reg::setActiveBackend(std::make_shared<winui::TLiveRegistry>(live));
  }
  try {
    InitGlobalVars();
  } catch (const std::exception& e) {
    ::MessageBoxA(nullptr, LangError(e).c_str(), "Ferrowick", MB_OK | MB_ICONERROR);
    FreeGlobalVars();
    return 1;
  }
  dialogs::setService(
      std::make_shared<dialogs::Win32DialogService>([] { return winui::Application().Title; }));

  int rc = 0;
  // Only the program itself keeps its window's layout in the user's preferences.
  winui::rememberedwindow::Enable(true);
  try {
    Tfrmmain frmmain;
    if (instance) instance->SetWindow(frmmain.Handle());
    winui::rememberedwindow::ShowRemembered(frmmain.Handle());
    rc = winui::Application().Run();
  } catch (const std::exception& e) {
    dialogs::service().showError(LangError(e));
    rc = 1;
  }
  dialogs::setService(nullptr);
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
  return rc;
}
