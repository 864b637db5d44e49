#include "platform/registry/hive/HiveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/messages/MessageIds.h"

namespace reg::hive {

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;

// The folders this process holds locked, with how many lock objects share each. A child process
// inherits the table but not the locks' ownership: it starts a table of its own.
struct LockTable {
  pid_t owner = 0;
  struct Entry {
    int fd;
    int users;
  };
  std::map<FolderId, Entry> held;

  std::map<FolderId, Entry>& current() {
    if (owner != ::getpid()) {
      held.clear();  // the parent's descriptors stay open: closing them would not unlock
      owner = ::getpid();
    }
    return held;
  }
};

LockTable& table() {
  static LockTable t;
  return t;
}

}  // namespace

FolderLocks::~FolderLocks() {
  auto& held = table().current();
  for (const auto& id : held_) {
    auto it = held.find(id);
    if (it == held.end() || --it->second.users > 0) continue;
    ::close(it->second.fd);
    held.erase(it);
  }
}

msg::Message FolderLocks::lock(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {msg::id::FolderNotOpened, msg::systemError(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return {msg::id::FolderNotRead, msg::systemError(e)};
  }
  const FolderId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  for (const auto& mine : held_)
    if (mine == id) {
      ::close(fd);
      return {};
    }
  auto& held = table().current();
  if (auto it = held.find(id); it != held.end()) {
    ::close(fd);
    ++it->second.users;
    held_.push_back(id);
    return {};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK || e == EINTR) return {msg::id::FolderLocked, folder};
    return {};  // no such locks here (ENOLCK, EOPNOTSUPP ...)
  }
  held.emplace(id, LockTable::Entry{fd, 1});
  held_.push_back(id);
  return {};
}

}  // namespace reg::hive
