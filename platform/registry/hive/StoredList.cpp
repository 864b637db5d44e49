#include "platform/registry/hive/StoredList.h"

#include "platform/registry/hive/HiveFormat.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

std::uint32_t StoredLeaf::cell(std::size_t i) const {
  return get32(entries + step() * i);
}

std::uint32_t StoredLeaf::hash(std::size_t i) const {
  return get32(entries + 8 * i + 4);
}

bool StoredList::open(const Image& image, std::uint32_t key) {
  *this = {};
  image_ = image;
  const std::uint8_t* record = usedRecord(image, key, nk::Name, "nk");
  if (!record) return false;
  count_ = get32(record + nk::Subkeys);
  if (count_ == 0) return true;
  list_ = get32(record + nk::SubkeyList);
  const std::uint8_t* top = usedRecord(image, list_, 4);
  if (!top) return false;
  if (top[0] == 'r' && top[1] == 'i') {
    leaves_ = get16(top + 2);
    if (!usedRecord(image, list_, 4 + 4 * leaves_)) return false;
    index_ = top + 4;
  } else {
    leaves_ = 1;
  }
  return true;
}

std::optional<StoredLeaf> StoredList::leaf(std::size_t i) const {
  if (i >= leaves_) return std::nullopt;
  ++cellsRead_;
  const std::uint32_t cell = index_ ? get32(index_ + 4 * i) : list_;
  const std::uint8_t* r = usedRecord(image_, cell, 4);
  if (!r || r[0] != 'l' || (r[1] != 'f' && r[1] != 'h' && r[1] != 'i')) return std::nullopt;
  StoredLeaf leaf;
  leaf.kind = static_cast<char>(r[1]);
  leaf.count = get16(r + 2);
  if (!usedRecord(image_, cell, 4 + leaf.step() * leaf.count)) return std::nullopt;
  leaf.entries = r + 4;
  return leaf;
}

StoredList::Search StoredList::search(const std::string& folded, std::uint32_t hash,
                                      std::uint32_t& cell, std::string& scratch, Memo& memo) const {
  // -1, 0, 1 for a name below, equal to, above `folded`; 2 when it does not read.
  const auto order = [&](const std::string& name) {
    if (text::unitsLess(name, folded)) return -1;
    return text::unitsLess(folded, name) ? 1 : 0;
  };
  const auto compare = [&](std::uint32_t key) {
    ++cellsRead_;
    return foldedKeyRecordName(image_, key, scratch) ? order(scratch) : 2;
  };
  if (memo.lastNames.size() != leaves_) memo.lastNames.assign(leaves_, std::nullopt);
  std::size_t lo = 0, hi = leaves_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    auto& last = memo.lastNames[mid];
    if (!last) {
      const auto leaf = this->leaf(mid);
      if (!leaf) return Search::Unreadable;
      if (leaf->count == 0) return Search::NotOnItsPath;  // no order to follow
      ++cellsRead_;
      if (!foldedKeyRecordName(image_, leaf->cell(leaf->count - 1), scratch))
        return Search::Unreadable;
      last = scratch;
    }
    if (order(*last) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == leaves_) return Search::NotOnItsPath;
  const auto leaf = this->leaf(lo);
  if (!leaf) return Search::Unreadable;
  // An lh leaf: the one or two entries of the name's hash, read in place of a binary search's
  // nine or so names.
  if (leaf->kind == 'h') {
    for (std::size_t e = 0; e < leaf->count; ++e) {
      if (leaf->hash(e) != hash) continue;
      const int found = compare(leaf->cell(e));
      if (found == 2) return Search::Unreadable;
      if (found == 0) {
        cell = leaf->cell(e);
        return Search::Found;
      }
    }
  }
  // A key stored with a wrong hash is still found where the leaf's order puts it.
  std::size_t first = 0, end = leaf->count;
  while (first < end) {
    const std::size_t mid = first + (end - first) / 2;
    const int found = compare(leaf->cell(mid));
    if (found == 2) return Search::Unreadable;
    if (found == 0) {
      cell = leaf->cell(mid);
      return Search::Found;
    }
    if (found < 0)
      first = mid + 1;
    else
      end = mid;
  }
  return Search::NotOnItsPath;
}

bool StoredHashes::build(const StoredList& list) {
  clear();
  unsigned bits = 6;  // at least one word
  while ((std::size_t(1) << bits) < std::size_t(list.count()) * 16 && bits < 31) ++bits;
  std::vector<std::uint64_t> table(std::size_t(1) << (bits - 6), 0);
  shift_ = 32 - bits;
  std::size_t entries = 0;
  for (std::size_t i = 0; i < list.leafCount(); ++i) {
    const auto leaf = list.leaf(i);
    if (!leaf || leaf->kind != 'h') return false;
    entries += leaf->count;
    if (entries > list.count()) return false;
    for (std::size_t e = 0; e < leaf->count; ++e) {
      const std::size_t bit = bitOf(leaf->hash(e));
      table[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
  }
  if (entries != list.count()) return false;
  bits_ = std::move(table);
  return true;
}

bool StoredHashes::mayHold(std::uint32_t hash) const {
  const std::size_t bit = bitOf(hash);
  return bits_[bit >> 6] >> (bit & 63) & 1;
}

void StoredHashes::clear() {
  bits_ = {};
  shift_ = 32;
}

std::size_t StoredHashes::bitOf(std::uint32_t hash) const {
  // The stored hashes are products of small letters: mixed so that their top bits spread.
  return static_cast<std::size_t>(std::uint64_t(hash * 2654435769u) >> shift_);
}

}  // namespace reg::hive
