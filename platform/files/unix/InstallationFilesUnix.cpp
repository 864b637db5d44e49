#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/files/InstallationFiles.h"
#include "platform/files/ViewPaths.h"
#include "platform/files/unix/HostPathNoCase.h"
#include "platform/messages/MessageIds.h"
#include "platform/text/CaseFold.h"

namespace files {

namespace {

struct Root {
  std::string given;     // as set, without trailing delimiters
  std::string resolved;  // with its links resolved: what every resolved path must lie in
};

Root& rootSlot() {
  static Root root;
  return root;
}

// The path with every symbolic link resolved, or nothing when it does not exist.
std::optional<std::string> realPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out = real;
  std::free(real);
  return out;
}

bool isOneName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// What the outermost FolderCache alive has read; the interface thread is the only caller.
struct Folders {
  std::unordered_map<std::string, bool> isFolder;
  // Folder -> its entries by upper-case name, in the order they were read; none when it cannot
  // be read.
  std::unordered_map<std::string,
                     std::optional<std::unordered_map<std::string, std::vector<std::string>>>>
      entries;
};

std::unique_ptr<Folders>& folders() {
  static std::unique_ptr<Folders> f;
  return f;
}

bool statFolder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` named `name` from the folder's names as read once.
std::optional<std::string> cachedEntry(Folders& f, const std::string& dir,
                                       const std::string& name) {
  auto it = f.entries.find(dir);
  if (it == f.entries.end()) {
    std::optional<std::unordered_map<std::string, std::vector<std::string>>> names;
    if (DIR* d = ::opendir(dir.c_str())) {
      names.emplace();
      while (dirent* e = ::readdir(d)) (*names)[text::upperCase(e->d_name)].push_back(e->d_name);
      ::closedir(d);
    }
    it = f.entries.emplace(dir, std::move(names)).first;
  }
  if (!it->second) return std::nullopt;
  auto same = it->second->find(text::upperCase(name));
  if (same == it->second->end()) return std::nullopt;
  const auto& spellings = same->second;
  const bool exact = std::find(spellings.begin(), spellings.end(), name) != spellings.end();
  return dir + "/" + (exact ? name : spellings.front());
}

}  // namespace

FolderCache::FolderCache() : outermost_(!folders()) {
  if (outermost_) folders() = std::make_unique<Folders>();
}

FolderCache::~FolderCache() {
  if (outermost_) folders().reset();
}

bool isHostDirectory(const std::string& p) {
  Folders* f = folders().get();
  if (!f) return statFolder(p);
  auto it = f->isFolder.find(p);
  if (it == f->isFolder.end()) it = f->isFolder.emplace(p, statFolder(p)).first;
  return it->second;
}

std::optional<std::string> findEntryNoCase(const std::string& dir, const std::string& name) {
  if (Folders* f = folders().get()) return cachedEntry(*f, dir, name);
  std::string exact = dir + "/" + name;
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0) return exact;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (text::sameName(e->d_name, name)) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::optional<std::string> findPathNoCase(const std::string& root,
                                          const std::vector<std::string>& parts) {
  std::string path = root;
  for (const auto& part : parts) {
    if (!isHostDirectory(path)) return std::nullopt;
    auto next = findEntryNoCase(path, part);
    if (!next) return std::nullopt;
    path = *next;
  }
  return path;
}

void setWorkedOnInstallation(const std::string& hostFolder) {
  setInstallationRoot(hostFolder);
}

void setInstallationRoot(const std::string& hostFolder) {
  std::string r = hostFolder;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  rootSlot().given = r;
  rootSlot().resolved = r.empty() ? std::string() : realPath(r).value_or(r);
}

const std::string& installationRoot() {
  return rootSlot().given;
}

namespace {
// True when a path without links is the installation's root or lies below it.
bool withinRoot(const std::string& real) {
  const std::string& root = rootSlot().resolved;
  if (root.empty()) return false;
  if (real == root) return true;
  const std::string prefix = root == "/" ? root : root + "/";
  return real.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

bool insideInstallation(const std::string& hostPath) {
  auto real = realPath(hostPath);
  return real && withinRoot(*real);
}

std::optional<std::string> windowsPathOf(const std::string& hostPath) {
  const std::string& root = rootSlot().given;
  if (root.empty() || hostPath.compare(0, root.size() + 1, root + "/") != 0) return std::nullopt;
  std::string rest = hostPath.substr(root.size() + 1);
  for (char& c : rest) {
    if (c == '\\') return std::nullopt;  // no Windows path can name it
    if (c == '/') c = '\\';
  }
  return "C:\\" + rest;
}

std::optional<std::string> findFileInFolder(const std::string& folder, const std::string& name) {
  if (!isOneName(name)) return std::nullopt;
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  auto found = findEntryNoCase(dir, name);
  if (!found || !hostFileExists(*found)) return std::nullopt;
  return found;
}

namespace {

// The names of a path on drive C: as Windows resolves them before it looks anything up: "\" and
// "/" both separate, repeated separators and "." count for nothing, and ".." takes the name
// before it away. Nothing for another drive, a zero in the path, or a ".." above the drive's
// root, which leads out of the installation.
std::optional<std::vector<std::string>> windowsNames(const std::string& windowsPath) {
  if (windowsPath.size() < 3 || !(windowsPath[0] == 'C' || windowsPath[0] == 'c') ||
      windowsPath[1] != ':' || (windowsPath[2] != '\\' && windowsPath[2] != '/'))
    return std::nullopt;
  std::vector<std::string> parts;
  std::string current;
  auto take = [&]() -> bool {
    if (current == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!current.empty() && current != ".") {
      parts.push_back(current);
    }
    current.clear();
    return true;
  };
  for (std::size_t i = 3; i < windowsPath.size(); ++i) {
    const char c = windowsPath[i];
    if (c == '\0') return std::nullopt;
    if (c == '\\' || c == '/') {
      if (!take()) return std::nullopt;
    } else {
      current.push_back(c);
    }
  }
  if (!take()) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<std::string> resolveInstallationPath(const std::string& namedPath) {
  const std::string& root = rootSlot().given;
  if (root.empty()) return std::nullopt;
  const auto names = windowsNames(namedPath);
  if (!names) return std::nullopt;
  std::string normal = "C:";
  for (const auto& n : *names) normal += "\\" + n;
  if (names->empty()) normal += "\\";
  // The file that a program of the current registry view means by the path.
  const auto viewed = windowsNames(pathInCurrentView(normal));
  if (!viewed) return std::nullopt;
  const std::vector<std::string>& parts = *viewed;
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!isHostDirectory(path)) return std::nullopt;
    auto next = findEntryNoCase(path, parts[i]);
    if (!next) return std::nullopt;
    path = *next;
  }
  // A link may lead out of the installation (a folder link in "Program Files" to "/etc"): only
  // what lies inside it once every link is resolved is the installation's.
  auto real = realPath(path);
  if (!real || !withinRoot(*real)) return std::nullopt;
  return real;
}

bool hostFileExists(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// True when the path without links `real` is `root` (without links) or lies below it.
bool below(const std::string& real, const std::string& root) {
  if (real == root) return true;
  const std::string prefix = root == "/" ? root : root + "/";
  return real.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

msg::Message installationFileRefusal(const std::string& root, const std::string& hostPath,
                                     FileKind kind) {
  struct stat st {};
  if (::lstat(hostPath.c_str(), &st) != 0) return {};  // not there: the caller says so
  const auto real = realPath(hostPath);
  const auto realRoot = realPath(root);
  if (!real || ::stat(real->c_str(), &st) != 0) return {msg::id::LinkLeadsNowhere, hostPath};
  if (!realRoot || !below(*real, *realRoot))
    return {msg::id::LeadsOutOfInstallation, hostPath, *real};
  const bool right = kind == FileKind::Folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
  if (!right)
    return {kind == FileKind::Folder ? msg::id::NotAFolderNotUsed : msg::id::NotARegularFileNotUsed,
            hostPath};
  return {};
}

msg::Message dataFolderRefusal(const std::string& folder, const std::vector<std::string>& files) {
  const std::string& root = rootSlot().given;
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (root.empty() || path.compare(0, root.size() + 1, root + "/") != 0) return {};
  // Each part from the root down, so that a link half-way is found before anything is made
  // through it.
  for (std::size_t at = root.size() + 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const msg::Message why = installationFileRefusal(root, path.substr(0, at), FileKind::Folder);
    if (!why.empty()) return why;
  }
  for (const auto& name : files) {
    const msg::Message why = installationFileRefusal(root, path + "/" + name, FileKind::Regular);
    if (!why.empty()) return why;
  }
  return {};
}

bool installationFileExists(const std::string& windowsPath) {
  auto p = resolveInstallationPath(windowsPath);
  return p && hostFileExists(*p);
}

}  // namespace files
