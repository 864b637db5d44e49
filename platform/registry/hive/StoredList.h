#pragma once
// A key's subkey list read where it lies in the hive image, without copying it: a lookup finds a
// name by a binary search over the leaves of the list (an ri list), whose last names are kept
// once read, and within the one leaf that can hold it by the hashes an lh leaf keeps beside its
// entries (else by a binary search), so a lookup in a list of a million keys reads a leaf and a
// key or two. Which hashes a list's entries hold (StoredHashes) says for sure that a name is
// absent. Windows keeps subkey lists sorted by upper-case name, but the image is hostile input:
// a search that finds nothing where the order puts the name proves nothing by itself, and every
// cell read is bounds-checked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/hive/HiveCells.h"

namespace reg::hive {

// One leaf of a subkey list (lf, lh or li) in place: its entries are key cells, each with a hash
// in an lh list (a hint of the name's first letters in an lf list).
struct StoredLeaf {
  const std::uint8_t* entries = nullptr;
  std::size_t count = 0;
  char kind = 0;  // 'f', 'h' or 'i'
  std::size_t step() const { return kind == 'i' ? 4 : 8; }
  std::uint32_t cell(std::size_t i) const;
  std::uint32_t hash(std::size_t i) const;  // lf and lh only
};

class StoredList {
 public:
  // The subkey list of the key record at `key`; false when the key or the list's first cell does
  // not read (a key without subkeys opens as an empty list).
  bool open(const Image& image, std::uint32_t key);

  std::uint32_t count() const { return count_; }  // as the key record says
  std::size_t leafCount() const { return leaves_; }
  // The i-th leaf; nullopt when it does not read as a leaf.
  std::optional<StoredLeaf> leaf(std::size_t i) const;

  // What lookups learn of the list, kept for the next lookups in the same image.
  struct Memo {
    std::vector<std::optional<std::string>> lastNames;  // each leaf's last name, folded, once read
  };

  enum class Search { Found, NotOnItsPath, Unreadable };
  // Looks for the entry named `folded` (upper-cased as text::upperCase does; `hash` its lh hash)
  // where the list's order puts it: the first leaf whose last name is not below it, then within
  // that leaf the entries stored with its hash in an lh leaf, else by a binary search. Found sets
  // `cell` to the entry's key cell. NotOnItsPath proves nothing for a list that may not be
  // sorted. Unreadable: a cell on the way does not read or a name does not decode. `scratch`
  // holds the names compared.
  Search search(const std::string& folded, std::uint32_t hash, std::uint32_t& cell,
                std::string& scratch, Memo& memo) const;

  // How many cells (leaves and key names) this object has read: each may be a page of the file
  // that the caller's mapping now holds.
  std::size_t cellsRead() const { return cellsRead_; }

 private:
  Image image_;
  std::uint32_t count_ = 0;
  std::uint32_t list_ = 0xFFFFFFFF;      // none
  const std::uint8_t* index_ = nullptr;  // the ri list's entries, when the list has one
  std::size_t leaves_ = 0;
  mutable std::size_t cellsRead_ = 0;
};

// Which hashes the entries of a list of lh leaves hold: one bit each of a table of about 16
// bits an entry, so a hash whose bit is clear is held by no entry, and about one hash in twenty
// of those no entry holds finds its bit set. Made in one pass over the stored entries.
class StoredHashes {
 public:
  // False (and nothing made) when a leaf does not read or is not an lh list, or the entries do
  // not add up to the key's subkey count.
  bool build(const StoredList& list);
  bool built() const { return !bits_.empty(); }
  bool mayHold(std::uint32_t hash) const;
  void clear();

 private:
  std::size_t bitOf(std::uint32_t hash) const;
  std::vector<std::uint64_t> bits_;
  unsigned shift_ = 32;
};

}  // namespace reg::hive
