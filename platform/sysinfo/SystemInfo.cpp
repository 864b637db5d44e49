#include "platform/sysinfo/SystemInfo.h"

namespace sysinfo {

namespace {
std::shared_ptr<SystemInfo>& slot() {
  static std::shared_ptr<SystemInfo> s;
  return s;
}
}  // namespace

SystemInfo& active() {
  auto& s = slot();
  if (!s) s = makePlatformSystemInfo();
  return *s;
}

void setActive(std::shared_ptr<SystemInfo> info) {
  slot() = std::move(info);
}

}  // namespace sysinfo
