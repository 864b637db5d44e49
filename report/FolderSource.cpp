#include "report/FolderSource.h"

#include <memory>
#include <utility>

#include "core/globals.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "report/ReportSource.h"

namespace report {

namespace {

// The settings a message names are options here, and the profile is chosen with --user.
std::string inOptionWords(std::string why, bool fromOptions) {
  if (fromOptions) {
    for (const auto& [setting, option] :
         {std::pair<std::string, std::string>{"set FERROWICK_WINDOWS_USER", "give --user"},
          {"FERROWICK_WINDOWS_USER", "--user"},
          {"FERROWICK_WINDOWS_ROOT names", "--root names"}})
      for (std::size_t at = 0; (at = why.find(setting, at)) != std::string::npos;
           at += option.size())
        why.replace(at, setting.size(), option);
  }
  if (const auto at = why.find(": choose one."); at != std::string::npos)
    why.replace(at, 13, LangMessage(msg::Message(msg::id::ReportChooseWithUser)));
  return why;
}

}  // namespace

Header openFolderInstallation(installation::Settings settings, bool fromOptions) {
  settings.readOnly = true;
  installation::Installation inst;
  try {
    inst = installation::locate(settings);
    inst.hives.readOnly = true;
    installation::activate(inst);
  } catch (const std::exception& e) {
    throw UnreadableInstallation(msg::Message::value(inOptionWords(LangError(e), fromOptions)));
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

}  // namespace report
