#include "bench/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace benchrun {

namespace {

constexpr const char* kSpawnClock = "FERROWICK_BENCH_SPAWN_NS";

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads both pipes to their end, whichever has data first, so that neither can fill up.
void drain(int out, int err, std::string& output, std::string& errors) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* sinks[2] = {&output, &errors};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& argv, const Environment& extra,
                     bool keepOutput) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const auto& [k, v] : extra)
      replaced = replaced || std::strncmp(*e, (k + "=").c_str(), k.size() + 1) == 0;
    if (!replaced) envStrings.emplace_back(*e);
  }
  for (const auto& [k, v] : extra) envStrings.push_back(k + "=" + v);
  envStrings.push_back(std::string(kSpawnClock) + "=");  // set just before the start
  std::vector<char*> envp, args;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& s : argCopy) args.push_back(s.data());
  args.push_back(nullptr);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keepOutput)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  ChildResult r;
  const auto start = std::chrono::steady_clock::now();
  envStrings.back() = std::string(kSpawnClock) + "=" + std::to_string(nowNs());
  envp[envStrings.size() - 1] = envStrings.back().data();
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    r.errors = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return r;
  }
  drain(out[0], err[0], r.output, r.errors);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.maxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

  for (const std::string* text : {&r.output, &r.errors}) {
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string tag, name;
      double a = 0, b = 0;
      words >> tag;
      if (tag == "peak_kb" && words >> a) {
        r.maxRssMb = a / 1024.0;
      } else if (tag == "children_peak_kb" && words >> a) {
        r.memoryMb["children_peak"] = a / 1024.0;
      } else if (tag == "phase" && words >> name >> a) {
        r.phases[name] += a;
      } else if (tag == "memory" && words >> name >> a >> b) {
        r.memoryMb[name + "_anon"] = a / 1024.0;
        r.memoryMb[name + "_file"] = b / 1024.0;
      }
    }
  }
  if (!r.phases.empty()) {
    double reported = 0;
    for (const auto& [_, s] : r.phases) reported += s;
    r.phases["exit"] = r.seconds - reported;
  }
  return r;
}

namespace {

// A field of /proc/self/status in kilobytes.
long statusKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
  std::fclose(f);
  return kb;
}

}  // namespace

void reportMemory(const std::string& when) {
  std::printf("memory %s %ld %ld\n", when.c_str(), statusKb("RssAnon"), statusKb("RssFile"));
  std::fflush(stdout);
}

void reportExec() {
  const char* spawned = std::getenv(kSpawnClock);
  if (spawned && *spawned)
    reportPhase("exec", static_cast<double>(nowNs() - std::atoll(spawned)) / 1e9);
  // VmHWM: the high-water mark of this image's resident memory, not of the one before exec.
  // And the largest peak of the processes this one started and waited for (a change's
  // read-back), which VmHWM leaves out.
  std::atexit([] {
    std::printf("peak_kb %ld\n", statusKb("VmHWM"));
    rusage children{};
    if (::getrusage(RUSAGE_CHILDREN, &children) == 0 && children.ru_maxrss > 0)
      std::printf("children_peak_kb %ld\n", children.ru_maxrss);
    std::fflush(stdout);
  });
}

void reportPhase(const std::string& name, double seconds) {
  std::printf("phase %s %.6f\n", name.c_str(), seconds);
  std::fflush(stdout);
}

std::string selfPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) throw std::runtime_error("cannot find this program's executable");
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace benchrun
