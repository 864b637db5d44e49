// Creating the toolbar and explorer bar pages on hive files with 1,000 and 10,000 registrations,
// each with its class registration, against a bare loop of hivex calls doing the same reads
// (the floor): the registration names, a toolbar value's type and data, the class's default
// value and its InprocServer32 default value, in the machine's and the user's classes.
// Each iteration opens the hives, as a run of the program does. The class files named do not
// exist, so no version resource is read; the page still asks whether each file exists.

#include <benchmark/benchmark.h>
#include <hivex.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/files/InstallationFiles.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "qtui/explorerbar.h"
#include "qtui/toolbar.h"

namespace {

std::string clsid(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%08X-5A5A-4B4B-8C8C-%012d}",
                static_cast<unsigned>(i * 2654435761u), i);
  return buf;
}

hive_node_h walk(hive_h* h, std::initializer_list<const char*> path) {
  hive_node_h node = hivex_root(h);
  for (const char* part : path) {
    if (!node) return 0;
    node = hivex_node_get_child(h, node, part);
  }
  return node;
}

// One generated installation per registration count, made on first use and removed at exit.
struct Installation {
  std::string dir;
  reg::HiveFiles files;
  ~Installation() { std::filesystem::remove_all(dir); }
};

const Installation& installation(int count) {
  static std::map<int, std::unique_ptr<Installation>> made;
  auto& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<Installation>();
  Installation& inst = *slot;
  inst.dir = (std::filesystem::temp_directory_path() / "bar-bench-XXXXXX").string();
  if (!::mkdtemp(inst.dir.data())) std::abort();
  std::filesystem::create_directories(inst.dir + "/C");
  inst.files = {inst.dir + "/SOFTWARE", inst.dir + "/NTUSER.DAT", inst.dir + "/UsrClass.dat"};
  // The keys, written as one image each (sorted as Windows keeps subkey lists).
  std::vector<std::string> ids(count);
  for (int i = 0; i < count; ++i) ids[i] = clsid(i);
  std::vector<std::string> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  using reg::hive::ImageKey;
  ImageKey clsidKey{"CLSID", {}}, machineBars{"Explorer Bars", {}}, userBars{"Explorer Bars", {}};
  for (const auto& id : sorted) {
    clsidKey.subkeys.push_back({id, {{"InprocServer32", {}}}});
    // Explorer bars: half under the machine, half under the user.
    (std::stoul(id.substr(1, 8), nullptr, 16) % 2 ? userBars : machineBars)
        .subkeys.push_back({id, {}});
  }
  reg::hive::writeHiveImage(
      inst.files.software,
      ImageKey{
          "ROOT",
          {{"Classes", {std::move(clsidKey)}},
           {"Microsoft", {{"Internet Explorer", {std::move(machineBars), {"Toolbar", {}}}}}}}});
  reg::hive::writeHiveImage(
      inst.files.ntuser,
      ImageKey{"ROOT",
               {{"SOFTWARE", {{"Microsoft", {{"Internet Explorer", {std::move(userBars)}}}}}}}});
  reg::HiveRegistry::createEmptyHive(inst.files.usrclass);

  // The values, straight with hivex: the class's two default values, and the toolbar values in
  // one call (hivex rewrites a key's whole value list for every single value it adds, which
  // fails on a key of about 9,500 values).
  hive_h* h = hivex_open(inst.files.software.c_str(), HIVEX_OPEN_WRITE);
  if (!h) std::abort();
  auto utf16 = [](const std::string& text) {
    std::string out;
    for (char c : text) out += std::string{c, '\0'};
    return out + std::string(2, '\0');
  };
  auto setDefault = [&](hive_node_h node, const std::string& text) {
    const std::string data = utf16(text);
    hive_set_value v{const_cast<char*>(""), hive_t_REG_SZ, data.size(),
                     const_cast<char*>(data.data())};
    if (hivex_node_set_value(h, node, &v, 0) != 0) std::abort();
  };
  std::map<std::string, int> number;
  for (int i = 0; i < count; ++i) number[ids[i]] = i;
  hive_node_h* classes = hivex_node_children(h, walk(h, {"Classes", "CLSID"}));
  for (hive_node_h* c = classes; c && *c; ++c) {
    char* name = hivex_node_name(h, *c);
    const int i = number.at(name);
    std::free(name);
    setDefault(*c, "Class " + std::to_string(i));
    setDefault(hivex_node_get_child(h, *c, "InprocServer32"),
               "C:\\Program Files\\Bars\\bar" + std::to_string(i) + ".dll");
  }
  std::free(classes);
  std::vector<std::string> data(count);
  std::vector<hive_set_value> values(count);
  for (int i = 0; i < count; ++i) {
    // Every other toolbar has a text of its own.
    data[i] = utf16(i % 2 ? "" : "Bar " + std::to_string(i));
    values[i] = {ids[i].data(), hive_t_REG_SZ, data[i].size(), data[i].data()};
  }
  hive_node_h toolbar = walk(h, {"Microsoft", "Internet Explorer", "Toolbar"});
  if (!toolbar || hivex_node_set_values(h, toolbar, count, values.data(), 0) != 0 ||
      hivex_commit(h, nullptr, 0) != 0) {
    std::fprintf(stderr, "cannot write the values: %s\n", std::strerror(errno));
    std::abort();
  }
  hivex_close(h);
  return inst;
}

