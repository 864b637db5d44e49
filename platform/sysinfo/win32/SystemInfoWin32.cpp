// Windows: the answers of the real API.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/sysinfo/SystemInfo.h"

namespace sysinfo {

namespace {

using GetLongPathNameAFn = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);

// kernel32 is always loaded; the call is looked up there without loading anything.
GetLongPathNameAFn findLongPathName() {
  HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<GetLongPathNameAFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetLongPathNameA")));
}

class Win32SystemInfo : public SystemInfo {
 public:
  std::optional<OsVersion> version() override {
    OSVERSIONINFOA info;
    static_assert(sizeof(info) == 148, "the ANSI version structure has 148 bytes");
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&info)) return std::nullopt;
#pragma GCC diagnostic pop
    return OsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                     info.dwPlatformId};
  }

  unsigned ansiCodePage() override {
    return ::GetACP();
  }

  std::optional<std::string> environment(const std::string& name) override {
    std::vector<char> buffer(256);
    for (;;) {
      ::SetLastError(0);
      DWORD n =
          ::GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < buffer.size()) return std::string(buffer.data(), n);
      buffer.resize(n + 1);
    }
  }

  unsigned systemDirectory(char* buffer, unsigned size) override {
    return ::GetSystemDirectoryA(buffer, size);
  }

  unsigned logicalDriveStrings(char* buffer, unsigned size) override {
    return ::GetLogicalDriveStringsA(size, buffer);
  }

  std::uint32_t driveType(const std::string& root) override {
    return ::GetDriveTypeA(root.c_str());
  }

  bool hasLongPathName() override {
    return findLongPathName() != nullptr;
  }

  unsigned longPathName(const std::string& path, char* buffer, unsigned size) override {
    GetLongPathNameAFn fn = findLongPathName();
    if (!fn) return 0;
    return fn(path.c_str(), buffer, size);
  }

  std::string programFolder() override {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
      DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return std::string();
      if (n < buffer.size()) {
        std::string p(buffer.data(), n);
        size_t cut = p.find_last_of("\\:");
        return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
      }
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

std::shared_ptr<SystemInfo> makePlatformSystemInfo() {
  return std::make_shared<Win32SystemInfo>();
}

char hostDelimiter() {
  return '\\';
}

std::string systemErrorMessage(unsigned code) {
  char* text = nullptr;
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string result = n && text ? std::string(text, n) : std::string();
  if (text) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  if (result.empty()) result = "System error " + std::to_string(code) + ".";
  return result;
}

bool endsWithTrailByte(const std::string& text) {
  bool trail = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (::IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size()) {
      ++i;
      trail = i == text.size() - 1;
    } else {
      trail = false;
    }
  }
  return trail;
}

}  // namespace sysinfo
