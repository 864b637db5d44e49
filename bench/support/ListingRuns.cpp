#include "bench/support/ListingRuns.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/main.h"
#include "bench/support/ChildProcess.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/installation/Installation.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/RegistryBackend.h"
#include "qtui/AddonForm.h"

namespace benchrun {

namespace {

using Clock = std::chrono::steady_clock;

// The unit names of the add-on pages, by tab of the main window.
constexpr const char* kTabNames[] = {"bho",     "toolbar",   "explorerbar",
                                     "menuext", "extbutton", "activex"};

class Phases {
 public:
  void end(const std::string& phase) {
    const auto now = Clock::now();
    reportPhase(phase, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }

 private:
  Clock::time_point last_ = Clock::now();
};

void closeInstallation(Phases& phases) {
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
  phases.end("closed");
}

}  // namespace

bool openInstallation() {
  try {
    installation::openFromEnvironment();
    InitGlobalVars();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

int YesDialogs::messageBox(void*, const std::string&, const std::string&, unsigned) {
  return dialogs::IdYes;
}

bool YesDialogs::inputQuery(const std::string&, const std::string&, std::string&) {
  return true;
}

void YesDialogs::showError(const std::string& message) {
  std::fprintf(stderr, "error box: %s\n", message.c_str());
  failed = true;
}

std::vector<AddonPageEntry> addonPages() {
  std::vector<AddonPageEntry> out;
  const auto table = DefaultPageTable();
  for (int tab = 0; tab < static_cast<int>(std::size(kTabNames)); ++tab)
    if (tab < static_cast<int>(table.size()) && table[tab]) out.push_back({tab, kTabNames[tab]});
  return out;
}

std::vector<std::pair<RegRoot, std::string>> listedKeys(int tab) {
  const auto previous = reg::activeBackendShared();
  reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
  std::vector<std::pair<RegRoot, std::string>> keys;
  {
    std::unique_ptr<QWidget> made(DefaultPageTable()[tab](nullptr));
    if (auto* page = dynamic_cast<TAddonForm*>(made.get()))
      for (const auto& source : page->kind().Sources)
        keys.emplace_back(source.ReadRoot, source.KeyPath);
  }
  reg::setActiveBackend(previous);
  return keys;
}

int runPageListing(int argc, char** argv, int tab) {
  Phases phases;
  if (!openInstallation()) return 1;
  phases.end("installation");
  {
    QApplication app(argc, argv);
    phases.end("application");
    const auto table = DefaultPageTable();
    for (const auto& page : addonPages()) {
      if (tab >= 0 && page.tab != tab) continue;
      std::unique_ptr<QWidget> made(table[page.tab](nullptr));
      phases.end("list_" + page.name);
    }
  }
  closeInstallation(phases);
  return 0;
}

int runChange(int argc, char** argv, const std::string& change) {
  const bool block = change == "block", unblock = change == "unblock";
  if (!block && !unblock && change != "remove") {
    std::fprintf(stderr, "unknown change %s\n", change.c_str());
    return 2;
  }
  Phases phases;
  if (!openInstallation()) return 1;
  phases.end("installation");
  int rc = 0;
  {
    QApplication app(argc, argv);
    auto answers = std::make_shared<YesDialogs>();
    dialogs::setService(answers);
    phases.end("application");
    std::unique_ptr<QWidget> made(DefaultPageTable()[0](nullptr));
    auto* page = dynamic_cast<TAddonForm*>(made.get());
    phases.end("list");
    int row = -1;
    for (int i = 0; page && i < page->rows().count() && row < 0; ++i)
      if (page->rows().node(i).Blocked == unblock) row = i;
    if (row < 0) {
      std::fprintf(stderr, "no row to %s\n", change.c_str());
      rc = 1;
    } else {
      BackupPending = false;
      page->SelectRow(row);
      const int rows = page->rows().count();
      const std::string name = page->rows().node(row).KeyName;
      if (block || unblock)
        page->actblockExecute();
      else
        page->actdeleteExecute();
      phases.end(change);
      const bool done = block     ? page->rows().node(row).Blocked
                        : unblock ? !page->rows().node(row).Blocked
                                  : page->rows().count() == rows - 1;
      if (!done || answers->failed) {
        std::fprintf(stderr, "the change (%s of %s) was not made\n", change.c_str(), name.c_str());
        rc = 1;
      }
    }
    made.reset();
    dialogs::setService(nullptr);
  }
  closeInstallation(phases);
  return rc;
}

int runSnapshot() {
  Phases phases;
  if (!openInstallation()) return 1;
  phases.end("installation");
  int rc = 0;
  try {
    BackupBrowserKeys();
    phases.end("snapshot");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = 1;
  }
  closeInstallation(phases);
  return rc;
}

}  // namespace benchrun
