#pragma once
// Files named by the registry are Windows paths ("C:\WINDOWS\system32\x.dll"). On Windows they
// are used as they are; on Linux drive C: is the root folder of the Windows installation the
// program works on, and the path is resolved there with letters compared without regard to case.

#include <optional>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

namespace files {

// Linux: the host folder that stands for drive C:. Ignored on Windows.
void setInstallationRoot(const std::string& hostFolder);
// The installation worked on: on Linux the same as setInstallationRoot; on Windows the folder of
// another installation's drive C: (an attached disk, "E:\\"), whose files are then resolved there,
// or empty for this computer's own files.
void setWorkedOnInstallation(const std::string& hostFolder);
// The host folder of drive C: (Windows: of another installation; empty for this computer's).
const std::string& installationRoot();

// The host path of an existing file or folder named by a Windows path, or nothing when it does
// not exist, lies on another drive, or lies outside the installation once symbolic links are
// resolved (Linux: the result is that resolved path, inside the installation's root). The path
// is taken literally: no variables are expanded and no quotes removed.
std::optional<std::string> resolveInstallationPath(const std::string& windowsPath);

// Linux: true when the resolved host path `hostPath` lies inside the installation's root (its
// links resolved too). Always true on Windows.
bool insideInstallation(const std::string& hostPath);

// The Windows path under which the installation sees the host path `hostPath`, or nothing when
// it lies outside the installation (Linux; on Windows the path itself). Registry values hold
// Windows paths, so a host path is only ever written to the registry in this form.
std::optional<std::string> windowsPathOf(const std::string& hostPath);

// True when the Windows path names an existing regular file.
bool installationFileExists(const std::string& windowsPath);

// True when a host path names an existing regular file.
bool hostFileExists(const std::string& hostPath);

// What a file the program opens in an installation must be.
enum class FileKind : unsigned char { Regular, Folder };

// Linux: why the host path `hostPath`, which lies in the installation whose host folder is `root`,
// may not be opened: it exists but is not of `kind` (a named pipe, a device, a folder), or its real
// path, every link resolved, lies outside `root`. The sentence names the path. Empty when it may
// be opened, and when it does not exist. Always empty on Windows.
msg::Message installationFileRefusal(const std::string& root, const std::string& hostPath,
                                     FileKind kind);

// Linux: the same for a folder the program writes its own files in (the backups folder) and for
// `file` in it: when the folder lies in the current installation, each of its parts that exists
// must be a folder inside the installation, and `file`, when it exists, a regular file there.
// Empty otherwise, and always on Windows.
msg::Message dataFolderRefusal(const std::string& folder, const std::vector<std::string>& files);

// The host path of the regular file `name` in the host folder `folder` (which ends with a
// delimiter), the name compared as Windows compares file names (without regard to case; an
// exact match first), or nothing. `name` is one name: one with a delimiter, "." or ".." gives
// nothing.
std::optional<std::string> findFileInFolder(const std::string& folder, const std::string& name);

// While an object of this class lives (the fill of a list), each host folder that paths are
// resolved through is read once (Linux: whether it is a folder, and the names in it), so that a
// page's many paths under the same folders cost a lookup each, not a scan of the folder each.
// Objects nest; the outermost one forgets what was read, so a later fill sees the folders as
// they are then. Nothing on Windows, which finds names itself.
class FolderCache {
 public:
  FolderCache();
  ~FolderCache();
  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;

 private:
  bool outermost_;
};

}  // namespace files
