#include "platform/files/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace files {

std::string writeFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::strerror(errno);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    const int error = errno;
    std::remove(path.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace files
