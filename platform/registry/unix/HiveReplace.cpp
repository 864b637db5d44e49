#include "platform/registry/unix/HiveReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/registry/RegistryBackend.h"

namespace reg::hive {

namespace {

[[noreturn]] void writeFailed(const std::string& path, const std::string& why) {
  throw RegistryError("The registry hive file '" + path + "' could not be written: " + why);
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary name mkstemp makes of ".<name>.XXXXXX".
bool isTemporaryName(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

std::string realPath(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string out = real;
    std::free(real);
    return out;
  }
  return path;
}

FileReplacement::FileReplacement(const std::string& path)
    : requested_(path), target_(realPath(path)), folder_(folderOf(target_)) {
  temp_ = folder_ + "/." + nameOf(target_) + ".XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) writeFailed(requested_, std::strerror(errno));
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  // Locked while it is written, so that it is not taken for a leftover (removeLeftovers).
  ::flock(fd_, LOCK_EX);
  struct stat old {
  }, made{};
  if (::stat(target_.c_str(), &old) != 0) {
    ::fchmod(fd_, 0644);
    return;
  }
  ::fchmod(fd_, old.st_mode & 07777);
  if (::fstat(fd_, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd_, old.st_uid, old.st_gid) != 0)
    fail("its owner and group could not be kept: " + std::string(std::strerror(errno)));
  // A mode with set-id bits comes back only after the change of owner.
  ::fchmod(fd_, old.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::fail(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  writeFailed(requested_, why);
}

int FileReplacement::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string FileReplacement::commit(const CommitHook& hook) {
  if (hook && !hook(temp_, target_)) fail("the write was refused");
  if (::fsync(fd_) != 0) fail(std::strerror(errno));
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  placed_ = true;
  ::flock(fd_, LOCK_UN);
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const int rc = ::fsync(dir);
    const int e = errno;
    ::close(dir);
    // Some file systems cannot flush folders; the rename itself has happened.
    if (rc != 0 && e != EINVAL && e != EROFS)
      return "The registry hive file '" + requested_ +
             "' was written, but its folder could not be flushed: " + std::strerror(e);
  }
  return {};
}

bool writeAll(int fd, const void* data, std::size_t size, std::size_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void replaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                 const CommitHook& hook) {
  FileReplacement next(path);
  errno = 0;
  if (!write(next.fd())) next.fail(errno ? std::strerror(errno) : "the hive could not be saved");
  const std::string flushed = next.commit(hook);
  if (!flushed.empty()) throw RegistryError(flushed);
}

std::size_t removeLeftovers(const std::string& path) {
  const std::string target = realPath(path);
  const std::string folder = folderOf(target);
  const std::string name = nameOf(target);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::size_t removed = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (!isTemporaryName(entry, name)) continue;
    const std::string full = folder + "/" + entry;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A new version being written holds its file locked: it is no leftover.
    bool leftover = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (leftover && st.st_size > 0) {
      char head[4] = {};
      leftover = ::read(fd, head, sizeof head) == 4 && std::memcmp(head, "regf", 4) == 0;
    }
    ::close(fd);
    if (!leftover) continue;
    if (::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace reg::hive
