#include "platform/registry/hive/HiveFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/export/Utf16.h"
#include "platform/files/InstallationFiles.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveCellCheck.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveCopy.h"
#include "platform/registry/hive/HiveHeader.h"
#include "platform/registry/hive/HiveLock.h"
#include "platform/registry/hive/HiveLogs.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/hive/KeyRecordAttributes.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

namespace {

// Windows limits key names to 255 UTF-16 units, and cannot hold one with a '\'.
bool validKeyName(const std::string& name) {
  return isNewKeyName(name) && regexport::toUtf16(name).size() <= kMaxKeyName;
}

void markDeleted(Node& node) {
  node.deleted = true;
  node.values.reset();
  for (auto& [_, c] : node.children)
    if (c.node) markDeleted(*c.node);
  for (auto& [_, n] : node.found) markDeleted(*n);
}

std::uint32_t cellOf(KeyHandle handle) {
  return static_cast<std::uint32_t>(handle - kBaseBlockSize);
}

// Every value of the key in its stored order; false when they cannot all be read.
bool storedValues(const Image& image, KeyHandle node, std::vector<StoredValue>& out) {
  std::vector<std::uint32_t> cells;
  if (!keyValues(image, cellOf(node), cells)) return false;
  for (std::uint32_t v : cells) {
    auto name = valueRecordName(image, v);
    StoredValue value;
    if (!name || !valueRecordData(image, v, value.type, value.data)) return false;
    value.name = std::move(*name);
    out.push_back(std::move(value));
  }
  return true;
}

}  // namespace

// ---- Pending values ----------------------------------------------------------------------------

const StoredValue* PendingValues::find(const std::string& name) const {
  auto it = index.find(text::upperCase(name));
  return it == index.end() ? nullptr : &items[it->second];
}

void PendingValues::put(StoredValue value) {
  auto folded = text::upperCase(value.name);
  auto it = index.find(folded);
  if (it != index.end()) {
    value.name = items[it->second].name;  // the stored name keeps its first spelling
    items[it->second] = std::move(value);
    return;
  }
  index.emplace(std::move(folded), items.size());
  items.push_back(std::move(value));
}

bool PendingValues::erase(const std::string& name) {
  auto it = index.find(text::upperCase(name));
  if (it == index.end()) return false;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(it->second));
  index.clear();
  for (std::size_t i = 0; i < items.size(); ++i) index.emplace(text::upperCase(items[i].name), i);
  return true;
}

// ---- Opening -----------------------------------------------------------------------------------

HiveFile::HiveFile(std::string path, FolderLocks& locks, bool readOnly)
    : path_(std::move(path)), target_(realPath(path_)), locks_(locks), readOnly_(readOnly) {
  load();
}

HiveFile::~HiveFile() {
  unload();
  if (closing_.joinable()) closing_.join();
}

void HiveFile::unload() {
  copy_.reset();   // it reads from fd_
  cells_.reset();  // it reads the mapping
  if (image_) unmap(image_, size_);
  image_ = nullptr;
  if (fd_ != kNoFile) closeFile(fd_);
  fd_ = kNoFile;
  if (recoveredFd_ != kNoFile) closeFile(recoveredFd_);
  recoveredFd_ = kNoFile;
  recoveredFrom_.clear();
  if (root_) markDeleted(*root_);
}