template <class Page>
void BM_CreatePage(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  files::setInstallationRoot(inst.dir + "/C");
  for (auto _ : state) {
    reg::setActiveBackend(std::make_shared<reg::HiveRegistry>(inst.files));
    Page page(nullptr);
    if (page.rows().count() != state.range(0)) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(page.rows().count());
  }
  reg::setActiveBackend(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The page logic alone, without a form: what the Qt widgets add is the difference.
template <class Page>
void BM_FillPage(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  files::setInstallationRoot(inst.dir + "/C");
  for (auto _ : state) {
    reg::setActiveBackend(std::make_shared<reg::HiveRegistry>(inst.files));
    Page page;
    page.FormCreate();
    if (page.rows().count() != state.range(0)) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(page.rows().count());
  }
  reg::setActiveBackend(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- The floor: the same reads with hivex alone. ---

struct Hives {
  hive_h* software;
  hive_h* ntuser;
  hive_h* usrclass;
  explicit Hives(const reg::HiveFiles& f)
      : software(hivex_open(f.software.c_str(), HIVEX_OPEN_WRITE)),
        ntuser(hivex_open(f.ntuser.c_str(), HIVEX_OPEN_WRITE)),
        usrclass(hivex_open(f.usrclass.c_str(), HIVEX_OPEN_WRITE)) {}
  ~Hives() {
    for (hive_h* h : {software, ntuser, usrclass})
      if (h) hivex_close(h);
  }
};

// The text of a node's default value, or empty.
std::size_t defaultTextSize(hive_h* h, hive_node_h node) {
  if (!node) return 0;
  hive_value_h v = hivex_node_get_value(h, node, "");
  if (!v) return 0;
  char* s = hivex_value_string(h, v);
  const std::size_t n = s ? std::strlen(s) : 0;
  std::free(s);
  return n;
}

// Finds a class key by name: hivex's own lookup (a scan of the parent's subkey list), or, for
// the indexed floor, one listing of the parent made beforehand.
struct ClassIndex {
  std::unordered_map<std::string, hive_node_h> byName;
  bool indexed = false;
  ClassIndex(hive_h* h, hive_node_h clsid, bool index) : indexed(index) {
    if (!index || !clsid) return;
    hive_node_h* children = hivex_node_children(h, clsid);
    for (hive_node_h* c = children; c && *c; ++c) {
      char* name = hivex_node_name(h, *c);
      std::string upper = name ? name : "";
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      byName.emplace(std::move(upper), *c);
      std::free(name);
    }
    std::free(children);
  }
  hive_node_h find(hive_h* h, hive_node_h clsid, const char* id) const {
    if (!indexed) return hivex_node_get_child(h, clsid, id);
    std::string upper = id;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto it = byName.find(upper);
    return it == byName.end() ? 0 : it->second;
  }
};

// A class's two default values, from the user's classes and the machine's.
struct Classes {
  hive_node_h user, machine;
  ClassIndex userIndex, machineIndex;
  Classes(const Hives& hv, bool index)
      : user(walk(hv.usrclass, {"CLSID"})),
        machine(walk(hv.software, {"Classes", "CLSID"})),
        userIndex(hv.usrclass, user, index),
        machineIndex(hv.software, machine, index) {}
};

std::size_t classReads(const Hives& hv, const Classes& classes, const char* id) {
  std::size_t n = 0;
  for (auto [h, clsidNode, index] :
       {std::tuple{hv.usrclass, classes.user, &classes.userIndex},
        std::tuple{hv.software, classes.machine, &classes.machineIndex}}) {
    if (!clsidNode) continue;
    hive_node_h cls = index->find(h, clsidNode, id);
    if (!cls) continue;
    n += defaultTextSize(h, cls);
    n += defaultTextSize(h, hivex_node_get_child(h, cls, "InprocServer32"));
  }
  return n;
}

template <bool Indexed>
std::size_t toolbarFloor(const Hives& hv) {
  const Classes classes(hv, Indexed);
  std::size_t n = 0;
  hive_node_h key = walk(hv.software, {"Microsoft", "Internet Explorer", "Toolbar"});
  hive_value_h* values = key ? hivex_node_values(hv.software, key) : nullptr;
  for (hive_value_h* v = values; v && *v; ++v) {
    char* name = hivex_value_key(hv.software, *v);
    hive_type type;
    std::size_t len;
    char* data = hivex_value_value(hv.software, *v, &type, &len);
    n += classReads(hv, classes, name) + len + 1;
    std::free(data);
    std::free(name);
  }
  std::free(values);
  // The two quarantine keys, absent here.
  for (const char* root : {"hkey_local_machine", "HKEY_CURRENT_USER"})
    n += walk(hv.ntuser,
              {"Software", "Harwenn", "Tollery", "Ferrowick", "Blocked", "toolbars", root}) != 0;
  return n;
}

template <bool Indexed>
std::size_t explorerbarFloor(const Hives& hv) {
  const Classes classes(hv, Indexed);
  std::size_t n = 0;
  const struct {
    hive_h* h;
    hive_node_h key;
  } sources[] = {
      {hv.software, walk(hv.software, {"Microsoft", "Internet Explorer", "Explorer Bars"})},
      {hv.ntuser, walk(hv.ntuser, {"SOFTWARE", "Microsoft", "Internet Explorer", "Explorer Bars"})},
      {hv.ntuser, walk(hv.ntuser, {"Software", "Harwenn", "Tollery", "Ferrowick", "Blocked",
                                   "explorerbars", "HKEY_LOCAL_MACHINE"})},
      {hv.ntuser, walk(hv.ntuser, {"Software", "Harwenn", "Tollery", "Ferrowick", "Blocked",
                                   "explorerbars", "HKEY_CURRENT_USER"})},
  };
  for (const auto& s : sources) {
    if (!s.key) continue;
    hive_node_h* children = hivex_node_children(s.h, s.key);
    for (hive_node_h* c = children; c && *c; ++c) {
      char* name = hivex_node_name(s.h, *c);
      if (name && !TExplorerbarPage::IsBuiltInExplorerBar(name))
        n += classReads(hv, classes, name) + 1;
      std::free(name);
    }
    std::free(children);
  }
  return n;
}

template <std::size_t (*Floor)(const Hives&)>
void BM_HivexFloor(benchmark::State& state) {
  const auto& inst = installation(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Hives hv(inst.files);
    if (!hv.software || !hv.ntuser || !hv.usrclass) {
      state.SkipWithError("hivex cannot open the hives");
      break;
    }
    benchmark::DoNotOptimize(Floor(hv));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

// The floors: hivex's own lookups by name, then the same reads with the classes listed once.
BENCHMARK_TEMPLATE(BM_CreatePage, Tfrmtoolbar)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FillPage, TtoolbarPage)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HivexFloor, toolbarFloor<false>)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HivexFloor, toolbarFloor<true>)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_CreatePage, TfrmExplorerbar)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FillPage, TExplorerbarPage)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HivexFloor, explorerbarFloor<false>)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HivexFloor, explorerbarFloor<true>)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
