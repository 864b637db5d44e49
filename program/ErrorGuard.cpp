#include "program/ErrorGuard.h"

#include <exception>
#include <string>

#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/messages/MessageIds.h"

namespace program {

std::string UnknownErrorText() {
  return LangMessage(msg::id::UnknownError);
}

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    dialogs::service().showError(LangError(e));
  } catch (...) {
    dialogs::service().showError(UnknownErrorText());
  }
}

}  // namespace program