void HiveFile::load() {
  using namespace msg::id;
  const auto cannot = [&](const msg::Message& why) {
    unload();
    throw RegistryError({HiveFileSays, path_, why});
  };
  const auto error = [](int number) { return systemMessage(number); };
  // Never waiting on a named pipe or a device put in the hive's place: the type is checked first.
  msg::Message why;
  fd_ = openToRead(target_, true, why, size_);
  if (fd_ == kNoFile) cannot(why);
  FileIdentity opened;
  if (!identify(fd_, opened)) cannot({HiveCannotRead, error(lastError())});
  placeOf(target_, opened);

  std::vector<std::uint8_t> block(std::min(size_, kBaseBlockSize));
  setLastError(0);
  if (!block.empty() && !readAt(fd_, block.data(), block.size(), 0))
    cannot({HiveCannotRead, error(lastError() ? lastError() : ioError())});
  block.resize(kBaseBlockSize, 0);
  HeaderCheck header = checkHeader(block.data(), size_, target_);
  if (header.verdict == HeaderCheck::Refused) cannot(header.reason);

  image_ = size_ ? mapToRead(fd_, size_) : nullptr;
  if (!image_) cannot({HiveCannotRead, error(lastError())});
  adviseLargePages(image_, size_);
  if (header.dirty && !recover(header) && header.verdict == HeaderCheck::Refused)
    cannot(header.reason);
  binsEnd_ = header.binsEnd;
  minor_ = header.minor;
  sequence_ = header.sequence;
  const std::uint32_t rootCell = get32(image_ + base::Root);
  if (!keyRecordName(image(), rootCell)) cannot(HiveDamaged);
  const KeyHandle rootHandle = rootCell + kBaseBlockSize;

  identity_ = Identity{opened, {block.begin(), block.end()}};  // the file's, not the image's
  identity_.header.resize(std::min(static_cast<std::size_t>(opened.size), kBaseBlockSize));
  root_ = std::make_shared<Node>();
  root_->file = this;
  root_->handle = rootHandle;
  ++generation_;
  cellsChecked_ = false;
  dirty_ = false;
  changed_.clear();
  removed_.clear();

  refusal_ = {};
  if (readOnly_) {
    refusal_ = {HiveOpenedReadOnly, path_};
    return;
  }
  if (header.verdict == HeaderCheck::ReadOnly) refusal_ = header.reason;
  decideAccess();
  if (!refusal_.empty()) refusal_ = {HiveReadOnlyBecause, path_, refusal_};
}

namespace {

// The hive's transaction logs as Windows names them beside it, read whole. Only regular files in
// the hive's own folder are read (a link is not followed, a pipe is not waited on); one that
// cannot be read is left out with the reason.
std::vector<LogFile> readLogs(const std::string& target, std::vector<msg::Message>& skipped) {
  const std::string name = nameOf(target);
  const std::string folder =
      target.size() > name.size() ? target.substr(0, target.size() - name.size()) : "./";
  std::vector<LogFile> logs;
  for (const char* suffix : {".LOG1", ".LOG2", ".LOG"}) {
    const auto found = files::findFileInFolder(folder, name + suffix);
    if (!found) continue;
    const std::string shown = nameOf(*found);
    msg::Message why;
    std::size_t size = 0;
    const FileHandle fd = openToRead(*found, false, why, size);
    if (fd == kNoFile || size > (std::size_t(1) << 31)) {
      skipped.push_back({msg::id::LogNotRegular, shown});
      if (fd != kNoFile) closeFile(fd);
      continue;
    }
    LogFile log{shown, std::vector<std::uint8_t>(size)};
    const bool read = log.bytes.empty() || readAt(fd, log.bytes.data(), log.bytes.size(), 0);
    closeFile(fd);
    if (!read) {
      skipped.push_back({msg::id::LogUnreadable, shown});
      continue;
    }
    logs.push_back(std::move(log));
  }
  return logs;
}

}  // namespace

// A dirty hive: its logs' changes applied in memory, as Windows applies them when it loads the
// hive; the file is not touched. False, with the header's reason saying why, when they do not
// apply (the hive then stays as its file is, read-only).
bool HiveFile::recover(HeaderCheck& header) {
  std::vector<msg::Message> skipped;
  const std::vector<LogFile> logs = readLogs(target_, skipped);
  const Recovery r = recoverHive(image_, size_, logs);
  if (r.outcome != Recovery::Recovered) {
    skipped.insert(skipped.begin(), r.reason);
    header.reason = {msg::id::LogsNotApplied, header.reason, msg::joined(skipped)};
    return false;
  }
  const FileHandle memory = memoryFile(r.image);
  const std::uint8_t* map = memory != kNoFile ? mapToRead(memory, r.image.size()) : nullptr;
  if (!map) {
    if (memory != kNoFile) closeFile(memory);
    header.reason = {msg::id::LogsNoMemory, header.reason};
    return false;
  }
  const HeaderCheck recovered = checkHeader(r.image.data(), r.image.size(), target_);
  if (recovered.verdict == HeaderCheck::Refused) {
    unmap(map, r.image.size());
    closeFile(memory);
    header.reason = {msg::id::LogsGiveBadHive, header.reason, recovered.reason};
    return false;
  }
  unmap(image_, size_);
  image_ = map;
  size_ = r.image.size();
  recoveredFd_ = memory;
  recoveredFrom_ = r.from;
  header = recovered;
  return true;
}

