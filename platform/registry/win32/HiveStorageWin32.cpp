// The hive layer's file calls on Windows: handles, positioned ReadFile/WriteFile, file mappings.
// Paths are the program's text, turned into UTF-16 for the W calls.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/export/Utf16.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveHeader.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/hive/HiveStorage.h"
#include "platform/registry/win32/HivePathsWin32.h"
#include "platform/sysinfo/SystemInfo.h"

namespace reg::hive {

namespace {

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// An error planted by a test seam as an errno value: kept apart from the system's numbers.
constexpr DWORD kPlanted = 0x20000000u;

OVERLAPPED at(std::size_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  o.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return o;
}

long long ticks(const FILETIME& t) {
  return static_cast<long long>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

}  // namespace

int lastError() {
  return static_cast<int>(::GetLastError());
}
void setLastError(int error) {
  ::SetLastError(static_cast<DWORD>(error));
}
std::string errorText(int error) {
  const auto code = static_cast<DWORD>(error);
  if (code & kPlanted) return std::strerror(static_cast<int>(code & ~kPlanted));
  return sysinfo::systemErrorMessage(code);
}
int ioError() {
  return ERROR_READ_FAULT;
}
int cancelledError() {
  return ERROR_CANCELLED;
}
bool stepFails(files::WriteStep step, const std::string& path) {
  if (!files::faulted(step, path)) return false;
  ::SetLastError(kPlanted | static_cast<DWORD>(errno));
  return true;
}

FileHandle openToRead(const std::string& path, bool followLinks, msg::Message& why,
                      std::size_t& size) {
  // A link (reparse point) in the file's own place is never followed: Windows would open its
  // target, which may lie anywhere. The hive's path has its links resolved already (realPath).
  (void)followLinks;
  const HANDLE file = ::CreateFileW(
      widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = {msg::id::HiveCannotOpen, systemMessage(lastError())};
    return kNoFile;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER length{};
  const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
  if (!disk || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      !::GetFileSizeEx(file, &length)) {
    why =
        disk && !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            ? msg::Message(msg::id::HiveCannotRead, systemMessage(lastError()))
              : msg::Message(msg::id::HiveNotRegular);
    ::CloseHandle(file);
    return kNoFile;
  }
  if (static_cast<std::uint64_t>(length.QuadPart) > SIZE_MAX) {
    why = msg::id::HiveTooLarge;
    ::CloseHandle(file);
    return kNoFile;
  }
  size = static_cast<std::size_t>(length.QuadPart);
  return reinterpret_cast<FileHandle>(file);
}

void closeFile(FileHandle file) {
  if (file != kNoFile) ::CloseHandle(handleOf(file));
}

bool readAt(FileHandle file, void* data, std::size_t size, std::size_t offset) {
  auto* p = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED o = at(offset + done);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(handleOf(file), p + done, chunk, &n, &o)) return false;
    if (n == 0) {
      ::SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    done += n;
  }
  return true;
}

bool writeAll(FileHandle file, const void* data, std::size_t size, std::size_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED o = at(offset + done);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(handleOf(file), p + done, chunk, &n, &o)) return false;
    if (n == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += n;
  }
  return true;
}

bool truncateFile(FileHandle file, std::size_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(handleOf(file));
}

bool fileSize(FileHandle file, std::size_t& size) {
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(handleOf(file), &length)) return false;
  size = static_cast<std::size_t>(length.QuadPart);
  return true;
}

const std::uint8_t* mapToRead(FileHandle file, std::size_t size) {
  if (size == 0) {
    ::SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  const HANDLE section =
      ::CreateFileMappingW(handleOf(file), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!section) return nullptr;
  void* view = ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, size);
  const DWORD error = ::GetLastError();
  ::CloseHandle(section);  // the view keeps the section
  ::SetLastError(error);
  return static_cast<const std::uint8_t*>(view);
}

void unmap(const std::uint8_t* map, std::size_t) {
  if (map) ::UnmapViewOfFile(map);
}

void adviseLargePages(const std::uint8_t*, std::size_t) {
  // Large pages of a file mapping are not to be had on Windows: nothing to ask.
}

// VirtualUnlock on pages that are not locked takes them out of the working set; they stay in the
// system's cache.
void releasePages(const std::uint8_t* map, std::size_t size) {
  if (map) ::VirtualUnlock(const_cast<std::uint8_t*>(map), size);
}

