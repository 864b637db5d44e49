#pragma once
// The lock that keeps a second copy of the program from writing the same hives, one on each folder
// that holds a hive we may write (Linux: an exclusive flock on the open folder, so the replaced
// hive files keep it; Windows: a named mutex of the folder's volume and file number, which writes
// nothing into the installation). The locks belong to the process: every registry of one process
// shares them (the check before each commit keeps two of those from writing over each other),
// and another process finds them taken.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages/Message.h"

namespace reg::hive {

class FolderLocks {
 public:
  FolderLocks() = default;
  ~FolderLocks();
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Locks the folder for this process (or finds it locked for it already). Empty when the lock
  // is held, or when the file system keeps no such locks (the check before each commit still
  // guards the file); otherwise why the hives in it are not ours to write, worded to follow
  // "The registry hive file 'X' ".
  msg::Message lock(const std::string& folder);

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>>
      held_;  // (volume, file number) of each folder
};

}  // namespace reg::hive
