#include <windows.h>

#include "core/globals.h"
#include "platform/installation/Installation.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/win32/Win32Registry.h"
#include "report/FolderSource.h"
#include "report/ReportSource.h"

namespace report {

Header openInstallation(const SourceRequest& request) {
  if (request.root) {
    // A folder holding a Windows installation (an attached disk).
    installation::Settings settings;
    settings.windowsRoot = request.root;
    settings.windowsUser = request.user;
    return openFolderInstallation(std::move(settings), true);
  }
  if (request.user) throw UsageError(msg::id::ReportNoUserOnWindows);
  reg::setActiveBackend(std::make_shared<reg::ReadOnlyRegistry>(reg::makeWin32Registry()));
  try {
    InitGlobalVars();
  } catch (const std::exception& e) {
    closeInstallation();
    throw UnreadableInstallation(msg::messageOf(e));
  }
  Header h = activeInstallationHeader();
  h.ReadOnly = true;
  return h;
}

Header activeInstallationHeader() {
  Header h;
  if (const installation::Installation* inst = installation::current();
      inst && !inst->root.empty()) {
    h.Installation = inst->root;
    h.Profile = inst->userName;
    h.ReadOnly = inst->hives.readOnly;
    return h;
  }
  h.LiveRegistry = true;
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (::GetComputerNameA(name, &size)) h.Installation.assign(name, size);
  char user[256] = {};
  DWORD userSize = sizeof user;
  if (::GetEnvironmentVariableA("USERNAME", user, userSize) > 0) h.Profile = user;
  return h;
}

void closeInstallation() {
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
}

std::string resolvedFolder(const std::string& path) {
  char buffer[MAX_PATH] = {};
  const DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH) return {};
  return buffer;
}

}  // namespace report
