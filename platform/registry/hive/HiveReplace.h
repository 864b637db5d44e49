#pragma once
// Replacing a hive file whole: the new version is written beside it under a temporary name,
// flushed to the disk and renamed over it, so that the file is at any moment either the old or
// the new version. The temporary files of a run that was killed half-way are removed at the
// next start. One implementation per system (unix/HiveReplace.cpp, win32/HiveReplaceWin32.cpp).

#include <functional>
#include <string>
#include <utility>

#include "platform/files/WriteSteps.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/hive/HiveStorage.h"

namespace reg::hive {

// Called with the temporary file and the file it will replace, after the new contents are
// written and before they are made durable and renamed; false fails the commit as a full disk
// would. A seam for tests.
using CommitHook = std::function<bool(const std::string& tempPath, const std::string& path)>;

// Each step can be failed by a test through files::setStepFault (WriteSteps.h).
using files::WriteStep;

// The new version of a file could not be given what the old one has beside its bytes (its owner
// and group, an extended attribute); reason() says what, as "its owner ... could not be kept".
class NotKept : public RegistryError {
 public:
  NotKept(msg::Message message, msg::Message reason)
      : RegistryError(std::move(message)), reason_(std::move(reason)) {}
  const msg::Message& reason() const { return reason_; }

 private:
  msg::Message reason_;
};

// A new version of a file being written. It gets what the file it replaces has beside its bytes
// (Linux: mode, owner, group and extended attributes, FileAttributes.h; Windows: file attributes,
// security descriptor and named streams); where they cannot be kept, the replacement fails with
// NotKept.
class FileReplacement {
 public:
  // Creates the temporary file beside `path` (beside the file a symbolic link leads to).
  // Raises RegistryError naming `path`.
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  FileHandle fd() const { return fd_; }
  const std::string& tempPath() const { return temp_; }
  // The file that is replaced: `path` with links resolved.
  const std::string& target() const { return target_; }

  // Flushes the new contents and puts them in the file's place. Raises RegistryError naming the
  // file; the file is then the old version. The new version trades names with the old one, so
  // that when the folder cannot be flushed afterwards the old version is put back and the
  // commit fails as well. Where the file system cannot trade names the new version is renamed
  // over the old one; a folder that cannot be flushed then is said by the result (the new
  // version stays), which is otherwise empty. The descriptor stays open on the new file.
  msg::Message commit(const CommitHook& hook);
  // Raises RegistryError naming the file, removing the temporary file.
  [[noreturn]] void fail(const msg::Message& why);
  // Flushes the new version to the disk: 0, or the error number.
  int flush();
  // Takes over the descriptor: the caller closes it.
  FileHandle release();

 private:
  std::string requested_;
  std::string target_;
  std::string folder_;
  std::string temp_;
  FileHandle fd_ = kNoFile;
  bool placed_ = false;

  [[noreturn]] void failKeeping(const msg::Message& reason);
  // Puts the new version in the file's place: 0, or the error number. `traded` tells whether
  // the old version is now under the temporary name.
  int place(bool& traded);
};

// Writes `write`'s contents as the new version of `path` (see FileReplacement).
void replaceFile(const std::string& path, const std::function<bool(FileHandle fd)>& write,
                 const CommitHook& hook = {});

// True when the new version, written and not yet in place, reads as a hive to a reader other than
// the code that wrote it: hivex on Linux; on Windows, where there is no hivex, our own check of
// its header and of every cell.
bool readsBack(const FileReplacement& next);

// The path with links and "." or ".." resolved; the path itself when it cannot be resolved.
std::string realPath(const std::string& path);

// Removes the temporary files a killed run of ours left beside the hive `path`: regular files
// named ".<name>.ferrowick-XXXXXX" (a name only this program makes) that are empty or begin like
// a hive, and that no new version being written holds locked. Returns how many went.
std::size_t removeLeftovers(const std::string& path);

}  // namespace reg::hive
