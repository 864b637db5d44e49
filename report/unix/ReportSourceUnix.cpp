#include <limits.h>
#include <stdlib.h>

#include "core/globals.h"
#include "platform/files/unix/HostPathNoCase.h"
#include "platform/installation/Installation.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "report/ReportSource.h"

namespace report {

Header openInstallation(const SourceRequest& request) {
  installation::Settings settings = installation::settingsFromEnvironment();
  if (request.root) {
    settings.windowsRoot = request.root;
    settings.windowsUser = request.user;
  } else if (request.user) {
    settings.windowsUser = request.user;
  }
  installation::Installation inst;
  try {
    if (!settings.windowsRoot) {
      // The embedded installation as it is: a report never creates it.
      const std::string folder = installation::embeddedFolder(settings);
      if (!files::isHostDirectory(folder))
        throw UnreadableInstallation({msg::id::ReportNoEmbedded, folder});
      settings.windowsRoot = folder;
      settings.windowsUser = std::string(installation::kEmbeddedUser);
    }
    settings.readOnly = true;
    inst = installation::locate(settings);
    inst.hives.readOnly = true;
    installation::activate(inst);
  } catch (const std::exception& e) {
    // The settings the message names are options here.
    std::string why = LangError(e);
    if (request.root) {
      for (const auto& [setting, option] :
           {std::pair<std::string, std::string>{"set FERROWICK_WINDOWS_USER", "give --user"},
            {"FERROWICK_WINDOWS_USER", "--user"},
            {"FERROWICK_WINDOWS_ROOT names", "--root names"}})
        for (std::size_t at = 0; (at = why.find(setting, at)) != std::string::npos;
             at += option.size())
          why.replace(at, setting.size(), option);
    }
    // The profile is chosen with an option here.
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

Header activeInstallationHeader() {
  Header h;
  if (const installation::Installation* inst = installation::current()) {
    h.Installation = inst->root;
    h.Profile = inst->userName;
    h.ReadOnly = inst->hives.readOnly;
  }
  return h;
}

void closeInstallation() {
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
}

std::string resolvedFolder(const std::string& path) {
  char buffer[PATH_MAX] = {};
  if (!::realpath(path.c_str(), buffer)) return {};
  return buffer;
}

}  // namespace report
