// The commit of a hive file: the new version is the file as it was read, with every change of
// the commit in hive bins of 4 KB added after the last, the cells they replace marked free, the
// fields of the changed keys pointing at their new lists, and a new header.
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

#include "platform/messages/MessageIds.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/KeyRecordAttributes.h"
#include "platform/registry/hive/HiveCellCheck.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveCopy.h"
#include "platform/registry/hive/HiveFile.h"
#include "platform/registry/hive/KeyRecordAttributes.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

class HiveFile::Commit {
 public:
  explicit Commit(HiveFile& file)
      : f_(file),
        image_{file.image_, file.binsEnd_},
        bin_(static_cast<std::uint32_t>(file.binsEnd_ - kBaseBlockSize)),
        now_(fileTimeNow()),
        bigData_(file.minor_ >= 4) {}

  // Plans every change; raises RegistryError when a part of the file does not read as it must.
  void build() {
    for (KeyHandle removed : f_.removed_) {
      FreedCells freed;
      if (!subtreeCells(image_, cellOf(removed), freed)) unsound();
      free(freed);
    }
    for (const auto& node : f_.changed_) {
      if (node->deleted || node->handle == 0) continue;
      const std::uint32_t cell = cellOf(node->handle);
      if (node->values) rewriteValues(*node, cell);
      if (node->subkeysChanged) rewriteSubkeys(*node, cell);
      stamp(cell);
    }
    settleSecurity();
    linkNewSecurity();
    if (!bin_.empty()) bin_bytes_ = bin_.finish(now_);
  }

  // Makes the copy of the file behind `fd` the new version: the changed words, the new header
  // and the new bin after the last.
  bool apply(FileHandle fd) {
    std::vector<std::uint8_t> header(image_.data, image_.data + kBaseBlockSize);
    const std::uint32_t sequence = f_.sequence_ + 1;
    put32(header.data() + base::Sequence1, sequence);
    put32(header.data() + base::Sequence2, sequence);
    put32(header.data() + base::Length,
          static_cast<std::uint32_t>(f_.binsEnd_ - kBaseBlockSize + bin_bytes_.size()));
    sealBaseBlock(header.data(), now_);
    if (!writeAll(fd, header.data(), header.size(), 0) ||
        // The first bin's time keeps a copy of the header's.
        !writeAll(fd, header.data() + base::Stamp, 8, kBaseBlockSize + bin::Stamp))
      return false;
    for (const auto& [at, value] : words_) {
      std::uint8_t bytes[4];
      put32(bytes, value);
      if (!writeAll(fd, bytes, sizeof bytes, at)) return false;
    }
    if (!writeAll(fd, bin_bytes_.data(), bin_bytes_.size(), f_.binsEnd_)) return false;
    startWriteback(fd, f_.binsEnd_, bin_bytes_.size());
    return true;
  }

  // Once the new version is the file: the keys made in memory are keys of the file.
  void settle() {
    for (const auto& [node, handle] : made_) node->handle = handle;
    for (const auto& [child, handle] : listed_) child->handle = handle;
    for (const auto& [node, _] : made_) {
      node->values.reset();
      node->subkeysChanged = false;
    }
    for (const auto& node : f_.changed_) {
      node->values.reset();
      node->subkeysChanged = false;
      node->queued = false;
    }
  }

 private:
  [[noreturn]] void unsound() { throw RegistryError({msg::id::HiveChangedSinceCheck, f_.path_}); }

  static std::uint32_t cellOf(KeyHandle handle) {
    return static_cast<std::uint32_t>(handle - kBaseBlockSize);
  }
  const std::uint8_t* record(std::uint32_t cell) const {
    return image_.data + kBaseBlockSize + cell + 4;
  }
  void set(std::uint32_t cell, std::size_t field, std::uint32_t value) {
    words_[kBaseBlockSize + cell + 4 + field] = value;
  }
  // The field as this commit leaves it.
  std::uint32_t field(std::uint32_t cell, std::size_t field) const {
    auto it = words_.find(kBaseBlockSize + cell + 4 + field);
    return it != words_.end() ? it->second : get32(record(cell) + field);
  }
  void stamp(std::uint32_t cell) {
    set(cell, nk::Stamp, static_cast<std::uint32_t>(now_));
    set(cell, nk::Stamp + 4, static_cast<std::uint32_t>(now_ >> 32));
  }

