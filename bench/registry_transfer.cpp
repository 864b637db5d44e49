// Copy of a key tree of 10,000 keys and 50,000 values: the transfer against the bare backend
// calls that read and write the same data in the same order, on the memory and the hive backend.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages/transfer.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/MemoryRegistry.h"

namespace {

const std::string kSource = "Software\\BenchSource";
const std::string kDestination = "Software\\BenchCopy";
constexpr int kGroups = 100;
constexpr int kKeysPerGroup = 99;  // 100 groups + 9,900 keys in them = 10,000 keys
constexpr int kValuesPerKey = 5;

std::vector<reg::RegValue> sampleValues(int i) {
  std::vector<std::uint8_t> blob(16);
  for (int b = 0; b < 16; ++b) blob[b] = static_cast<std::uint8_t>(i + b);
  reg::RegValue multi{REG_MULTI_SZ, {}};
  for (const char* s : {"first.example", "second.example"}) {
    multi.data.insert(multi.data.end(), s, s + std::char_traits<char>::length(s));
    multi.data.push_back(0);
  }
  multi.data.push_back(0);
  return {reg::stringValue(REG_SZ, "C:\\Program Files\\Vendor\\addon" + std::to_string(i) + ".dll"),
          reg::dwordValue(static_cast<std::uint32_t>(i)), reg::RegValue{REG_BINARY, blob},
          reg::stringValue(REG_EXPAND_SZ, "%SystemRoot%\\system32\\x" + std::to_string(i) + ".dll"),
          multi};
}

const char* kValueNames[kValuesPerKey] = {"", "Flags", "Data", "Path", "Sites"};

void fillKey(reg::RegistryBackend& backend, const std::string& path, int i) {
  auto key = backend.openKey(HKEY_CURRENT_USER, path, true);
  if (!key) throw reg::RegistryError(msg::Message::value("cannot create " + path));
  auto values = sampleValues(i);
  for (int v = 0; v < kValuesPerKey; ++v) key->writeValue(kValueNames[v], values[v]);
}

void buildSource(reg::RegistryBackend& backend) {
  reg::BatchScope batch(backend);
  int n = 0;
  for (int g = 0; g < kGroups; ++g) {
    std::string group = kSource + "\\Group" + std::to_string(g);
    fillKey(backend, group, n++);
    for (int k = 0; k < kKeysPerGroup; ++k)
      fillKey(backend, group + "\\{" + std::to_string(100000 + g * 1000 + k) + "}", n++);
  }
}

// The same walk as the transfer, straight on the backend: each key's subkeys, then its values.
[[gnu::noinline]] void bareCopy(reg::RegistryBackend& backend, const std::string& source,
                                const std::string& destination) {
  struct Level {
    std::unique_ptr<reg::BackendKey> key;
    std::string source, destination;
    std::vector<std::string> subkeys, values;
    std::size_t next = 0;
  };
  auto enter = [&](std::string s, std::string d) {
    Level level;
    level.key = backend.openKey(HKEY_CURRENT_USER, s, false);
    if (level.key) {
      level.subkeys = level.key->subkeyNames();
      level.values = level.key->valueNames();
    }
    level.source = std::move(s);
    level.destination = std::move(d);
    return level;
  };
  reg::BatchScope batch(backend);
  std::vector<Level> stack;
  stack.push_back(enter(source, destination));
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next < level.subkeys.size()) {
      const std::string& name = level.subkeys[level.next++];
      Level child = enter(level.source + "\\" + name, level.destination + "\\" + name);
      stack.push_back(std::move(child));
      continue;
    }
    if (auto out = backend.openKey(HKEY_CURRENT_USER, level.destination, true))
      for (const auto& name : level.values)
        if (auto value = level.key->readValue(name)) out->writeValue(name, *value);
    stack.pop_back();
  }
}

// A temporary Windows installation: hives holding the source tree, built once, and the working
// copies each run starts from. Removed at exit.
class HiveFixture {
 public:
  HiveFixture() {
    char pattern[] = "/tmp/ferrowick-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    pristine_ = {dir_ + "/SOFTWARE.pristine", dir_ + "/NTUSER.pristine", ""};
    work_ = {dir_ + "/SOFTWARE", dir_ + "/NTUSER.DAT", ""};
    reg::HiveRegistry::createEmptyHive(pristine_.software);
    reg::HiveRegistry::createEmptyHive(pristine_.ntuser);
    reg::HiveRegistry hive(pristine_);
    buildSource(hive);
  }
  ~HiveFixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A backend over fresh copies of the hives that hold the source tree.
  std::shared_ptr<reg::RegistryBackend> fresh() const {
    using std::filesystem::copy_options;
    std::filesystem::copy_file(pristine_.software, work_.software,
                               copy_options::overwrite_existing);
    std::filesystem::copy_file(pristine_.ntuser, work_.ntuser, copy_options::overwrite_existing);
    return std::make_shared<reg::HiveRegistry>(work_);
  }

 private:
  std::string dir_;
  reg::HiveFiles pristine_;
  reg::HiveFiles work_;
};

// A registry holding the source tree and nothing else, the same for every run.
std::shared_ptr<reg::RegistryBackend> freshBackend(bool hive) {
  static std::unique_ptr<HiveFixture> fixture;
  if (!hive) {
    auto memory = std::make_shared<reg::MemoryRegistry>();
    buildSource(*memory);
    return memory;
  }
  if (!fixture) fixture = std::make_unique<HiveFixture>();
  return fixture->fresh();
}

void run(benchmark::State& state, bool hive, bool transfer) {
  std::shared_ptr<reg::RegistryBackend> backend;
  for (auto _ : state) {
    state.PauseTiming();
    reg::setActiveBackend(nullptr);
    backend.reset();
    backend = freshBackend(hive);
    reg::setActiveBackend(backend);
    state.ResumeTiming();
    if (transfer) {
      if (!CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                           "\\" + kSource, "\\" + kDestination))
        state.SkipWithError("the transfer reported an incomplete copy");
    } else {
      bareCopy(*backend, kSource, kDestination);
    }
  }
  reg::setActiveBackend(nullptr);  // after the loop: not timed
  backend.reset();
  state.counters["keys"] = kGroups * (kKeysPerGroup + 1);
  state.counters["values"] = kGroups * (kKeysPerGroup + 1) * kValuesPerKey;
}

void BM_MemoryTransfer(benchmark::State& s) {
  run(s, false, true);
}
void BM_MemoryBareCalls(benchmark::State& s) {
  run(s, false, false);
}
void BM_HiveTransfer(benchmark::State& s) {
  run(s, true, true);
}
void BM_HiveBareCalls(benchmark::State& s) {
  run(s, true, false);
}

BENCHMARK(BM_MemoryTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryBareCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HiveTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HiveBareCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
