// The hive layer's file calls on Linux: descriptors, pread/pwrite, mmap, copy_file_range.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/hive/HiveStorage.h"
#include "platform/registry/unix/HiveReadBack.h"

namespace reg::hive {

namespace {
int fdOf(FileHandle file) {
  return static_cast<int>(file);
}
}  // namespace

int lastError() {
  return errno;
}
void setLastError(int error) {
  errno = error;
}
std::string errorText(int error) {
  return std::strerror(error);
}
int ioError() {
  return EIO;
}
int cancelledError() {
  return ECANCELED;
}
bool stepFails(files::WriteStep step, const std::string& path) {
  return files::faulted(step, path);  // sets errno
}

FileHandle openToRead(const std::string& path, bool followLinks, msg::Message& why,
                      std::size_t& size) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    why = {msg::id::HiveCannotOpen, systemMessage(errno)};
    return kNoFile;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = S_ISREG(st.st_mode) || st.st_mode == 0
              ? msg::Message(msg::id::HiveCannotRead, systemMessage(errno))
              : msg::Message(msg::id::HiveNotRegular);
    ::close(fd);
    return kNoFile;
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

void closeFile(FileHandle file) {
  if (file != kNoFile) ::close(fdOf(file));
}

bool readAt(FileHandle file, void* data, std::size_t size, std::size_t offset) {
  auto* p = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fdOf(file), p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(FileHandle file, const void* data, std::size_t size, std::size_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pwrite(fdOf(file), p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool truncateFile(FileHandle file, std::size_t size) {
  return ::ftruncate(fdOf(file), static_cast<off_t>(size)) == 0;
}

bool fileSize(FileHandle file, std::size_t& size) {
  struct stat st {};
  if (::fstat(fdOf(file), &st) != 0) return false;
  size = static_cast<std::size_t>(st.st_size);
  return true;
}

const std::uint8_t* mapToRead(FileHandle file, std::size_t size) {
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fdOf(file), 0);
  return map == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(map);
}

void unmap(const std::uint8_t* map, std::size_t size) {
  if (map) ::munmap(const_cast<std::uint8_t*>(map), size);
}

// Lookups read cells all over the file. Asked for large pages, the kernel reads a hive that is
// not yet in the page cache in pieces of 2 MB (one read instead of many small ones) and keeps it
// so; a cell in such a piece then costs one page fault per 2 MB instead of one per few pages.
// Only a hint: where large pages are off it changes nothing.
void adviseLargePages(const std::uint8_t* map, std::size_t size) {
  ::madvise(const_cast<std::uint8_t*>(map), size, MADV_HUGEPAGE);
}

void releasePages(const std::uint8_t* map, std::size_t size) {
  ::madvise(const_cast<std::uint8_t*>(map), size, MADV_DONTNEED);
}

FileHandle memoryFile(const std::vector<std::uint8_t>& bytes) {
  const int memory = ::memfd_create("ferrowick-recovered-hive", MFD_CLOEXEC);
  if (memory < 0) return kNoFile;
  if (!writeAll(memory, bytes.data(), bytes.size(), 0)) {
    ::close(memory);
    return kNoFile;
  }
  return memory;
}

// Where the file system shares extents (XFS, btrfs), a copy of the whole file is a clone of it:
// nothing is read or written, and only what the commit then writes gets blocks of its own. Not
// every kernel's copy_file_range clones, so it is asked for first.
bool cloneWhole(FileHandle from, FileHandle to, std::size_t size) {
  struct stat st {};
  return ::fstat(fdOf(from), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::size_t>(st.st_size) == size &&
         ::ioctl(fdOf(to), FICLONE, fdOf(from)) == 0;
}

bool copyRange(FileHandle fromFile, FileHandle toFile, std::size_t offset, std::size_t length) {
  const int from = fdOf(fromFile), to = fdOf(toFile);
  loff_t in = static_cast<loff_t>(offset), out = in;
  const auto end = static_cast<loff_t>(offset + length);
  while (in < end) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - in), 0);
    if (n > 0) continue;
    if (n == 0) {
      errno = EIO;  // the file is shorter than it was
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    // No copying in the kernel here: through a buffer.
    std::vector<std::uint8_t> buffer(
        std::min<std::size_t>(1 << 20, static_cast<std::size_t>(end - in)));
    while (in < end) {
      const ssize_t r = ::pread(from, buffer.data(),
                                std::min(buffer.size(), static_cast<std::size_t>(end - in)), in);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        if (r == 0) errno = EIO;
        return false;
      }
      if (!writeAll(to, buffer.data(), static_cast<std::size_t>(r), static_cast<std::size_t>(in)))
        return false;
      in += r;
    }
  }
  return true;
}

void startWriteback(FileHandle file, std::size_t offset, std::size_t length) {
  ::sync_file_range(fdOf(file), static_cast<off64_t>(offset), static_cast<off64_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

namespace {
void takeContent(const struct stat& st, FileIdentity& out) {
  out.size = static_cast<long long>(st.st_size);
  out.written = static_cast<long long>(st.st_mtim.tv_sec);
  out.writtenNs = static_cast<long long>(st.st_mtim.tv_nsec);
  out.changed = static_cast<long long>(st.st_ctim.tv_sec);
  out.changedNs = static_cast<long long>(st.st_ctim.tv_nsec);
}
}  // namespace

bool identify(FileHandle file, FileIdentity& out) {
  struct stat st {};
  if (::fstat(fdOf(file), &st) != 0) return false;
  out.volume = static_cast<std::uint64_t>(st.st_dev);
  out.index = static_cast<std::uint64_t>(st.st_ino);
  takeContent(st, out);
  return true;
}

bool identifyPlace(const std::string& path, FileIdentity& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  out.volume = static_cast<std::uint64_t>(st.st_dev);
  out.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool replaceNeedsFileClosed() {
  return false;
}

msg::Message replaceRefusal(const std::string& target, FileHandle file) {
  struct stat st {};
  if (::fstat(fdOf(file), &st) != 0)
    return {msg::id::HiveNotExaminableBecause, systemMessage(errno)};
  const std::string folder = folderOf(target);
  if (::access(target.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0)
    return errno == EROFS ? msg::Message(msg::id::HiveOnReadOnlyFs)
                          : msg::Message(msg::id::HiveFolderNotWritable, systemMessage(errno));
  if (st.st_nlink > 1) return {msg::id::HiveHardLinks, std::to_string(st.st_nlink)};
  if (::geteuid() != 0) {
    bool group = st.st_gid == ::getegid();
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    if (!groups.empty())
      groups.resize(static_cast<std::size_t>(
          std::max(0, ::getgroups(static_cast<int>(groups.size()), groups.data()))));
    for (gid_t g : groups) group = group || g == st.st_gid;
    if (st.st_uid != ::geteuid() || !group) return msg::id::HiveOtherOwner;
  }
  return {};
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// hivex reads the new version through the descriptor, which names the file whatever it is
// called by then (by its temporary name where /proc is not mounted), in a child process of its
// own (HiveReadBack.h).
bool readsBack(const FileReplacement& next) {
  const std::string written = "/proc/self/fd/" + std::to_string(next.fd());
  const bool byDescriptor = ::access(written.c_str(), F_OK) == 0;
  return readsBackWithHivex(byDescriptor ? written : next.tempPath(),
                            byDescriptor ? fdOf(next.fd()) : -1);
}

}  // namespace reg::hive