  void free(const FreedCells& freed) {
    for (std::uint32_t cell : freed.cells) {
      const auto size = static_cast<std::int32_t>(get32(image_.data + kBaseBlockSize + cell));
      if (size < 0) words_[kBaseBlockSize + cell] = static_cast<std::uint32_t>(-size);
    }
    for (const auto& [cell, count] : freed.security) security_[cell] -= count;
  }

  void rewriteValues(Node& node, std::uint32_t cell) {
    FreedCells freed;
    if (!valueCells(image_, cell, freed)) unsound();
    free(freed);
    const ValueListInfo info = writeValues(bin_, node.values->items, bigData_);
    set(cell, nk::Values, info.count);
    set(cell, nk::ValueList, info.list);
    set(cell, nk::MaxValueName, info.longestName);
    set(cell, nk::MaxValueData, info.largestData);
  }

  void rewriteSubkeys(Node& node, std::uint32_t cell) {
    FreedCells freed;
    if (!subkeyListCells(image_, cell, freed)) unsound();
    free(freed);
    const std::uint32_t security = get32(record(cell) + nk::Security);
    std::vector<SubkeyEntry> entries;
    std::uint32_t longest = 0;
    for (auto& [_, child] : node.children) {
      std::uint32_t at = child.handle ? cellOf(child.handle) : writeSubtree(child, cell, security);
      entries.push_back({at, child.name});
      longest = std::max(longest, static_cast<std::uint32_t>(storedName(child.name).utf16Bytes()));
    }
    set(cell, nk::Subkeys, static_cast<std::uint32_t>(entries.size()));
    set(cell, nk::SubkeyList, writeSubkeyList(bin_, entries));
    set(cell, nk::MaxSubkeyName,
        (field(cell, nk::MaxSubkeyName) & 0xFFFF0000u) | (longest & 0xFFFF));
  }

  // One new key on the writing stack: its node is written, then its subkeys, then its lists.
  struct Frame {
    Node* node;
    std::uint32_t cell;
    std::uint32_t security;
    std::multimap<std::string, Node::Child, text::UnitOrder>::iterator next;
    std::vector<SubkeyEntry> entries;
  };

