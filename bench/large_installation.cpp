// The program on generated installations of growing size, each run as its own process as a user
// starts it (page cache warm): the main window up to its first paint (which lists the first
// page), every add-on page listed, one browser helper object blocked, the snapshot written;
// each beside its floor: reglookup of the page's key, the same reads with bare hivex and with
// a mapped reader that searches the on-disk subkey lists, reading and fsync'd copying of the
// hives. Wall time per run and peak resident memory (maxrss) are reported.
//
//   large_installation [benchmark flags] [--installation=NAME=DIR ...] [--generate=SIZE ...]
//                      [--table]
//
// Installations come from bench/make-large-installation, or are generated into a temporary
// folder (--generate=tiny|small|medium|large); without either, "tiny" and "small" are generated.
// --table prints the figures and their ratios at the end (medians over repetitions; "tiny"
// serves as the program's fixed start-up). Exits with 1 when a run failed (a floor whose reader
// cannot do the work, as hivex with a key of more than 70,000 subkeys, is no failure).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/installation/LargeInstallation.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/CommandLineInstallations.h"
#include "bench/support/FloorRuns.h"
#include "bench/support/ListingRuns.h"
#include "bench/support/ResultTable.h"
#include "bench/support/SnapshotKeys.h"
#include "bench/support/WindowRuns.h"
#include "platform/installation/Installation.h"
#include "platform/text/CaseFold.h"

namespace fs = std::filesystem;
using benchrun::ChildResult;
using benchrun::Environment;

