// 2,000 lookups by name plus one enumeration on a key with many subkeys: the hive backend
// against a bare loop of hivex calls doing the same (hivex_node_get_child, the floor).
// Each iteration opens the hives, as a run of the program does; the warm variants keep them open.
// hivex lists at most 70,000 subkeys of a key, so beyond that the floor has no figure.

#include <benchmark/benchmark.h>
#include <hivex.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveImageFile.h"

namespace {

constexpr int kLookups = 2000;

std::string keyName(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%08X-4B8C-9F0A-%012d}", static_cast<unsigned>(i * 2654435761u),
                i);
  return buf;
}

// One generated installation per subkey count, made on first use and removed at exit.
struct Installation {
  std::string dir;
  reg::HiveFiles files;
  std::vector<std::string> lookups;  // as the program asks: another letter case
  std::vector<std::string> exact;    // as stored, for hivex
  ~Installation() { std::filesystem::remove_all(dir); }
};

const Installation& installation(int count) {
  static std::map<int, std::unique_ptr<Installation>> made;
  auto& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<Installation>();
  Installation& inst = *slot;
  inst.dir = (std::filesystem::temp_directory_path() / "hive-bench-XXXXXX").string();
  if (!::mkdtemp(inst.dir.data())) std::abort();
  inst.files = {inst.dir + "/SOFTWARE", inst.dir + "/NTUSER.DAT", ""};
  reg::HiveRegistry::createEmptyHive(inst.files.software);
  reg::hive::ImageKey big{"Big", {}};
  big.subkeys.reserve(count);
  for (int i = 0; i < count; ++i) big.subkeys.push_back({keyName(i), {}});
  reg::hive::writeHiveImage(inst.files.ntuser,
                            reg::hive::ImageKey{"ROOT", {{"Software", {std::move(big)}}}});
  for (int i = 0; i < kLookups; ++i) {
    std::string name = keyName(static_cast<int>((static_cast<long long>(i) * count) / kLookups));
    inst.exact.push_back(name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    inst.lookups.push_back(name);
  }
  return inst;
}

std::size_t backendRound(reg::HiveRegistry& r, const Installation& inst) {
  std::size_t found = 0;
  for (const auto& name : inst.lookups)
    found += r.openKey(HKEY_CURRENT_USER, "\\Software\\Big\\" + name, false) != nullptr;
  auto big = r.openKey(HKEY_CURRENT_USER, "\\Software\\Big", false);
  return found + (big ? big->subkeyNames().size() : 0);
}

// The same work with hivex alone: lookups from the key down, names of every subkey.
bool hivexRound(hive_h* h, const Installation& inst, std::size_t& result) {
  hive_node_h software = hivex_node_get_child(h, hivex_root(h), "Software");
  hive_node_h big = software ? hivex_node_get_child(h, software, "Big") : 0;
  if (!big) return false;
  std::size_t found = 0;
  for (const auto& name : inst.exact) found += hivex_node_get_child(h, big, name.c_str()) != 0;
  hive_node_h* children = hivex_node_children(h, big);
  if (!children) return false;
  for (hive_node_h* c = children; *c; ++c) {
    char* n = hivex_node_name(h, *c);
    found += n != nullptr;
    std::free(n);
  }
  std::free(children);
  result = found;
  return found == inst.exact.size() + hivex_node_nr_children(h, big);
}

void BM_HiveBackend(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    reg::HiveRegistry r(inst.files);
    const std::size_t n = backendRound(r, inst);
    if (n != kLookups + static_cast<std::size_t>(state.range(0)))
      state.SkipWithError("lookups failed");
    benchmark::DoNotOptimize(n);
  }
}

void BM_HivexFloor(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hive_h* h = hivex_open(inst.files.ntuser.c_str(), HIVEX_OPEN_WRITE);
    std::size_t n = 0;
    const bool ok = h && hivexRound(h, inst, n);
    if (h) hivex_close(h);
    if (!ok) {
      state.SkipWithError("hivex cannot list or search this key");
      break;
    }
    benchmark::DoNotOptimize(n);
  }
}

void BM_HiveBackendWarm(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  reg::HiveRegistry r(inst.files);
  for (auto _ : state) benchmark::DoNotOptimize(backendRound(r, inst));
}

void BM_HivexFloorWarm(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  hive_h* h = hivex_open(inst.files.ntuser.c_str(), HIVEX_OPEN_WRITE);
  for (auto _ : state) {
    std::size_t n = 0;
    if (!h || !hivexRound(h, inst, n)) {
      state.SkipWithError("hivex cannot list or search this key");
      break;
    }
    benchmark::DoNotOptimize(n);
  }
  if (h) hivex_close(h);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(70000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_HiveBackend)->Apply(sizes);
BENCHMARK(BM_HivexFloor)->Apply(sizes);
BENCHMARK(BM_HiveBackendWarm)->Apply(sizes);
BENCHMARK(BM_HivexFloorWarm)->Apply(sizes);

BENCHMARK_MAIN();
