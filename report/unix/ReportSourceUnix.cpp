#include <limits.h>
#include <stdlib.h>

#include "core/globals.h"
#include "platform/files/unix/HostPathNoCase.h"
#include "platform/installation/Installation.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "report/FolderSource.h"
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
  if (!settings.windowsRoot) {
    // The embedded installation as it is: a report never creates it.
    const std::string folder = installation::embeddedFolder(settings);
    if (!files::isHostDirectory(folder))
      throw UnreadableInstallation({msg::id::ReportNoEmbedded, folder});
    settings.windowsRoot = folder;
    settings.windowsUser = std::string(installation::kEmbeddedUser);
  }
  return openFolderInstallation(std::move(settings), request.root.has_value());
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
