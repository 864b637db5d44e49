// Windows: the new version of a hive is a new file beside it that gets the old one's file
// attributes, creation time, security descriptor (owner, group, access list) and named streams,
// is flushed (FlushFileBuffers) and moved over the old one (MoveFileExW, replacing it and writing
// through).
#include <windows.h>

#include <random>
#include <vector>

#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/win32/HivePathsWin32.h"

namespace reg::hive {

namespace {

// The message names the path the caller asked for, not the resolved target or the temporary name.
[[noreturn]] void writeFailed(const std::string& path, const msg::Message& why) {
  throw RegistryError({msg::id::HiveNotWritten, path, why});
}

constexpr const char* kMark = ".ferrowick-";

// The length must match exactly: for the name SYSTEM the prefix has 1 + 6 + 11 = 18 characters, so
// only entries of 24 pass, and the last six must be ASCII letters or digits, as randomEnding makes
// them. removeLeftovers deletes by this test, so it has to change together with the name built in
// the constructor.
bool isTemporaryName(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + kMark;
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The generator is seeded once per process. A repeated ending does no harm: the constructor
// creates with CREATE_NEW and draws again when the name is taken.
std::string randomEnding() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}() ^ ::GetCurrentProcessId() ^ ::GetTickCount()};
  std::string out;
  // The size of kChars counts its closing zero, hence the minus one: the index runs from 0 to 61.
  for (int i = 0; i < 6; ++i) out += kChars[random() % (sizeof kChars - 1)];
  return out;
}

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// Reads the thread's last error at the moment of the call, so another system call made in between
// can change what is reported.
msg::Message lastErrorText() {
  return systemMessage(lastError());
}

// The audit list is not among the parts carried over; reading or setting it takes a privilege of
// its own.
constexpr SECURITY_INFORMATION kCarried =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The handle's owner, group and access list, self-relative; empty when they cannot be read.
std::vector<std::uint8_t> securityOf(HANDLE h) {
  // The first call is expected to fail and only reports the size; a size still 0 means that the
  // descriptor cannot be read at all.
  DWORD needed = 0;
  ::GetKernelObjectSecurity(h, kCarried, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<std::uint8_t> sd(needed);
  if (!::GetKernelObjectSecurity(h, kCarried, sd.data(), needed, &needed)) return {};
  sd.resize(needed);
  return sd;
}

bool sameSid(PSID a, PSID b) {
  return (!a && !b) || (a && b && ::EqualSid(a, b));
}

// Whether two descriptors give the same owner, group and access list.
bool sameSecurity(std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b) {
  // Equal bytes settle it at once. Different bytes prove nothing yet, because a self-relative
  // descriptor may lay out the same parts in another order, so the parts are then compared one by
  // one.
  if (a == b) return true;
  // These pointers point into the two vectors, which must stay unchanged while they are in use.
  PSID ownerA = nullptr, ownerB = nullptr, groupA = nullptr, groupB = nullptr;
  BOOL defaulted = FALSE, presentA = FALSE, presentB = FALSE;
  PACL aclA = nullptr, aclB = nullptr;
  // A descriptor that cannot be taken apart counts as different, which makes the constructor set
  // the old security rather than assume it is there.
  if (!::GetSecurityDescriptorOwner(a.data(), &ownerA, &defaulted) ||
      !::GetSecurityDescriptorOwner(b.data(), &ownerB, &defaulted) ||
      !::GetSecurityDescriptorGroup(a.data(), &groupA, &defaulted) ||
      !::GetSecurityDescriptorGroup(b.data(), &groupB, &defaulted) ||
      !::GetSecurityDescriptorDacl(a.data(), &presentA, &aclA, &defaulted) ||
      !::GetSecurityDescriptorDacl(b.data(), &presentB, &aclB, &defaulted))
    return false;
  // Two null lists match, but a null list never matches a real one: null grants everyone access,
  // while an empty list grants nobody any.
  const bool sameAcl =
      presentA == presentB &&
      ((!aclA && !aclB) || (aclA && aclB && aclA->AclSize == aclB->AclSize &&
                            std::equal(reinterpret_cast<const std::uint8_t*>(aclA),
                                       reinterpret_cast<const std::uint8_t*>(aclA) + aclA->AclSize,
                                       reinterpret_cast<const std::uint8_t*>(aclB))));
  return sameSid(ownerA, ownerB) && sameSid(groupA, groupB) && sameAcl;
}

// Copies the named streams of `from` (a path) into `to` (a path): empty, or why not.
msg::Message copyStreams(const std::string& from, const std::string& to) {
  WIN32_FIND_STREAM_DATA stream{};
  const HANDLE find =
      ::FindFirstStreamW(widePath(from).c_str(), FindStreamInfoStandard, &stream, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // No streams beyond the data, or a file system (FAT) or system that keeps none.
    if (error == ERROR_HANDLE_EOF || error == ERROR_INVALID_PARAMETER ||
        error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_NOT_SUPPORTED)
      return {};
    return {msg::id::StreamsUnlisted, systemMessage(static_cast<int>(error))};
  }
  msg::Message lost;
  do {
    const std::wstring name = stream.cStreamName;  // ":name:$DATA", or "::$DATA" for the data
    // The unnamed stream is the hive's own content, which the new version brings itself. In a
    // do-while loop, continue goes to the condition, so the next stream is still fetched.
    if (name == L"::$DATA") continue;
    // ":name:$DATA" is cut to ":name", which appended to a file's path opens that stream of the
    // file.
    const std::wstring suffix = name.substr(0, name.rfind(L":$DATA"));
    const HANDLE in = ::CreateFileW((widePath(from) + suffix).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    // When the source stream does not open, the target is not tried, so the last error is still
    // the one from the source.
    const HANDLE out = in == INVALID_HANDLE_VALUE
                           ? INVALID_HANDLE_VALUE
                           : ::CreateFileW((widePath(to) + suffix).c_str(), GENERIC_WRITE, 0,
                                           nullptr, CREATE_ALWAYS, 0, nullptr);
    bool copied = out != INVALID_HANDLE_VALUE;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::size_t at = 0; copied;) {
      DWORD n = 0;
      OVERLAPPED o{};
      o.Offset = static_cast<DWORD>(at);
      if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &n, &o)) {
        // A read given an OVERLAPPED on a synchronous handle reports the end of the stream as a
        // failure with this error; here it is the normal way out, and any other error loses the
        // stream.
        copied = ::GetLastError() == ERROR_HANDLE_EOF;
        break;
      }
      if (n == 0) break;
      copied = writeAll(reinterpret_cast<FileHandle>(out), buffer.data(), n, at);
      at += n;
    }
    // The first stream that cannot be copied ends the loop, and the constructor then gives up the
    // whole replacement.
    if (!copied)
      lost = {msg::id::StreamNotKept, narrowPath(suffix.substr(1)), lastErrorText()};
    if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  } while (lost.empty() && ::FindNextStreamW(find, &stream));
  ::FindClose(find);
  return lost;
}

}  // namespace

