// Linux: the system information answers for the Windows installation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"

namespace {

class InstallationInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry = std::make_shared<reg::MemoryRegistry>();
    reg::setActiveBackend(registry);
    info = sysinfo::makeInstallationSystemInfo({"/srv/win", "Ann"});
  }
  void TearDown() override { reg::setActiveBackend(nullptr); }
  std::shared_ptr<reg::MemoryRegistry> registry;
  std::shared_ptr<sysinfo::SystemInfo> info;
};

TEST_F(InstallationInfoTest, EnvironmentAsWindowsWouldHaveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"APPDATA", "/srv/win/Users/Ann/AppData/Roaming"},  // host path: the suite writes there
      {"appdata", "/srv/win/Users/Ann/AppData/Roaming"},  // names compare without case
      {"USERPROFILE", "C:\\Users\\Ann"},
      {"TEMP", "C:\\Users\\Ann\\AppData\\Local\\Temp"},
      {"windir", "C:\\Windows"},
      {"ProgramFiles", "C:\\Program Files"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"ALLUSERSPROFILE", "C:\\ProgramData"},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(info->environment(name), value) << name;
  EXPECT_FALSE(info->environment("NO_SUCH_VARIABLE"));
  auto path = info->environment("Path");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->rfind("C:\\Windows\\system32", 0), 0u);

  auto bare = sysinfo::makeInstallationSystemInfo({});
  EXPECT_FALSE(bare->environment("APPDATA"));  // no user, no profile
  EXPECT_EQ(bare->environment("windir"), "C:\\Windows");
}

TEST_F(InstallationInfoTest, VersionFromTheSoftwareHive) {
  auto v = info->version();
  ASSERT_TRUE(v);  // nothing recorded: Windows 7
  EXPECT_EQ(v->major, 6u);
  EXPECT_EQ(v->minor, 1u);
  EXPECT_EQ(v->platformId, 2u);
  {
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", true));
    r.WriteString("CurrentVersion", "5.1");
    r.WriteString("CurrentBuildNumber", "2600");
  }
  v = info->version();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 5u);
  EXPECT_EQ(v->minor, 1u);
  EXPECT_EQ(v->build, 2600u);
  reg::setActiveBackend(nullptr);  // no registry at all
  v = info->version();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 6u);
}

TEST_F(InstallationInfoTest, BuffersAndDrives) {
  char buffer[261] = {};
  EXPECT_EQ(info->systemDirectory(buffer, 261), std::strlen("C:\\Windows\\system32"));
  EXPECT_STREQ(buffer, "C:\\Windows\\system32");
  EXPECT_EQ(info->systemDirectory(buffer, 5), std::strlen("C:\\Windows\\system32") + 1);

  char drives[129];
  std::memset(drives, 'x', sizeof drives);
  ASSERT_EQ(info->logicalDriveStrings(drives, 129), 4u);
  EXPECT_EQ(std::string(drives, 5), std::string("C:\\\0\0", 5));
  EXPECT_EQ(info->logicalDriveStrings(drives, 3), 5u);
  EXPECT_EQ(info->driveType("C:\\"), sysinfo::DriveFixed);
  EXPECT_EQ(info->driveType("c:\\"), sysinfo::DriveFixed);
  EXPECT_NE(info->driveType("D:\\"), sysinfo::DriveFixed);
  EXPECT_FALSE(info->hasLongPathName());
}

}  // namespace
