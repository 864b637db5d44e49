// The shared registry cases, run against the hive backend over fresh empty hives (on Windows
// too, under Wine).
#include <filesystem>
#include <random>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryContract.h"

namespace {

// A hive registry over three new hives in a folder of its own, removed with the registry.
std::shared_ptr<reg::RegistryBackend> freshHiveRegistry(bool withUserClasses) {
  std::random_device seed;
  std::filesystem::path folder;
  for (int tries = 0; folder.empty() && tries < 100; ++tries) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("hive-contract-" + std::to_string(seed()));
    if (std::filesystem::create_directory(candidate)) folder = candidate;
  }
  if (folder.empty()) throw std::runtime_error("no temporary folder could be made");
  const std::string dir = folder.string();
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
