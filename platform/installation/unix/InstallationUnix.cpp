#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/files/InstallationFiles.h"
#include "platform/files/ProgramData.h"
#include "platform/files/unix/HostPathNoCase.h"
#include "platform/installation/Installation.h"
#include "platform/installation/InstallationFinder.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/text/CaseFold.h"

namespace installation {

namespace fs = std::filesystem;

namespace {}  // namespace

InstallationError::InstallationError(msg::Id id, msg::Filler s1, msg::Filler s2)
    : msg::Error({id, s1, s2}),
      id(std::to_string(id.number())),
      s1(s1.message().english()),
      s2(s2.message().english()) {}

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// A setting of ours: set but empty is kept as empty, which is a mistake that locate() reports
// rather than a silent fall-back to the embedded installation.
std::optional<std::string> setting(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string joined(const std::string& root, const std::vector<std::string>& parts) {
  std::string shown = root;
  for (const auto& p : parts) shown += "/" + p;
  return shown;
}

// A hive the program needs: it must be a readable regular file. `missing` is the error for a
// hive that is not there.
std::string requireHive(const std::string& root, const std::vector<std::string>& parts,
                        const std::function<void(const std::string& shown)>& missing) {
  auto found = files::findPathNoCase(root, parts);
  if (!found) missing(joined(root, parts));
  // Written in place of its link's target: only a regular file of the installation itself.
  if (found) {
    const msg::Message refusal =
        files::installationFileRefusal(root, *found, files::FileKind::Regular);
    if (!refusal.empty()) throw InstallationError(msg::Id(23266), refusal);
  }
  struct stat st {};
  if (!found || ::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(found->c_str(), R_OK) != 0)
    throw InstallationError(msg::Id(23257), found.value_or(joined(root, parts)));
  return *found;
}

std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

const std::vector<std::string> kSoftware = {"Windows", "System32", "config", "SOFTWARE"};
const std::vector<std::string> kSystem = {"Windows", "System32", "config", "SYSTEM"};

std::vector<std::string> ntuserParts(const std::string& user) {
  return {"Users", user, "NTUSER.DAT"};
}
std::vector<std::string> usrclassParts(const std::string& user) {
  return {"Users", user, "AppData", "Local", "Microsoft", "Windows", "UsrClass.dat"};
}

// The profiles under "Users" that have a user hive.
std::vector<std::string> profilesWithHive(const std::string& root) {
  std::vector<std::string> names;
  for (const Profile& p : findProfiles(root)) names.push_back(p.name);
  return names;
}

}  // namespace

Settings settingsFromEnvironment() {
  Settings s{setting("FERROWICK_WINDOWS_ROOT"), setting("FERROWICK_WINDOWS_USER"),
             env("XDG_DATA_HOME"), env("HOME")};
  s.readOnly = setting("FERROWICK_READ_ONLY").value_or("") == "1";
  const std::string sample =
      files::programDataFolder(sysinfo::makePlatformSystemInfo()->programFolder()) +
      "sample-installation";
  if (files::isHostDirectory(sample)) s.sampleFolder = sample;
  return s;
}

std::string embeddedFolder(const Settings& s) {
  std::string base;
  if (s.dataHome && !s.dataHome->empty() && (*s.dataHome)[0] == '/')
    base = *s.dataHome;
  else if (s.home && !s.home->empty())
    base = *s.home + "/.local/share";
  else
    throw InstallationError(msg::Id(23258));
  return base + "/ferrowick/windows";
}

namespace {

// A new embedded installation as a copy of the sample: copied under a temporary name beside
// `root` and renamed into place, so that a failed copy never leaves half an installation.
void copySample(const std::string& sample, const std::string& root) {
  std::error_code ec;
  const fs::path target(root);
  fs::create_directories(target.parent_path(), ec);
  if (ec) throw InstallationError(msg::Id(23259), target.parent_path().string(), ec.message());
  const fs::path temp = target.parent_path() / (target.filename().string() + ".new");
  fs::remove_all(temp, ec);
  fs::copy(sample, temp, fs::copy_options::recursive, ec);
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    throw InstallationError(msg::Id(23260), root, ec.message());
  }
}

}  // namespace

void createEmbedded(const std::string& root, const std::optional<std::string>& sampleFolder) {
  std::error_code exists;
  if (sampleFolder && !fs::exists(root, exists) && !exists) copySample(*sampleFolder, root);
  const std::string user = kEmbeddedUser;
  const std::string profile = root + "/Users/" + user;
  std::error_code ec;
  for (const std::string& d :
       {root + "/Windows/System32/config", profile + "/AppData/Local/Microsoft/Windows",
        profile + "/AppData/Local/Temp", profile + "/AppData/Roaming", root + "/ProgramData",
        root + "/Program Files/Common Files"}) {
    fs::create_directories(d, ec);
    if (ec) throw InstallationError(msg::Id(23259), d, ec.message());
  }
  for (const std::string& hive :
       {root + "/Windows/System32/config/SOFTWARE", profile + "/NTUSER.DAT",
        profile + "/AppData/Local/Microsoft/Windows/UsrClass.dat"}) {
    if (fs::exists(hive, ec)) continue;
    try {
      reg::HiveRegistry::createEmptyHive(hive);
    } catch (const std::exception& e) {
      throw InstallationError(msg::Id(23261), hive, msg::messageOf(e));
    }
  }
}

