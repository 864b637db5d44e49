// Windows (run under Wine): start-up on the real system information, with a registry in memory
// and a program folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/globals.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "tests/support/ProgramFolderSystemInfo.h"

namespace {

TEST(GlobalsWin32, StartUpOnTheRealSystem) {
  namespace fs = std::filesystem;
  fs::path dir =
      fs::temp_directory_path() / ("ferrowick-globals-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "app" / "languages");
  std::ofstream(dir / "app" / "languages" / "english.lng", std::ios::binary) << "23001=Title\r\n";
  sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
      sysinfo::makePlatformSystemInfo(), (dir / "app").string() + "\\"));
  reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());

  ASSERT_NO_THROW(InitGlobalVars());
  EXPECT_GE(GlobalVars.OSMajorVersion, 5);
  for (const std::string* f : {&GlobalVars.WinDir, &GlobalVars.SystemDir, &GlobalVars.Temp,
                               &GlobalVars.ProgramFiles, &GlobalVars.AppData})
    EXPECT_TRUE(f->size() > 3 && f->back() == '\\' && (*f)[1] == ':') << *f;
  EXPECT_NE(GlobalVars.FixedDrives.find(";C:\\:"), std::string::npos) << GlobalVars.FixedDrives;
  ASSERT_NE(GlobalVars.SearchPaths, nullptr);
  ASSERT_GE(GlobalVars.SearchPaths->size(), 3u);
  EXPECT_EQ(GlobalVars.SearchPaths->back(), GlobalVars.ProgramFiles + "Internet Explorer");
  EXPECT_EQ(GlobalVars.BackupsFolder, GlobalVars.AppData + "Harwenn\\Tollery\\Backups\\");
  EXPECT_EQ(DefaultDataPath(), (dir).string() + "\\data\\common\\Administrator\\");
  EXPECT_EQ(GlobalVars.SkinFile, (dir / "app").string() + "\\skins\\Default\\skin.ini");
  EXPECT_EQ(LangText("23001"), "Title");

  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
  sysinfo::setActive(nullptr);
  fs::remove_all(dir);
}

}  // namespace
