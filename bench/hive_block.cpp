// Blocking a registration on hive files, as the page does it (the copy into the quarantine area
// in the user's hive, then the deletion from the machine's hive): registrations of 1,000, 10,000
// and 50,000 values, and of 10,000 keys (100 keys of 100, and 10,000 below one key). Counters:
// the growth of both hives and the bytes per value or key. The same changes made with hivex's
// own calls (add each key, set each key's values at once, delete, commit) are measured beside it.
//
// Each iteration starts from fresh copies of the same files.

#include <benchmark/benchmark.h>
#include <hivex.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pages/transfer.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/hive/HiveFile.h"
#include "platform/registry/hive/HiveImageFile.h"

namespace {

namespace fs = std::filesystem;
using reg::hive::ImageKey;

const std::vector<std::string> kBrowser = {"Microsoft", "Windows", "CurrentVersion", "Explorer",
                                           "Browser Helper Objects"};
const std::string kBrowserPath =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string kQuarantine =
    "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\HKEY_LOCAL_MACHINE";
const std::string kId = "{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}";

reg::RegValue sampleValue(int i) {
  return reg::stringValue(REG_SZ, "C:\\Program Files\\Vendor\\addon" + std::to_string(i) + ".dll");
}

// The registration: `values` values in its key, or `groups` x `perGroup` subkeys with a value
// each (perGroup 0: `groups` keys right below it).
ImageKey registration(int values, int groups, int perGroup) {
  ImageKey r{kId, {}};
  for (int i = 0; i < values; ++i)
    r.values.push_back({"Value " + std::to_string(i), sampleValue(i)});
  int n = 0;
  for (int g = 0; g < groups; ++g) {
    ImageKey group{"Group " + std::to_string(g), {}, {{"", sampleValue(n++)}}};
    for (int k = 0; k < perGroup; ++k)
      group.subkeys.push_back({"Key " + std::to_string(k), {}, {{"", sampleValue(n++)}}});
    r.subkeys.push_back(std::move(group));
  }
  return r;
}

// A pair of hives: SOFTWARE with the registration among some other keys, an empty user hive.
class Pristine {
 public:
  Pristine(int values, int groups, int perGroup) {
    dir_ = (fs::temp_directory_path() / "hive-block-XXXXXX").string();
    if (!::mkdtemp(dir_.data())) throw std::runtime_error("mkdtemp");
    ImageKey helpers{kBrowser.back(), {registration(values, groups, perGroup)}};
    ImageKey key = std::move(helpers);
    for (auto it = kBrowser.rbegin() + 1; it != kBrowser.rend(); ++it)
      key = ImageKey{*it, {std::move(key)}};
    ImageKey other{"Vendor", {}};
    for (int i = 0; i < 2000; ++i)
      other.subkeys.push_back({"App " + std::to_string(i), {}, {{"Path", sampleValue(i)}}});
    reg::hive::writeHiveImage(dir_ + "/SOFTWARE",
                              ImageKey{"ROOT", {std::move(key), std::move(other)}});
    reg::hive::writeHiveImage(dir_ + "/NTUSER.DAT", ImageKey{"ROOT", {}});
  }
  ~Pristine() { fs::remove_all(dir_); }

  // Fresh copies in `work`; returns their sizes.
  reg::HiveFiles copyTo(const std::string& work) const {
    fs::create_directories(work);
    for (const char* f : {"/SOFTWARE", "/NTUSER.DAT"})
      fs::copy_file(dir_ + f, work + f, fs::copy_options::overwrite_existing);
    return {work + "/SOFTWARE", work + "/NTUSER.DAT", ""};
  }

 private:
  std::string dir_;
};

std::uintmax_t sizes(const reg::HiveFiles& f) {
  return fs::file_size(f.software) + fs::file_size(f.ntuser);
}

void report(benchmark::State& state, std::uintmax_t growth, double items) {
  state.counters["growth_bytes"] = static_cast<double>(growth);
  state.counters["bytes_per_item"] = static_cast<double>(growth) / items;
  state.counters["items"] = items;
}

// The page's block through the program's transfer.
void blockWithTheProgram(benchmark::State& state, int values, int groups, int perGroup) {
  const Pristine pristine(values, groups, perGroup);
  const std::string work = (fs::temp_directory_path() / "hive-block-work").string();
  std::uintmax_t growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto files = pristine.copyTo(work);
    const auto before = sizes(files);
    state.ResumeTiming();
    {
      auto hives = std::make_shared<reg::HiveRegistry>(files);
      reg::setActiveBackend(hives);
      if (!CopyRegistrySubKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                              kBrowserPath, kQuarantine, kId))
        state.SkipWithError("the copy was not complete");
      TRegistry r;
      r.RootKey = HKEY_LOCAL_MACHINE;
      if (!r.OpenKey(kBrowserPath, false) || !r.DeleteSubKey(kId))
        state.SkipWithError("the registration was not deleted");
      reg::setActiveBackend(nullptr);
    }
    state.PauseTiming();
    growth = sizes(files) - before;
    state.ResumeTiming();
  }
  fs::remove_all(work);
  report(state, growth, values + groups * (perGroup + 1));
}

