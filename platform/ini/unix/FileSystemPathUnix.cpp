// Linux: host paths are bytes, taken as they are.
#include "platform/ini/FileSystemPath.h"

namespace hostfs {

std::filesystem::path fileSystemPath(const std::string& hostPath) {
  return std::filesystem::path(hostPath);
}

}  // namespace hostfs
