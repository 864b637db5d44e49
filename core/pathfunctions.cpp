// The two path helpers of unit functions that start-up uses.
#include <vector>

#include "core/functions.h"
#include "platform/sysinfo/SystemInfo.h"

std::string ExpandLongPath(const std::string& path) {
  std::string result = path;
  sysinfo::SystemInfo& sys = sysinfo::active();
  if (!sys.hasLongPathName()) return result;
  std::vector<char> buffer(261, '\0');
  unsigned n = sys.longPathName(path, buffer.data(), 260);
  if (n >= 1 && n <= 260) result.assign(buffer.data(), n);
  return result;
}

namespace {
// True for a path in Windows form: a drive designator, or '\' as its only delimiter.
bool isWindowsForm(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return true;
  return path.find('/') == std::string::npos;
}
}  // namespace

std::string WithTrailingDelimiter(const std::string& path) {
  if (path.empty()) return "\\";
  const char host = sysinfo::hostDelimiter();
  if (host == '\\' || isWindowsForm(path)) {
    if (path.back() == '\\' && !sysinfo::endsWithTrailByte(path)) return path;
    return path + '\\';
  }
  if (path.back() == host) return path;
  return path + host;
}
