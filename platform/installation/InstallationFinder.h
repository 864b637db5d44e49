#pragma once
// Finding Windows installations and their user profiles in a tree of host folders, for the
// dialog that opens an installation: no window needed. Names compare without regard to case, as
// Windows compares them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace installation {

// True when `folder` holds a Windows installation: Windows/System32/config/SOFTWARE is a
// regular file in it.
bool holdsInstallation(const std::string& folder);
// The file holdsInstallation looks for in `folder`, as a message names it: on Windows
// E:\Windows\System32\config\SOFTWARE; on Linux its names are matched without regard to case.
std::string softwareHive(const std::string& folder);

// The installations on the given volumes (mount points): each volume's own folder and each
// folder one level below it that holds one, in the volumes' order, each once.
std::vector<std::string> findInstallations(const std::vector<std::string>& mountPoints);

struct Profile {
  std::string name;  // the folder's name under Users, as the tree spells it
  std::string hive;  // its NTUSER.DAT
  // When Windows last wrote the hive, from its header (FILETIME ticks); else its file's time.
  std::optional<std::uint64_t> lastWritten;
};

// The profiles under Users that have a user hive (NTUSER.DAT, a regular file), sorted by name;
// Default, Default User, Public and All Users are left out, as no one logs on as them.
std::vector<Profile> findProfiles(const std::string& root);

// A FILETIME as local date and time, "2024-03-01 14:05".
std::string shownTime(std::uint64_t fileTime);

}  // namespace installation
