#pragma once
// The std::filesystem path of a host path written in the program's 8-bit text. On Windows that
// text is in the ANSI code page, which std::filesystem does not convert from (it fails on every
// byte above 127), so the path is converted with the system's own call.

#include <filesystem>
#include <string>

namespace hostfs {

std::filesystem::path fileSystemPath(const std::string& hostPath);

}  // namespace hostfs
