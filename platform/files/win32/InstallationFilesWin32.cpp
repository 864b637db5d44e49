#include <windows.h>

#include "platform/files/InstallationFiles.h"
#include "platform/files/ViewPaths.h"

namespace files {

namespace {
bool isFile(const std::string& p) {
  DWORD a = GetFileAttributesA(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

void setInstallationRoot(const std::string&) {}

const std::string& installationRoot() {
  static const std::string none;
  return none;
}

// Paths are taken as a program of the current registry view means them (ViewPaths.h).
std::optional<std::string> resolveInstallationPath(const std::string& namedPath) {
  const std::string windowsPath = pathInCurrentView(namedPath);
  if (GetFileAttributesA(windowsPath.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return windowsPath;
}

bool insideInstallation(const std::string&) {
  return true;
}

std::optional<std::string> windowsPathOf(const std::string& hostPath) {
  return hostPath;
}

bool installationFileExists(const std::string& windowsPath) {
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
