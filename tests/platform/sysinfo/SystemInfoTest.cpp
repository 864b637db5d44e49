// The platform's system information; on Linux the answers for the installation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"

namespace {

TEST(SystemInfo, ProgramFolderHoldsThisExecutable) {
  auto info = sysinfo::makePlatformSystemInfo();
  std::string folder = info->programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), sysinfo::hostDelimiter());
  EXPECT_NE(folder.find("tests"), std::string::npos) << folder;
}

TEST(SystemInfo, ActiveCanBeReplacedAndRestored) {
  auto mine = sysinfo::makeInstallationSystemInfo({"/x", "Someone"});
  sysinfo::setActive(mine);
  EXPECT_EQ(&sysinfo::active(), mine.get());
  sysinfo::setActive(nullptr);
  EXPECT_NE(&sysinfo::active(), mine.get());  // the platform's own again
}

}  // namespace
