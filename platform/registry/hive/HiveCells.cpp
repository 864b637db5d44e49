#include "platform/registry/hive/HiveCells.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/export/Utf16.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

namespace {

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// The size field of the cell at `cell`: negative for a used cell; 0 when outside the image (or
// when there is no image: a new version of the file could not be mapped).
std::int64_t cellSize(const Image& image, std::uint32_t cell) {
  const std::size_t at = std::size_t(cell) + kBaseBlockSize;
  if (!image.data || cell == kNoCell || at + 4 > image.binsEnd) return 0;
  return static_cast<std::int32_t>(get32(image.data + at));
}

bool isLeaf(const std::uint8_t* r) {
  return r[0] == 'l' && (r[1] == 'f' || r[1] == 'h' || r[1] == 'i');
}

// True when a stored name decodes, as hivex hands it on (a string ending at its first zero):
// well-formed UTF-16 or any Latin-1, without a zero.
bool decodableName(const std::uint8_t* name, std::size_t length, bool compressed) {
  if (compressed) return std::find(name, name + length, 0) == name + length;
  if (!wellFormedUtf16(name, length)) return false;
  for (std::size_t i = 0; i < length; i += 2)
    if (get16(name + i) == 0) return false;
  return true;
}

// A stored name (Latin-1 bytes when compressed, else UTF-16LE), decoded; nullopt when it does not
// decode.
std::optional<std::string> storedNameText(const std::uint8_t* name, std::size_t length,
                                          bool compressed) {
  if (!decodableName(name, length, compressed)) return std::nullopt;
  std::u16string units;
  if (compressed) {
    units.assign(name, name + length);
  } else {
    for (std::size_t i = 0; i < length; i += 2) units.push_back(get16(name + i));
  }
  return regexport::fromUtf16(units);
}

// The key's name as stored, decoded; nullopt when it does not decode.
std::optional<std::string> keyName(const std::uint8_t* record) {
  return storedNameText(record + nk::Name, get16(record + nk::NameLength),
                        get16(record + nk::Flags) & nk::CompressedName);
}

// The data cells of a value (its data cell, or a big-data record with its list and segments);
// false when the data does not read whole.
bool dataCells(const Image& image, const std::uint8_t* value, std::vector<std::uint32_t>& out) {
  const std::uint32_t size = get32(value + vk::DataSize);
  if (size & vk::Inline) return (size & ~vk::Inline) <= 4;
  if (size == 0) return true;  // no data cell
  const std::uint32_t data = get32(value + vk::DataOffset);
  if (!usedRecord(image, data, 0)) return false;
  out.push_back(data);
  if (cellPayload(image, data) >= size) return true;
  const std::uint8_t* record = usedRecord(image, data, 8, "db");
  if (!record) return false;
  const std::size_t segments = get16(record + db::Segments);
  const std::uint32_t list = get32(record + db::List);
  const std::uint8_t* entries = usedRecord(image, list, 4 * segments);
  if (!entries) return false;
  out.push_back(list);
  // Readers take each segment's cell size less 8 bytes.
  std::size_t found = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::uint32_t segment = get32(entries + 4 * i);
    const std::size_t payload = cellPayload(image, segment);
    if (payload < 4) return false;
    found += payload - 4;
    out.push_back(segment);
  }
  return found >= size;
}

// The values of a key; false when its list is not sound.
bool valueEntries(const Image& image, const std::uint8_t* key, std::vector<std::uint32_t>& values,
                  std::uint32_t* list) {
  const std::uint32_t count = get32(key + nk::Values);
  *list = kNoCell;
  if (count == 0) return true;
  *list = get32(key + nk::ValueList);
  const std::uint8_t* entries = usedRecord(image, *list, 4 * std::size_t(count));
  if (!entries) return false;
  for (std::uint32_t i = 0; i < count; ++i) values.push_back(get32(entries + 4 * i));
  return true;
}

}  // namespace

const std::uint8_t* usedRecord(const Image& image, std::uint32_t cell, std::size_t payload,
                               const char* id) {
  const std::int64_t size = cellSize(image, cell);
  if (size >= 0 || -size < 8) return nullptr;
  const std::size_t at = std::size_t(cell) + kBaseBlockSize;
  if (at + std::size_t(-size) > image.binsEnd || std::size_t(-size) < 4 + payload) return nullptr;
  const std::uint8_t* record = image.data + at + 4;
  if (id && (std::size_t(-size) < 6 || record[0] != id[0] || record[1] != id[1])) return nullptr;
  return record;
}

