#include "bench/support/WindowRuns.h"

#include <QApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/Application.h"
#include "app/main.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/ListingRuns.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/installation/Installation.h"
#include "platform/registry/RegistryBackend.h"
#include "qtui/QtDialogService.h"

namespace benchrun {

namespace {

using Clock = std::chrono::steady_clock;

class PhaseClock {
 public:
  void end(const char* phase) {
    const auto now = Clock::now();
    reportPhase(phase, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }

 private:
  Clock::time_point last_ = Clock::now();
};

// Ends the event loop once the window has painted for the first time.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

int showUntilPainted(QWidget& window, PhaseClock& clock) {
  FirstPaint watcher;
  window.installEventFilter(&watcher);
  window.show();
  const int rc = QApplication::exec();
  clock.end("painted");
  window.removeEventFilter(&watcher);
  return rc;
}

}  // namespace

int runProgramWindow(int argc, char** argv) {
  PhaseClock clock;
  if (!openInstallation()) return 1;
  clock.end("installation");
  int rc = 0;
  {
    TApplication app(argc, argv);
    dialogs::setService(std::make_shared<QtDialogService>());
    clock.end("application");
    {
      Tfrmmain frmmain;
      clock.end("window");
      reportMemory("listed");
      rc = showUntilPainted(frmmain, clock);
    }
    dialogs::setService(nullptr);
  }
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);  // the hives are let go here rather than at static destruction
  clock.end("closed");
  return rc;
}

int runEmptyTabWindow(int argc, char** argv) {
  PhaseClock clock;
  int rc = 0;
  {
    QApplication app(argc, argv);
    clock.end("application");
    {
      QTabWidget window;
      window.addTab(new QWidget, "Tab");
      window.resize(Tfrmmain::DesignWidth, Tfrmmain::DesignHeight);
      clock.end("window");
      rc = showUntilPainted(window, clock);
    }
  }
  clock.end("closed");
  return rc;
}

}  // namespace benchrun
