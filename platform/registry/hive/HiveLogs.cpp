#include "platform/registry/hive/HiveLogs.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/Marvin32.h"

namespace reg::hive {

namespace {

constexpr std::size_t kSector = 512;
constexpr std::size_t kFileName = 0x30, kFileNameLength = 64;  // base block: the hive's file name
constexpr std::size_t kFlags = 0x90;                           // base block: flags (Windows 10)
constexpr std::uint32_t kOldLog = 1, kOldLogAlternate = 2, kNewLog = 6;

// The log's base block, when it is one and belongs to the primary's hive.
struct LogBase {
  std::uint32_t type = 0, sequence1 = 0, sequence2 = 0, length = 0;
  std::uint64_t stamp = 0;
};

std::optional<LogBase> logBase(const LogFile& log, const std::uint8_t* primary, msg::Message& why) {
  using namespace msg::id;
  const std::uint8_t* b = log.bytes.data();
  if (log.bytes.size() < kSector || std::memcmp(b, "regf", 4) != 0) {
    why = {LogNotALog, log.name};
    return std::nullopt;
  }
  if (baseBlockChecksum(b) != get32(b + base::Checksum)) {
    why = {LogBadChecksum, log.name};
    return std::nullopt;
  }
  LogBase l;
  l.type = get32(b + base::Type);
  if (l.type != kOldLog && l.type != kOldLogAlternate && l.type != kNewLog) {
    why = {LogNotALog, log.name};
    return std::nullopt;
  }
  if (std::memcmp(b + kFileName, primary + kFileName, kFileNameLength) != 0 ||
      get32(b + base::Root) != get32(primary + base::Root) ||
      get32(b + base::Major) != get32(primary + base::Major)) {
    why = {LogOtherHive, log.name};
    return std::nullopt;
  }
  l.sequence1 = get32(b + base::Sequence1);
  l.sequence2 = get32(b + base::Sequence2);
  l.length = get32(b + base::Length);
  l.stamp = get32(b + base::Stamp) | (static_cast<std::uint64_t>(get32(b + base::Stamp + 4)) << 32);
  return l;
}

// True when the hive bins of the image follow each other from the first to the end.
bool binsAddUp(const std::vector<std::uint8_t>& image) {
  std::size_t at = kBaseBlockSize;
  while (at < image.size()) {
    if (image.size() - at < kBinHeaderSize || std::memcmp(image.data() + at, "hbin", 4) != 0)
      return false;
    const std::size_t size = get32(image.data() + at + bin::Size);
    if (get32(image.data() + at + bin::Offset) != at - kBaseBlockSize || size < kBinAlignment ||
        size % kBinAlignment != 0 || size > image.size() - at)
      return false;
    at += size;
  }
  return true;
}

// The primary's bytes as the start of the image, made `length` bytes of hive bins long.
std::vector<std::uint8_t> startImage(const std::uint8_t* primary, std::size_t size,
                                     std::size_t length) {
  const std::size_t have = std::min(size, kBaseBlockSize + length);
  std::vector<std::uint8_t> image(primary, primary + have);
  image.resize(kBaseBlockSize + length, 0);
  return image;
}

void sealRecovered(std::vector<std::uint8_t>& image, std::uint32_t length, std::uint32_t sequence) {
  std::uint8_t* b = image.data();
  put32(b + base::Length, length);
  put32(b + base::Sequence1, sequence);
  put32(b + base::Sequence2, sequence);
  put32(b + base::Type, 0);
  const std::uint64_t stamp =
      get32(b + base::Stamp) | (static_cast<std::uint64_t>(get32(b + base::Stamp + 4)) << 32);
  sealBaseBlock(b, stamp);
}

// ---- The older format ---------------------------------------------------------------------------

Recovery recoverOld(const std::uint8_t* primary, std::size_t size,
                    const std::vector<std::pair<const LogFile*, LogBase>>& logs,
                    std::vector<msg::Message>& reasons) {
  using namespace msg::id;
  const std::uint64_t stamp = get32(primary + base::Stamp) |
                              (static_cast<std::uint64_t>(get32(primary + base::Stamp + 4)) << 32);
  const LogFile* chosen = nullptr;
  LogBase chosenBase;
  for (const auto& [log, l] : logs) {
    if (l.sequence1 != l.sequence2) {
      reasons.push_back({LogNotWhole, log->name});
      continue;
    }
    if (l.stamp != stamp) {
      reasons.push_back({LogOtherTime, log->name});
      continue;
    }
    if (!chosen || l.sequence1 > chosenBase.sequence1) {
      chosen = log;
      chosenBase = l;
    }
  }
  Recovery r;
  r.outcome = Recovery::NotApplied;
  if (!chosen) return r;
  const std::vector<std::uint8_t>& bytes = chosen->bytes;
  const std::size_t length = chosenBase.length;
  if (length == 0 || length % kBinAlignment != 0) {
    reasons.push_back({LogBadLength, chosen->name});
    return r;
  }
  const std::size_t bits = length / kSector;
  const std::size_t bitmap = (bits + 7) / 8;
  if (bytes.size() < kSector + 4 + bitmap || std::memcmp(bytes.data() + kSector, "DIRT", 4) != 0) {
    reasons.push_back({LogNoPageList, chosen->name});
    return r;
  }
  const std::uint8_t* map = bytes.data() + kSector + 4;
  std::size_t pages = 0;
  for (std::size_t i = 0; i < bits; ++i) pages += (map[i / 8] >> (i % 8)) & 1;
  const std::size_t first = (kSector + 4 + bitmap + kSector - 1) / kSector * kSector;
  if (bytes.size() < first || (bytes.size() - first) / kSector < pages) {
    reasons.push_back({LogShorterThanList, chosen->name});
    return r;
  }
  std::vector<std::uint8_t> image = startImage(primary, size, length);
  std::size_t next = first;
  for (std::size_t i = 0; i < bits; ++i) {
    if (!((map[i / 8] >> (i % 8)) & 1)) continue;
    std::memcpy(image.data() + kBaseBlockSize + i * kSector, bytes.data() + next, kSector);
    next += kSector;
  }
  if (!binsAddUp(image)) {
    reasons.push_back({LogPagesNotBins, chosen->name});
    return r;
  }
  sealRecovered(image, static_cast<std::uint32_t>(length), chosenBase.sequence1);
  r.outcome = Recovery::Recovered;
  r.image = std::move(image);
  r.from = chosen->name;
  r.applied = pages;
  return r;
}

// ---- The newer format ---------------------------------------------------------------------------

struct Entry {
  std::size_t at = 0, size = 0;
  std::uint32_t flags = 0, sequence = 0, length = 0, pages = 0;
};

struct ParsedLog {
  const LogFile* log = nullptr;
  LogBase base;
  std::vector<Entry> entries;
  msg::Message stop;  // why the entries end before the file does, when they end on a bad one
};

ParsedLog parse(const LogFile& log, const LogBase& l) {
  ParsedLog p;
  p.log = &log;
  p.base = l;
  const std::vector<std::uint8_t>& b = log.bytes;
  for (std::size_t at = kSector; at + 40 <= b.size();) {
    const std::uint8_t* e = b.data() + at;
    if (std::memcmp(e, "HvLE", 4) != 0) break;  // the end of what was written
    const auto bad = [&](msg::Id why) {
      p.stop = {why, msg::Message(msg::id::LogEntryAt, std::to_string(at), log.name)};
    };
    Entry entry;
    entry.at = at;
    entry.size = get32(e + 4);
    entry.flags = get32(e + 8);
    entry.sequence = get32(e + 12);
    entry.length = get32(e + 16);
    entry.pages = get32(e + 20);
    if (entry.size < 40 || entry.size % kSector != 0 || entry.size > b.size() - at) {
      bad(msg::id::LogEntryCutOff);
      break;
    }
    const std::uint64_t hash1 = get32(e + 24) | (static_cast<std::uint64_t>(get32(e + 28)) << 32);
    const std::uint64_t hash2 = get32(e + 32) | (static_cast<std::uint64_t>(get32(e + 36)) << 32);
    if (marvin32(kLogEntrySeed, e, 32) != hash2 ||
        marvin32(kLogEntrySeed, e + 40, entry.size - 40) != hash1) {
      bad(msg::id::LogEntryBadHash);
      break;
    }
    if (entry.length == 0 || entry.length % kBinAlignment != 0 ||
        entry.pages > (entry.size - 40) / 8) {
      bad(msg::id::LogEntryBadLength);
      break;
    }
    std::size_t data = 40 + std::size_t(entry.pages) * 8;
    bool sound = true;
    for (std::uint32_t i = 0; i < entry.pages && sound; ++i) {
      const std::size_t offset = get32(e + 40 + i * 8), length = get32(e + 44 + i * 8);
      sound = length > 0 && length % kSector == 0 && offset % kSector == 0 &&
              offset <= entry.length && length <= entry.length - offset &&
              length <= entry.size - data;
      data += length;
    }
    if (!sound) {
      bad(msg::id::LogEntryBadPage);
      break;
    }
    p.entries.push_back(entry);
    at += entry.size;
  }
  return p;
}

void apply(std::vector<std::uint8_t>& image, const std::uint8_t* e, const Entry& entry) {
  image.resize(kBaseBlockSize + entry.length, 0);
  std::size_t data = 40 + std::size_t(entry.pages) * 8;
  for (std::uint32_t i = 0; i < entry.pages; ++i) {
    const std::size_t offset = get32(e + 40 + i * 8), length = get32(e + 44 + i * 8);
    std::memcpy(image.data() + kBaseBlockSize + offset, e + data, length);
    data += length;
  }
  const std::uint32_t flags = get32(image.data() + kFlags);
  put32(image.data() + kFlags, (flags & ~1u) | (entry.flags & 1u));
}

Recovery recoverNew(const std::uint8_t* primary, std::size_t size,
                    const std::vector<std::pair<const LogFile*, LogBase>>& logs,
                    std::vector<msg::Message>& reasons) {
  using namespace msg::id;
  const std::uint32_t secondary = get32(primary + base::Sequence2);
  std::vector<ParsedLog> parsed;
  for (const auto& [log, l] : logs) parsed.push_back(parse(*log, l));
  // The chain begins where a log's header says its entries begin, not below the hive's own
  // sequence number; of two logs, the one with the earlier entries goes first.
  const ParsedLog* startLog = nullptr;
  std::size_t startIndex = 0;
  for (const ParsedLog& p : parsed) {
    if (p.base.sequence1 < secondary) {
      reasons.push_back({LogOlder, p.log->name});
      continue;
    }
    const auto it = std::find_if(p.entries.begin(), p.entries.end(),
                                 [&](const Entry& e) { return e.sequence == p.base.sequence1; });
    if (it == p.entries.end()) {
      reasons.push_back(p.stop.empty() ? msg::Message(LogNoFollowingChanges, p.log->name) : p.stop);
      continue;
    }
    if (!startLog || p.base.sequence1 < startLog->base.sequence1) {
      startLog = &p;
      startIndex = static_cast<std::size_t>(it - p.entries.begin());
    }
  }
  Recovery r;
  r.outcome = Recovery::NotApplied;
  if (!startLog) return r;

  std::vector<std::uint8_t> image = startImage(primary, size, startLog->entries[startIndex].length);
  const ParsedLog* log = startLog;
  std::size_t index = startIndex;
  std::vector<std::string> used;
  std::uint32_t last = 0, length = 0;
  while (true) {
    const Entry& e = log->entries[index];
    apply(image, log->log->bytes.data() + e.at, e);
    ++r.applied;
    last = e.sequence;
    length = e.length;
    if (used.empty() || used.back() != log->log->name) used.push_back(log->log->name);
    // The next entry in sequence: next in this log, else in another one.
    if (index + 1 < log->entries.size() && log->entries[index + 1].sequence == last + 1) {
      ++index;
      continue;
    }
    const ParsedLog* other = nullptr;
    std::size_t otherIndex = 0;
    for (const ParsedLog& p : parsed) {
      if (&p == log) continue;
      for (std::size_t i = 0; i < p.entries.size() && !other; ++i)
        if (p.entries[i].sequence == last + 1) {
          other = &p;
          otherIndex = i;
        }
    }
    if (!other) {
      if (index + 1 == log->entries.size() && !log->stop.empty()) r.stoppedAt = log->stop;
      break;
    }
    log = other;
    index = otherIndex;
  }
  if (!binsAddUp(image)) {
    reasons.push_back(LogBinsDoNotAddUp);
    return r;
  }
  sealRecovered(image, length, last);
  r.outcome = Recovery::Recovered;
  r.image = std::move(image);
  for (std::size_t i = 0; i < used.size(); ++i) r.from += (i ? ", " : "") + used[i];
  return r;
}

}  // namespace

Recovery recoverHive(const std::uint8_t* primary, std::size_t size,
                     const std::vector<LogFile>& logs) {
  Recovery none;
  if (size < kBaseBlockSize || get32(primary + base::Sequence1) == get32(primary + base::Sequence2))
    return none;  // clean: Windows ignores the logs too
  std::vector<msg::Message> reasons;
  std::vector<std::pair<const LogFile*, LogBase>> older, newer;
  for (const LogFile& log : logs) {
    msg::Message why;
    if (log.bytes.empty()) continue;  // an unused log
    auto l = logBase(log, primary, why);
    if (!l) {
      reasons.push_back(why);
      continue;
    }
    (l->type == kNewLog ? newer : older).emplace_back(&log, *l);
  }
  Recovery r;
  r.outcome = Recovery::NotApplied;
  if (!newer.empty()) r = recoverNew(primary, size, newer, reasons);
  if (r.outcome != Recovery::Recovered && !older.empty())
    r = recoverOld(primary, size, older, reasons);
  if (r.outcome == Recovery::Recovered) return r;
  r.outcome = Recovery::NotApplied;
  if (logs.empty() || reasons.empty()) {
    r.reason = msg::id::LogNoneBeside;
  } else {
    r.reason = msg::joined(reasons);
  }
  return r;
}

}  // namespace reg::hive