std::size_t cellPayload(const Image& image, std::uint32_t cell) {
  const std::int64_t size = cellSize(image, cell);
  if (size >= 0 || -size < 4) return 0;
  const std::size_t at = std::size_t(cell) + kBaseBlockSize;
  if (at + std::size_t(-size) > image.binsEnd) return 0;
  return std::size_t(-size) - 4;
}

std::optional<std::string> keyRecordName(const Image& image, std::uint32_t cell) {
  const std::uint8_t* record = usedRecord(image, cell, nk::Name, "nk");
  if (!record || !usedRecord(image, cell, nk::Name + get16(record + nk::NameLength)))
    return std::nullopt;
  return keyName(record);
}

bool foldedKeyRecordName(const Image& image, std::uint32_t cell, std::string& out) {
  const std::uint8_t* record = usedRecord(image, cell, nk::Name, "nk");
  if (!record) return false;
  const std::size_t length = get16(record + nk::NameLength);
  if (!usedRecord(image, cell, nk::Name + length)) return false;
  const std::uint8_t* name = record + nk::Name;
  // Most names are stored as ASCII bytes: those fold without decoding.
  if (get16(record + nk::Flags) & nk::CompressedName &&
      std::all_of(name, name + length, [](std::uint8_t c) { return c != 0 && c < 0x80; })) {
    out.assign(reinterpret_cast<const char*>(name), length);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return true;
  }
  auto decoded = keyName(record);
  if (!decoded) return false;
  out = text::upperCase(*decoded);
  return true;
}

bool subkeyListEntries(const Image& image, std::uint32_t list, std::uint32_t count,
                       std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>* cells,
                       std::vector<std::uint32_t>* hashes) {
  if (count == 0) return true;
  const std::uint8_t* top = usedRecord(image, list, 4);
  if (!top) return false;
  std::vector<std::uint32_t> leaves;
  if (top[0] == 'r' && top[1] == 'i') {
    const std::size_t n = get16(top + 2);
    if (!usedRecord(image, list, 4 + 4 * n)) return false;
    for (std::size_t i = 0; i < n; ++i) leaves.push_back(get32(top + 4 + 4 * i));
    if (cells) cells->push_back(list);
  } else {
    leaves.push_back(list);
  }
  const std::size_t before = keys.size();
  // Room for every entry at once (a list of 400,000 grows otherwise by copying); a count the
  // image cannot hold as distinct keys does not make it larger.
  const std::size_t room = std::min<std::size_t>(count, image.binsEnd / nk::Name);
  keys.reserve(before + room);
  if (hashes) hashes->reserve(hashes->size() + room);
  bool hashed = true;
  for (std::uint32_t leaf : leaves) {
    const std::uint8_t* r = usedRecord(image, leaf, 4);
    if (!r || !isLeaf(r)) return false;
    const std::size_t n = get16(r + 2);
    const std::size_t step = r[1] == 'i' ? 4 : 8;
    if (!usedRecord(image, leaf, 4 + step * n)) return false;
    if (keys.size() - before + n > count) return false;
    for (std::size_t i = 0; i < n; ++i) keys.push_back(get32(r + 4 + step * i));
    if (cells) cells->push_back(leaf);
    hashed = hashed && r[1] == 'h';
    if (hashes && hashed)
      for (std::size_t i = 0; i < n; ++i) hashes->push_back(get32(r + 8 + 8 * i));
  }
  if (hashes && !hashed) hashes->clear();
  return keys.size() - before == count;
}

bool keySubkeys(const Image& image, std::uint32_t key, std::vector<std::uint32_t>& out,
                std::vector<std::uint32_t>* hashes) {
  const std::uint8_t* record = usedRecord(image, key, nk::Name, "nk");
  return record && subkeyListEntries(image, get32(record + nk::SubkeyList),
                                     get32(record + nk::Subkeys), out, nullptr, hashes);
}

bool keyValues(const Image& image, std::uint32_t key, std::vector<std::uint32_t>& out) {
  const std::uint8_t* record = usedRecord(image, key, nk::Name, "nk");
  std::uint32_t list = kNoCell;
  const std::size_t before = out.size();
  if (!record || !valueEntries(image, record, out, &list)) return false;
  for (std::size_t i = before; i < out.size(); ++i)
    if (!usedRecord(image, out[i], vk::Name, "vk")) return false;
  return true;
}

