#pragma once
// One string of a file's version resource ("ProductName", "CompanyName"): on Windows through the
// version API, elsewhere through our own PE reader on the Windows installation.

#include <string>

namespace version {

// The version string `name` of the file `filePath` (a Windows path), by the first-translation
// rule, in the program's 8-bit text; empty when the file, its version resource, its translation
// table, the block of the first translation or the string is missing.
std::string readFileVersionString(const std::string& filePath, const std::string& name);

}  // namespace version
