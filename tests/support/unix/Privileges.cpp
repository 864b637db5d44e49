#include "tests/support/unix/Privileges.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool dropCapabilities(std::initializer_list<int> capabilities) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : capabilities) {
    const unsigned word = static_cast<unsigned>(cap) / 32, bit = 1u << (cap % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// The command line of a process, arguments split by NULs; empty when it has ended. Read without
// streams: a process that ends while its file is read makes the read fail (ESRCH), which a file
// stream reports by raising.
std::string commandLineOf(const std::filesystem::path& process) {
  const int fd = ::open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string line;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return line;
}

// Whether an ntfs-3g process has the image on its command line.
bool ntfsHolds(const std::filesystem::path& image) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string pid = it->path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = commandLineOf(it->path());
    for (char& c : line)
      if (c == '\0') c = ' ';
    if (line.find("ntfs-3g") != std::string::npos && line.find(image.string()) != std::string::npos)
      return true;
  }
  return false;
}

bool available(const std::string& program) {
  return runCommand("command -v " + program).status == 0;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

CommandResult runCommand(const std::string& command) {
  static unsigned counter = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("command-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  const std::string out = base.string() + ".out", err = base.string() + ".err";
  CommandResult r;
  const int raw =
      std::system((command + " >" + shellQuoted(out) + " 2>" + shellQuoted(err)).c_str());
  r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.output = slurp(out);
  r.errors = slurp(err);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  std::filesystem::remove(err, ec);
  return r;
}

bool inProcessWithout(std::initializer_list<int> capabilities, const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    bool ok = false;
    if (!dropCapabilities(capabilities)) {
      std::fprintf(stderr, "the capabilities could not be dropped: %s\n", std::strerror(errno));
    } else {
      try {
        ok = body();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "raised: %s\n", e.what());
      }
    }
    std::fflush(nullptr);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool withoutFileAccessOverride(const std::function<bool()>& body) {
  return inProcessWithout({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}, body);
}

bool withFilePermissions(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return true;
  }
  return withoutFileAccessOverride([&] {
    body();
    return !::testing::Test::HasFailure();
  });
}

std::string whyNoMounts() {
  if (::geteuid() != 0) return "mounting file systems needs root";
  const auto probe =
      std::filesystem::temp_directory_path() / ("mount-probe-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::create_directories(probe / "at", ec);
  std::string why;
  if (::mount(probe.c_str(), (probe / "at").c_str(), nullptr, MS_BIND, nullptr) != 0)
    why = std::string("this process may not mount (") + std::strerror(errno) + ")";
  else
    ::umount2((probe / "at").c_str(), MNT_DETACH);
  std::filesystem::remove_all(probe, ec);
  return why;
}

TestMount::~TestMount() {
  if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
}

std::string TestMount::bind(const std::filesystem::path& from, const std::filesystem::path& at) {
  if (std::string why = whyNoMounts(); !why.empty()) return why;
  if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::string("the bind mount failed: ") + std::strerror(errno);
  at_ = at;
  return {};
}

std::string TestMount::setReadOnly(bool readOnly) {
  const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
  if (::mount(nullptr, at_.c_str(), nullptr, flags, nullptr) != 0)
    return std::string("the remount failed: ") + std::strerror(errno);
  return {};
}

std::string TestMount::ntfs(const std::filesystem::path& image, const std::filesystem::path& at,
                            int megabytes, const std::string& streams) {
  if (::geteuid() != 0) return "mounting an NTFS file system in a file needs root";
  for (const char* program : {"mkntfs", "ntfs-3g"})
    if (!available(program)) return std::string(program) + " is not installed (package ntfs-3g)";
  if (::access("/dev/fuse", R_OK | W_OK) != 0)
    return std::string("FUSE is missing here (/dev/fuse: ") + std::strerror(errno) + ")";
  const CommandResult made =
      megabytes == 0 ? CommandResult{0, {}, {}}
                     : runCommand("truncate -s " + std::to_string(megabytes) + "M " +
                                  shellQuoted(image) + " && mkntfs -F -q -f " + shellQuoted(image));
  if (made.status != 0) return "mkntfs failed: " + made.errors;
  const CommandResult mounted = runCommand("ntfs-3g -o streams_interface=" + streams + " " +
                                           shellQuoted(image) + " " + shellQuoted(at.string()));
  if (mounted.status != 0) return "ntfs-3g could not mount it: " + mounted.errors;
  at_ = at;
  image_ = std::filesystem::absolute(image);
  return {};
}

std::string TestMount::xfs(const std::filesystem::path& image, const std::filesystem::path& at,
                           int megabytes) {
  if (::geteuid() != 0) return "mounting an XFS file system in a file needs root";
  if (!available("mkfs.xfs")) return "mkfs.xfs is not installed (package xfsprogs)";
  const CommandResult made =
      runCommand("truncate -s " + std::to_string(megabytes) + "M " + shellQuoted(image) +
                 " && mkfs.xfs -q -f -m reflink=1 " + shellQuoted(image));
  if (made.status != 0) return "mkfs.xfs failed: " + made.errors;
  const CommandResult mounted =
      runCommand("mount -o loop " + shellQuoted(image) + " " + shellQuoted(at.string()));
  if (mounted.status != 0) return "it could not be mounted: " + mounted.errors;
  at_ = at;
  return {};
}

std::string TestMount::unmount() {
  if (at_.empty()) return {};
  // What it holds goes to its file system first; a mount still in use is taken away lazily.
  if (const int fd = ::open(at_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  if (::umount2(at_.c_str(), 0) != 0 && (errno != EBUSY || ::umount2(at_.c_str(), MNT_DETACH) != 0))
    return std::string("the unmount failed: ") + std::strerror(errno);
  at_.clear();
  // ntfs-3g writes the file system out and ends after the unmount has returned: the image is
  // whole, and may be mounted again, once no ntfs-3g holds it.
  if (!image_.empty()) {
    for (int waited = 0; waited < 200 && ntfsHolds(image_); ++waited) ::usleep(50 * 1000);
    if (ntfsHolds(image_)) return "ntfs-3g still holds " + image_.string() + " after 10 s";
    image_.clear();
  }
  return {};
}

}  // namespace testsupport
