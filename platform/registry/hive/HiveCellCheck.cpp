#include "platform/registry/hive/HiveCellCheck.h"

#include <system_error>

#include "platform/messages/MessageIds.h"

namespace reg::hive {

CellCheck::CellCheck(FileHandle fd, std::size_t size, std::size_t binsEnd, std::uint32_t root)
    : size_(size), binsEnd_(binsEnd), root_(root) {
  map_ = mapToRead(fd, size_);
  if (!map_) {
    problem_ = msg::Message(msg::id::CellsUnmapped, systemMessage(lastError()));
    done_ = true;
    return;
  }
  try {
    // At the priority of the program: the check runs while a change is asked about and made, and
    // the commit waits for it; a lowered priority (which an ordinary user cannot raise again)
    // left it starved on a busy machine just when the user waits for it.
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the check is made when its verdict is asked for.
  }
}

CellCheck::~CellCheck() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  if (map_) unmap(map_, size_);
}

void CellCheck::run() {
  // The pages the check has read are let go of as it goes: they stay in the page cache.
  const auto letGo = [this] { releasePages(map_, size_); };
  problem_ = checkCells(Image{map_, binsEnd_}, root_, 0, {&stop_, letGo});
  letGo();
  done_.store(true, std::memory_order_release);
}

const std::optional<msg::Message>& CellCheck::verdict() {
  if (worker_.joinable())
    worker_.join();
  else if (!done())
    run();
  return problem_;
}

}  // namespace reg::hive