  // Writes the new key `top` and everything below it (all new) under `parent`; returns its cell.
  std::uint32_t writeSubtree(Node::Child& top, std::uint32_t parent, std::uint32_t security) {
    // A key made with attributes has its own class, link flag and security; the others take
    // the security of the key above.
    const auto begin = [&](Node::Child& child, std::uint32_t under, std::uint32_t inherited) {
      const KeyAttributes* own = child.node->attributes.get();
      const std::uint16_t flags = own && own->symbolicLink ? nk::SymbolicLink : 0;
      const std::uint32_t sec =
          own && !own->security.empty() ? securityOf(own->security) : inherited;
      const std::uint32_t cell = writeKeyNode(bin_, child.name, under, sec, now_, flags);
      if (own) writeClassName(bin_, cell, own->className);
      countSecurity(sec);
      made_.emplace_back(child.node.get(), cell + kBaseBlockSize);
      listed_.emplace_back(&child, cell + kBaseBlockSize);
      return Frame{child.node.get(), cell, sec, child.node->children.begin(), {}};
    };
    std::vector<Frame> stack;
    stack.push_back(begin(top, parent, security));
    const std::uint32_t topCell = stack.back().cell;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next != f.node->children.end()) {
        Node::Child& child = f.next->second;
        ++f.next;
        Frame next = begin(child, f.cell, f.security);
        f.entries.push_back({next.cell, child.name});
        stack.push_back(std::move(next));
        continue;
      }
      std::uint32_t longest = 0;
      for (const auto& e : f.entries)
        longest = std::max(longest, static_cast<std::uint32_t>(storedName(e.name).utf16Bytes()));
      setSubkeys(bin_, f.cell, static_cast<std::uint32_t>(f.entries.size()),
                 writeSubkeyList(bin_, f.entries), longest);
      static const PendingValues none;
      const PendingValues& values = f.node->values ? *f.node->values : none;
      setValues(bin_, f.cell, writeValues(bin_, values.items, bigData_));
      stack.pop_back();
    }
    return topCell;
  }

  // The security cell holding `descriptor`: one of the file's (the keys that hold the same
  // descriptor share its cell, as on Windows) or one this commit adds.
  std::uint32_t securityOf(const std::vector<std::uint8_t>& descriptor) {
    if (auto it = added_.find(descriptor); it != added_.end()) return it->second.first;
    if (!securityRead_) readSecurityCells();
    if (auto it = existing_.find(descriptor); it != existing_.end()) return it->second;
    const std::uint32_t cell = writeSecurityCell(bin_, descriptor);
    added_.emplace(descriptor, std::pair<std::uint32_t, std::uint32_t>{cell, 0});
    addedOrder_.push_back(cell);
    return cell;
  }
  void countSecurity(std::uint32_t cell) {
    for (auto& [_, added] : added_)
      if (added.first == cell) return void(++added.second);
    ++security_[cell];
  }
  // The file's security cells by descriptor, from the list the root key's cell is in.
  void readSecurityCells() {
    securityRead_ = true;
    const std::uint32_t root = get32(image_.data + base::Root);
    const std::uint8_t* nk = usedRecord(image_, root, nk::Name, "nk");
    if (!nk) unsound();
    const std::uint32_t first = get32(nk + nk::Security);
    std::uint32_t cell = first;
    // A sound list comes back to its first cell; a damaged one is read no further than the
    // cells the file can hold.
    for (std::size_t steps = 0; steps < image_.binsEnd / 16; ++steps) {
      const auto descriptor = securityDescriptor(image_, cell);
      if (!descriptor) unsound();
      existing_.emplace(*descriptor, cell);
      cell = field(cell, sk::Flink);
      if (cell == first) return;
    }
    unsound();
  }
  // The cells this commit adds go into the list after the root key's cell, counted.
  void linkNewSecurity() {
    if (addedOrder_.empty()) return;
    const std::uint32_t root = get32(image_.data + base::Root);
    const std::uint32_t anchor = get32(record(root) + nk::Security);
    const std::uint32_t after = field(anchor, sk::Flink);
    std::uint32_t previous = anchor;
    for (std::uint32_t cell : addedOrder_) {
      std::uint8_t* r = bin_.record(cell);
      put32(r + sk::Blink, previous);
      if (previous == anchor) {
        set(anchor, sk::Flink, cell);
      } else {
        put32(bin_.record(previous) + sk::Flink, cell);
      }
      previous = cell;
    }
    put32(bin_.record(previous) + sk::Flink, after);
    set(after, sk::Blink, previous);
    for (const auto& [_, added] : added_)
      put32(bin_.record(added.first) + sk::References, added.second);
  }

  // Security cells count the keys that use them; one no key uses any more leaves its list.
  void settleSecurity() {
    for (const auto& [cell, delta] : security_) {
      if (delta == 0) continue;
      const std::int64_t count = std::int64_t(field(cell, sk::References)) + delta;
      if (count > 0) {
        set(cell, sk::References, static_cast<std::uint32_t>(count));
        continue;
      }
      const std::uint32_t next = field(cell, sk::Flink);
      const std::uint32_t previous = field(cell, sk::Blink);
      if (next == cell || previous == cell) {
        set(cell, sk::References, 0);
        continue;  // the only one: it stays
      }
      set(previous, sk::Flink, next);
      set(next, sk::Blink, previous);
      const auto size = static_cast<std::int32_t>(get32(image_.data + kBaseBlockSize + cell));
      if (size < 0) words_[kBaseBlockSize + cell] = static_cast<std::uint32_t>(-size);
    }
  }

  HiveFile& f_;
  Image image_;
  BinBuilder bin_;
  std::vector<std::uint8_t> bin_bytes_;
  std::uint64_t now_;
  bool bigData_;
  std::map<std::size_t, std::uint32_t> words_;      // file offset -> new 32-bit value
  std::map<std::uint32_t, std::int64_t> security_;  // security cell -> change of its count
  bool securityRead_ = false;
  std::map<std::vector<std::uint8_t>, std::uint32_t> existing_;  // descriptor -> file's cell
  // Descriptor -> the cell this commit adds and the keys that use it; the cells in their order.
  std::map<std::vector<std::uint8_t>, std::pair<std::uint32_t, std::uint32_t>> added_;
  std::vector<std::uint32_t> addedOrder_;
  std::vector<std::pair<Node*, KeyHandle>> made_;
  std::vector<std::pair<Node::Child*, KeyHandle>> listed_;
};

std::optional<msg::Message> HiveFile::changedOnDisk() const {
  FileIdentity now;
  if (!identifyPlace(target_, now))
    return msg::Message(msg::id::HiveGone, path_, systemMessage(lastError()));
  FileIdentity ours;
  if (!identify(fd_, ours)) return msg::Message(msg::id::HiveNotExaminable, path_);
  // The file at the path must still be ours, and ours must still hold what was read.
  ours.volume = now.volume;
  ours.index = now.index;
  Identity id{ours, std::vector<std::uint8_t>(identity_.header.size())};
  const bool read = id.header.empty() || readAt(fd_, id.header.data(), id.header.size(), 0);
  if (!read || !(id == identity_)) return msg::Message(msg::id::HiveChangedByOther, path_);
  return std::nullopt;
}