// Opening the file follows links, so the new version is made beside the real file and replaces
// that one, not the link. A path that cannot be opened, such as a file not there yet, comes back
// unchanged.
std::string realPath(const std::string& path) {
  const HANDLE h = ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring final(1024, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // When the buffer is too small the call returns the size it needs, closing zero included; on
  // success it returns the length without it. A result below the buffer's size is therefore a
  // complete path.
  if (n >= final.size()) {
    final.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  // The longer prefix is tested first because the shorter one matches it too:
  // "\\?\UNC\srv\share\SYSTEM" becomes "\\srv\share\SYSTEM", and "\\?\C:\cfg\SYSTEM" becomes
  // "C:\cfg\SYSTEM".
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
    final = L"\\\\" + final.substr(8);
  else if (final.rfind(L"\\\\?\\", 0) == 0)
    final = final.substr(4);
  return narrowPath(final);
}

// Creates the temporary file in the target's own folder, then gives it the old version's security,
// attributes and streams. A constructor that throws gets no destructor call, so the failures after
// creation go through failKeeping, which closes and deletes the file itself.
FileReplacement::FileReplacement(const std::string& path)
    : requested_(path), target_(realPath(path)), folder_(folderOf(target_)) {
  const std::string base =
      folder_ + (folder_.back() == '\\' ? "" : "\\") + "." + nameOf(target_) + kMark;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  if (stepFails(WriteStep::Create, target_)) writeFailed(requested_, lastErrorText());
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp_ = base + randomEnding();
    // Shared for reading only while it is written, so that it is not taken for a leftover.
    file = ::CreateFileW(
        widePath(temp_).c_str(),
        GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER | READ_CONTROL,
        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = ::GetLastError();
    // Only a name already taken is worth another draw; any other error would come back each time.
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    temp_.clear();
    writeFailed(requested_, systemMessage(static_cast<int>(error)));
  }
  fd_ = reinterpret_cast<FileHandle>(file);
  const HANDLE old = ::CreateFileW(widePath(target_).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old == INVALID_HANDLE_VALUE) return;  // a new file: what its folder gives
  FILE_BASIC_INFO basic{};
  std::vector<std::uint8_t> was = securityOf(old);
  const bool basics = ::GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof basic) != 0;
  ::CloseHandle(old);
  if (stepFails(WriteStep::Keep, target_))
    failKeeping({msg::id::SecurityNotKept, lastErrorText()});
  if (was.empty()) failKeeping({msg::id::SecurityUnreadable, lastErrorText()});
  std::vector<std::uint8_t> made = securityOf(file);
  // Setting an owner can be refused to an ordinary user, so it is tried only when the new file did
  // not already get the same security from its folder.
  if (made.empty() || !sameSecurity(was, made)) {
    if (!::SetKernelObjectSecurity(file, kCarried, was.data()))
      failKeeping({msg::id::SecurityNotKept, lastErrorText()});
  }
  // Hidden, system, archive and not-indexed, and when it was made; its times of writing are the
  // new version's own.
  if (basics) {
    // Times left at zero mean "do not change" to the system, so only the creation time is carried
    // over.
    FILE_BASIC_INFO next{};
    next.CreationTime = basic.CreationTime;
    next.FileAttributes =
        basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    // Zero would mean "leave the attributes alone", so a file with none of the four is marked
    // normal explicitly. Read-only is masked out: read-only plus archive (0x21) becomes archive
    // (0x20).
    if (next.FileAttributes == 0) next.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &next, sizeof next))
      failKeeping({msg::id::FileAttributesNotKept, lastErrorText()});
  }
  const msg::Message lost = copyStreams(target_, temp_);
  if (!lost.empty()) failKeeping(lost);
}

