// Windows: the ANSI code page to UTF-16, as the A functions of the system convert it.
#include <windows.h>

#include "platform/ini/FileSystemPath.h"

namespace hostfs {

std::filesystem::path fileSystemPath(const std::string& hostPath) {
  if (hostPath.empty()) return {};
  const int size = static_cast<int>(hostPath.size());
  const int n = ::MultiByteToWideChar(CP_ACP, 0, hostPath.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, hostPath.data(), size, wide.data(), n);
  return std::filesystem::path(wide);
}

}  // namespace hostfs
