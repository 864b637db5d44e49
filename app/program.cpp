// Program entry: the Windows installation and the program-wide record first, then the application
// object and the main window; the record is freed after the window is gone.
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/Application.h"
#include "app/main.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/help/Help.h"
#include "platform/installation/Installation.h"
#include "qtui/HelpWindow.h"
#include "qtui/OpenInstallationDialog.h"
#include "qtui/ProgramIcon.h"
#include "qtui/QtDialogService.h"
#include "qtui/RememberedWindow.h"

namespace {

// The window takes no command line of its own; these two only print and end. The usage is the
// language file's lines 23780-23788, each indented as it stands in the list.
void printUsage() {
  // Before an installation (and with it the chosen language) is known: English.
  LoadDefaultLanguage();
  constexpr int kFirst = 23780, kLast = 23788;
  for (int id = kFirst; id <= kLast; ++id) {
    const int indent = id == 23784 ? 26 : id == 23783 || id == 23785 || id == 23786 ? 2 : 0;
    std::printf("%*s%s\n", indent, "", LangMessage(msg::Id(id)).c_str());
  }
}

// 0 or 1 when the command line asked only for the usage or the version (the exit status), -1
// to start the window.
int answerCommandLine(int argc, char** argv) {
  if (argc < 2) return -1;
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    printUsage();
    return 0;
  }
  if (first == "--version") {
    std::printf("ferrowick %s\n", FERROWICK_VERSION);
    return 0;
  }
  return -1;  // Qt's own options (-platform ...) and anything else: as before
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = answerCommandLine(argc, argv); answered >= 0) return answered;
  std::string startupError;
  std::optional<std::string> chooseProfileOf;  // an installation whose profile the user chooses
  try {
    installation::openFromEnvironment();
    InitGlobalVars();
  } catch (const installation::AmbiguousProfile& e) {
    chooseProfileOf = e.s1;
  } catch (const installation::InstallationError& e) {
    // Said in the language file's words; the installation, and so the chosen language, is not
    // known yet: English.
    LoadDefaultLanguage();
    startupError = LangMessage(e.message());
  } catch (const std::exception& e) {
    LoadDefaultLanguage();
    startupError = LangError(e);
  }

  TApplication app(argc, argv);
  app.setWindowIcon(qtui::programIcon());
  if (chooseProfileOf) {
    // Several profiles, or none, and none named: the open dialog, at that installation.
    LoadDefaultLanguage();
    TOpenInstallationDialog dialog(installation::settingsFromEnvironment(), nullptr);
    dialog.Select(*chooseProfileOf);
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) {
      FreeGlobalVars();
      return 1;
    }
    try {
      installation::activate(installation::locate(*dialog.Chosen()));
      InitGlobalVars();
    } catch (const installation::InstallationError& e) {
      LoadDefaultLanguage();
      startupError = LangMessage(e.message());
    } catch (const std::exception& e) {
      startupError = LangError(e);
    }
  }
  if (!startupError.empty()) {
    std::fprintf(stderr, "ferrowick: %s\n", startupError.c_str());
    QMessageBox::critical(nullptr, "Ferrowick", QString::fromStdString(startupError));
    FreeGlobalVars();
    return 1;
  }
  dialogs::setService(std::make_shared<QtDialogService>());
  help::setOpener(qtui::showHelpWindow);
  // The window opens where the user left it, and the lists keep the widths the user gave.
  rememberedwindow::Enable(true);

  int rc = 0;
  {
    Tfrmmain frmmain;
    frmmain.show();
    rc = app.exec();
  }
  help::setOpener({});
  dialogs::setService(nullptr);
  FreeGlobalVars();
  return rc;
}