std::optional<std::string> valueRecordName(const Image& image, std::uint32_t value) {
  const std::uint8_t* record = usedRecord(image, value, vk::Name, "vk");
  if (!record) return std::nullopt;
  const std::size_t length = get16(record + vk::NameLength);
  if (!usedRecord(image, value, vk::Name + length)) return std::nullopt;
  return storedNameText(record + vk::Name, length, get16(record + vk::Flags) & vk::CompressedName);
}

bool valueRecordData(const Image& image, std::uint32_t value, std::uint32_t& type,
                     std::vector<std::uint8_t>& data) {
  const std::uint8_t* record = usedRecord(image, value, vk::Name, "vk");
  if (!record) return false;
  type = get32(record + vk::Type);
  data.clear();
  const std::uint32_t size = get32(record + vk::DataSize);
  if (size & vk::Inline) {
    const std::uint32_t length = size & ~vk::Inline;
    if (length > 4) return false;
    data.assign(record + vk::DataOffset, record + vk::DataOffset + length);
    return true;
  }
  std::vector<std::uint32_t> cells;
  if (!dataCells(image, record, cells)) return false;
  if (cells.empty()) return true;  // no data
  data.reserve(size);
  if (cells.size() == 1) {
    const std::uint8_t* bytes = usedRecord(image, cells[0], size);
    data.assign(bytes, bytes + size);
    return true;
  }
  // A big-data record: its segments after the record and its list, each read as hivex reads it.
  for (std::size_t i = 2; i < cells.size() && data.size() < size; ++i) {
    const std::uint8_t* bytes = usedRecord(image, cells[i], 0);
    const std::size_t take = std::min(cellPayload(image, cells[i]) - 4, size - data.size());
    data.insert(data.end(), bytes, bytes + take);
  }
  return data.size() == size;
}

bool valueCells(const Image& image, std::uint32_t node, FreedCells& out) {
  const std::uint8_t* key = usedRecord(image, node, nk::Name, "nk");
  if (!key) return false;
  std::vector<std::uint32_t> values;
  std::uint32_t list = kNoCell;
  if (!valueEntries(image, key, values, &list)) return false;
  if (list != kNoCell) out.cells.push_back(list);
  for (std::uint32_t v : values) {
    const std::uint8_t* value = usedRecord(image, v, vk::Name, "vk");
    if (!value) return false;
    out.cells.push_back(v);
    if (!dataCells(image, value, out.cells)) return false;
  }
  return true;
}

bool subkeyListCells(const Image& image, std::uint32_t node, FreedCells& out) {
  const std::uint8_t* key = usedRecord(image, node, nk::Name, "nk");
  if (!key) return false;
  std::vector<std::uint32_t> keys;
  return subkeyListEntries(image, get32(key + nk::SubkeyList), get32(key + nk::Subkeys), keys,
                           &out.cells);
}

bool subtreeCells(const Image& image, std::uint32_t node, FreedCells& out) {
  std::vector<std::uint32_t> pending{node};
  // A sound tree visits each cell once; this bounds the walk of any other.
  std::size_t budget = image.binsEnd / 8;
  while (!pending.empty()) {
    if (budget-- == 0) return false;
    const std::uint32_t at = pending.back();
    pending.pop_back();
    const std::uint8_t* key = usedRecord(image, at, nk::Name, "nk");
    if (!key) return false;
    out.cells.push_back(at);
    const std::uint32_t security = get32(key + nk::Security);
    if (security != kNoCell) ++out.security[security];
    const std::uint32_t className = get32(key + nk::Class);
    if (className != kNoCell && usedRecord(image, className, 0)) out.cells.push_back(className);
    if (!valueCells(image, at, out)) return false;
    std::vector<std::uint32_t> keys;
    if (!subkeyListEntries(image, get32(key + nk::SubkeyList), get32(key + nk::Subkeys), keys,
                           &out.cells))
      return false;
    pending.insert(pending.end(), keys.begin(), keys.end());
  }
  return true;
}

namespace {

// The check of one hive: the bins are walked first to know where cells begin, then the tree.
// The tree of a large hive is walked by a few threads that share a queue of keys; a cell is
// claimed by an atomic exchange of its slot, so that each reference to it is counted once.
class Census {
 public:
  Census(const Image& image, const CheckControl& control)
      : image_(image),
        control_(control),
        slotCount_((image.binsEnd - kBaseBlockSize) / 8),
        slots_(new std::uint8_t[(slotCount_ + 1) / 2]) {}  // each set by the pass over the bins

