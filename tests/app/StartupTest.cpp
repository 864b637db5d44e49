// Start-up as the program runs it, on an embedded installation of its own: the installation,
// the record, the main window with the real pages, and what the first run leaves in the hives.
#include <gtest/gtest.h>
#include <hivex.h>
#include <stdlib.h>

#include <QApplication>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/sysinfo/SystemInfo.h"
#include "qtui/AddonForm.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/RegistryWrites.h"

namespace {

// A value of the user hive, read with hivex directly: "<missing>" or "type:bytes".
std::string hiveValue(const std::string& file, const std::vector<std::string>& path,
                      const std::string& name) {
  hive_h* h = hivex_open(file.c_str(), 0);
  if (!h) return "<no hive>";
  hive_node_h node = hivex_root(h);
  for (const auto& p : path) {
    node = node ? hivex_node_get_child(h, node, p.c_str()) : 0;
  }
  std::string result = "<missing>";
  if (node) {
    if (hive_value_h v = hivex_node_get_value(h, node, name.c_str())) {
      hive_type t;
      size_t len = 0;
      if (char* data = hivex_value_value(h, v, &t, &len)) {
        if (t == hive_t_REG_DWORD && len == 4) {
          result = "dword:" + std::to_string(*reinterpret_cast<std::uint32_t*>(data));
        } else if (t == hive_t_REG_SZ) {
          char* text = hivex_value_string(h, v);
          result = std::string("sz:") + (text ? text : "");
          free(text);
        }
        free(data);
      }
    }
  }
  hivex_close(h);
  return result;
}

TEST(Startup, FirstRunOnTheEmbeddedInstallation) {
  if (!qApp) GTEST_SKIP() << "needs the application object";
  char tmpl[] = "/tmp/ferrowick-startup-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;

  installation::Installation inst =
      installation::locate({std::nullopt, std::nullopt, dir, std::nullopt});
  installation::activate(inst);
  // The installation's answers, with the program folder at the source tree (its languages/).
  sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
      sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
      std::string(FERROWICK_SOURCE_DIR) + "/"));
  ASSERT_NO_THROW(InitGlobalVars());
  EXPECT_EQ(GlobalVars.OSName, "vista");
  EXPECT_EQ(GlobalVars.SystemDir, "C:\\Windows\\system32\\");
  EXPECT_EQ(GlobalVars.BackupsFolder,
            inst.root + "/Users/User/AppData/Roaming/Harwenn/Tollery/Backups/");
  EXPECT_EQ(GlobalVars.FixedDrives, ";C:\\:");
  EXPECT_EQ(GlobalVars.LanguageFile, "english.lng");
  {
    Tfrmmain form;
    EXPECT_EQ(form.PageControl1->count(), 7);
    EXPECT_FALSE(form.windowTitle().isEmpty());
    EXPECT_TRUE(BackupPending);
    EXPECT_FALSE(
        form.TabSheets[0]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  }
  // The settings start-up settled are stored with the first change.
  testsupport::makeFirstChange();
  FreeGlobalVars();
  installation::deactivate();

  const std::string ntuser = inst.root + "/Users/User/NTUSER.DAT";
  const std::vector<std::string> suite = {"SOFTWARE", "Harwenn", "Tollery"};
  const std::vector<std::string> settings = {"Software", "Harwenn", "Tollery", "Settings"};
  EXPECT_EQ(hiveValue(ntuser, suite, "Language"), "sz:english.lng");
  // The program folder lies outside the installation: no host path goes into its registry.
  EXPECT_EQ(hiveValue(ntuser, suite, "Skin"), "<missing>");
  EXPECT_EQ(hiveValue(ntuser, settings, "BackupsMax"), "dword:60");
  EXPECT_EQ(hiveValue(ntuser, settings, "BackupsDelete"), "dword:1");
  std::filesystem::remove_all(dir);
}

// A mounted-style installation in a folder of its own: SOFTWARE with one helper object, an
// empty NTUSER.DAT for the user "Ann".
class MountedStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ferrowick-mounted-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir + "/Windows/System32/config");
    std::filesystem::create_directories(dir + "/Users/Ann");
    software = dir + "/Windows/System32/config/SOFTWARE";
    ntuser = dir + "/Users/Ann/NTUSER.DAT";
    reg::HiveRegistry::createEmptyHive(software);
    reg::HiveRegistry::createEmptyHive(ntuser);
    reg::HiveRegistry hives({software, ntuser, ""});
    TRegistry r(hives);
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(
        r.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                  "Browser Helper Objects\\{AB}",
                  true));
  }
  void TearDown() override {
    FreeGlobalVars();
    installation::deactivate();
    std::filesystem::remove_all(dir);
  }
  // Starts as the program does, with the program folder at the source tree; the start-up error.
  std::string start() {
    try {
      installation::Installation inst =
          installation::locate({dir, std::nullopt, std::nullopt, std::nullopt});
      installation::activate(inst);
      sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
          sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
          std::string(FERROWICK_SOURCE_DIR) + "/"));
      InitGlobalVars();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  static std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir, software, ntuser;
};

TEST_F(MountedStartup, ACutOffUserHiveEndsStartUpWithAnErrorThatNamesIt) {
  std::filesystem::resize_file(ntuser, 8192);
  // A header that gives more than the file holds, as a hive cut off after its first bin.
  std::string s = bytesOf(ntuser);
  auto* b = reinterpret_cast<std::uint8_t*>(s.data());
  reg::hive::put32(b + 0x28, 0x40000);
  reg::hive::put32(b + 0x1FC, reg::hive::baseBlockChecksum(b));
  std::ofstream(ntuser, std::ios::binary | std::ios::trunc) << s;
  const std::string error = start();
  EXPECT_NE(error.find(ntuser), std::string::npos) << error;
  EXPECT_NE(error.find("cut off"), std::string::npos) << error;
  EXPECT_EQ(error.find("language"), std::string::npos) << error;
  EXPECT_EQ(bytesOf(ntuser), s);
}

TEST_F(MountedStartup, AnInstallationThatMustNotBeWrittenStartsAndListsEverything) {
  if (!qApp) GTEST_SKIP() << "needs the application object";
  // Windows left the user's hive dirty, and it has no key of the suite yet.
  std::string s = bytesOf(ntuser);
  auto* b = reinterpret_cast<std::uint8_t*>(s.data());
  reg::hive::put32(b + 4, reg::hive::get32(b + 8) + 1);
  reg::hive::put32(b + 0x1FC, reg::hive::baseBlockChecksum(b));
  std::ofstream(ntuser, std::ios::binary | std::ios::trunc) << s;
  const std::string before = bytesOf(software);

  ASSERT_EQ(start(), "");
  EXPECT_EQ(GlobalVars.LanguageFile, "english.lng") << "held; the hive cannot store it";
  EXPECT_FALSE(LangText("23013").empty()) << "the English texts are loaded";
  {
    Tfrmmain form;
    auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rows().count(), 1);
  }
  EXPECT_EQ(bytesOf(ntuser), s);
  EXPECT_EQ(bytesOf(software), before);
}

}  // namespace
