#pragma once
// Recovery of a hive that Windows did not finish writing, from its transaction logs, as Windows
// does when it loads the hive: the primary file's bytes and the logs' bytes in, a recovered
// image in memory out. Nothing is written; the files are not touched.
//
// A hive is dirty when its base block's two sequence numbers differ. Two log formats exist:
// - the older one (up to Windows 8): a copy of the base block (file type 1), then "DIRT" and a
//   bitmap of the 512-byte pages of the hive bins data, then those pages. It applies when its
//   base block is sound (checksum, equal sequence numbers) and bears the primary's last-written
//   time. Of two that apply, the one with the higher sequence number is the newer.
// - the newer one (Windows 8.1 and later): a copy of the base block (file type 6), then log
//   entries ("HvLE"), each with a sequence number, the size of the hive bins data, page
//   references and pages, and two Marvin32 hashes. Entries are applied in sequence from the one
//   the log's base block names (not below the primary's secondary sequence number), across
//   .LOG1 and .LOG2, up to the first one that is missing, out of sequence or does not check out.
// A log whose base block does not belong to the hive (another file name, another root, a
// sequence number below the primary's) is not applied. The recovered image's base block carries
// equal sequence numbers: that of the last entry applied.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

namespace reg::hive {

struct LogFile {
  std::string name;  // as shown to the user ("NTUSER.DAT.LOG1")
  std::vector<std::uint8_t> bytes;
};

struct Recovery {
  enum Outcome {
    Clean,       // the hive is not dirty: nothing to recover, the logs are not read
    Recovered,   // `image` holds the hive with the logs' changes
    NotApplied,  // dirty, but no log applies: `reason` says why
  } outcome = Clean;
  std::vector<std::uint8_t> image;
  std::string from;         // the log(s) applied, "NTUSER.DAT.LOG1" or "..., ...LOG2"
  std::size_t applied = 0;  // entries (newer format) or pages (older format) applied
  msg::Message stoppedAt;   // newer format: why recovery stopped before the logs' end, or empty
  msg::Message reason;
};

// `primary`: the whole primary file (its base block must be sound; the caller checks that).
Recovery recoverHive(const std::uint8_t* primary, std::size_t size,
                     const std::vector<LogFile>& logs);

}  // namespace reg::hive