void HiveFile::letGoOfFile() {
  if (image_) unmap(image_, size_);
  image_ = nullptr;
  if (closing_.joinable()) closing_.join();
  closeFile(fd_);
  fd_ = kNoFile;
}

void HiveFile::adopt(FileHandle fd) {
  copy_.reset();  // it reads from the descriptor closed here
  FileIdentity adopted;
  identify(fd, adopted);
  placeOf(target_, adopted);
  if (image_) unmap(image_, size_);
  // The old version is gone from the folder: closing it frees its blocks, which for a large hive
  // takes a while (about 0.1 s for 250 MB on a file system that discards them), so it is closed
  // on a thread of its own.
  if (fd_ != kNoFile) {
    if (closing_.joinable()) closing_.join();
    try {
      closing_ = std::thread([old = fd_] { closeFile(old); });
    } catch (const std::system_error&) {
      closeFile(fd_);
    }
  }
  fd_ = fd;
  // The new version holds what was recovered: from now on the hive is read as its file is.
  if (recoveredFd_ != kNoFile) closeFile(recoveredFd_);
  recoveredFd_ = kNoFile;
  recoveredFrom_.clear();
  size_ = static_cast<std::size_t>(adopted.size);
  image_ = mapToRead(fd_, size_);
  if (image_) adviseLargePages(image_, size_);
  std::uint8_t header[kBaseBlockSize] = {};
  readAt(fd_, header, sizeof header, 0);
  binsEnd_ = kBaseBlockSize + get32(header + base::Length);
  sequence_ = get32(header + base::Sequence1);
  identity_ = Identity{adopted, {header, header + sizeof header}};
  ++generation_;
}

void HiveFile::commit(const CommitHook& hook) {
  if (!dirty_) return;
  bool adopted = false;
  try {
    if (auto changed = changedOnDisk()) throw RegistryError(*changed);
    requireWritable();
    // Nothing is written before every cell of the hive is known to be sound.
    takeCellVerdict(true);
    if (!refusal_.empty()) throw RegistryError(refusal_);
    Commit plan(*this);
    plan.build();
    // The copy was started when the change came in sight (prepareChange()); it is of this version.
    std::unique_ptr<HiveCopy> copy = std::move(copy_);
    if (!copy || copyGeneration_ != generation_)
      copy = std::make_unique<HiveCopy>(target_, source(), size_);
    FileReplacement& next = copy->file();
    if (const int error = copy->finish()) next.fail(systemMessage(error));
    setLastError(0);
    if (stepFails(WriteStep::Write, target_) || !plan.apply(next.fd()))
      next.fail(systemMessage(lastError() ? lastError() : ioError()));
    // The new version is flushed to disk while another reader reads it back (readsBack: hivex in
    // a child process on Linux, HiveReadBack.h): it must read as a hive before it takes the old
    // one's place.
    int flushError = 0;
    const auto flushNext = [&flushError, &next] { flushError = next.flush(); };
    std::thread flush;
    try {
      flush = std::thread(flushNext);
    } catch (const std::system_error&) {
      flushNext();  // no thread to be had: flushed first
    }
    const bool reads = !stepFails(WriteStep::Verify, target_) && readsBack(next);
    if (flush.joinable()) flush.join();
    if (!reads) next.fail(msg::id::HiveNoReadBack);
    if (flushError != 0) next.fail(systemMessage(flushError));
    // Another program may have written to the file since the copy began: looked at last, just
    // before the new version takes its place.
    const CommitHook last = [&](const std::string& temp, const std::string& path) {
      if (hook && !hook(temp, path)) return false;
      if (auto changed = changedOnDisk()) throw RegistryError(*changed);
      if (replaceNeedsFileClosed()) letGoOfFile();
      return true;
    };
    const msg::Message flushed = next.commit(last);
    adopt(next.release());
    adopted = true;
    plan.settle();
    changed_.clear();
    removed_.clear();
    dirty_ = false;
    if (!flushed.empty()) throw RegistryError(flushed);
  } catch (const RegistryError&) {
    if (!adopted) discard();
    throw;
  }
}

}  // namespace reg::hive
