#pragma once
// The copy of a hive file that becomes its next version. A commit writes the file whole, and for a
// large hive the copy and getting it onto the disk are most of its cost; so the copy is made on a
// thread of its own as soon as a change is in sight (when the hive is asked whether it may be
// changed), and each part is handed to the disk as soon as it is copied. The commit then changes
// what it changes in the copy, waits for it to be on the disk and puts it in the file's place.
// Where the file system shares extents the copy is a clone, which costs next to nothing.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/registry/hive/HiveReplace.h"

namespace reg::hive {

class HiveCopy {
 public:
  // Starts copying the first `size` bytes of `from` into a new temporary file beside `path`. The
  // caller keeps `from` open until the copy is finished or dropped. Raises RegistryError naming
  // `path` when the temporary file cannot be made.
  HiveCopy(const std::string& path, FileHandle from, std::size_t size);
  // Stops the copy where it is and removes the temporary file, unless it took the file's place.
  ~HiveCopy();
  HiveCopy(const HiveCopy&) = delete;
  HiveCopy& operator=(const HiveCopy&) = delete;

  // Waits for the copy; 0 when it is whole, else the error that stopped it.
  int finish();
  // The new version, to be changed once the copy is finished and then committed.
  FileReplacement& file() { return file_; }

 private:
  void run(FileHandle from, std::size_t size, int planted);

  FileReplacement file_;
  std::atomic<bool> stop_ = false;
  int error_ = 0;
  std::thread worker_;
};

}  // namespace reg::hive