Installation locate(const Settings& s) {
  Installation inst;
  if (s.windowsRoot && s.windowsRoot->empty()) throw InstallationError(msg::Id(23250));
  if (s.windowsRoot) {
    if (s.windowsUser && s.windowsUser->empty()) throw InstallationError(msg::Id(23251));
    inst.root = *s.windowsRoot;
    while (inst.root.size() > 1 && inst.root.back() == '/') inst.root.pop_back();
    struct stat st {};
    if (::stat(inst.root.c_str(), &st) != 0) throw InstallationError(msg::Id(23252), inst.root);
    if (!files::isHostDirectory(inst.root)) throw InstallationError(msg::Id(23253), inst.root);
    inst.hives.software = requireHive(inst.root, kSoftware, [&](const std::string& shown) {
      throw InstallationError(msg::Id(23254), inst.root, shown);
    });
    const auto names = profilesWithHive(inst.root);
    if (s.windowsUser) {
      inst.userName = *s.windowsUser;
      if (inst.userName.find('/') != std::string::npos || inst.userName == "." ||
          inst.userName == "..")
        throw InstallationError(msg::Id(23255), inst.userName);
    } else if (names.size() == 1) {
      inst.userName = names.front();
    } else {
      throw AmbiguousProfile(inst.root, names);
    }
    inst.hives.ntuser =
        requireHive(inst.root, ntuserParts(inst.userName), [&](const std::string& shown) {
          if (names.empty()) throw InstallationError(msg::Id(23265), shown);
          throw InstallationError(msg::Id(23256), shown, listed(names));
        });
  } else {
    inst.root = embeddedFolder(s);
    inst.userName = kEmbeddedUser;
    inst.embedded = true;
    createEmbedded(inst.root, s.sampleFolder);
    inst.hives.software = requireHive(inst.root, kSoftware, [&](const std::string& shown) {
      throw InstallationError(msg::Id(23257), shown);
    });
    inst.hives.ntuser = requireHive(
        inst.root, ntuserParts(inst.userName),
        [&](const std::string& shown) { throw InstallationError(msg::Id(23257), shown); });
  }
  inst.hives.readOnly = s.readOnly;
  // The SYSTEM hive is only read, for the code page, and only when it is the installation's own.
  if (auto system = files::findPathNoCase(inst.root, kSystem)) {
    const msg::Message refusal =
        files::installationFileRefusal(inst.root, *system, files::FileKind::Regular);
    if (!refusal.empty()) throw InstallationError(msg::Id(23266), refusal);
  }
  if (auto usrclass = files::findPathNoCase(inst.root, usrclassParts(inst.userName)))
    inst.hives.usrclass =
        requireHive(inst.root, usrclassParts(inst.userName), [](const std::string&) {});
  // The profile folder keeps the spelling that the tree uses.
  if (auto profile = files::findPathNoCase(inst.root, {"Users", inst.userName}))
    inst.userName = profile->substr(profile->rfind('/') + 1);
  return inst;
}

AmbiguousProfile::AmbiguousProfile(const std::string& root, std::vector<std::string> names)
    : InstallationError(msg::Id(names.empty() ? 23262 : 23263), root, listed(names)),
      profiles(std::move(names)) {}

namespace {
std::optional<Installation>& activeInstallation() {
  static std::optional<Installation> active;
  return active;
}
}  // namespace

const Installation* current() {
  const auto& active = activeInstallation();
  return active ? &*active : nullptr;
}

void activate(const Installation& given) {
  Installation inst = given;
  std::shared_ptr<reg::HiveRegistry> backend;
  try {
    backend = std::make_shared<reg::HiveRegistry>(inst.hives);
    inst.recoveredHives = backend->recoveredHives();
  } catch (const std::exception& e) {
    throw InstallationError(msg::Id(23264), msg::messageOf(e));
  }
  reg::setActiveBackend(backend);
  files::setInstallationRoot(inst.root);
  sysinfo::setActive(sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}));
  activeInstallation() = inst;
}

void deactivate() {
  activeInstallation().reset();
  reg::setActiveBackend(nullptr);
  files::setInstallationRoot("");
  sysinfo::setActive(nullptr);
}

Installation openFromEnvironment() {
  Installation inst = locate(settingsFromEnvironment());
  activate(inst);
  return inst;
}

}  // namespace installation