namespace {

struct Installation {
  std::string name, dir, work;
  reg::HiveFiles hives, workHives;
};

std::vector<Installation> installations;
benchrun::ResultTable results;
int failedRuns = 0;

reg::HiveFiles hivesOf(const std::string& dir) {
  return benchinstall::hivesBelow(dir);
}

Environment childEnvironment(const std::string& dir) {
  Environment env{{"FERROWICK_WINDOWS_ROOT", dir},
                  {"FERROWICK_WINDOWS_USER", installation::kEmbeddedUser}};
  if (!std::getenv("QT_QPA_PLATFORM")) env.emplace_back("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// A copy of the installation that runs may change; its hives are put back before every run.
void refreshWork(Installation& inst) {
  if (inst.work.empty()) {
    inst.work = inst.dir + ".work";
    fs::remove_all(inst.work);
    fs::copy(inst.dir, inst.work, fs::copy_options::recursive);
    inst.workHives = hivesOf(inst.work);
  }
  const auto opts = fs::copy_options::overwrite_existing;
  for (const auto& [from, to] : {std::pair{inst.hives.software, inst.workHives.software},
                                 {inst.hives.ntuser, inst.workHives.ntuser},
                                 {inst.hives.usrclass, inst.workHives.usrclass}}) {
    fs::copy_file(from, to, opts);
    // Flushed now, so that writing the copy back does not fall into the measured run.
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  fs::remove_all(inst.work + "/Users/User/AppData/Roaming/Harwenn");
}

struct Run {
  std::vector<std::vector<std::string>> commands;  // run one after the other; figures summed
  Environment env;
  bool keepOutput = true;
  std::function<void()> before, after;
};

void measure(benchmark::State& state, const std::string& what, const Installation& inst,
             const std::function<Run()>& make) {
  double peak = 0;
  std::map<std::string, double> phases;
  std::int64_t runs = 0;
  for (auto _ : state) {
    Run run = make();
    if (run.before) run.before();
    ChildResult total;
    total.exitCode = 0;
    for (const auto& argv : run.commands) {
      ChildResult r = benchrun::runChild(argv, run.env, run.keepOutput);
      total.seconds += r.seconds;
      total.maxRssMb = std::max(total.maxRssMb, r.maxRssMb);
      for (const auto& [k, v] : r.phases) total.phases[k] += v;
      for (const auto& [k, v] : r.memoryMb) total.memoryMb[k] = std::max(total.memoryMb[k], v);
      if (r.exitCode != 0) {
        total.exitCode = r.exitCode;
        total.errors = r.errors.substr(0, r.errors.find('\n'));
        break;
      }
    }
    if (run.after) run.after();
    if (total.exitCode != 0) {
      state.SkipWithError((what + ": " + total.errors).c_str());
      if (total.exitCode != 3) ++failedRuns;
      results.fail(what, inst.name, total.errors);
      return;
    }
    state.SetIterationTime(total.seconds);
    peak = std::max(peak, total.maxRssMb);
    for (const auto& [k, v] : total.phases) phases[k] += v;
    results.add(what, inst.name, total);
    ++runs;
  }
  state.counters["maxrss_MB"] = peak;
  for (const auto& [k, v] : phases)
    state.counters[k + "_ms"] = 1000 * v / std::max<std::int64_t>(runs, 1);
}

// A floor, run by the small program beside this one.
std::vector<std::string> floorRun(const std::string& mode, const std::string& dir) {
  const std::string self = benchrun::selfPath();
  return {self.substr(0, self.rfind('/') + 1) + "hive-floors", mode, dir};
}

// An external tool under GNU time, which reports its peak memory.
std::vector<std::string> measuredTool(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/time", "-f", "peak_kb %M"});
  return argv;
}

std::vector<std::string> child(const std::string& mode, const std::string& dir,
                               const std::string& arg = {}) {
  std::vector<std::string> argv{benchrun::selfPath(), "--child", mode, dir};
  if (!arg.empty()) argv.push_back(arg);
  return argv;
}

// reglookup's run over one key of the registry: the hive it lies in, the path below its root.
std::vector<std::string> reglookupOf(const Installation& inst, RegRoot root, std::string path) {
  const auto below = [&](std::size_t parts) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts; ++i) at = path.find('\\', at + 1);
    return at == std::string::npos ? std::string() : path.substr(at);
  };
  std::string hive = inst.hives.ntuser;
  if (root == HKEY_LOCAL_MACHINE) {
    hive = inst.hives.software;
    path = below(1);  // without "\SOFTWARE"
  } else if (text::upperCase(path).rfind("\\SOFTWARE\\CLASSES\\", 0) == 0) {
    hive = inst.hives.usrclass;
    path = below(2);
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  return measuredTool({"reglookup", "-p", path, hive});
}

void registerFor(Installation& inst) {
  const auto add = [&](const std::string& what, std::function<Run()> make) {
    results.declare(what);
    benchmark::RegisterBenchmark(
        (what + "/" + inst.name).c_str(),
        [what, &inst, make](benchmark::State& s) { measure(s, what, inst, make); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  const std::string dir = inst.dir;
  const Environment env = childEnvironment(dir);

  add("window", [=] { return Run{{child("window", dir)}, env}; });
  add("pages_all", [=] { return Run{{child("pages", dir, "-1")}, env}; });
  for (const auto& page : benchrun::addonPages()) {
    add("page_" + page.name, [=] {
      return Run{{child("pages", dir, std::to_string(page.tab))}, env};
    });
    // reglookup of the keys the page lists from, one run per key.
    const auto keys = benchrun::listedKeys(page.tab);
    add("floor_reglookup_" + page.name, [=, &inst] {
      Run run{{}, {}, false};
      for (const auto& [root, path] : keys) run.commands.push_back(reglookupOf(inst, root, path));
      return run;
    });
    // The bare lookup: our minimal mapped reader doing the page's reads of those keys.
    std::vector<std::string> bare = floorRun("mapped-page", dir);
    for (const auto& [root, path] : keys)
      bare.push_back((root == HKEY_LOCAL_MACHINE ? "L" : "U") + path);
    add("floor_mapped_" + page.name, [=] { return Run{{bare}, env}; });
  }
  for (const char* change : {"block", "unblock", "remove"}) {
    add(change, [&inst, change] {
      Run run{{child(change, inst.dir + ".work")}, childEnvironment(inst.dir + ".work")};
      run.before = [&inst] { refreshWork(inst); };
      return run;
    });
  }
  add("snapshot", [&inst] {
    Run run{{child("snapshot", inst.dir + ".work")}, childEnvironment(inst.dir + ".work")};
    run.before = [&inst] { refreshWork(inst); };
    return run;
  });

  add("floor_reglookup_bho_key", [=] {
    return Run{{reglookupOf(inst, HKEY_LOCAL_MACHINE, benchrun::kSnapshotKeys[0].path)}, {}, false};
  });
  add("floor_hivex_list", [=] { return Run{{floorRun("hivex-list", dir)}, env}; });
  add("floor_mapped_list", [=] { return Run{{floorRun("mapped-list", dir)}, env}; });
  add("floor_read_list", [=] { return Run{{floorRun("read-list", dir)}, env}; });
  add("floor_cat_hives", [=] {
    return Run{{measuredTool({"cat", inst.hives.software, inst.hives.ntuser, inst.hives.usrclass})},
               {},
               false};
  });
  add("floor_copy_fsync", [=] {
    Run run{{floorRun("copy", dir)}, env};
    run.after = [hives = inst.hives] {
      fs::remove(benchrun::hiveCopyPath(hives.software));
      fs::remove(benchrun::hiveCopyPath(hives.ntuser));
    };
    return run;
  });
  add("floor_hivex_snapshot", [=] { return Run{{floorRun("hivex-snapshot", dir)}, env}; });
  add("floor_mapped_snapshot", [=] { return Run{{floorRun("mapped-snapshot", dir)}, env}; });
  add("floor_read_snapshot", [=] { return Run{{floorRun("read-snapshot", dir)}, env}; });
  add("floor_reglookup_snapshot_keys", [=] {
    Run run{{}, {}, false};
    for (const auto& key : benchrun::kSnapshotKeys)
      run.commands.push_back(reglookupOf(inst, key.root, key.path));
    return run;
  });
}

int runAsChild(int argc, char** argv) {
  benchrun::reportExec();
  const std::string mode = argv[2];
  const std::string dir = argc > 3 ? argv[3] : "";
  int qtArgc = 1;
  if (mode == "window") return benchrun::runProgramWindow(qtArgc, argv);
  if (mode == "empty-window") return benchrun::runEmptyTabWindow(qtArgc, argv);
  if (mode == "pages")
    return benchrun::runPageListing(qtArgc, argv, argc > 4 ? std::atoi(argv[4]) : -1);
  if (mode == "block" || mode == "unblock" || mode == "remove")
    return benchrun::runChange(qtArgc, argv, mode);
  if (mode == "snapshot") return benchrun::runSnapshot();
  std::fprintf(stderr, "unknown child mode %s\n", mode.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") return runAsChild(argc, argv);

  benchrun::CommandLineInstallations given(argc, argv, {"tiny", "small"}, "large_installation",
                                           "large-installation-");
  if (!given.error().empty()) {
    std::fprintf(stderr, "%s\n", given.error().c_str());
    return 2;
  }
  for (const auto& inst : given.installations())
    installations.push_back({inst.name, inst.dir, {}, {}, {}});
  bool table = false;
  std::vector<char*> rest;
  for (char* a : given.rest()) {
    if (std::string(a) == "--table")
      table = true;
    else
      rest.push_back(a);
  }
  for (auto& inst : installations) inst.hives = hivesOf(inst.dir);
  // The pages are asked which keys they list from; that needs an application object.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (auto& inst : installations) registerFor(inst);

  int restArgc = static_cast<int>(rest.size());
  benchmark::Initialize(&restArgc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  for (const auto& inst : installations)
    if (!inst.work.empty()) fs::remove_all(inst.work);
  if (table) {
    std::vector<std::string> names;
    for (const auto& inst : installations) names.push_back(inst.name);
    for (const auto& inst : installations)
      results.setHiveSize(inst.name, static_cast<double>(fs::file_size(inst.hives.software)) / 1e6);
    results.print(names);
  }
  return failedRuns == 0 ? 0 : 1;
}
