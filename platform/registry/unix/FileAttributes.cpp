#include "platform/registry/unix/FileAttributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/messages/MessageIds.h"

namespace reg::hive {

namespace {

// Read and written by name only. The file attributes come last: a read-only one set earlier
// could stop the others.
constexpr const char* kUnlisted[] = {
    "system.ntfs_acl",       // ntfs-3g: the security descriptor
    "system.ntfs_security",  // ntfs3: the same
    "system.ntfs_ea",        // ntfs-3g: the NTFS extended attributes
    "system.ntfs_crtime",    // ntfs-3g: the creation time
    "system.ntfs_attrib",    // both: hidden, system, archive, compressed, ...
};

// The file system has no such attribute, or none at all.
bool absent(int error) {
  return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

msg::Message because(int error) {
  return msg::systemError(error);
}

// Asking again when the list or a value grew between asking for its size and reading it; a file
// that keeps growing is given up on.
constexpr int kTries = 8;

// The names listed for the file; nullopt (errno set) when they cannot be read.
std::optional<std::vector<std::string>> listedNames(int fd) {
  for (int tries = 0; tries < kTries; ++tries) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (absent(errno)) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::vector<char> names(static_cast<std::size_t>(size) + 1, '\0');
    const ssize_t got = ::flistxattr(fd, names.data(), static_cast<std::size_t>(size));
    if (got < 0) {
      if (errno == ERANGE) continue;  // one was added meanwhile
      if (absent(errno)) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::vector<std::string> out;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string name(names.data() + at);
      at += name.size() + 1;
      if (!name.empty()) out.push_back(name);
    }
    return out;
  }
  errno = ERANGE;
  return std::nullopt;
}

// The value of the attribute; nullopt (errno set) when there is none or it cannot be read.
std::optional<std::vector<char>> valueOf(int fd, const std::string& name) {
  for (int tries = 0; tries < kTries; ++tries) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0) {
      if (errno == ERANGE) continue;  // it grew meanwhile
      return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
  errno = ERANGE;
  return std::nullopt;
}

msg::Message unreadable(const std::string& name, int error) {
  // E2BIG: larger than the system hands out through this interface (64 KB), as a named stream
  // of an NTFS file can be.
  return {error == E2BIG ? msg::id::AttributeTooLarge : msg::id::AttributeUnreadable, name,
          because(error)};
}

}  // namespace

msg::Message copyExtendedAttributes(int from, int to) {
  const auto names = listedNames(from);
  if (!names) return {msg::id::AttributesUnlisted, because(errno)};
  std::vector<std::pair<std::string, std::vector<char>>> kept;
  for (const std::string& name : *names) {
    auto value = valueOf(from, name);
    if (value) {
      kept.emplace_back(name, std::move(*value));
    } else if (errno != ENODATA) {  // else removed since it was listed
      return unreadable(name, errno);
    }
  }
  for (const char* name : kUnlisted) {
    if (std::find(names->begin(), names->end(), name) != names->end()) continue;
    auto value = valueOf(from, name);
    if (value) {
      kept.emplace_back(name, std::move(*value));
    } else if (!absent(errno)) {
      return unreadable(name, errno);
    }
  }

  // What the new file got from its folder (an inherited access list, say) and the old one has
  // not: the new version would grant or deny what the old one did not.
  const auto inherited = listedNames(to);
  if (!inherited) return {msg::id::AttributesOfNewUnlisted, because(errno)};
  for (const std::string& name : *inherited) {
    if (std::find(names->begin(), names->end(), name) != names->end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
      return {msg::id::AttributeInherited, name, because(errno)};
  }
  for (const auto& [name, value] : kept) {
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return {msg::id::AttributeNotKept, name, because(errno)};
  }
  return {};
}

}  // namespace reg::hive
