#pragma once
// A whole hive written from a tree of keys and values into its file.

#include <string>

#include "platform/registry/hive/HiveImage.h"

namespace reg::hive {

// Writes the hive atomically (see replaceFile); raises RegistryError on failure.
void writeHiveImage(const std::string& path, const ImageKey& root);

}  // namespace reg::hive
