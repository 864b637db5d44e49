// Windows: choosing an installation folder (another Windows on an attached disk, "E:\"). The
// folder and profile are checked as on Linux; opening its hive files through the hive layer is
// not in this build yet, so activate refuses a folder with a message that says so and the
// program stays on the registry it shows. An installation without a root is this computer's:
// its live registry, files and system.
#include <windows.h>

#include <cstdlib>

#include "platform/installation/Installation.h"
#include "platform/installation/InstallationFinder.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/win32/Win32Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/text/CaseFold.h"

namespace installation {

namespace {

std::optional<std::string> setting(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

std::optional<Installation>& activeInstallation() {
  static std::optional<Installation> active;
  return active;
}

}  // namespace

InstallationError::InstallationError(msg::Id id, msg::Filler s1, msg::Filler s2)
    : msg::Error({id, s1, s2}),
      id(std::to_string(id.number())),
      s1(s1.message().english()),
      s2(s2.message().english()) {}

AmbiguousProfile::AmbiguousProfile(const std::string& root, std::vector<std::string> names)
    : InstallationError(msg::Id(names.empty() ? 23262 : 23263), root, listed(names)),
      profiles(std::move(names)) {}

Settings settingsFromEnvironment() {
  Settings s{setting("FERROWICK_WINDOWS_ROOT"), setting("FERROWICK_WINDOWS_USER"), std::nullopt,
             std::nullopt};
  s.readOnly = setting("FERROWICK_READ_ONLY").value_or("") == "1";
  return s;
}

std::string embeddedFolder(const Settings&) {
  throw InstallationError(msg::Id(23250));
}

void createEmbedded(const std::string& root, const std::optional<std::string>&) {
  throw InstallationError(msg::Id(23259), root, std::string());
}

Installation locate(const Settings& s) {
  if (!s.windowsRoot || s.windowsRoot->empty()) throw InstallationError(msg::Id(23250));
  Installation inst;
  inst.root = *s.windowsRoot;
  while (inst.root.size() > 3 && (inst.root.back() == '\\' || inst.root.back() == '/'))
    inst.root.pop_back();
  const DWORD a = ::GetFileAttributesA(inst.root.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) throw InstallationError(msg::Id(23252), inst.root);
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) throw InstallationError(msg::Id(23253), inst.root);
  if (!holdsInstallation(inst.root))
    throw InstallationError(msg::Id(23254), inst.root, softwareHive(inst.root));
  inst.hives.software = softwareHive(inst.root);
  const std::vector<Profile> profiles = findProfiles(inst.root);
  std::vector<std::string> names;
  for (const Profile& p : profiles) names.push_back(p.name);
  const Profile* chosen = nullptr;
  if (s.windowsUser) {
    for (const Profile& p : profiles)
      if (text::sameName(p.name, *s.windowsUser)) chosen = &p;
    if (!chosen)
      throw InstallationError(
          msg::Id(23256), inst.root + "\\Users\\" + *s.windowsUser + "\\NTUSER.DAT", listed(names));
  } else if (profiles.size() == 1) {
    chosen = &profiles.front();
  } else {
    throw AmbiguousProfile(inst.root, names);
  }
  inst.userName = chosen->name;
  inst.hives.ntuser = chosen->hive;
  inst.hives.readOnly = s.readOnly;
  return inst;
}

const Installation* current() {
  const auto& active = activeInstallation();
  return active ? &*active : nullptr;
}

void activate(const Installation& inst) {
  if (inst.root.empty()) {
    auto live = std::make_shared<reg::Win32Registry>();
    live->setOpenedReadOnly(inst.hives.readOnly);
    reg::setActiveBackend(live);
    sysinfo::setActive(sysinfo::makePlatformSystemInfo());
    activeInstallation() = inst;
    return;
  }
  throw InstallationError(msg::Id(23286), inst.root);
}

// Only this computer's registry is made active here (activate refuses a folder): the record of
// an installation goes.
void deactivate() {
  activeInstallation().reset();
}

Installation openFromEnvironment() {
  Installation inst = locate(settingsFromEnvironment());
  activate(inst);
  return inst;
}

}  // namespace installation
