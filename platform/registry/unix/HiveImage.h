#pragma once
// Writes a regf hive file from a tree of keys without values: the empty hive of a new
// installation, and large generated hives for tests and benchmarks (where adding keys one by
// one through hivex would cost a scan of the parent's list per key).

#include <string>
#include <vector>

namespace reg::hive {

struct ImageKey {
  std::string name;  // ASCII or Latin-1 letters in UTF-8
  std::vector<ImageKey> subkeys;
};

// Writes the hive atomically (see replaceFile); raises RegistryError on failure.
void writeHiveImage(const std::string& path, const ImageKey& root);

}  // namespace reg::hive
