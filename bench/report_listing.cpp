// The report of an installation beside the window listing the same installation's seven tabs,
// each run as its own process on a generated installation (page cache warm): ferrowick-report in
// the text form and in JSON Lines, and the main window shown with each of its seven tabs visited
// in turn (each listed when it is first shown). Wall time per run and peak resident memory.
//
//   report_listing [benchmark flags] [--installation=NAME=DIR ...] [--generate=SIZE ...]
//
// Installations as for large_installation: from bench/make-large-installation, or generated into
// a temporary folder (tiny|small|medium|large); without either, "tiny" is generated. At the end
// the medians and the ratio report : window are printed for each installation.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/CommandLineInstallations.h"
#include "bench/support/ListingRuns.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/installation/Installation.h"
#include "platform/registry/RegistryBackend.h"

namespace {

using Installation = benchrun::NamedInstallation;
std::vector<Installation> installations;
// (what, installation) -> wall seconds and peak MB of every run.
std::map<std::pair<std::string, std::string>, std::vector<std::pair<double, double>>> figures;
int failedRuns = 0;

// In a child: the program's window on the installation the environment names, every tab shown.
int runWindowTabs(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto phase = [&](const std::string& name) {
    const auto now = Clock::now();
    benchrun::reportPhase(name, std::chrono::duration<double>(now - last).count());
    last = now;
  };
  if (!benchrun::openInstallation()) return 1;
  phase("installation");
  auto box = std::make_shared<benchrun::YesDialogs>();
  {
    QApplication app(argc, argv);
    dialogs::setService(box);
    phase("application");
    Tfrmmain form;
    form.show();
    QApplication::processEvents();
    phase("tab_1");
    for (int tab = 1; tab < form.PageControl1->count(); ++tab) {
      form.PageControl1->setCurrentIndex(tab);
      QApplication::processEvents();
      phase("tab_" + std::to_string(tab + 1));
    }
    dialogs::setService(nullptr);
  }
  FreeGlobalVars();
  reg::setActiveBackend(nullptr);
  phase("closed");
  return box->failed ? 1 : 0;
}

std::string reportProgram() {
  const std::string self = benchrun::selfPath();
  return self.substr(0, self.rfind('/')) + "/../report/ferrowick-report";
}

void measure(benchmark::State& state, const std::string& what, const Installation& inst,
             const std::vector<std::string>& argv, const benchrun::Environment& env) {
  for (auto _ : state) {
    const benchrun::ChildResult r = benchrun::runChild(argv, env, false);
    if (r.exitCode != 0) {
      state.SkipWithError((what + ": " + r.errors.substr(0, r.errors.find('\n'))).c_str());
      ++failedRuns;
      return;
    }
    state.SetIterationTime(r.seconds);
    state.counters["maxrss_MB"] = r.maxRssMb;
    figures[{what, inst.name}].push_back({r.seconds, r.maxRssMb});
  }
}

void registerFor(const Installation& inst) {
  const auto add = [&](const std::string& what, std::vector<std::string> argv,
                       benchrun::Environment env) {
    benchmark::RegisterBenchmark(
        (what + "/" + inst.name).c_str(),
        [what, inst, argv, env](benchmark::State& s) { measure(s, what, inst, argv, env); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  benchrun::Environment windowEnv{{"FERROWICK_WINDOWS_ROOT", inst.dir},
                                  {"FERROWICK_WINDOWS_USER", installation::kEmbeddedUser}};
  if (!std::getenv("QT_QPA_PLATFORM")) windowEnv.emplace_back("QT_QPA_PLATFORM", "offscreen");
  add("window_seven_tabs", {benchrun::selfPath(), "--child", "tabs"}, windowEnv);
  // The report under GNU time, which reports its peak memory.
  for (const char* format : {"text", "jsonl"})
    add(std::string("report_") + format,
        {"/usr/bin/time", "-f", "peak_kb %M", reportProgram(), "--root", inst.dir, "--user",
         installation::kEmbeddedUser, "--format", format, "--output", "/dev/null"},
        {});
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void printTable() {
  std::printf("\n%-10s %-18s %10s %10s %12s\n", "install", "run", "median ms", "peak MB",
              "vs window");
  for (const auto& inst : installations) {
    const auto of = [&](const std::string& what, bool memory) {
      std::vector<double> v;
      for (const auto& [s, mb] : figures[{what, inst.name}]) v.push_back(memory ? mb : s);
      return median(v);
    };
    const double window = of("window_seven_tabs", false);
    for (const char* what : {"window_seven_tabs", "report_text", "report_jsonl"}) {
      const double t = of(what, false);
      std::printf("%-10s %-18s %10.1f %10.1f %11.2fx\n", inst.name.c_str(), what, 1000 * t,
                  of(what, true), window > 0 ? t / window : 0.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    benchrun::reportExec();
    int qtArgc = 1;
    if (std::string(argv[2]) == "tabs") return runWindowTabs(qtArgc, argv);
    std::fprintf(stderr, "unknown child mode %s\n", argv[2]);
    return 2;
  }
  benchrun::CommandLineInstallations given(argc, argv, {"tiny"}, "report_listing", "report-bench-");
  if (!given.error().empty()) {
    std::fprintf(stderr, "%s\n", given.error().c_str());
    return 2;
  }
  installations = given.installations();
  std::vector<char*>& rest = given.rest();
  for (const auto& inst : installations) registerFor(inst);
  int restArgc = static_cast<int>(rest.size());
  benchmark::Initialize(&restArgc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return failedRuns == 0 ? 0 : 1;
}