  std::optional<msg::Message> run(std::uint32_t root, unsigned threads) {
    // Threads pay off only where there are many cells (from a few megabytes on: with the check of a
    // 13 MB hive on four, a block there took about 8 ms less); the machine may be shared, so a few.
    if (threads == 0)
      threads = image_.binsEnd < (std::size_t(4) << 20)
                    ? 1
                    : std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    if (!scanBins(threads)) return problem_;
    release();
    if (stoppedFromOutside()) return msg::Message(msg::id::CellCheckStopped);
    pending_.push_back({root, kNoCell});
    std::vector<Walker> walkers(threads);
    std::vector<std::thread> started;
    for (unsigned i = 1; i < threads; ++i) started.emplace_back([&, i] { work(walkers[i]); });
    work(walkers[0]);
    for (auto& t : started) t.join();
    if (!problem_.empty()) return problem_;
    if (stoppedFromOutside()) return msg::Message(msg::id::CellCheckStopped);
    std::map<std::uint32_t, std::uint32_t> references;
    for (const auto& w : walkers)
      for (const auto& [cell, count] : w.references) references[cell] += count;
    for (const auto& [cell, count] : references) {
      const std::uint8_t* r = usedRecord(image_, cell, sk::Descriptor, "sk");
      if (get32(r + sk::References) < count)
        return msg::Message(msg::id::CellSecurityOvercounted, hex(cell));
    }
    return std::nullopt;
  }

 private:
  enum Slot : std::uint8_t { None, FreeCell, UsedCell, Claimed, Security };
  struct Item {
    std::uint32_t key, parent;
  };
  // What one thread keeps for itself.
  struct Walker {
    std::map<std::uint32_t, std::uint32_t> references;           // security cell -> keys using it
    std::vector<std::pair<std::uint64_t, std::uint32_t>> names;  // of one key's subkeys
    std::string folded, previous;
    std::vector<std::uint32_t> keys, lists, data;
    std::vector<Item> found;  // subkeys still to walk
  };

  bool stoppedFromOutside() const {
    return control_.stop && control_.stop->load(std::memory_order_relaxed);
  }
  void release() {
    if (!control_.release) return;
    std::lock_guard<std::mutex> lock(releasing_);
    control_.release();
  }
  // Counts bytes read in a pass through the file, and lets go of the pages every so many.
  void passed(std::size_t bytes) {
    constexpr std::size_t kBytesPerRelease = std::size_t(16) << 20;
    if (!control_.release) return;
    const std::size_t before = scanned_.fetch_add(bytes, std::memory_order_relaxed);
    if (before / kBytesPerRelease != (before + bytes) / kBytesPerRelease) release();
  }

  bool fail(msg::Message why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (problem_.empty()) problem_ = std::move(why);
    stop_ = true;
    ready_.notify_all();
    return false;
  }
  // Slots are four bits, two a byte (a 1 GB hive's take 64 MB). The pass over the bins sets them
  // (each thread the bytes of its own bins: bins begin on 4 KB boundaries, so no byte is shared);
  // the walk claims them by exchanges of the byte that leave the other slot as it is.
  std::atomic_ref<std::uint8_t> slotByte(std::size_t i) {
    return std::atomic_ref<std::uint8_t>(slots_[i / 2]);
  }
  static unsigned slotShift(std::size_t i) { return 4 * static_cast<unsigned>(i & 1); }
  std::uint8_t slot(std::size_t i) {
    return (slotByte(i).load(std::memory_order_relaxed) >> slotShift(i)) & 0xF;
  }
  void setSlot(std::size_t i, std::uint8_t value) {  // the pass over the bins only
    const unsigned shift = slotShift(i);
    slots_[i / 2] = static_cast<std::uint8_t>((slots_[i / 2] & ~(0xF << shift)) | value << shift);
  }
  // Sets slot i to `desired` when it holds `expected`; else false, with what it holds.
  bool exchangeSlot(std::size_t i, std::uint8_t& expected, std::uint8_t desired) {
    auto byte = slotByte(i);
    const unsigned shift = slotShift(i);
    std::uint8_t old = byte.load(std::memory_order_relaxed);
    for (;;) {
      const std::uint8_t now = (old >> shift) & 0xF;
      if (now != expected) {
        expected = now;
        return false;
      }
      const auto next = static_cast<std::uint8_t>((old & ~(0xF << shift)) | desired << shift);
      if (byte.compare_exchange_weak(old, next, std::memory_order_relaxed)) return true;
    }
  }
  // Slots [first, end) set to None; `first` even (a bin's start), `end` even or the last slot.
  void clearSlots(std::size_t first, std::size_t end) {
    if (first < end) std::memset(slots_.get() + first / 2, None, (end + 1) / 2 - first / 2);
  }

