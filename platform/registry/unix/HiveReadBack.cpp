#include "platform/registry/unix/HiveReadBack.h"

#include <hivex.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace reg::hive {

namespace {

// How long the child may take before the file is read here instead: far more than hivex needs
// for the largest hive on a busy machine, so that only a child that is stuck is given up.
constexpr auto kChildTime = std::chrono::seconds(120);

enum class Ended { Reads, DoesNotRead, NoAnswer };

Ended verdictOf(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ended::Reads : Ended::DoesNotRead;
}

// Waits for the child to end, within kChildTime; one that does not is killed and reaped.
Ended awaitChild(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + kChildTime;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      if (pidfd >= 0) ::close(pidfd);
      return verdictOf(status);
    }
    if (got < 0 && errno != EINTR) break;  // reaped elsewhere: no verdict from it
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (pidfd >= 0) {
      // Readable once the child has ended.
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1,
             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count() +
                              1));
    } else {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return Ended::NoAnswer;
}

}  // namespace

bool readsWithHivexHere(const std::string& path) {
  hive_h* h = hivex_open(path.c_str(), 0);
  const bool reads = h && hivex_root(h);
  if (h) hivex_close(h);
  return reads;
}

bool readsBackWithHivex(const std::string& path, int keep) {
  const pid_t pid = ::fork();
  // The child runs hivex alone and ends without running anything of the program's (no exit
  // handlers, no buffered output).
  if (pid == 0) {
    if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
    ::close_range(keep >= 3 ? static_cast<unsigned>(keep) + 1 : 3, ~0u, 0);
    ::_exit(readsWithHivexHere(path) ? 0 : 1);
  }
  if (pid > 0) {
    switch (awaitChild(pid)) {
      case Ended::Reads:
        return true;
      case Ended::DoesNotRead:
        return false;
      case Ended::NoAnswer:
        break;
    }
  }
  return readsWithHivexHere(path);
}

}  // namespace reg::hive
