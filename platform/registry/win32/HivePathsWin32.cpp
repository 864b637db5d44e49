/*
 * Both conversions call the system twice, first without a buffer to learn the length and then to
 * fill a string of that size; empty text or a failed count gives an empty string.
 */
#include "platform/registry/win32/HivePathsWin32.h"

#include <windows.h>

namespace reg::hive {

std::wstring widePath(const std::string& path) {
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
  for (wchar_t& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

// Backslashes stay as they are. A character the code page lacks comes back as a substitute, so
// such a path does not survive the round trip.
std::string narrowPath(const std::wstring& path) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n,
                          nullptr, nullptr);
  return out;
}

}  // namespace reg::hive