  // Hands the subkeys found so far to the other threads: a key with very many subkeys would
  // otherwise keep them waiting until all its subkeys' names are read.
  static constexpr std::size_t kShareEvery = 4096;
  void share(Walker& w) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.insert(pending_.end(), w.found.begin(), w.found.end());
    w.found.clear();
    ready_.notify_all();
  }

  // Takes keys from the shared queue until every key is walked or a problem is found.
  void work(Walker& w) {
    constexpr std::size_t kBatch = 256;
    std::vector<Item> mine;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!w.found.empty()) {
          pending_.insert(pending_.end(), w.found.begin(), w.found.end());
          w.found.clear();
          ready_.notify_all();
        }
        if (!mine.empty()) --busy_;
        mine.clear();
        ready_.wait(lock, [&] { return stop_ || !pending_.empty() || busy_ == 0; });
        if (stop_ || pending_.empty()) {
          ready_.notify_all();
          return;
        }
        const std::size_t n = std::min(kBatch, pending_.size());
        mine.assign(pending_.end() - static_cast<std::ptrdiff_t>(n), pending_.end());
        pending_.resize(pending_.size() - n);
        ++busy_;
      }
      for (const Item& item : mine)
        if (!walkKey(item, w)) break;
    }
  }

  struct Bin {
    std::size_t offset, size;
  };

  // Finds where every cell begins: the bin headers in one pass, then the cells of the bins, in
  // parts of about equal size on `threads` threads. The problem reported is the first in the file.
  bool scanBins(unsigned threads) {
    const std::size_t length = image_.binsEnd - kBaseBlockSize;
    std::vector<Bin> bins;
    msg::Message headerProblem;
    for (std::size_t offset = 0; offset < length;) {
      const std::uint8_t* b = image_.data + kBaseBlockSize + offset;
      if (offset + kBinHeaderSize > length || std::memcmp(b, "hbin", 4) != 0) {
        headerProblem = {msg::id::CellNoBin, hex(offset)};
        break;
      }
      const std::size_t size = get32(b + bin::Size);
      if (get32(b + bin::Offset) != offset || size == 0 || size % kBinAlignment != 0 ||
          offset + size > length) {
        headerProblem = {msg::id::CellBinDamaged, hex(offset)};
        break;
      }
      bins.push_back({offset, size});
      offset += size;
      passed(size);  // bins of 4 KB: every page of the file has a header to read
    }
    const std::size_t scanned = bins.empty() ? 0 : bins.back().offset + bins.back().size;
    clearSlots(scanned / 8, slotCount_);
    // Parts of consecutive bins; each part's cell problem (the first in it) is kept apart.
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, bins.size()));
    std::vector<std::size_t> firstBin(parts + 1, bins.size());
    for (std::size_t i = 0, part = 0; i < bins.size() && part < parts; ++i)
      if (bins[i].offset >= scanned / parts * part) firstBin[part++] = i;
    std::vector<msg::Message> problems(parts);
    std::vector<std::thread> started;
    for (std::size_t part = 1; part < parts; ++part)
      started.emplace_back(
          [&, part] { problems[part] = scanCells(bins, firstBin[part], firstBin[part + 1]); });
    problems[0] = scanCells(bins, firstBin[0], firstBin[1]);
    for (auto& t : started) t.join();
    for (const msg::Message& p : problems)
      if (!p.empty()) return fail(p);
    return headerProblem.empty() || fail(headerProblem);
  }

  // Marks where the cells of bins [first, last) begin; the first problem, or empty.
  msg::Message scanCells(const std::vector<Bin>& bins, std::size_t first, std::size_t last) {
    if (first >= last) return {};
    const std::size_t begin = bins[first].offset;
    const std::size_t end = bins[last - 1].offset + bins[last - 1].size;
    clearSlots(begin / 8, end / 8);
    for (std::size_t i = first; i < last; ++i) {
      const auto [offset, size] = bins[i];
      std::size_t cell = offset + kBinHeaderSize;
      while (cell < offset + size) {
        const auto raw = static_cast<std::int32_t>(get32(image_.data + kBaseBlockSize + cell));
        const std::int64_t span = raw < 0 ? -std::int64_t(raw) : raw;
        if (span < 8 || span % 8 != 0 || cell + span > offset + size)
          return {msg::id::CellBadSize, hex(cell)};
        setSlot(cell / 8, raw < 0 ? UsedCell : FreeCell);
        cell += span;
      }
      passed(size);
    }
    return {};
  }

  // Claims the cell for one reference as `as`; false (with the problem) when it is not a used
  // cell or was claimed before.
  bool take(std::uint32_t cell, std::uint8_t as, msg::Id what) {
    if (cell == kNoCell || cell % 8 != 0 || cell / 8 >= slotCount_)
      return fail({msg::id::CellNotUsed, what, hex(cell)});
    std::uint8_t expected = UsedCell;
    if (exchangeSlot(cell / 8, expected, as)) return true;
    if (expected == None || expected == FreeCell)
      return fail({msg::id::CellNotUsed, what, hex(cell)});
    return fail({msg::id::CellUsedTwice, hex(cell), what});
  }

  // The record of a cell the tree refers to, claimed for that one reference.
  const std::uint8_t* claim(std::uint32_t cell, std::size_t payload, const char* id, msg::Id what) {
    if (!take(cell, Claimed, what)) return nullptr;
    const std::uint8_t* r = usedRecord(image_, cell, payload, id);
    if (!r) fail({msg::id::CellDamaged, what, hex(cell)});
    return r;
  }

  bool security(std::uint32_t cell, Walker& w) {
    const bool known =
        cell != kNoCell && cell % 8 == 0 && cell / 8 < slotCount_ && slot(cell / 8) == Security;
    if (!known) {
      std::uint8_t expected = UsedCell;
      const bool first = cell != kNoCell && cell % 8 == 0 && cell / 8 < slotCount_ &&
                         exchangeSlot(cell / 8, expected, Security);
      // Another thread may have taken it as a security cell just now.
      if (!first && expected != Security && !take(cell, Security, msg::id::CellKindSecurity))
        return false;
      if (first) {
        const std::uint8_t* r = usedRecord(image_, cell, sk::Descriptor, "sk");
        if (!r || !usedRecord(image_, cell, sk::Descriptor + get32(r + sk::Size), "sk"))
          return fail({msg::id::CellSecurityDamaged, hex(cell)});
        for (std::uint32_t link : {get32(r + sk::Flink), get32(r + sk::Blink)})
          if (!usedRecord(image_, link, sk::Descriptor, "sk"))
            return fail({msg::id::CellSecurityBadLink, hex(cell)});
      }
    }
    ++w.references[cell];
    return true;
  }

  bool values(const std::uint8_t* key, Walker& w) {
    const std::uint32_t count = get32(key + nk::Values);
    if (count == 0) return true;
    const std::uint8_t* list = claim(get32(key + nk::ValueList), 4 * std::size_t(count), nullptr,
                                     msg::id::CellKindValueList);
    if (!list) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t cell = get32(list + 4 * i);
      const std::uint8_t* v = claim(cell, vk::Name, "vk", msg::id::CellKindValue);
      if (!v) return false;
      const std::size_t nameLength = get16(v + vk::NameLength);
      if (cellPayload(image_, cell) < vk::Name + nameLength)
        return fail({msg::id::CellValueNameDamaged, hex(cell)});
      if (!decodableName(v + vk::Name, nameLength, get16(v + vk::Flags) & vk::CompressedName))
        return fail({msg::id::CellValueNameUndecodable, hex(cell)});
      w.data.clear();
      if (!dataCells(image_, v, w.data)) return fail({msg::id::CellValueDataDamaged, hex(cell)});
      for (std::uint32_t d : w.data)
        if (!claim(d, 0, nullptr, msg::id::CellKindValueData)) return false;
    }
    return true;
  }

  bool walkKey(const Item& item, Walker& w) {
    const auto [at, parent] = item;
    const std::uint8_t* key = claim(at, nk::Name, "nk", msg::id::CellKindKey);
    if (!key) return false;
    if (cellPayload(image_, at) < nk::Name + get16(key + nk::NameLength))
      return fail({msg::id::CellKeyNameDamaged, hex(at)});
    if (parent != kNoCell && get32(key + nk::Parent) != parent)
      return fail({msg::id::CellKeyWrongParent, hex(at)});
    if (!security(get32(key + nk::Security), w)) return false;
    const std::uint32_t className = get32(key + nk::Class);
    if (className != kNoCell &&
        !claim(className, get16(key + nk::ClassLength), nullptr, msg::id::CellKindClassName))
      return false;
    if (!values(key, w)) return false;
    const std::uint32_t count = get32(key + nk::Subkeys);
    if (count == 0) return true;
    w.keys.clear();
    w.lists.clear();
    if (!subkeyListEntries(image_, get32(key + nk::SubkeyList), count, w.keys, &w.lists))
      return fail({msg::id::CellSubkeyListDamaged, hex(at)});
    for (std::uint32_t l : w.lists)
      if (!claim(l, 4, nullptr, msg::id::CellKindSubkeyList)) return false;
    // Two subkeys of one name: in a list sorted as Windows keeps it, every folded name comes
    // after the one before, so none is there twice; otherwise folded names are compared by a
    // hash of them first.
    w.names.clear();
    w.previous.clear();
    bool ascending = true;
    for (std::size_t j = 0; j < w.keys.size(); ++j) {
      const std::uint32_t k = w.keys[j];
      const std::uint8_t* child = usedRecord(image_, k, nk::Name, "nk");
      if (!child || cellPayload(image_, k) < nk::Name + get16(child + nk::NameLength))
        return fail({msg::id::CellKeyDamaged, hex(k)});
      if (!foldedKeyRecordName(image_, k, w.folded))
        return fail({msg::id::CellKeyNameUndecodable, hex(k)});
      w.found.push_back({k, at});
      if (w.found.size() >= kShareEvery) share(w);
      if (ascending && (j == 0 || w.previous < w.folded)) {
        w.previous.swap(w.folded);
        continue;
      }
      if (ascending) {  // out of order: the names before it are hashed too
        ascending = false;
        for (std::size_t i = 0; i < j; ++i) {
          foldedKeyRecordName(image_, w.keys[i], w.previous);
          w.names.emplace_back(fnv1a(w.previous), w.keys[i]);
        }
      }
      w.names.emplace_back(fnv1a(w.folded), k);
    }
    std::sort(w.names.begin(), w.names.end());
    for (std::size_t i = 0, end = 0; i < w.names.size(); i = end) {
      for (end = i + 1; end < w.names.size() && w.names[end].first == w.names[i].first;) ++end;
      if (end - i == 1) continue;
      std::vector<std::string> same(end - i);  // names of one hash: compared as names
      for (std::size_t j = i; j < end; ++j)
        foldedKeyRecordName(image_, w.names[j].second, same[j - i]);
      std::sort(same.begin(), same.end());
      if (std::adjacent_find(same.begin(), same.end()) != same.end())
        return fail({msg::id::CellSameNames, hex(at)});
    }
    constexpr std::size_t kKeysPerRelease = 8192;
    if (control_.release &&
        walked_.fetch_add(1, std::memory_order_relaxed) % kKeysPerRelease == kKeysPerRelease - 1)
      release();
    // Another thread may have found a problem, or the check is no longer wanted.
    if (stoppedFromOutside()) {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      ready_.notify_all();
    }
    return !stop_.load(std::memory_order_relaxed);
  }

  static std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  }

  const Image& image_;
  const CheckControl& control_;
  std::mutex releasing_;
  std::atomic<std::size_t> walked_ = 0;   // keys
  std::atomic<std::size_t> scanned_ = 0;  // bytes, over the passes through the bins
  std::size_t slotCount_;
  std::unique_ptr<std::uint8_t[]> slots_;  // a slot per 8 bytes of the hive bins data, two a byte
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Item> pending_;  // keys to walk, shared
  unsigned busy_ = 0;          // threads walking keys they took
  std::atomic<bool> stop_ = false;
  msg::Message problem_;  // the first problem found
};

}  // namespace

std::optional<msg::Message> checkCells(const Image& image, std::uint32_t root, unsigned threads,
                                       const CheckControl& control) {
  if (image.binsEnd <= kBaseBlockSize) return msg::Message(msg::id::CellNoBins);
  return Census(image, control).run(root, threads);
}

}  // namespace reg::hive
