// Windows (run under Wine): the answers of the real API.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sysinfo/SystemInfo.h"

namespace {

TEST(Win32SystemInfo, AnswersOfTheSystem) {
  auto info = sysinfo::makePlatformSystemInfo();
  auto v = info->version();
  ASSERT_TRUE(v);
  EXPECT_GE(v->major, 4u);
  EXPECT_EQ(v->platformId, 2u);

  auto windir = info->environment("windir");
  ASSERT_TRUE(windir);
  EXPECT_FALSE(windir->empty());
  EXPECT_FALSE(info->environment("FERROWICK_NO_SUCH_VARIABLE"));

  char buffer[261] = {};
  unsigned n = info->systemDirectory(buffer, 261);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buffer, n).back() != '\\', true);

  char drives[130] = {};
  unsigned d = info->logicalDriveStrings(drives, 129);
  ASSERT_GT(d, 0u);
  bool fixed = false;
  for (const char* p = drives; *p; p += std::strlen(p) + 1)
    fixed = fixed || info->driveType(p) == sysinfo::DriveFixed;
  EXPECT_TRUE(fixed);
}

}  // namespace
