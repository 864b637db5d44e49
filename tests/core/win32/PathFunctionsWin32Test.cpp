// Windows (run under Wine): the path helpers on the real long-path call.
// The helpers' header comes before <windows.h>, whose registry macros would clash with it.
#include "core/functions.h"
// clang-format off
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>

#include "platform/sysinfo/SystemInfo.h"

namespace {

TEST(PathFunctionsWin32, LongPathOfAShortName) {
  ASSERT_TRUE(sysinfo::makePlatformSystemInfo()->hasLongPathName());
  char temp[MAX_PATH + 1] = {};
  ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
  std::string folder =
      std::string(temp) + "Ferrowick long folder name " + std::to_string(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  char shortName[MAX_PATH + 1] = {};
  DWORD n = ::GetShortPathNameA(folder.c_str(), shortName, MAX_PATH);
  char longName[MAX_PATH + 1] = {};
  ::GetLongPathNameA(folder.c_str(), longName, MAX_PATH);
  if (n > 0 && std::string(shortName) != folder) {
    EXPECT_EQ(ExpandLongPath(shortName), longName);
  }
  EXPECT_EQ(ExpandLongPath(""), "");
  EXPECT_EQ(ExpandLongPath(folder + "\\missing"), folder + "\\missing");
  EXPECT_EQ(WithTrailingDelimiter(folder), folder + "\\");
  ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
