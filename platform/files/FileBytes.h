#pragma once
// Writing a whole file from a buffer, for the files the program saves (snapshots, INI files).

#include <string>
#include <string_view>

#include "platform/messages/Message.h"

namespace files {

// Creates or replaces the host file `path` with `bytes` as one whole: the bytes go to a temporary
// file beside it, which is flushed to the disk and then renamed over `path`. A reader, a crash or
// a kill sees the old file or the new one, never a part of either. An existing file keeps its
// mode (Linux). On failure the temporary file is removed, `path` is as it was, and the system's
// reason comes back; an empty result means the new file is in place. The one failure after which
// the new file is in place is a folder that could not be flushed (Linux): the file may then be
// gone after a crash, and the reason says so.
msg::Message writeFileBytes(const std::string& path, std::string_view bytes);

// True for the name (without folder) of a temporary file that writeFileBytes makes.
bool isTemporaryName(std::string_view name);

// Removes the temporary files of writeFileBytes in the host folder `folder` that were left by a
// run that ended while writing: named as only writeFileBytes names them, last written more than
// ten minutes ago, and not held by a write under way (Linux: its lock; Windows: its open file).
// Nothing else is touched; failures are ignored.
void removeLeftoverTemporaries(const std::string& folder);

}  // namespace files
