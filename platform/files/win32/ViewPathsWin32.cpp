// Windows: the file system redirector already sends this 32-bit program to the 32-bit view's
// files; the 64-bit view's System32 files it reaches through Sysnative. On another installation
// (a folder holding its drive C:) the path is that folder's file (InstallationFiles.h), or none.

#include "platform/files/ViewPaths.h"

#include "platform/files/InstallationFiles.h"
#include "platform/registry/RegistryView.h"
#include "platform/registry/win32/Win32Registry.h"

namespace files {

std::string pathInCurrentView(const std::string& windowsPath) {
  // Never the live system's file of the same name: an empty path names no file.
  if (!installationRoot().empty()) return resolveInstallationPath(windowsPath).value_or("");
  const reg::RegView view = reg::currentView();
  if (view == reg::RegView::Default || !reg::windowsHasTwoViews()) return windowsPath;
  // A 64-bit build of this program is not redirected: it names the 32-bit files itself.
  if (sizeof(void*) == 8)
    return view == reg::RegView::Bits32 ? redirectedFor32Bit(windowsPath, windowsFolder())
                                        : windowsPath;
  return view == reg::RegView::Bits64 ? reachedFrom32Bit(windowsPath, windowsFolder())
                                      : windowsPath;
}

}  // namespace files
