#pragma once
// Paths of the hive layer on Windows: the program's 8-bit text (the ANSI code page, as the
// installation layer and the open dialog give them) as the W calls take them, and back.

#include <string>

namespace reg::hive {

// `path` in UTF-16 with '/' as '\'.
std::wstring widePath(const std::string& path);
// A path the system gave back, as the program's text.
std::string narrowPath(const std::wstring& path);

}  // namespace reg::hive
