#include "platform/registry/hive/HiveReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/unix/FileAttributes.h"

namespace reg::hive {

namespace {

[[noreturn]] void writeFailed(const std::string& path, const msg::Message& why) {
  throw RegistryError({msg::id::HiveNotWritten, path, why});
}

// The part of a new version's temporary name that only this program writes.
constexpr const char* kMark = ".ferrowick-";

// The temporary name mkstemp makes of ".<name>.ferrowick-XXXXXX".
bool isTemporaryName(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + kMark;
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
  temp_ = folder_ + "/." + nameOf(target_) + kMark + "XXXXXX";
  fd_ = files::faulted(WriteStep::Create, target_) ? -1 : ::mkstemp(temp_.data());
  if (fd_ < 0) writeFailed(requested_, msg::systemError(errno));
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
  const bool other =
      ::fstat(fd_, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid);
  if (files::faulted(WriteStep::Keep, target_) ||
      (other && ::fchown(fd_, old.st_uid, old.st_gid) != 0))
    failKeeping({msg::id::OwnerNotKept, msg::systemError(errno)});
  // After the change of owner, which drops some of them.
  const int from = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (from < 0) failKeeping({msg::id::AttributesUnreadable, msg::systemError(errno)});
  const msg::Message lost = copyExtendedAttributes(from, fd_);
  ::close(from);
  if (!lost.empty()) failKeeping(lost);
  // A mode with set-id bits comes back only after the change of owner; and the mode is the
  // file's, whatever an access list set on the way.
  ::fchmod(fd_, old.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void FileReplacement::fail(const msg::Message& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
  writeFailed(requested_, why);
}

FileHandle FileReplacement::release() {
  const FileHandle fd = fd_;
  fd_ = kNoFile;
  return fd;
}

void FileReplacement::failKeeping(const msg::Message& reason) {
  try {
    fail(reason);
  } catch (const RegistryError& e) {
    throw NotKept(e.message(), reason);
  }
}

int FileReplacement::flush() {
  const int rc = files::faulted(WriteStep::Flush, target_) ? -1 : ::fsync(fd_);
  return rc == 0 ? 0 : errno;
}

int FileReplacement::place(bool& traded) {
  traded = false;
  int rc = files::faulted(WriteStep::Place, target_) || files::faulted(WriteStep::Trade, target_)
               ? -1
               : ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
  if (rc == 0) {
    traded = true;
    return 0;
  }
  // No trading of names on this file system (or no old version to trade with): renamed over it.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != ENOENT) return errno;
  rc = files::faulted(WriteStep::Place, target_) ? -1 : ::rename(temp_.c_str(), target_.c_str());
  return rc == 0 ? 0 : errno;
}

namespace {

// Flushes the folder: 0, or the error number. Some file systems cannot flush folders.
int flushFolder(const std::string& folder, const std::string& target) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  const int rc = files::faulted(WriteStep::FlushFolder, target) ? -1 : ::fsync(dir);
  const int error = rc == 0 ? 0 : errno;
  ::close(dir);
  return error == EINVAL || error == EROFS ? 0 : error;
}

}  // namespace

msg::Message FileReplacement::commit(const CommitHook& hook) {
  if (hook && !hook(temp_, target_)) fail(msg::id::WriteRefused);
  if (const int error = flush()) fail(msg::systemError(error));
  bool traded = false;
  if (const int error = place(traded)) fail(msg::systemError(error));
  const int folderError = flushFolder(folder_, target_);
  // Until the folder is on the disk a crash may bring back the old version: the change is not
  // made, unless the old version can no longer be put back.
  if (folderError && traded &&
      ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0)
    fail({msg::id::FolderNotFlushedPutBack, msg::systemError(folderError)});
  // The old version, under the temporary name since the trade, goes.
  if (traded) ::unlink(temp_.c_str());
  placed_ = true;
  ::flock(fd_, LOCK_UN);
  if (folderError)
    return {msg::id::HiveWrittenFolderNotFlushed, requested_, msg::systemError(folderError)};
  return {};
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
