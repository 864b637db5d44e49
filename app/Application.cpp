#include "app/Application.h"

#include <exception>

#include "platform/dialogs/Dialogs.h"

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    dialogs::service().showError(e.what());
  } catch (...) {
    dialogs::service().showError("An unknown error occurred.");
  }
  return false;
}
