#pragma once
// Files named by the registry are Windows paths ("C:\WINDOWS\system32\x.dll"). On Windows they
// are used as they are; on Linux drive C: is the root folder of the Windows installation the
// program works on, and the path is resolved there with letters compared without regard to case.

#include <optional>
#include <string>

namespace files {

// Linux: the host folder that stands for drive C:. Ignored on Windows.
void setInstallationRoot(const std::string& hostFolder);
const std::string& installationRoot();

// The host path of an existing file or folder named by a Windows path, or nothing when it does
// not exist (or lies on another drive). The path is taken literally: no variables are expanded
// and no quotes removed.
std::optional<std::string> resolveInstallationPath(const std::string& windowsPath);

// True when the Windows path names an existing regular file.
bool installationFileExists(const std::string& windowsPath);

// True when a host path names an existing regular file.
bool hostFileExists(const std::string& hostPath);

}  // namespace files
