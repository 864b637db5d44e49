#include "platform/registry/hive/HiveCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace reg::hive {

HiveCopy::HiveCopy(const std::string& path, int from, std::size_t size) : file_(path) {
  const int planted = files::faulted(WriteStep::Copy, file_.target()) ? errno : 0;
  try {
    worker_ = std::thread([this, from, size, planted] { run(from, size, planted); });
  } catch (const std::system_error&) {
    run(from, size, planted);  // no thread to be had: copied here and now
  }
}

HiveCopy::~HiveCopy() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

int HiveCopy::finish() {
  if (worker_.joinable()) worker_.join();
  return error_;
}

namespace {

// Where the file system shares extents (XFS, btrfs), a copy of the whole file is a clone of it:
// nothing is read or written, and only what the commit then writes gets blocks of its own. Not
// every kernel's copy_file_range clones, so it is asked for first.
bool cloneWhole(int from, int to, std::size_t size) {
  struct stat st {};
  return ::fstat(from, &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::size_t>(st.st_size) == size && ::ioctl(to, FICLONE, from) == 0;
}

}  // namespace

void HiveCopy::run(int from, std::size_t size, int planted) {
  if (!planted && cloneWhole(from, file_.fd(), size)) return;
  // Parts of a few megabytes: the disk gets the first of them while the rest is copied. The last
  // quarter is left for the commit's flush, which writes it while hivex reads the new version
  // back; were it all on its way, a flush of another hive in between (on ext4, a journal commit
  // waits for the data it orders) would wait for it, and the reading back would wait for that.
  constexpr std::size_t kPart = std::size_t(8) << 20;
  const std::size_t handOver = size - size / 4;
  for (std::size_t at = 0; at < size; at += kPart) {
    if (stop_) {
      error_ = ECANCELED;
      return;
    }
    const std::size_t length = std::min(kPart, size - at);
    errno = planted;  // a fault planted by a test stands for the copy's failure
    if (planted || !copyRange(from, file_.fd(), at, length)) {
      error_ = errno ? errno : EIO;
      // A disk the copy filled is not left full while the question is on the screen.
      [[maybe_unused]] const int truncated = ::ftruncate(file_.fd(), 0);
      return;
    }
    if (at < handOver) startWriteback(file_.fd(), at, length);
  }
}

bool copyRange(int from, int to, std::size_t offset, std::size_t length) {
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

void startWriteback(int fd, std::size_t offset, std::size_t length) {
  ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

}  // namespace reg::hive