// A temporary file of the user's, deleted when closed and kept in memory as far as the system
// can: it holds a hive recovered from its logs, never anything of the installation's.
FileHandle memoryFile(const std::vector<std::uint8_t>& bytes) {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (!::GetTempPathW(MAX_PATH, folder) || !::GetTempFileNameW(folder, L"fwk", 0, name))
    return kNoFile;
  const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name);
    return kNoFile;
  }
  const auto handle = reinterpret_cast<FileHandle>(file);
  if (!writeAll(handle, bytes.data(), bytes.size(), 0)) {
    ::CloseHandle(file);
    return kNoFile;
  }
  return handle;
}

bool copyRange(FileHandle from, FileHandle to, std::size_t offset, std::size_t length) {
  std::vector<std::uint8_t> buffer(std::min<std::size_t>(std::size_t(1) << 20, length));
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(buffer.size(), length - done);
    if (!readAt(from, buffer.data(), n, offset + done) ||
        !writeAll(to, buffer.data(), n, offset + done))
      return false;
    done += n;
  }
  return true;
}

bool cloneWhole(FileHandle, FileHandle, std::size_t) {
  return false;  // copied byte by byte
}

void startWriteback(FileHandle, std::size_t, std::size_t) {
  // Windows' lazy writer starts on its own; FlushFileBuffers before the replacement is what counts.
}

bool identify(FileHandle file, FileIdentity& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handleOf(file), &info)) return false;
  out.volume = info.dwVolumeSerialNumber;
  out.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  out.size = static_cast<long long>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  out.written = ticks(info.ftLastWriteTime);
  out.writtenNs = 0;
  FILE_BASIC_INFO basic{};
  out.changed = ::GetFileInformationByHandleEx(handleOf(file), FileBasicInfo, &basic, sizeof basic)
                    ? static_cast<long long>(basic.ChangeTime.QuadPart)
                    : 0;
  out.changedNs = 0;
  return true;
}

bool identifyPlace(const std::string& path, FileIdentity& out) {
  const HANDLE file =
      ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info);
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  ::SetLastError(error);
  if (!known) return false;
  out.volume = info.dwVolumeSerialNumber;
  out.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

namespace {

// Opens `path` with `access` only to learn whether it may be had; nothing is written.
DWORD tryOpen(const std::string& path, DWORD access, DWORD flags) {
  const HANDLE h = ::CreateFileW(widePath(path).c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(h);
  return ERROR_SUCCESS;
}

}  // namespace

msg::Message replaceRefusal(const std::string& target, FileHandle file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handleOf(file), &info))
    return {msg::id::HiveNotExaminableBecause, systemMessage(lastError())};
  DWORD volumeFlags = 0;
  if (::GetVolumeInformationByHandleW(handleOf(file), nullptr, 0, nullptr, nullptr, &volumeFlags,
                                      nullptr, 0) &&
      (volumeFlags & FILE_READ_ONLY_VOLUME))
    return msg::id::HiveOnReadOnlyFs;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    return msg::id::HiveMarkedReadOnly;
  // Opening for writing writes nothing; it tells whether the file and its folder may be changed.
  DWORD error = tryOpen(target, GENERIC_WRITE, 0);
  if (error == ERROR_SUCCESS)
    error =
        tryOpen(folderOf(target), FILE_ADD_FILE | FILE_DELETE_CHILD, FILE_FLAG_BACKUP_SEMANTICS);
  if (error == ERROR_WRITE_PROTECT) return msg::id::HiveOnReadOnlyFs;
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
    return msg::id::HiveInUse;
  if (error != ERROR_SUCCESS)
    return {msg::id::HiveFolderNotWritable, systemMessage(static_cast<int>(error))};
  if (info.nNumberOfLinks > 1)
    return {msg::id::HiveHardLinks, std::to_string(info.nNumberOfLinks)};
  return {};
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  std::string folder = path.substr(0, slash);
  if (folder.empty() || folder.back() == ':') folder += '\\';  // a drive's root keeps its delimiter
  return folder;
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// There is no hivex on Windows: the new version is read back by our own checks of its header and
// of every cell, from a mapping of its own (the writer's planned words are not consulted).
bool readsBack(const FileReplacement& next) {
  std::size_t size = 0;
  if (!fileSize(next.fd(), size) || size < kBaseBlockSize) return false;
  const std::uint8_t* map = mapToRead(next.fd(), size);
  if (!map) return false;
  const HeaderCheck header = checkHeader(map, size, next.target());
  bool reads = header.verdict == HeaderCheck::Sound && !header.dirty;
  if (reads) reads = !checkCells(Image{map, header.binsEnd}, get32(map + base::Root));
  unmap(map, size);
  return reads;
}

bool replaceNeedsFileClosed() {
  return true;
}

}  // namespace reg::hive