FileReplacement::~FileReplacement() {
  if (fd_ != kNoFile) ::CloseHandle(handleOf(fd_));
  // After a commit the temporary name no longer belongs to this object, and after fail it is
  // empty; in both cases nothing is deleted.
  if (!placed_ && !temp_.empty()) ::DeleteFileW(widePath(temp_).c_str());
}

// Does not return: it closes the handle before deleting the file and clears both members, so the
// destructor finds nothing left to do, then throws.
void FileReplacement::fail(const msg::Message& why) {
  if (fd_ != kNoFile) ::CloseHandle(handleOf(fd_));
  fd_ = kNoFile;
  if (!temp_.empty()) ::DeleteFileW(widePath(temp_).c_str());
  temp_.clear();
  writeFailed(requested_, why);
}

// The caller now has to close the handle. The temporary file stays this object's, and is still
// deleted if it was never placed.
FileHandle FileReplacement::release() {
  const FileHandle fd = fd_;
  fd_ = kNoFile;
  return fd;
}

// fail always throws; its error is caught here only to be thrown again as NotKept, so that callers
// can tell "the old file's properties could not be kept" from other write failures.
void FileReplacement::failKeeping(const msg::Message& reason) {
  try {
    fail(reason);
  } catch (const RegistryError& e) {
    throw NotKept(e.message(), reason);
  }
}

// Needs the handle, so it has to run before release().
int FileReplacement::flush() {
  if (stepFails(WriteStep::Flush, target_)) return lastError();
  return ::FlushFileBuffers(handleOf(fd_)) ? 0 : lastError();
}

int FileReplacement::place(bool& traded) {
  traded = false;  // Windows has no trading of names: the move replaces the old version
  if (stepFails(WriteStep::Place, target_)) return lastError();
  return ::MoveFileExW(widePath(temp_).c_str(), widePath(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : lastError();
}

msg::Message FileReplacement::commit(const CommitHook& hook) {
  // The hook runs while the old version is still in place, and before the flush; when it returns
  // false the new version is deleted and the target stays untouched.
  if (hook && !hook(temp_, target_)) fail(msg::id::WriteRefused);
  if (const int error = flush()) fail(systemMessage(error));
  bool traded = false;
  // The move writes through: it is on the disk when it returns, folder entry and all.
  if (const int error = place(traded)) fail(systemMessage(error));
  // Set only once the move has succeeded; until then each failure deletes the temporary file.
  placed_ = true;
  return {};
}

std::size_t removeLeftovers(const std::string& path) {
  const std::string target = realPath(path);
  const std::string folder = folderOf(target);
  const std::string name = nameOf(target);
  const std::string prefix = folder + (folder.back() == '\\' ? "" : "\\");
  WIN32_FIND_DATAW found{};
  // The pattern is only a coarse filter; isTemporaryName decides.
  const HANDLE find = ::FindFirstFileW(widePath(prefix + "." + name + kMark + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  std::size_t removed = 0;
  do {
    const std::string entry = narrowPath(found.cFileName);
    if (!isTemporaryName(entry, name) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      continue;
    const std::string full = prefix + entry;
    // A new version being written is open without write sharing: it cannot be had alone.
    const HANDLE h = ::CreateFileW(widePath(full).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER size{};
    // An empty file counts as a leftover, from a write that stopped before any content. One with
    // content must begin with "regf"; a file of three bytes yields n = 3 and is kept.
    bool leftover = ::GetFileSizeEx(h, &size) != 0;
    if (leftover && size.QuadPart > 0) {
      char head[4] = {};
      DWORD n = 0;
      leftover = ::ReadFile(h, head, sizeof head, &n, nullptr) && n == 4 &&
                 std::equal(head, head + 4, "regf");
    }
    ::CloseHandle(h);
    if (leftover && ::DeleteFileW(widePath(full).c_str())) ++removed;
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return removed;
}

}  // namespace reg::hive
