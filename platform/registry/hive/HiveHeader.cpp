#include "platform/registry/hive/HiveHeader.h"

#include <cstring>

#include "platform/files/InstallationFiles.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/sysinfo/SystemInfo.h"

namespace reg::hive {

namespace {

HeaderCheck refused(msg::Message why) {
  HeaderCheck c;
  c.verdict = HeaderCheck::Refused;
  c.reason = std::move(why);
  return c;
}

// The transaction logs Windows keeps beside the hive, as they are named there.
std::string logsBeside(const std::string& path) {
  const char delimiters[] = {'/', sysinfo::hostDelimiter(), '\0'};
  const auto slash = path.find_last_of(delimiters);
  const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string found;
  for (const char* suffix : {".LOG", ".LOG1", ".LOG2"}) {
    if (auto log = files::findFileInFolder(folder, name + suffix)) {
      const std::string shown = log->substr(log->find_last_of(delimiters) + 1);
      found += (found.empty() ? "" : ", ") + shown;
    }
  }
  return found;
}

}  // namespace

HeaderCheck checkHeader(const std::uint8_t* block, std::size_t fileSize, const std::string& path) {
  using namespace msg::id;
  if (fileSize < 2 * kBaseBlockSize) return refused({HiveTooShort, std::to_string(fileSize)});
  if (std::memcmp(block, "regf", 4) != 0) return refused(HiveNotAHive);
  const std::uint32_t major = get32(block + base::Major);
  const std::uint32_t minor = get32(block + base::Minor);
  if (major != 1)
    return refused({HiveUnknownVersion, std::to_string(major) + "." + std::to_string(minor)});
  if (get32(block + base::Type) != 0) return refused(HiveIsLog);
  if (baseBlockChecksum(block) != get32(block + base::Checksum)) return refused(HiveBadChecksum);
  const std::size_t length = get32(block + base::Length);
  if (length == 0 || length % kBinAlignment != 0)
    return refused({HiveBadLength, std::to_string(length)});
  if (kBaseBlockSize + length > fileSize)
    return refused({HiveCutOff, std::to_string(kBaseBlockSize + length), std::to_string(fileSize)});
  if (get32(block + base::Root) >= length) return refused(HiveRootOutside);

  HeaderCheck c;
  c.minor = minor;
  c.binsEnd = kBaseBlockSize + length;
  c.sequence = get32(block + base::Sequence1);
  if (get32(block + base::Sequence1) != get32(block + base::Sequence2)) {
    c.dirty = true;
    const std::string logs = logsBeside(path);
    c.verdict = HeaderCheck::ReadOnly;
    c.reason = logs.empty() ? msg::Message(HiveDirtyNoLogs) : msg::Message(HiveDirtyLogs, logs);
  } else if (minor < 3 || minor > 5) {
    c.verdict = HeaderCheck::ReadOnly;
    c.reason = {HiveVersionNotWritten, std::to_string(minor)};
  } else if (get32(block + base::Format) != 1) {
    c.verdict = HeaderCheck::ReadOnly;
    c.reason = HiveFormatNotWritten;
  }
  return c;
}

}  // namespace reg::hive
