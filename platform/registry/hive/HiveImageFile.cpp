#include "platform/registry/hive/HiveImageFile.h"

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/hive/HiveReplace.h"

namespace reg {

namespace hive {

void writeHiveImage(const std::string& path, const ImageKey& root) {
  const auto image = hiveImage(root);
  replaceFile(path, [&](FileHandle fd) { return writeAll(fd, image.data(), image.size(), 0); });
}

}  // namespace hive

void HiveRegistry::createEmptyHive(const std::string& path) {
  hive::writeHiveImage(path, hive::ImageKey{"ROOT", {}});
}

}  // namespace reg
