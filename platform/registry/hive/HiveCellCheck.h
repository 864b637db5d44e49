#pragma once
// The check of every cell of a hive (checkCells, HiveCells.h), made on a thread of its own from
// the moment a change of the hive comes in sight. On a large hive it costs
// about as much as copying the file, so the user should not wait for it when asking for a change:
// its verdict is needed only before the new version is written, and it runs meanwhile, beside
// the copy and while the user answers the question. It reads the
// file through a mapping of its own, whose pages it lets go of as it goes, so that it keeps
// neither the hive resident nor takes the pages the program's lookups are reading.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveStorage.h"

namespace reg::hive {

class CellCheck {
 public:
  // Starts checking the tree from `root` of the hive in the first `size` bytes of `fd` (its bins
  // ending at `binsEnd`). The caller keeps `fd` open until this object is gone.
  CellCheck(FileHandle fd, std::size_t size, std::size_t binsEnd, std::uint32_t root);
  // Stops the check where it is and waits for its thread.
  ~CellCheck();
  CellCheck(const CellCheck&) = delete;
  CellCheck& operator=(const CellCheck&) = delete;

  // Whether the verdict is in.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Waits for the verdict: the first problem found, or nullopt for a sound hive.
  const std::optional<msg::Message>& verdict();

 private:
  void run();

  const std::uint8_t* map_ = nullptr;
  std::size_t size_, binsEnd_;
  std::uint32_t root_;
  std::atomic<bool> stop_ = false, done_ = false;
  std::optional<msg::Message> problem_;
  std::thread worker_;
};

}  // namespace reg::hive
