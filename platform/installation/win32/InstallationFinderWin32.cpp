// Windows: the installations on the drives and their profiles, through the system's wide file
// calls. Paths are the program's 8-bit text (the ANSI code page); the file system compares
// names without regard to case. Links (junctions, symbolic links) are not followed: a folder
// that is one is not looked into.
#include "platform/installation/InstallationFinder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/text/CaseFold.h"

namespace installation {

namespace {

std::wstring wide(const std::string& text) {
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
  return out;
}

bool endsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string joined(const std::string& folder, const std::string& name) {
  return endsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

// "E:\" stays as it is; "E:\Images\" loses its last separator.
std::string withoutTrailingSeparator(std::string path) {
  while (path.size() > 3 && endsWithSeparator(path)) path.pop_back();
  if (path.size() == 2 && path[1] == ':') path += '\\';
  return path;
}

DWORD attributes(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str());
}

bool isRegularFile(const std::string& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES &&
         !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool isFolder(const std::string& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
         !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The folders directly in `folder` that are no links, by name.
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileExW(wide(joined(folder, "*")).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      names.push_back(narrow(name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// When Windows last wrote the hive: the time in its header (offset 12) when the file begins as
// a hive does, else the file's own time. The hive of the user logged on now is open in Windows
// without sharing: then only the file's time can be had.
std::optional<std::uint64_t> hiveTime(const std::string& hive) {
  HANDLE h = ::CreateFileW(wide(hive).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    unsigned char head[20] = {};
    DWORD got = 0;
    const bool read = ::ReadFile(h, head, sizeof head, &got, nullptr) && got == sizeof head;
    ::CloseHandle(h);
    if (read && head[0] == 'r' && head[1] == 'e' && head[2] == 'g' && head[3] == 'f') {
      std::uint64_t t = 0;
      for (int i = 7; i >= 0; --i) t = (t << 8) | head[12 + i];
      if (t) return t;
    }
  }
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (!::GetFileAttributesExW(wide(hive).c_str(), GetFileExInfoStandard, &facts))
    return std::nullopt;
  return (static_cast<std::uint64_t>(facts.ftLastWriteTime.dwHighDateTime) << 32) |
         facts.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

std::string softwareHive(const std::string& folder) {
  return joined(withoutTrailingSeparator(folder), "Windows\\System32\\config\\SOFTWARE");
}

bool holdsInstallation(const std::string& folder) {
  return isRegularFile(softwareHive(folder));
}

std::vector<std::string> findInstallations(const std::vector<std::string>& mountPoints) {
  std::vector<std::string> found;
  auto add = [&found](const std::string& folder) {
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const std::string& f) { return text::sameName(f, folder); });
    if (!known) found.push_back(folder);
  };
  for (const std::string& point : mountPoints) {
    const std::string volume = withoutTrailingSeparator(point);
    if (holdsInstallation(volume)) add(volume);
    for (const std::string& sub : subfolders(volume)) {
      const std::string folder = joined(volume, sub);
      if (holdsInstallation(folder)) add(folder);
    }
  }
  return found;
}

std::vector<Profile> findProfiles(const std::string& root) {
  std::vector<Profile> profiles;
  const std::string users = joined(withoutTrailingSeparator(root), "Users");
  if (!isFolder(users)) return profiles;
  for (const std::string& name : subfolders(users)) {
    if (text::sameName(name, "Default") || text::sameName(name, "Public") ||
        text::sameName(name, "Default User") || text::sameName(name, "All Users"))
      continue;
    const std::string hive = joined(joined(users, name), "NTUSER.DAT");
    if (!isRegularFile(hive)) continue;
    profiles.push_back({name, hive, hiveTime(hive)});
  }
  std::sort(profiles.begin(), profiles.end(),
            [](const Profile& a, const Profile& b) { return a.name < b.name; });
  return profiles;
}

std::string shownTime(std::uint64_t fileTime) {
  FILETIME utc{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  FILETIME local{};
  SYSTEMTIME t{};
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &t)) return {};
  if (t.wYear < 1970) return {};
  char buffer[32] = {};
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute);
  return buffer;
}

}  // namespace installation
