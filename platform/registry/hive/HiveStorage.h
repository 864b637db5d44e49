#pragma once
// The file calls of the hive layer: the rest of it (HiveFile, its commit, copy and check) is the
// same on every system. One implementation per system: unix/HiveStorageUnix.cpp over descriptors,
// win32/HiveStorageWin32.cpp over handles, with paths in the program's 8-bit text (on Windows the
// ANSI code page, turned into UTF-16 for the W calls). Errors are the system's numbers (errno,
// GetLastError), said by errorText().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/WriteSteps.h"
#include "platform/messages/Message.h"

namespace reg::hive {

// An open file: a descriptor on Linux, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The calling thread's last error, and the error in words.
int lastError();
void setLastError(int error);
std::string errorText(int error);
// The error in words as a message's filler.
inline msg::Message systemMessage(int error) {
  return msg::Message::value(errorText(error));
}
// The errors the layer gives itself: a read or write that came short, a copy that was stopped.
int ioError();
int cancelledError();
// files::faulted with the planted error as the thread's last error: the test seam of each step.
bool stepFails(files::WriteStep step, const std::string& path);

// Opens a file to read it. Never waits on a named pipe or a device put in its place and takes
// only a regular file; with `followLinks` false, not one reached through a link of its own name.
// kNoFile, with `why` (a reason of the hive file), when it cannot.
FileHandle openToRead(const std::string& path, bool followLinks, msg::Message& why,
                      std::size_t& size);
void closeFile(FileHandle file);

// Reads all `size` bytes at `offset`; false (last error set) when they are not all there.
bool readAt(FileHandle file, void* data, std::size_t size, std::size_t offset);
// Writes all `size` bytes at `offset`; false (last error set) on failure.
bool writeAll(FileHandle file, const void* data, std::size_t size, std::size_t offset);
bool truncateFile(FileHandle file, std::size_t size);
// The file's size; false when it cannot be had.
bool fileSize(FileHandle file, std::size_t& size);

// The first `size` bytes of the file mapped read-only; null (last error set) on failure.
const std::uint8_t* mapToRead(FileHandle file, std::size_t size);
void unmap(const std::uint8_t* map, std::size_t size);
// Asks for the mapping to be read and held in large pages where the system has them; a hint.
void adviseLargePages(const std::uint8_t* map, std::size_t size);
// Lets the mapping's resident pages go (they stay in the system's cache); a hint.
void releasePages(const std::uint8_t* map, std::size_t size);

// A file that lives in memory only, holding `bytes`: read and mapped as the hive file would be.
// kNoFile when there is no memory for it.
FileHandle memoryFile(const std::vector<std::uint8_t>& bytes);

// Copies `length` bytes at `offset` of `from` to the same place in `to`; false (last error set)
// on failure.
bool copyRange(FileHandle from, FileHandle to, std::size_t offset, std::size_t length);
// Where the file system shares extents, makes `to` a clone of the whole of `from` (`size` bytes);
// false where it cannot, and the copy is made byte by byte.
bool cloneWhole(FileHandle from, FileHandle to, std::size_t size);
// Asks the system to start writing that part of the file out now. Only a hint: the flush before
// the new version takes the file's place is what makes it durable.
void startWriteback(FileHandle file, std::size_t offset, std::size_t length);

// What tells one version of a file from another: where it is (volume and file number) and what
// its content's size and times are.
struct FileIdentity {
  std::uint64_t volume = 0, index = 0;
  long long size = 0, written = 0, writtenNs = 0, changed = 0, changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the open file.
bool identify(FileHandle file, FileIdentity& out);
// The volume and file number of the file that is at `path` now (a resolved path: realPath).
bool identifyPlace(const std::string& path, FileIdentity& out);
// The identity of an open file with its place taken as the path gives it, the same call the check
// before each commit makes (Wine gives a handle of a renamed file no volume serial number); the
// handle's own when the path cannot be examined.
inline void placeOf(const std::string& path, FileIdentity& out) {
  FileIdentity place;
  if (!identifyPlace(path, place)) return;
  out.volume = place.volume;
  out.index = place.index;
}

// Windows replaces no file that is open or mapped: there the old version is let go of just before
// the new one takes its place. Linux renames over it while it is read.
bool replaceNeedsFileClosed();

// Why the hive file `target` (open as `file`) cannot be replaced by a new version keeping what it
// is (it cannot be written, it is one of several hard links, another user owns it), as a reason
// of the hive file; empty when it can.
msg::Message replaceRefusal(const std::string& target, FileHandle file);

// The folder part of a path (without its final delimiter) and its last name; both delimiters
// count on Windows.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

}  // namespace reg::hive
