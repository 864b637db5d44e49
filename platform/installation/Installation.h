#pragma once
// Linux: the Windows installation the program works on, laid out as a directory tree whose root
// stands for drive C:. By default an embedded installation in the user's data folder, created on
// first start as a copy of the sample installation built with the program (or with empty hives
// when there is none); FERROWICK_WINDOWS_ROOT names a mounted installation instead, and
// FERROWICK_WINDOWS_USER the profile under "Users" (needed when there is more than one).
// Windows: this computer's own installation (the live registry; an Installation whose root is
// empty) unless FERROWICK_WINDOWS_ROOT names the folder of another one (an attached disk, "E:\"),
// found by the same rules and opened through the same hive layer. There is no embedded
// installation on Windows (embeddedFolder raises, createEmbedded is Linux's only).

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/messages/Message.h"
#include "platform/registry/HiveRegistry.h"

namespace installation {

// The installation could not be used; the message says which file or setting is at fault and
// what to do. It is the language text `id` with "%s" and "%s2" filled by `s1` and `s2`; what()
// holds the English text, for where no language table is loaded.
class InstallationError : public msg::Error {
 public:
  explicit InstallationError(msg::Id id, msg::Filler s1 = std::string(),
                             msg::Filler s2 = std::string());
  const std::string id, s1, s2;  // s1 and s2 in English
};

// The installation has no user profile with a hive, or several, and none was named: the open
// dialog lets the user choose. `profiles`: those with a hive.
class AmbiguousProfile : public InstallationError {
 public:
  AmbiguousProfile(const std::string& root, std::vector<std::string> profiles);
  const std::vector<std::string> profiles;
};

struct Installation {
  std::string root;      // host folder of drive C:
  std::string userName;  // profile folder under "Users"
  // Hives Windows had left dirty, shown with their transaction logs' changes when activated
  // ("NTUSER.DAT (NTUSER.DAT.LOG1)").
  std::vector<std::string> recoveredHives = {};
  bool embedded = false;
  reg::HiveFiles hives;  // hives.readOnly: opened read-only at the user's request
};

// The settings that choose the installation, as the environment holds them.
struct Settings {
  std::optional<std::string> windowsRoot;  // FERROWICK_WINDOWS_ROOT
  std::optional<std::string> windowsUser;  // FERROWICK_WINDOWS_USER
  std::optional<std::string> dataHome;     // XDG_DATA_HOME
  std::optional<std::string> home;         // HOME
  // The sample installation a new embedded installation starts as: "sample-installation" beside
  // the executable. Nothing: the embedded installation starts with empty hives.
  std::optional<std::string> sampleFolder = std::nullopt;
  // FERROWICK_READ_ONLY=1: the installation is opened read-only.
  bool readOnly = false;
};
Settings settingsFromEnvironment();

// The folder of the embedded installation: <data home>/ferrowick/windows.
std::string embeddedFolder(const Settings& settings);
// The profile name of the embedded installation.
constexpr const char* kEmbeddedUser = "User";

// Creates the embedded installation at `root`. When `root` does not exist yet and a sample
// folder is given, the installation starts as a copy of the sample (made whole under another
// name, then renamed into place). Otherwise whatever is missing is created (folders and empty
// hives); an existing installation is never overwritten.
void createEmbedded(const std::string& root,
                    const std::optional<std::string>& sampleFolder = std::nullopt);

// Chooses the installation and checks that its hives are there and readable.
Installation locate(const Settings& settings);

// Opens the hives and makes the installation the one the program works on: the registry backend,
// the root of drive C: and the system information. Raises InstallationError.
void activate(const Installation& inst);

// Undoes activate: no installation is current, and the registry backend, the root of drive C:
// and the system information are the ones of no installation.
void deactivate();

// locate + activate for the settings in the environment.
Installation openFromEnvironment();

// The installation made active last, if any (the main window names it in its title).
const Installation* current();

}  // namespace installation
