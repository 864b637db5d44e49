#pragma once
// The program's work on an installation, each run as a child process on the installation the
// environment names (FERROWICK_WINDOWS_ROOT), without the main window: listing add-on pages,
// blocking one browser helper object, writing the snapshot. Each reports its phases (see
// ChildProcess.h) and returns its exit code.

#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/RegistryConstants.h"

namespace benchrun {

// Opens the installation the environment names and the program-wide record, as the program's
// start does; false (said on stderr) when it cannot be opened.
bool openInstallation();

// Answers every question with Yes; an error box is said on stderr and fails the run.
class YesDialogs : public dialogs::DialogService {
 public:
  int messageBox(void*, const std::string&, const std::string&, unsigned) override;
  bool inputQuery(const std::string&, const std::string&, std::string&) override;
  void showError(const std::string& message) override;
  bool failed = false;
};

// The add-on pages of the main window's page table that exist in this build: tab index and a
// short name. New pages join by joining the table.
struct AddonPageEntry {
  int tab;
  std::string name;
};
std::vector<AddonPageEntry> addonPages();

// The keys the page of tab `tab` lists from (read root and key path of its sources), as the page
// itself gives them: the page is made once over an empty registry. Needs an application object.
std::vector<std::pair<RegRoot, std::string>> listedKeys(int tab);

// Creates (and so lists) the page of tab `tab`, or every add-on page when `tab` is -1.
// Phases: installation, application, list_<name> per page, closed.
int runPageListing(int argc, char** argv, int tab);

// A change of one browser helper object: "block" (its first active row), "unblock" (its first
// blocked row) or "remove" (its first active row).
// Lists the browser helper object page, selects the row and makes the change, the confirmation
// answered with Yes and no snapshot owed. Phases: installation, application, list, the change
// (by its name), closed. Fails when the row did not end up as the change leaves it.
int runChange(int argc, char** argv, const std::string& change);

// Writes the registry snapshot into the installation's backups folder. Phases: installation,
// snapshot, closed.
int runSnapshot();

}  // namespace benchrun
