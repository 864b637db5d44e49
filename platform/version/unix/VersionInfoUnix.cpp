// Linux: files named by the registry are Windows paths on the installation the program works
// on; they are resolved there and read with our own reader. Host paths are not read: a hostile
// registry could otherwise point the reader at any file of the host.

#include "platform/files/InstallationFiles.h"
#include "platform/version/PeVersionReader.h"
#include "platform/version/VersionInfo.h"

namespace version {

std::string readFileVersionString(const std::string& filePath, const std::string& name) {
  auto hostPath = files::resolveInstallationPath(filePath);
  if (!hostPath) return {};
  return versionStringOfHostFile(*hostPath, name);
}

}  // namespace version
