// The export reads the same from hive files as from memory: names and string data pass through
// the hive's UTF-16 and come out as the same file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/export/RegistryExport.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/platform/export/RegFile.h"

namespace {

void fill(reg::RegistryBackend& backend) {
  const std::string key = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
  std::vector<std::uint8_t> blob(150);
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 3);
  const std::vector<std::pair<std::string, reg::RegValue>> values{
      {"", reg::stringValue(REG_SZ, "Standard \xE2\x80\x93 \xE6\x97\xA5")},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \"x\"\\y",
       reg::stringValue(REG_SZ, "C:\\\xC3\xA9\\\"q\"")},
      {"expand", reg::stringValue(REG_EXPAND_SZ, "%WinDir%\\\xC3\xBC.dll")},
      {"multi", {REG_MULTI_SZ, {'a', 0, 0xC3, 0xA4, 0, 0}}},
      {"blob", {REG_BINARY, blob}},
      {"dword", reg::dwordValue(0x12345678)},
      {"qword", {REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}}},
      {"none", {REG_NONE, {}}},
  };
  TRegistry r(backend);
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKey(key + "\\{Unterschl\xC3\xBCssel}", true));
  for (const auto& [name, value] : values) r.WriteRawValue(name, value);
  r.CloseKey();
  ASSERT_TRUE(r.OpenKey(key, true));
  r.WriteRawValue("top", reg::stringValue(REG_SZ, "t"));
}

regfile::File exported(reg::RegistryBackend& backend) {
  TRegistryExport e(backend);
  e.WriteHeader = true;
  e.ExportRegistry("HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", "",
                   true);
  return regfile::parseFile(e.FileContent());
}

TEST(RegistryExportHive, SameExportAsFromMemory) {
  const std::string dir = regfile::makeTempDir("export-hive");
  reg::HiveFiles files{dir + "/SOFTWARE", dir + "/NTUSER.DAT", ""};
  reg::HiveRegistry::createEmptyHive(files.software);
  reg::HiveRegistry::createEmptyHive(files.ntuser);
  regfile::File fromHive;
  {
    reg::HiveRegistry hive(files);
    fill(hive);
  }
  {
    reg::HiveRegistry reopened(files);  // read back from the committed files
    fromHive = exported(reopened);
  }
  reg::MemoryRegistry memory;
  fill(memory);
  const auto fromMemory = exported(memory);
  std::filesystem::remove_all(dir);

  ASSERT_EQ(fromHive.keys.size(), 2u);
  ASSERT_EQ(fromMemory.keys.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fromHive.keys[i].path, fromMemory.keys[i].path);
    ASSERT_EQ(fromHive.keys[i].values.size(), fromMemory.keys[i].values.size());
    for (const auto& [name, v] : fromMemory.keys[i].values) {
      ASSERT_TRUE(fromHive.keys[i].values.count(name)) << name;
      EXPECT_EQ(fromHive.keys[i].values.at(name).lines, v.lines) << name;
    }
  }
}

}  // namespace
