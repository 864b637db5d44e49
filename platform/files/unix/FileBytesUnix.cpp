// Linux: the whole-file writer with mkstemp, fsync and rename.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/FileBytes.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/WriteSteps.h"
#include "platform/messages/MessageIds.h"

namespace files {

namespace {

// The mode a new file gets: what the user's file creation mask leaves of 0666.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void removeUnlessInUse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(path.c_str());
  ::close(fd);
}

msg::Message writeFileBytes(const std::string& path, std::string_view bytes) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/" + temporaryPrefix(base) + "XXXXXX";
  const int fd = faulted(WriteStep::Create, path) ? -1 : ::mkstemp(temp.data());
  if (fd < 0) return msg::systemError(errno);
  // Held while it is written, so that another run's clean-up leaves it alone.
  ::flock(fd, LOCK_EX);
  struct stat st {};
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                                     : newFileMode());
  const bool written = !faulted(WriteStep::Write, path) && writeAll(fd, bytes) &&
                       !faulted(WriteStep::Flush, path) && ::fsync(fd) == 0;
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlink(temp.c_str());
    return msg::systemError(error ? error : EIO);
  }
  if (faulted(WriteStep::Place, path) || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return msg::systemError(error);
  }
  // The rename is made durable too, so that what is written after it (an index entry naming
  // this file) never reaches the disk before the file itself: a folder that could not be
  // flushed is a failure, though the new file is in place. Some file systems cannot flush
  // folders.
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const int rc = faulted(WriteStep::FlushFolder, path) ? -1 : ::fsync(folder);
    const int error = rc == 0 ? 0 : errno;
    ::close(folder);
    if (error != 0 && error != EINVAL && error != EROFS)
      return {msg::id::WrittenFolderNotFlushed, msg::systemError(error)};
  }
  return {};
}

}  // namespace files
