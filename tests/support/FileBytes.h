#pragma once
// Whole files as bytes, and little-endian fields inside them, for tests that build, damage or
// compare files on disk.

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// Replaces the file's contents with `bytes`.
void writeFile(const std::string& path, const std::string& bytes);
// The unsigned 32-bit little-endian number at byte `at` of `s`.
std::uint32_t le32(const std::string& s, std::size_t at);
// Stores `v` little-endian at byte `at` of `s`.
void setLe32(std::string& s, std::size_t at, std::uint32_t v);
// A hive bin of 4 KB that begins `offset` bytes into the hive bins data and holds one cell whose
// size field is `cellSize` (0xFE0, the rest of the bin, for a sound free cell).
std::string hiveBin(std::uint32_t offset, std::uint32_t cellSize = 0xFE0);

}  // namespace testsupport
