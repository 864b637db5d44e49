#include <windows.h>

#include "core/globals.h"
#include "platform/installation/Installation.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/win32/Win32Registry.h"
#include "report/ReportSource.h"

namespace report {

namespace {

// A folder holding a Windows installation (an attached disk): its hives through the hive layer,
// opened read-only.
Header openFolder(const SourceRequest& request) {
  installation::Settings settings;
  settings.windowsRoot = request.root;
  settings.windowsUser = request.user;
  settings.readOnly = true;
  installation::Installation inst;
  try {
    inst = installation::locate(settings);
    inst.hives.readOnly = true;
    installation::activate(inst);
  } catch (const std::exception& e) {
    // The settings the message names are options here.
    std::string why = LangError(e);
    for (const auto& [setting, option] :
         {std::pair<std::string, std::string>{"set FERROWICK_WINDOWS_USER", "give --user"},
          {"FERROWICK_WINDOWS_USER", "--user"},
          {"FERROWICK_WINDOWS_ROOT names", "--root names"}})
      for (std::size_t at = 0; (at = why.find(setting, at)) != std::string::npos;
           at += option.size())
        why.replace(at, setting.size(), option);
    if (const auto at = why.find(": choose one."); at != std::string::npos)
      why.replace(at, 13, LangMessage(msg::Message(msg::id::ReportChooseWithUser)));
    throw UnreadableInstallation(msg::Message::value(why));
  }
  reg::setActiveBackend(std::make_shared<reg::ReadOnlyRegistry>(reg::activeBackendShared()));
  try {
    InitGlobalVars();
  } catch (const std::exception& e) {
    closeInstallation();
    throw UnreadableInstallation(msg::messageOf(e));
  }
  Header h;
  h.Installation = inst.root;
  h.Profile = inst.userName;
  h.ReadOnly = true;
  return h;
}

}  // namespace

Header openInstallation(const SourceRequest& request) {
  if (request.root) return openFolder(request);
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
