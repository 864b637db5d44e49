#pragma once
// Lookups in a host folder tree with names compared as Windows compares them: a mounted NTFS
// tree keeps Windows' spelling, which varies ("System32", "system32").

#include <optional>
#include <string>
#include <vector>

namespace files {

bool isHostDirectory(const std::string& path);

// The entry of `dir` named `name` without regard to case; an exact match is taken first.
std::optional<std::string> findEntryNoCase(const std::string& dir, const std::string& name);

// The host path below `root` whose components match `parts` without regard to case.
std::optional<std::string> findPathNoCase(const std::string& root,
                                          const std::vector<std::string>& parts);

}  // namespace files
