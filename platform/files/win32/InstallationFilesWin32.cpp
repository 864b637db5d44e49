// Windows: the live system's files are used as the registry names them. When the program works
// on another installation (a folder such as "E:\" holding an attached disk's drive C:), its
// drive C: is that folder: a path is resolved there, as on Linux, and what lies outside it once
// every link is resolved is not the installation's.
#include <windows.h>

#include <cctype>
#include <vector>

#include "platform/files/InstallationFiles.h"
#include "platform/files/ViewPaths.h"
#include "platform/registry/RegistryView.h"

namespace files {

namespace {
bool isFile(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of the other installation's drive C: ("E:\", "D:\images\pc1"); empty for the live
// system.
std::string& rootSlot() {
  static std::string root;
  return root;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The folder with one trailing delimiter.
std::string asFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The path with every link resolved; nothing when it does not exist.
std::optional<std::string> finalPath(const std::string& path) {
  const HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  char buffer[4096] = {};
  const DWORD n = ::GetFinalPathNameByHandleA(h, buffer, sizeof buffer, VOLUME_NAME_DOS);
  ::CloseHandle(h);
  if (n == 0 || n >= sizeof buffer) return std::nullopt;
  std::string out(buffer, n);
  if (out.rfind("\\\\?\\UNC\\", 0) == 0)
    out = "\\\\" + out.substr(8);
  else if (out.rfind("\\\\?\\", 0) == 0)
    out = out.substr(4);
  return out;
}

bool withinRoot(const std::string& real) {
  const auto root = finalPath(rootSlot());
  if (!root) return false;
  const std::string top = upper(asFolder(*root));
  const std::string path = upper(real);
  return path.compare(0, top.size(), top) == 0 || upper(asFolder(real)) == top;
}

// The names of a path on drive C: with "." and ".." taken; nothing for another drive, a path
// that climbs out of the drive, or a zero byte.
std::optional<std::vector<std::string>> driveCNames(const std::string& path) {
  if (path.size() < 3 || !(path[0] == 'C' || path[0] == 'c') || path[1] != ':' ||
      (path[2] != '\\' && path[2] != '/'))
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
  for (std::size_t i = 3; i < path.size(); ++i) {
    const char c = path[i];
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

std::string joined(const std::vector<std::string>& parts) {
  std::string out = "C:";
  for (const auto& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  return out;
}

// The host path of a drive C: path of the other installation, as a program of the current view
// means it (its files lie as Windows keeps them, so a 32-bit program's System32 is SysWOW64).
std::optional<std::string> inFolderInstallation(const std::string& namedPath) {
  const auto names = driveCNames(namedPath);
  if (!names) return std::nullopt;
  std::string normal = joined(*names);
  if (reg::currentView() == reg::RegView::Bits32)
    normal = redirectedFor32Bit(normal, windowsFolder());
  const auto viewed = driveCNames(normal);
  if (!viewed) return std::nullopt;
  std::string path = asFolder(rootSlot());
  for (std::size_t i = 0; i < viewed->size(); ++i) path += (i ? "\\" : "") + (*viewed)[i];
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  const auto real = finalPath(path);
  if (!real || !withinRoot(*real)) return std::nullopt;
  return real;
}

}  // namespace

// Tests and the Linux program set drive C: this way; this computer's files stay its own.
void setInstallationRoot(const std::string&) {}

void setWorkedOnInstallation(const std::string& hostFolder) {
  rootSlot() = hostFolder;
}

const std::string& installationRoot() {
  return rootSlot();
}

// Paths are taken as a program of the current registry view means them (ViewPaths.h).
std::optional<std::string> resolveInstallationPath(const std::string& namedPath) {
  if (!rootSlot().empty()) return inFolderInstallation(namedPath);
  const std::string windowsPath = pathInCurrentView(namedPath);
  if (GetFileAttributesA(windowsPath.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return windowsPath;
}

bool insideInstallation(const std::string& hostPath) {
  if (rootSlot().empty()) return true;
  const auto real = finalPath(hostPath);
  return real && withinRoot(*real);
}

std::optional<std::string> windowsPathOf(const std::string& hostPath) {
  if (rootSlot().empty()) return hostPath;
  const std::string top = asFolder(rootSlot());
  if (hostPath.size() < top.size() || upper(hostPath.substr(0, top.size())) != upper(top))
    return std::nullopt;
  std::string rest = hostPath.substr(top.size());
  for (char& c : rest)
    if (c == '/') c = '\\';
  return "C:\\" + rest;
}

bool installationFileExists(const std::string& windowsPath) {
  if (!rootSlot().empty()) {
    const auto p = inFolderInstallation(windowsPath);
    return p && isFile(*p);
  }
  return isFile(pathInCurrentView(windowsPath));
}

bool hostFileExists(const std::string& hostPath) {
  return isFile(hostPath);
}

// The live system's own folders: nothing to refuse.
msg::Message installationFileRefusal(const std::string&, const std::string&, FileKind) {
  return {};
}

msg::Message dataFolderRefusal(const std::string&, const std::vector<std::string>&) {
  return {};
}

std::optional<std::string> findFileInFolder(const std::string& folder, const std::string& name) {
  // Windows finds file names without regard to case itself.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/:") != std::string::npos)
    return std::nullopt;
  const std::string path = folder + name;
  if (!isFile(path)) return std::nullopt;
  return path;
}

FolderCache::FolderCache() : outermost_(false) {}

FolderCache::~FolderCache() = default;

}  // namespace files
