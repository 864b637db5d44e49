#pragma once
// The record behind every row of an add-on page, and the layout of the quarantine area.

#include <string>

#include "platform/registry/RegistryConstants.h"

struct AddonNode {
  // Root the registration belongs to while active; a blocked row keeps the root it came from.
  RegRoot RootKey = 0;
  // Key under which the registration stands now: the browser key, or the quarantine key.
  std::string KeyPath;
  std::string KeyName;    // registrations stored as keys
  std::string ValueName;  // registrations stored as values
  std::string DisplayName;
  std::string Publisher;
  std::string FilePath;  // as the registry states it
  bool Blocked = false;
  std::string Command;
  bool Damaged = false;
};

namespace quarantine {
// Under HKEY_CURRENT_USER: one subkey per kind, below it one per root (named by RootKeyName).
inline constexpr const char* Area = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked";
// The kind prefix: the quarantine key of a kind followed by a backslash.
inline std::string kindPrefix(const std::string& kind) {
  return std::string(Area) + "\\" + kind + "\\";
}
}  // namespace quarantine
