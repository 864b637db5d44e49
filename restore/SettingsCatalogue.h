#pragma once
// The browser settings catalogue: the 22 Internet Explorer settings that the hijack restore page
// shows and can write back, with their current values, their restore values and the user's
// overrides under Restoreto. No widget needed: the Qt page and a native front end share it.

#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryBackend.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/RegistryView.h"

struct RestoreItem {
  RegRoot RootKey = 0;
  std::string KeyPath;      // from the root, beginning with a backslash
  std::string ValueName;    // empty: the key's default value
  std::string Description;  // language text
  std::string SettingName;  // language text; also the value name of its entry under Restoreto
  std::string CurrentValue;
  std::string RestoreValue;
  std::string DefaultValue;
  // On a 64-bit installation, the registry view the value is read and restored in: a machine
  // setting has a row in each view, since 32-bit and 64-bit Internet Explorer each read their own.
  // Default on a 32-bit installation, and for the user's settings, which both views share.
  reg::RegView View = reg::RegView::Default;
};

// One row of the catalogue: its record and its check state, which belongs to the row.
struct RestoreRow {
  RestoreItem Item;
  bool Checked = true;
  // The restore wrote this row's value since the tab was last read: CurrentValue still shows
  // what was read before.
  bool Written = false;
  // The row's place in the catalogue's fixed order, whatever order the list shows.
  int ListedAt = 0;
};

// Under HKEY_CURRENT_USER: the user's restore values, one REG_SZ per setting name.
inline constexpr const char* RestoreTargetsKey =
    "\\Software\\Harwenn\\Tollery\\Ferrowick\\Restoreto";

// The text a registry value shows as a setting: REG_SZ and REG_EXPAND_SZ as their text
// (unexpanded), up to the first terminating zero; a value of any other type in regedit's
// notation (dword:0000002a, hex:..., hex(7):...), its first 64 bytes at most, "..." after a cut;
// a missing value as empty text.
std::string SettingText(const std::optional<reg::RegValue>& value);

class TSettingsCatalogue {
 public:
  std::vector<RestoreRow> Rows;

  // Appends a checked row whose record holds these six texts; reads nothing.
  void AddSetting(RegRoot rootKey, const std::string& keyPath, const std::string& valueName,
                  const std::string& settingName, const std::string& description,
                  const std::string& defaultValue);
  // The 22 settings in their fixed order, named in the language in use. On a 64-bit installation
  // a machine setting stands twice, for the 32-bit and then the 64-bit view; both rows have the
  // same name and so share their entry under Restoreto.
  void BuildSettingsCatalogue();
  // CurrentValue of every row from the browser keys; a missing key or value gives empty text.
  void ReadCurrentValues();
  // RestoreValue of every row from Restoreto (created when missing). A setting without an entry,
  // or with an empty one, takes its default, which is stored as its entry; one whose entry is not
  // a string takes its default for this run, and the entry stays. When Restoreto cannot be opened
  // or written, the settings take their defaults and nothing is stored.
  void LoadRestoreTargets();
};