void HiveFile::decideAccess() {
  if (!refusal_.empty()) return;
  refusal_ = replaceRefusal(target_, fd_);
  if (!refusal_.empty()) return;
  refusal_ = locks_.lock(folderOf(target_));
  if (refusal_.empty()) leftovers_ += removeLeftovers(target_);
}

// Below this size the check of the cells takes a few milliseconds, and a change waits for it.
constexpr std::size_t kCellCheckAwaitedBelow = std::size_t(8) << 20;

const msg::Message& HiveFile::prepareChange() {
  if (refusal_.empty() && !image_) refusal_ = {msg::id::HiveNotMapped, path_};
  if (refusal_.empty()) prepareCopy();  // while the cells are checked and the change is made
  if (refusal_.empty() && !cellsChecked_ && !cells_)
    cells_ = std::make_unique<CellCheck>(source(), size_, binsEnd_, cellOf(root_->handle));
  if (refusal_.empty()) takeCellVerdict(binsEnd_ < kCellCheckAwaitedBelow);
  if (!refusal_.empty()) copy_.reset();
  return refusal_;
}

// The verdict of the check of the cells, when it is in or `wait`: a damaged hive is read-only.
void HiveFile::takeCellVerdict(bool wait) {
  if (!cells_ || (!wait && !cells_->done())) return;
  if (const auto& problem = cells_->verdict())
    refusal_ = {msg::id::HiveReadOnlyBecause, path_,
                msg::Message(msg::id::HiveDamagedCells, *problem)};
  cells_.reset();
  cellsChecked_ = true;
}

void HiveFile::prepareCopy() {
  if (copy_ && copyGeneration_ == generation_) return;
  copy_.reset();
  try {
    copy_ = std::make_unique<HiveCopy>(target_, source(), size_);
    copyGeneration_ = generation_;
  } catch (const NotKept& e) {
    // No new version would keep it: the hive is not changed, and the user is told why first.
    refusal_ = {msg::id::HiveReadOnlyBecause, path_,
                msg::Message(msg::id::HiveNotReplaceable, e.reason())};
  } catch (const RegistryError&) {
    // The commit makes its own and says why it could not.
  }
}

void HiveFile::requireWritable() {
  const msg::Message& why = prepareChange();
  if (!why.empty()) throw RegistryError(why);
}

void HiveFile::queue(Node& node) {
  dirty_ = true;
  if (node.handle == 0 || node.queued) return;  // a new key is written with its parent
  node.queued = true;
  changed_.push_back(node.shared_from_this());
}

// ---- Reading -----------------------------------------------------------------------------------

// A page's listing reads cells all over the file, and each page of the mapping it touches stays
// resident (with the pages the kernel maps around it): left alone, the resident part of the
// mapping grows towards the size of the file (by 2 MB a cell where the page cache holds the file
// in large pages). So the mapped pages are let go every so many reads, a lookup in a stored list
// counting each cell it read; they stay in the page cache, and reading them again costs no disk
// access.
void HiveFile::countRead() {
  constexpr std::size_t kReadsPerRelease = 256;
  if (++reads_ < kReadsPerRelease || !image_) return;
  reads_ = 0;
  releasePages(image_, size_);
}

