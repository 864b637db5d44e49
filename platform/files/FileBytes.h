#pragma once
// Writing a whole file from a buffer, for the files the program saves (snapshots, INI files).

#include <string>
#include <string_view>

namespace files {

// Creates or replaces the host file `path` with `bytes`. On failure the partly written file is
// removed and the system's reason comes back; an empty result means the file is complete.
std::string writeFileBytes(const std::string& path, std::string_view bytes);

}  // namespace files
