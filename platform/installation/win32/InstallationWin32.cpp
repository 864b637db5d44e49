// Windows: the installation is this computer's (the live registry) unless a folder holding another
// one is named (an attached disk, "E:\"); that one's hives are then opened through our own hive
// layer, with the same rules of finding and safety as on Linux.
#include <windows.h>

#include <cstdlib>
#include <functional>

#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/installation/InstallationFinder.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/win32/Win32Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/text/CaseFold.h"

namespace installation {

namespace {

// Paths are the program's 8-bit text (the ANSI code page), as the open dialog and the rest of the
// program give them; the W calls get UTF-16.
std::wstring wide(const std::string& path) {
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

std::string narrowIn(unsigned codePage, const std::wstring& text) {
  const int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
  return out;
}

std::string narrow(const std::wstring& text) {
  return narrowIn(CP_ACP, text);
}

// The folder in the program's 8-bit text (the ANSI code page), which the file lookups of the
// registry's paths and the system answers are in.
std::string programText(const std::string& path) {
  return narrowIn(CP_ACP, wide(path));
}

std::optional<std::string> setting(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string joined(const std::string& root, const std::vector<std::string>& parts) {
  std::string shown = root;
  for (const auto& p : parts) shown += (shown.empty() || shown.back() == '\\' ? "" : "\\") + p;
  return shown;
}

std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  return list;
}

// The entry `name` of `folder` as the folder spells it (Windows finds names without case), with
// its attributes; nothing when it is not there.
std::optional<std::string> entry(const std::string& folder, const std::string& name,
                                 DWORD& attributes) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/:*?\"<>|") != std::string::npos)
    return std::nullopt;
  WIN32_FIND_DATAW found{};
  const HANDLE find = ::FindFirstFileW(wide(joined(folder, {name})).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(find);
  attributes = found.dwFileAttributes;
  return joined(folder, {narrow(found.cFileName)});
}

// The path below `root` of `parts`, as the tree spells it; nothing when a part is missing.
std::optional<std::string> findPath(const std::string& root, const std::vector<std::string>& parts,
                                    DWORD& attributes) {
  std::string at = root;
  attributes = FILE_ATTRIBUTE_DIRECTORY;
  for (const std::string& part : parts) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    auto next = entry(at, part, attributes);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

std::string folded(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return text::upperCase(path);
}

// Why the file `path` may not be written in the installation at `root`: it is a link, or once
// every link on its way is resolved it lies outside the installation. Empty when it may.
msg::Message outsideRefusal(const std::string& root, const std::string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {msg::id::PathIsLink, path};
  std::string top = folded(reg::hive::realPath(root));
  if (top.empty() || top.back() != '\\') top += '\\';
  const std::string real = folded(reg::hive::realPath(path));
  if (real.compare(0, top.size(), top) != 0) return {msg::id::PathLeadsOut, path};
  return {};
}

// A hive the program needs: a regular file of the installation itself that can be read.
std::string requireHive(const std::string& root, const std::vector<std::string>& parts,
                        const std::function<void(const std::string& shown)>& missing) {
  DWORD attributes = 0;
  auto found = findPath(root, parts, attributes);
  if (!found) missing(joined(root, parts));
  if (found) {
    const msg::Message refusal = outsideRefusal(root, *found, attributes);
    if (!refusal.empty()) throw InstallationError(msg::Id(23266), refusal);
  }
  const HANDLE h =
      found && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
          ? ::CreateFileW(wide(*found).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
          : INVALID_HANDLE_VALUE;
  const bool readable = h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_DISK;
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (!readable) throw InstallationError(msg::Id(23257), found.value_or(joined(root, parts)));
  return *found;
}

const std::vector<std::string> kSoftware = {"Windows", "System32", "config", "SOFTWARE"};

std::vector<std::string> ntuserParts(const std::string& user) {
  return {"Users", user, "NTUSER.DAT"};
}
std::vector<std::string> usrclassParts(const std::string& user) {
  return {"Users", user, "AppData", "Local", "Microsoft", "Windows", "UsrClass.dat"};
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
  Settings s;
  s.windowsRoot = setting("FERROWICK_WINDOWS_ROOT");
  s.windowsUser = setting("FERROWICK_WINDOWS_USER");
  s.readOnly = setting("FERROWICK_READ_ONLY").value_or("") == "1";
  return s;
}

std::string embeddedFolder(const Settings&) {
  throw InstallationError(msg::Id(23250));
}

Installation locate(const Settings& s) {
  Installation inst;
  inst.hives.readOnly = s.readOnly;
  if (!s.windowsRoot) {
    // This computer: the live registry, its user the one running the program.
    if (auto user = setting("USERNAME")) inst.userName = *user;
    return inst;
  }
  if (s.windowsRoot->empty()) throw InstallationError(msg::Id(23250));
  if (s.windowsUser && s.windowsUser->empty()) throw InstallationError(msg::Id(23251));
  inst.root = *s.windowsRoot;
  for (char& c : inst.root)
    if (c == '/') c = '\\';
  while (inst.root.size() > 1 && inst.root.back() == '\\' && inst.root[inst.root.size() - 2] != ':')
    inst.root.pop_back();
  if (inst.root.size() == 2 && inst.root[1] == ':')
    inst.root += '\\';  // "E:" is E:'s current folder
  const DWORD attributes = ::GetFileAttributesW(wide(inst.root).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw InstallationError(msg::Id(23252), inst.root);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw InstallationError(msg::Id(23253), inst.root);
  inst.hives.software = requireHive(inst.root, kSoftware, [&](const std::string& shown) {
    throw InstallationError(msg::Id(23254), inst.root, shown);
  });
  std::vector<std::string> names;
  for (const Profile& p : findProfiles(inst.root)) names.push_back(p.name);
  if (s.windowsUser) {
    inst.userName = *s.windowsUser;
    if (inst.userName.find_first_of("\\/:") != std::string::npos || inst.userName == "." ||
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
  DWORD classes = 0;
  if (findPath(inst.root, usrclassParts(inst.userName), classes))
    inst.hives.usrclass =
        requireHive(inst.root, usrclassParts(inst.userName), [](const std::string&) {});
  // The profile folder keeps the spelling that the tree uses.
  DWORD profile = 0;
  if (auto folder = findPath(inst.root, {"Users", inst.userName}, profile))
    inst.userName = folder->substr(folder->find_last_of('\\') + 1);
  return inst;
}

const Installation* current() {
  const auto& active = activeInstallation();
  return active ? &*active : nullptr;
}

void activate(const Installation& given) {
  Installation inst = given;
  std::shared_ptr<reg::RegistryBackend> backend;
  if (inst.root.empty()) {
    auto live = std::make_shared<reg::Win32Registry>();
    live->setOpenedReadOnly(inst.hives.readOnly);
    backend = live;
  } else {
    try {
      auto hives = std::make_shared<reg::HiveRegistry>(inst.hives);
      inst.recoveredHives = hives->recoveredHives();
      backend = hives;
    } catch (const reg::RegistryError& e) {
      throw InstallationError(msg::Id(23264), e.message());
    } catch (const std::exception& e) {
      throw InstallationError(msg::Id(23264), std::string(e.what()));
    }
  }
  reg::setActiveBackend(backend);
  files::setWorkedOnInstallation(inst.root);
  sysinfo::setActive(inst.root.empty()
                         ? sysinfo::makePlatformSystemInfo()
                         : sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}));
  activeInstallation() = inst;
}

// The folder installation's hives are let go of (its folders unlocked); this computer's registry
// is the front end's to set again.
void deactivate() {
  const bool folder = activeInstallation() && !activeInstallation()->root.empty();
  activeInstallation().reset();
  if (folder) reg::setActiveBackend(nullptr);
  files::setWorkedOnInstallation("");
  sysinfo::setActive(sysinfo::makePlatformSystemInfo());
}

Installation openFromEnvironment() {
  Installation inst = locate(settingsFromEnvironment());
  activate(inst);
  return inst;
}

}  // namespace installation