// A damaged hive may list a key under a key that is not its parent, or the root; such a list
// could lead round in a circle, so only true subkeys are taken.
bool HiveFile::subkeyOf(KeyHandle child, const Node& parent) const {
  const std::uint8_t* key = usedRecord(image(), cellOf(child), nk::Name, "nk");
  return child != root_->handle && key && get32(key + nk::Parent) == cellOf(parent.handle);
}

void HiveFile::buildIndex(Node& node) {
  if (node.indexed) return;
  node.indexed = true;
  countRead();
  const Image image = this->image();
  std::vector<std::uint32_t> keys;
  if (!image_ || !keySubkeys(image, cellOf(node.handle), keys)) keys.clear();
  for (std::uint32_t k : keys) {
    const KeyHandle c = k + kBaseBlockSize;
    if (!subkeyOf(c, node)) continue;
    auto name = keyRecordName(image, k);
    if (!name) continue;  // a damaged key: leave it out
    std::string folded = text::upperCase(*name);
    std::shared_ptr<Node> known;
    if (auto f = node.found.find(c); f != node.found.end()) known = f->second;
    node.children.emplace(std::move(folded), Node::Child{std::move(*name), c, std::move(known)});
  }
  node.found.clear();
  node.listed = {};
  node.hashes = {};
  node.bySlot.clear();
  node.storedMemo = {};
  node.storedHashes.clear();
}

bool HiveFile::readList(Node& parent) {
  if (parent.listGeneration == generation_) return parent.order != Node::Order::Unsorted;
  parent.listGeneration = generation_;
  parent.listed.clear();
  parent.hashes.clear();
  parent.bySlot.clear();
  parent.order = Node::Order::Unknown;
  if (!image_ || !keySubkeys(image(), cellOf(parent.handle), parent.listed, &parent.hashes)) {
    parent.listed.clear();
    parent.hashes.clear();
    parent.order = Node::Order::Unsorted;  // not a list we can search: the index decides
    return false;
  }
  return true;
}

// A lookup in the list as it lies in the file, nothing copied (StoredList.h): once the last
// names of the leaves on the search's path are known, a lookup reads a leaf and the one or two
// keys of the name's hash. In a list of lh leaves a name not found where the list's order puts
// it is absent when no entry stored with its hash has it (which hashes the entries hold is
// learnt in one pass over the list at the first such miss). Unknown where that is not sure: a
// list without hashes or that does not read whole, a damaged entry, a key listed under a key not
// its parent; the copied list (searchList) answers then.
HiveFile::Search HiveFile::searchStored(Node& parent, const std::string& folded,
                                        KeyHandle& handle) {
  StoredList list;
  if (!image_ || !list.open(image(), cellOf(parent.handle))) return Search::Unknown;
  // Each cell read may bring a page (or a large page) of the file into the mapping.
  struct Counted {
    std::size_t& reads;
    const StoredList& list;
    ~Counted() { reads += list.cellsRead(); }
  } counted{reads_, list};
  if (parent.storedGeneration != generation_) {
    parent.storedGeneration = generation_;
    parent.storedMemo = {};
    parent.storedHashes.clear();
    parent.storedHashesTried = false;
  }
  const std::uint32_t hash = nameHash(folded);
  std::string name;
  std::uint32_t cell = kNoCell;
  switch (list.search(folded, hash, cell, name, parent.storedMemo)) {
    case StoredList::Search::Unreadable:
      return Search::Unknown;
    case StoredList::Search::Found:
      if (!subkeyOf(cell + kBaseBlockSize, parent)) return Search::Unknown;
      handle = cell + kBaseBlockSize;
      return Search::Found;
    case StoredList::Search::NotOnItsPath:
      break;
  }
  if (!parent.storedHashesTried) {
    parent.storedHashesTried = true;
    parent.storedHashes.build(list);
  }
  if (!parent.storedHashes.built()) return Search::Unknown;
  if (!parent.storedHashes.mayHold(hash)) return Search::Missing;
  const Image image = this->image();
  for (std::size_t i = 0; i < list.leafCount(); ++i) {
    const auto leaf = list.leaf(i);
    if (!leaf) return Search::Unknown;
    for (std::size_t e = 0; e < leaf->count; ++e) {
      if (leaf->hash(e) != hash) continue;
      if (!foldedKeyRecordName(image, leaf->cell(e), name)) return Search::Unknown;
      if (name != folded) continue;
      if (!subkeyOf(leaf->cell(e) + kBaseBlockSize, parent)) return Search::Unknown;
      handle = leaf->cell(e) + kBaseBlockSize;
      return Search::Found;
    }
  }
  return Search::Missing;
}

