// hivex inserts new subkeys in its own order, which folds ASCII letters only, so names with
// other letters can land where Windows does not look for them (Windows searches the sorted
// lists). After each commit the lists of the keys that got new subkeys are put back in Windows'
// order in the written file: the same entries in the same cells, only their order changes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/export/Utf16.h"
#include "platform/registry/unix/HiveFile.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

namespace {

class Image {
 public:
  Image(std::uint8_t* data, std::size_t size) : d_(data), size_(size) {}

  std::uint32_t u16(std::size_t at) const {
    return at + 2 <= size_ ? d_[at] | (d_[at + 1] << 8) : 0;
  }
  std::uint32_t u32(std::size_t at) const {
    return at + 4 <= size_ ? u16(at) | (u16(at + 2) << 16) : 0;
  }
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // The file offset of a used cell with the given id that holds at least `payload` bytes, or 0.
  std::size_t cell(std::uint32_t offset, const char* id, std::size_t payload = 4) const {
    const std::size_t at = std::size_t(offset) + 0x1000;
    if (offset == 0xFFFFFFFF || at + 8 > size_) return 0;
    if (!covers(at, payload)) return 0;
    return d_[at + 4] == id[0] && d_[at + 5] == id[1] ? at : 0;
  }
  // True when the used cell at file offset `at` holds at least `payload` bytes.
  bool covers(std::size_t at, std::size_t payload) const {
    const auto length = static_cast<std::int32_t>(u32(at));
    return length < 0 && std::size_t(-std::int64_t(length)) >= 4 + payload &&
           at + std::size_t(-std::int64_t(length)) <= size_;
  }
  // The upper-case name of the key whose nk cell is at `nk`, as the index compares names.
  std::optional<std::string> foldedName(std::size_t nk) const {
    const std::size_t length = u16(nk + 4 + 0x48);
    if (!cell(static_cast<std::uint32_t>(nk - 0x1000), "nk", 0x4C + length)) return std::nullopt;
    const std::uint8_t* name = d_ + nk + 4 + 0x4C;
    std::u16string units;
    if (u16(nk + 6) & 0x20) {  // compressed: one byte per letter
      units.assign(name, name + length);
    } else {
      for (std::size_t i = 0; i + 1 < length; i += 2)
        units.push_back(static_cast<char16_t>(name[i] | (name[i + 1] << 8)));
    }
    return text::upperCase(regexport::fromUtf16(units));
  }

 private:
  std::uint8_t* d_;
  std::size_t size_;
};

struct Entry {
  std::uint32_t offset;
  std::uint32_t hint;
  std::string folded;
};

// Windows' hash of an lh entry: the upper-case UTF-16 units, each step times 37.
std::uint32_t lhHash(const std::string& folded) {
  std::uint32_t hash = 0;
  for (char16_t u : regexport::toUtf16(folded)) hash = hash * 37 + u;
  return hash;
}

// Sorts the subkey list of one key; leaves it alone unless every part of it checks out.
void sortKey(Image& img, hive_node_h node) {
  const std::size_t nk = static_cast<std::size_t>(node);
  if (nk < 0x1000 || !img.cell(static_cast<std::uint32_t>(nk - 0x1000), "nk", 0x4C)) return;
  const std::size_t count = img.u32(nk + 4 + 0x14);
  const std::uint32_t listOffset = img.u32(nk + 4 + 0x1C);
  const auto nodeOffset = static_cast<std::uint32_t>(nk - 0x1000);

  // The leaf lists: one, or those an ri list points to.
  std::vector<std::size_t> leaves;
  const auto leaf = [&](std::uint32_t offset) -> std::size_t {
    for (const char* id : {"lf", "lh", "li"})
      if (std::size_t at = img.cell(offset, id)) return at;
    return 0;
  };
  if (std::size_t ri = img.cell(listOffset, "ri")) {
    const std::size_t n = img.u16(ri + 6);
    if (!img.cell(listOffset, "ri", 4 + 4 * n)) return;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t l = leaf(img.u32(ri + 8 + 4 * i));
      if (!l) return;
      leaves.push_back(l);
    }
  } else if (std::size_t l = leaf(listOffset)) {
    leaves.push_back(l);
  } else {
    return;
  }

  std::vector<Entry> entries;
  for (std::size_t l : leaves) {
    const std::size_t n = img.u16(l + 6);
    const std::size_t step = img.u16(l + 4) == ('l' | ('i' << 8)) ? 4 : 8;
    if (!img.covers(l, 4 + step * n)) return;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = l + 8 + step * i;
      Entry e{img.u32(at), step == 8 ? img.u32(at + 4) : 0, {}};
      const std::size_t child = img.cell(e.offset, "nk", 0x4C);
      if (!child || img.u32(child + 4 + 0x10) != nodeOffset) return;  // not one of its subkeys
      auto folded = img.foldedName(child);
      if (!folded) return;
      e.folded = std::move(*folded);
      entries.push_back(std::move(e));
    }
  }
  if (entries.size() != count) return;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.folded < b.folded; });

  // Write them back in order over the same cells; each list keeps its size.
  std::size_t next = 0;
  for (std::size_t l : leaves) {
    const std::size_t n = img.u16(l + 6);
    const bool lh = img.u16(l + 4) == ('l' | ('h' << 8));
    const std::size_t step = img.u16(l + 4) == ('l' | ('i' << 8)) ? 4 : 8;
    for (std::size_t i = 0; i < n; ++i, ++next) {
      const Entry& e = entries[next];
      const std::size_t at = l + 8 + step * i;
      img.put32(at, e.offset);
      if (step == 8) img.put32(at + 4, lh ? lhHash(e.folded) : e.hint);
    }
  }
}

}  // namespace

bool sortSubkeyLists(const std::string& file, const std::set<hive_node_h>& keys) {
  if (keys.empty()) return true;
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0x1000) {
    ::close(fd);
    return false;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  Image img(static_cast<std::uint8_t*>(map), size);
  for (hive_node_h key : keys) sortKey(img, key);
  const bool ok = ::msync(map, size, MS_SYNC) == 0;
  ::munmap(map, size);
  return ok;
}

}  // namespace reg::hive
