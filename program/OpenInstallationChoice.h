#pragma once
// What the Windows program's open dialog offers and what the user has chosen in it, without a
// window: "This computer" (the live registry) first and chosen unless another installation is
// open, then the installations found on the drives and the folders added with Browse; the
// chosen installation's profiles with a user hive (the only one chosen at once); read-only.

#include <optional>
#include <string>
#include <vector>

#include "platform/installation/Installation.h"
#include "platform/installation/InstallationFinder.h"

namespace program {

class OpenInstallationChoice {
 public:
  struct Entry {
    std::string root;  // host folder of the installation's drive C:; empty for the live registry
    bool live() const { return root.empty(); }
  };

  // `found`: the installations on the drives (findInstallations); `currentRoot` and
  // `currentUser`: the installation open now, chosen with its profile (an empty root: the live
  // registry); `readOnly`: how it was opened.
  OpenInstallationChoice(const std::vector<std::string>& found, const std::string& currentRoot,
                         const std::string& currentUser, bool readOnly);

  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  // Chooses entry `index` (-1: none) and lists its profiles, the only one chosen.
  void Select(int index);
  // Adds a folder as Browse does and chooses it (one already listed is chosen again). Empty
  // when done, else the message why not: the folder is missing or holds no installation.
  std::string AddFolder(const std::string& folder);

  // The profiles of the chosen installation (none for the live registry: it is the user's
  // logged on now).
  const std::vector<installation::Profile>& Profiles() const { return profiles_; }
  int SelectedProfile() const { return profile_; }
  void SelectProfile(int index);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // The settings that open the choice (no windowsRoot: the live registry); nothing while a
  // folder has no profile chosen.
  std::optional<installation::Settings> Chosen() const;

 private:
  int IndexOf(const std::string& root) const;
  std::vector<Entry> entries_;
  std::vector<installation::Profile> profiles_;
  int selected_ = -1;
  int profile_ = -1;
  bool readOnly_ = false;
};

// A folder as the dialog lists it: without trailing separators, a root ("/", "E:\") as it is.
std::string ListedFolder(std::string folder);

}  // namespace program