HiveFile::Search HiveFile::searchList(Node& parent, const std::string& folded, KeyHandle& handle) {
  countRead();
  if (const Search stored = searchStored(parent, folded, handle); stored != Search::Unknown)
    return stored;
  if (!readList(parent)) return Search::Unknown;
  const Image image = this->image();
  std::string name;
  const auto foldedAt = [&](std::size_t i) {
    return foldedKeyRecordName(image, parent.listed[i], name);
  };
  // The key found must be what the index would hold under this name: a true subkey.
  bool notSubkey = false;
  const auto take = [&](std::size_t i) {
    if (!foldedAt(i) || name != folded) return false;
    const KeyHandle c = parent.listed[i] + kBaseBlockSize;
    if (!subkeyOf(c, parent)) {
      notSubkey = true;
      return false;
    }
    handle = c;
    return true;
  };
  // Windows finds the keys of an lh list by their hashes: the entries of the name's hash are
  // the ones to compare, one or two key cells rather than a binary search through the file.
  HashSlots& slots = parent.bySlot;
  std::uint32_t hash = 0;
  auto byHash = HashSlots::Find::Crowded;
  if (!parent.hashes.empty()) {
    hash = nameHash(folded);
    if (!slots.built()) slots.build(parent.hashes);
    byHash = slots.find(parent.hashes, hash, take);
    if (byHash == HashSlots::Find::Found) return Search::Found;
    if (notSubkey) return Search::Unknown;
  }
  // A key stored with a wrong hash is still found where the list's order puts it.
  std::size_t lo = 0, hi = parent.listed.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (!foldedAt(mid)) return Search::Unknown;  // a damaged entry: the index leaves it out
    if (text::unitsLess(name, folded)) {
      lo = mid + 1;
    } else if (text::unitsLess(folded, name)) {
      hi = mid;
    } else {
      return take(mid) ? Search::Found : Search::Unknown;
    }
  }
  // In an lh list a miss is sure when no entry with the name's hash has the name, which reads
  // the few keys of that hash rather than every key of a list that may hold hundreds of
  // thousands.
  if (!parent.hashes.empty()) {
    if (byHash == HashSlots::Find::Absent) return Search::Missing;
    for (std::size_t i = 0; i < parent.hashes.size(); ++i)
      if (parent.hashes[i] == hash && take(i)) return Search::Found;
    return notSubkey ? Search::Unknown : Search::Missing;
  }
  // Elsewhere a miss is sure only in a list that is sorted throughout; that is checked once per
  // list.
  if (parent.order == Node::Order::Unknown) {
    parent.order = Node::Order::Sorted;
    std::string previous;
    for (std::size_t i = 0; i < parent.listed.size(); ++i) {
      if (!foldedAt(i) || (i > 0 && !text::unitsLess(previous, name))) {
        parent.order = Node::Order::Unsorted;
        break;
      }
      previous.swap(name);
    }
  }
  return parent.order == Node::Order::Sorted ? Search::Missing : Search::Unknown;
}

std::shared_ptr<Node> HiveFile::child(Node& parent, const std::string& name) {
  if (parent.deleted) return nullptr;
  if (!parent.indexed && parent.handle != 0) {
    KeyHandle handle = 0;
    switch (searchList(parent, text::upperCase(name), handle)) {
      case Search::Missing:
        return nullptr;
      case Search::Found: {
        auto& known = parent.found[handle];
        if (!known) {
          known = std::make_shared<Node>();
          known->file = this;
          known->handle = handle;
        }
        return known;
      }
      case Search::Unknown:
        break;
    }
  }
  buildIndex(parent);
  auto it = parent.children.find(text::upperCase(name));
  if (it == parent.children.end()) return nullptr;
  if (!it->second.node) {
    auto n = std::make_shared<Node>();
    n->file = this;
    n->handle = it->second.handle;
    it->second.node = std::move(n);
  }
  return it->second.node;
}

