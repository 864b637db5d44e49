// The shared registry cases, run against the hive backend over fresh empty hives.
#include <stdlib.h>

#include <filesystem>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryContract.h"

namespace {

// A hive registry over three new hives in a folder of its own, removed with the registry.
std::shared_ptr<reg::RegistryBackend> freshHiveRegistry(bool withUserClasses) {
  std::string dir = (std::filesystem::temp_directory_path() / "hive-contract-XXXXXX").string();
  if (!::mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
  reg::HiveFiles files{dir + "/SOFTWARE", dir + "/NTUSER.DAT",
                       withUserClasses ? dir + "/UsrClass.dat" : ""};
  reg::HiveRegistry::createEmptyHive(files.software);
  reg::HiveRegistry::createEmptyHive(files.ntuser);
  if (withUserClasses) reg::HiveRegistry::createEmptyHive(files.usrclass);
  return std::shared_ptr<reg::RegistryBackend>(new reg::HiveRegistry(files),
                                               [dir](reg::RegistryBackend* b) {
                                                 delete b;
                                                 std::filesystem::remove_all(dir);
                                               });
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Hive, RegistryContract,
    ::testing::Values(RegistryContractParam{"Hive", [] { return freshHiveRegistry(false); }},
                      RegistryContractParam{"HiveWithUserClasses",
                                            [] { return freshHiveRegistry(true); }}),
    [](const auto& info) { return info.param.name; });
