// Windows, working on another installation than its own: the answers for that installation.
// (No <windows.h> here: the registry's root names are our own constants.)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/text/CaseFold.h"

namespace sysinfo {

namespace {

// Another installation than this computer's (a folder holding an attached disk's drive C:): the
// answers Windows would give on it, as on Linux; the program's folder and text stay this system's.
class FolderSystemInfo : public SystemInfo {
 public:
  explicit FolderSystemInfo(InstallationProfile profile)
      : profile_(std::move(profile)), own_(makePlatformSystemInfo()) {
    if (!profile_.userName.empty()) {
      const std::string home = "C:\\Users\\" + profile_.userName;
      env_["USERPROFILE"] = home;
      env_["TEMP"] = home + "\\AppData\\Local\\Temp";
      env_["TMP"] = home + "\\AppData\\Local\\Temp";
      env_["USERNAME"] = profile_.userName;
      // The suite's data and backups are written by this program, so this one is a host path:
      // the installation's own profile, not this computer's user's.
      std::string root = profile_.hostRoot;
      if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
      env_["APPDATA"] = root + "Users\\" + profile_.userName + "\\AppData\\Roaming";
    }
    env_["windir"] = "C:\\Windows";
    env_["SystemRoot"] = "C:\\Windows";
    env_["SystemDrive"] = "C:";
    env_["ProgramFiles"] = "C:\\Program Files";
    env_["CommonProgramFiles"] = "C:\\Program Files\\Common Files";
    env_["ALLUSERSPROFILE"] = "C:\\ProgramData";
    env_["Path"] = "C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\Wbem";
  }

  // The version the installation records; Windows 7 when it records none.
  std::optional<OsVersion> version() override {
    constexpr OsVersion kFallback{6, 1, 7601, 2};
    try {
      TRegistry reg;
      reg.RootKey = HKEY_LOCAL_MACHINE;
      if (!reg.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"))
        return kFallback;
      const std::string text = reg.ReadString("CurrentVersion");
      unsigned major = 0, minor = 0;
      if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) != 2) return kFallback;
      OsVersion v{major, minor, 0, 2};
      v.build = static_cast<std::uint32_t>(
          std::strtoul(reg.ReadString("CurrentBuildNumber").c_str(), nullptr, 10));
      return v;
    } catch (const std::exception&) {
      return kFallback;
    }
  }

  std::optional<std::string> environment(const std::string& name) override {
    for (const auto& [key, value] : env_)
      if (text::sameName(key, name)) return value;
    return std::nullopt;
  }

  unsigned systemDirectory(char* buffer, unsigned size) override {
    return copyOut("C:\\Windows\\system32", buffer, size);
  }

  unsigned logicalDriveStrings(char* buffer, unsigned size) override {
    static const char drives[] = "C:\\\0";  // one root, then the final zero
    const unsigned length = 4;
    if (size < length + 1) return length + 1;
    std::memcpy(buffer, drives, length + 1);
    return length;
  }

  std::uint32_t driveType(const std::string& root) override {
    return text::sameName(root, "C:\\") ? DriveFixed : 1;  // 1: no such root
  }

  bool hasLongPathName() override { return false; }
  unsigned longPathName(const std::string&, char*, unsigned) override { return 0; }
  unsigned ansiCodePage() override { return own_->ansiCodePage(); }
  bool programFolderIsTheSuites() override { return false; }
  std::string programFolder() override { return own_->programFolder(); }

 private:
  static unsigned copyOut(const std::string& text, char* buffer, unsigned size) {
    if (text.size() + 1 > size) return static_cast<unsigned>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<unsigned>(text.size());
  }

  InstallationProfile profile_;
  std::shared_ptr<SystemInfo> own_;
  std::map<std::string, std::string> env_;
};

}  // namespace

std::shared_ptr<SystemInfo> makeInstallationSystemInfo(const InstallationProfile& profile) {
  if (profile.hostRoot.empty()) return makePlatformSystemInfo();
  return std::make_shared<FolderSystemInfo>(profile);
}

}  // namespace sysinfo