const std::multimap<std::string, Node::Child, text::UnitOrder>& HiveFile::children(Node& parent) {
  static const std::multimap<std::string, Node::Child, text::UnitOrder> none;
  if (parent.deleted) return none;
  buildIndex(parent);
  return parent.children;
}

std::vector<std::string> HiveFile::childNames(Node& parent) {
  std::vector<std::string> names;
  if (parent.deleted) return names;
  buildIndex(parent);
  names.reserve(parent.children.size());
  for (const auto& [_, c] : parent.children) names.push_back(c.name);
  return names;
}

std::vector<std::string> HiveFile::valueNames(Node& node) {
  std::vector<std::string> names;
  if (node.deleted) return names;
  if (node.values) {
    for (const auto& v : node.values->items) names.push_back(v.name);
    return names;
  }
  countRead();
  std::vector<std::uint32_t> cells;
  if (!keyValues(image(), cellOf(node.handle), cells)) return names;
  names.reserve(cells.size());
  for (std::uint32_t v : cells)
    if (auto name = valueRecordName(image(), v)) names.push_back(std::move(*name));
  return names;
}

ValueHandle HiveFile::fileValue(Node& node, const std::string& name) {
  if (node.lookupGeneration != generation_) {
    node.lookup.clear();
    node.lookupGeneration = generation_;
    std::vector<std::uint32_t> cells;
    if (!keyValues(image(), cellOf(node.handle), cells)) cells.clear();
    node.lookup.reserve(cells.size());
    for (std::uint32_t v : cells)
      if (auto name = valueRecordName(image(), v))  // the first of a name wins
        node.lookup.emplace(text::upperCase(*name), v + kBaseBlockSize);
  }
  auto it = node.lookup.find(text::upperCase(name));
  return it == node.lookup.end() ? 0 : it->second;
}

std::optional<RegValue> HiveFile::readValue(Node& node, const std::string& name) {
  if (node.deleted) return std::nullopt;
  if (node.values) {
    const StoredValue* v = node.values->find(name);
    if (!v) return std::nullopt;
    return RegValue{v->type, v->data};
  }
  countRead();
  const ValueHandle v = fileValue(node, name);
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (!v || !valueRecordData(image(), cellOf(v), type, data)) return std::nullopt;
  return RegValue{type, std::move(data)};
}

// ---- Changes -----------------------------------------------------------------------------------

bool HiveFile::isLink(Node& node) {
  if (node.deleted) return false;
  if (node.handle == 0) return node.attributes && node.attributes->symbolicLink;
  const std::uint8_t* nk = usedRecord(image(), cellOf(node.handle), nk::Name, "nk");
  return nk && (get16(nk + nk::Flags) & nk::SymbolicLink) != 0;
}

std::optional<KeyAttributes> HiveFile::attributes(Node& node) {
  if (node.deleted) return std::nullopt;
  if (node.handle == 0) return node.attributes ? *node.attributes : KeyAttributes{};
  countRead();
  return keyRecordAttributes(image(), cellOf(node.handle));
}

std::shared_ptr<Node> HiveFile::addChild(Node& parent, const std::string& name,
                                         const KeyAttributes* attributes) {
  if (parent.deleted || !validKeyName(name)) return nullptr;
  if (attributes && attributes->className.size() > 0xFFFF) return nullptr;
  buildIndex(parent);  // a key that gains a subkey is written from its index
  if (auto existing = child(parent, name)) return existing;
  if (!prepareChange().empty() || parent.children.size() >= kMaxSubkeysPerKey) return nullptr;
  auto n = std::make_shared<Node>();
  n->file = this;
  n->indexed = true;  // a new key has no subkeys
  n->values = std::make_unique<PendingValues>();
  if (attributes && !attributes->empty())
    n->attributes = std::make_unique<KeyAttributes>(*attributes);
  parent.children.emplace(text::upperCase(name), Node::Child{name, 0, n});
  parent.subkeysChanged = true;
  queue(parent);
  return n;
}

