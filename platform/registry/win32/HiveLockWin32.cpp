// Windows: the folder lock is a named mutex of the folder's volume serial number and file
// number. It writes nothing into the installation and goes with the process; another copy of the
// program finds it taken (on this machine, in any session where the Global namespace is open to
// us).
#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveLock.h"
#include "platform/registry/hive/HiveStorage.h"

namespace reg::hive {

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;

struct LockTable {
  struct Entry {
    HANDLE mutex;
    int users;
  };
  std::map<FolderId, Entry> held;
};

LockTable& table() {
  static LockTable t;
  return t;
}

std::mutex& tableGuard() {
  static std::mutex m;
  return m;
}

// The mutex of the folder: created by us (`ours`), or found made by another process. Null with
// `ours` true when the system gives no such objects (the check before each commit still guards).
HANDLE createMutex(const FolderId& id, bool& ours) {
  ours = true;
  wchar_t name[96];
  for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
    std::swprintf(name, sizeof name / sizeof name[0], L"%lsferrowick-hives-%016llx-%016llx", space,
                  static_cast<unsigned long long>(id.first),
                  static_cast<unsigned long long>(id.second));
    const HANDLE m = ::CreateMutexW(nullptr, FALSE, name);
    const DWORD error = ::GetLastError();
    if (m) {
      ours = error != ERROR_ALREADY_EXISTS;
      return m;
    }
    if (error != ERROR_ACCESS_DENIED) {
      ours = true;
      return nullptr;
    }
    // Global\ refused to us: Local\ holds it; or another user holds it in Global\.
    ours = false;
  }
  return nullptr;
}

}  // namespace

FolderLocks::~FolderLocks() {
  std::lock_guard<std::mutex> guard(tableGuard());
  auto& held = table().held;
  for (const auto& id : held_) {
    auto it = held.find(id);
    if (it == held.end() || --it->second.users > 0) continue;
    ::CloseHandle(it->second.mutex);
    held.erase(it);
  }
}

msg::Message FolderLocks::lock(const std::string& folder) {
  FileIdentity place;
  if (!identifyPlace(folder, place))
    return {msg::id::FolderNotOpened, systemMessage(lastError())};
  const FolderId id{place.volume, place.index};
  for (const auto& mine : held_)
    if (mine == id) return {};
  std::lock_guard<std::mutex> guard(tableGuard());
  auto& held = table().held;
  if (auto it = held.find(id); it != held.end()) {
    ++it->second.users;
    held_.push_back(id);
    return {};
  }
  bool ours = false;
  const HANDLE m = createMutex(id, ours);
  if (!m && ours) return {};
  if (!ours) {
    if (m) ::CloseHandle(m);
    return {msg::id::FolderLocked, folder};
  }
  held.emplace(id, LockTable::Entry{m, 1});
  held_.push_back(id);
  return {};
}

}  // namespace reg::hive