// hivex opens `path` and walks to the key; 0 when it is not there.
hive_node_h walk(hive_h* h, const std::vector<std::string>& path, bool create) {
  hive_node_h node = hivex_root(h);
  for (const auto& part : path) {
    hive_node_h next = hivex_node_get_child(h, node, part.c_str());
    if (!next && create) next = hivex_node_add_child(h, node, part.c_str());
    if (!next) return 0;
    node = next;
  }
  return node;
}

// Sets a key's values at once, as hivex wants them.
void setValues(hive_h* h, hive_node_h node,
               const std::vector<std::pair<std::string, reg::RegValue>>& values) {
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<hive_set_value> set;
  for (const auto& [name, v] : values) data.push_back(reg::hive::toHiveData(v));
  for (std::size_t i = 0; i < values.size(); ++i)
    set.push_back({const_cast<char*>(values[i].first.c_str()), hive_t_REG_SZ, data[i].size(),
                   reinterpret_cast<char*>(data[i].data())});
  hivex_node_set_values(h, node, set.size(), set.data(), 0);
}

// The same changes with hivex's own calls: each key added and its values set once, the
// registration deleted, each hive committed once.
void blockWithHivex(benchmark::State& state, int values, int groups, int perGroup) {
  const Pristine pristine(values, groups, perGroup);
  const ImageKey source = registration(values, groups, perGroup);
  const std::string work = (fs::temp_directory_path() / "hive-block-hivex").string();
  std::uintmax_t growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto files = pristine.copyTo(work);
    const auto before = sizes(files);
    state.ResumeTiming();
    hive_h* user = hivex_open(files.ntuser.c_str(), HIVEX_OPEN_WRITE);
    hive_node_h top = walk(user,
                           {"Software", "Harwenn", "Tollery", "Ferrowick", "Blocked", "bhos",
                            "HKEY_LOCAL_MACHINE", kId},
                           true);
    setValues(user, top, source.values);
    for (const auto& group : source.subkeys) {
      hive_node_h g = hivex_node_add_child(user, top, group.name.c_str());
      setValues(user, g, group.values);
      for (const auto& key : group.subkeys)
        setValues(user, hivex_node_add_child(user, g, key.name.c_str()), key.values);
    }
    hivex_commit(user, nullptr, 0);
    hivex_close(user);
    hive_h* machine = hivex_open(files.software.c_str(), HIVEX_OPEN_WRITE);
    std::vector<std::string> path = kBrowser;
    path.push_back(kId);
    hivex_node_delete_child(machine, walk(machine, path, false));
    hivex_commit(machine, nullptr, 0);
    hivex_close(machine);
    state.PauseTiming();
    growth = sizes(files) - before;
    state.ResumeTiming();
  }
  fs::remove_all(work);
  report(state, growth, values + groups * (perGroup + 1));
}

void BM_BlockValues(benchmark::State& state) {
  blockWithTheProgram(state, static_cast<int>(state.range(0)), 0, 0);
}
void BM_BlockValuesWithHivex(benchmark::State& state) {
  blockWithHivex(state, static_cast<int>(state.range(0)), 0, 0);
}
void BM_BlockTree(benchmark::State& state) {
  const int wide = static_cast<int>(state.range(0));
  blockWithTheProgram(state, 0, wide ? 10000 : 100, wide ? 0 : 99);
}
void BM_BlockTreeWithHivex(benchmark::State& state) {
  const int wide = static_cast<int>(state.range(0));
  blockWithHivex(state, 0, wide ? 10000 : 100, wide ? 0 : 99);
}

BENCHMARK(BM_BlockValues)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockValuesWithHivex)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);
// 0: 100 keys of 100 keys; 1: 10,000 keys below one key.
BENCHMARK(BM_BlockTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockTreeWithHivex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