bool HiveFile::deleteChild(Node& parent, const std::string& name) {
  if (parent.deleted) return false;
  buildIndex(parent);
  auto it = parent.children.find(text::upperCase(name));
  if (it == parent.children.end()) return false;
  requireWritable();
  if (it->second.handle) removed_.push_back(it->second.handle);
  if (it->second.node) markDeleted(*it->second.node);
  parent.children.erase(it);
  parent.subkeysChanged = true;
  queue(parent);
  return true;
}

bool HiveFile::loadValues(Node& node) {
  if (node.values) return true;
  std::vector<StoredValue> stored;
  if (!storedValues(image(), node.handle, stored)) return false;
  auto pending = std::make_unique<PendingValues>();
  for (auto& v : stored) {
    auto folded = text::upperCase(v.name);
    pending->index.emplace(std::move(folded), pending->items.size());
    pending->items.push_back(std::move(v));
  }
  node.values = std::move(pending);
  return true;
}

std::optional<StoredValue> HiveFile::storedValue(Node& node, const std::string& name) {
  if (node.values) {
    const StoredValue* v = node.values->find(name);
    return v ? std::optional<StoredValue>(*v) : std::nullopt;
  }
  const ValueHandle v = fileValue(node, name);
  StoredValue value{name, 0, {}};
  if (!v || !valueRecordData(image(), cellOf(v), value.type, value.data)) return std::nullopt;
  return value;
}

bool HiveFile::writeValue(Node& node, const std::string& name, const RegValue& value) {
  if (node.deleted) return false;
  StoredValue fresh{name, value.type, value.data};
  // An unchanged value is left alone rather than writing the key's values anew.
  if (auto current = storedValue(node, name);
      current && current->type == fresh.type && current->data == fresh.data)
    return true;
  requireWritable();
  if (fresh.data.size() > kMaxValueData)
    throw RegistryError(
        {msg::id::ValueTooLarge,
         msg::Message(msg::id::ValueHoldsBytes, name, std::to_string(fresh.data.size())),
         std::to_string(kMaxValueData)});
  if (regexport::toUtf16(name).size() > kMaxValueName) return false;
  if (!loadValues(node)) throw RegistryError({msg::id::HiveUnreadableValues, path_});
  if (!node.values->find(name) && node.values->items.size() >= kMaxValuesPerKey)
    throw RegistryError({msg::id::TooManyValues, path_, std::to_string(kMaxValuesPerKey)});
  node.values->put(std::move(fresh));
  queue(node);
  return true;
}

std::optional<std::uint64_t> HiveFile::lastWriteTime(const Node& node) const {
  if (node.deleted || node.handle == 0) return std::nullopt;
  const std::uint8_t* key = usedRecord(image(), cellOf(node.handle), nk::Stamp + 8, "nk");
  if (!key) return std::nullopt;
  return std::uint64_t{get32(key + nk::Stamp)} | (std::uint64_t{get32(key + nk::Stamp + 4)} << 32);
}

bool HiveFile::deleteValue(Node& node, const std::string& name) {
  if (node.deleted) return false;
  // A value whose data cannot be read is still one of the key's: its name decides.
  bool listed = false;
  for (const auto& n : valueNames(node)) listed = listed || text::sameName(n, name);
  if (!listed) return false;
  requireWritable();
  if (!loadValues(node)) throw RegistryError({msg::id::HiveUnreadableValues, path_});
  if (!node.values->erase(name)) return false;
  queue(node);
  return true;
}

void HiveFile::discard() {
  if (!dirty_) return;
  unload();
  try {
    load();
  } catch (const RegistryError& e) {
    // The file can no longer be read: nothing more is read from it or written to it.
    refusal_ = e.message();
    root_ = std::make_shared<Node>();
    root_->file = this;
    root_->deleted = true;
    dirty_ = false;
  }
}

}  // namespace reg::hive
