#include "platform/registry/hive/HiveCopy.h"

#include <algorithm>
#include <system_error>

namespace reg::hive {

HiveCopy::HiveCopy(const std::string& path, FileHandle from, std::size_t size) : file_(path) {
  const int planted = stepFails(WriteStep::Copy, file_.target()) ? lastError() : 0;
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

void HiveCopy::run(FileHandle from, std::size_t size, int planted) {
  if (!planted && cloneWhole(from, file_.fd(), size)) return;
  // Parts of a few megabytes: the disk gets the first of them while the rest is copied. The last
  // quarter is left for the commit's flush, which writes it while hivex reads the new version
  // back; were it all on its way, a flush of another hive in between (on ext4, a journal commit
  // waits for the data it orders) would wait for it, and the reading back would wait for that.
  constexpr std::size_t kPart = std::size_t(8) << 20;
  const std::size_t handOver = size - size / 4;
  for (std::size_t at = 0; at < size; at += kPart) {
    if (stop_) {
      error_ = cancelledError();
      return;
    }
    const std::size_t length = std::min(kPart, size - at);
    setLastError(planted);  // a fault planted by a test stands for the copy's failure
    if (planted || !copyRange(from, file_.fd(), at, length)) {
      error_ = lastError() ? lastError() : ioError();
      // A disk the copy filled is not left full while the question is on the screen.
      truncateFile(file_.fd(), 0);
      return;
    }
    if (at < handOver) startWriteback(file_.fd(), at, length);
  }
}

}  // namespace reg::hive
