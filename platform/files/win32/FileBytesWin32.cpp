// Windows: the whole-file writer with a new file, FlushFileBuffers and MoveFileEx.
#include <windows.h>

#include <random>
#include <string>

#include "platform/files/FileBytes.h"
#include "platform/files/TemporaryName.h"
#include "platform/sysinfo/SystemInfo.h"

namespace files {

namespace {

std::string lastError() {
  return sysinfo::systemErrorMessage(::GetLastError());
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

// Six random letters and digits, as mkstemp makes them on Linux.
std::string randomEnding() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}() ^ ::GetCurrentProcessId() ^ ::GetTickCount()};
  std::string out;
  for (int i = 0; i < 6; ++i) out += kChars[random() % (sizeof kChars - 1)];
  return out;
}

void removeUnlessInUse(const std::string& path) {
  // A file another run still writes is open without sharing: Windows refuses to delete it.
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return;
  ::DeleteFileA(path.c_str());
}

msg::Message writeFileBytes(const std::string& path, std::string_view bytes) {
  const auto slash = path.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = dir + temporaryPrefix(base);
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = prefix + randomEnding();
    file = ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
      return msg::Message::value(lastError());
  }
  if (file == INVALID_HANDLE_VALUE) return msg::Message::value(lastError());
  const bool written = writeAll(file, bytes) && ::FlushFileBuffers(file);
  const std::string writeError = written ? std::string() : lastError();
  ::CloseHandle(file);
  if (!written) {
    ::DeleteFileA(temp.c_str());
    return msg::Message::value(writeError);
  }
  if (!::MoveFileExA(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string error = lastError();
    ::DeleteFileA(temp.c_str());
    return msg::Message::value(error);
  }
  return {};
}

}  // namespace files
