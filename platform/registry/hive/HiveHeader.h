#pragma once
// The base block of a hive file, checked against the file before anything else reads it: a
// hive whose header does not add up is refused (it cannot be read safely) or opened read-only
// (it reads, but writing it could lose data: Windows left changes in its logs, or it is of a
// version or format we do not write).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/messages/Message.h"

namespace reg::hive {

struct HeaderCheck {
  enum Verdict { Sound, ReadOnly, Refused } verdict = Sound;
  msg::Message reason;      // what is wrong, to follow "The registry hive file 'X' "
  std::uint32_t minor = 0;  // minor version of the format
  std::size_t binsEnd = 0;  // file offset of the end of the hive bins data
  std::uint32_t sequence = 0;
  bool dirty = false;  // the sequence numbers differ: Windows left changes in the logs
};

// `block`: the file's first 4096 bytes (or as many as it has, `fileSize` in all); `path`: the
// hive file, beside which its transaction logs are looked for.
HeaderCheck checkHeader(const std::uint8_t* block, std::size_t fileSize, const std::string& path);

}  // namespace reg::hive
