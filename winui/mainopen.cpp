// Unit main, continued: Open... and the switch to another installation, or back to this
// computer's registry.
#include "winui/main.h"

#include <exception>
#include <string>

#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/registry/RegistryBackend.h"
#include "winui/LiveRegistry.h"

void ActivateLiveRegistry(bool readOnly) {
  // This computer's registry, files and system, as activating an installation without a folder
  // gives them; refusals in the user's words over it.
  installation::Installation live;
  live.hives.readOnly = readOnly;
  installation::activate(live);
  reg::setActiveBackend(std::make_shared<winui::TLiveRegistry>(reg::activeBackendShared()));
}

namespace {

std::string messageOf(const std::exception& e) {
  const auto* error = dynamic_cast<const installation::InstallationError*>(&e);
  if (!error) return e.what();
  const std::string text = LangPlainText(error->id, error->s1, error->s2);
  return text.empty() ? std::string(e.what()) : text;
}

}  // namespace

void Tfrmmain::btnopenClick() {
  if (!ChooseInstallation) return;
  if (const auto chosen = ChooseInstallation(Handle())) OpenInstallation(*chosen);
}

bool Tfrmmain::OpenInstallation(const installation::Settings& settings) {
  std::optional<installation::Installation> next;
  if (settings.windowsRoot) {
    try {
      next = installation::locate(settings);
    } catch (const std::exception& e) {
      dialogs::service().showError(messageOf(e));
      return false;
    }
  }
  const std::optional<installation::Installation> previous = shown_;
  const bool previousReadOnly = shownReadOnly_;
  // Every page goes with the registry it shows; the tabs make theirs afresh when shown.
  for (auto& page : pages_) page.reset();
  reg::setActiveBackend(nullptr);  // the old hives closed
  try {
    if (next)
      ActivateInstallation(*next);
    else
      ActivateLiveRegistry(settings.readOnly);
    ReadGlobalVars();
    shown_ = next;
    shownReadOnly_ = settings.readOnly;
  } catch (const std::exception& e) {
    const std::string why = messageOf(e);
    try {
      if (previous)
        ActivateInstallation(*previous);
      else
        ActivateLiveRegistry(previousReadOnly);
      ReadGlobalVars();
    } catch (const std::exception&) {
    }
    FormCreate();
    KeepFocus();
    dialogs::service().showError(why);
    return false;
  }
  FormCreate();
  KeepFocus();
  return true;
}

void Tfrmmain::KeepFocus() {
  // The page that had the focus is gone: it is on Open... again, where the user left the window.
  HWND focus = ::GetFocus();
  if (!focus || !::IsWindow(focus)) btnopen->SetFocus();
}
