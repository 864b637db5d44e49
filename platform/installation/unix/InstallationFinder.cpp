#include "platform/installation/InstallationFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/files/unix/HostPathNoCase.h"
#include "platform/text/CaseFold.h"

namespace installation {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folders directly in `folder`, by name.
std::vector<std::string> subfolders(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != ".." && files::isHostDirectory(folder + "/" + n)) names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The last-written time in a hive's header (offset 12), when the file begins as a hive does.
std::optional<std::uint64_t> headerTime(const std::string& hive) {
  const int fd = ::open(hive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char head[20] = {};
  const bool read = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
  ::close(fd);
  if (!read || head[0] != 'r' || head[1] != 'e' || head[2] != 'g' || head[3] != 'f')
    return std::nullopt;
  std::uint64_t t = 0;
  for (int i = 7; i >= 0; --i) t = (t << 8) | head[12 + i];
  return t ? std::optional<std::uint64_t>(t) : std::nullopt;
}

constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;

}  // namespace

std::string softwareHive(const std::string& folder) {
  const std::string base = withoutTrailingSlash(folder);
  return (base == "/" ? "" : base) + "/Windows/System32/config/SOFTWARE";
}

bool holdsInstallation(const std::string& folder) {
  auto software = files::findPathNoCase(folder, {"Windows", "System32", "config", "SOFTWARE"});
  return software && isRegularFile(*software);
}

std::vector<std::string> findInstallations(const std::vector<std::string>& mountPoints) {
  std::vector<std::string> found;
  auto add = [&found](const std::string& folder) {
    if (std::find(found.begin(), found.end(), folder) == found.end()) found.push_back(folder);
  };
  for (const std::string& point : mountPoints) {
    const std::string volume = withoutTrailingSlash(point);
    if (holdsInstallation(volume)) add(volume);
    for (const std::string& sub : subfolders(volume)) {
      const std::string folder = (volume == "/" ? "" : volume) + "/" + sub;
      if (holdsInstallation(folder)) add(folder);
    }
  }
  return found;
}

std::vector<Profile> findProfiles(const std::string& root) {
  std::vector<Profile> profiles;
  auto users = files::findEntryNoCase(root, "Users");
  if (!users || !files::isHostDirectory(*users)) return profiles;
  for (const std::string& name : subfolders(*users)) {
    if (text::sameName(name, "Default") || text::sameName(name, "Public") ||
        text::sameName(name, "Default User") || text::sameName(name, "All Users"))
      continue;
    auto hive = files::findEntryNoCase(*users + "/" + name, "NTUSER.DAT");
    if (!hive || !isRegularFile(*hive)) continue;
    Profile p{name, *hive, headerTime(*hive)};
    if (!p.lastWritten) {
      struct stat st {};
      if (::stat(hive->c_str(), &st) == 0)
        p.lastWritten = static_cast<std::uint64_t>(st.st_mtime) * 10000000ull + kTicksTo1970;
    }
    profiles.push_back(std::move(p));
  }
  std::sort(profiles.begin(), profiles.end(),
            [](const Profile& a, const Profile& b) { return a.name < b.name; });
  return profiles;
}

std::string shownTime(std::uint64_t fileTime) {
  if (fileTime < kTicksTo1970) return {};
  const std::time_t t = static_cast<std::time_t>((fileTime - kTicksTo1970) / 10000000ull);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {};
  char buffer[32] = {};
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  return buffer;
}

}  // namespace installation
