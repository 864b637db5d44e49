#pragma once
// One hive file. It is read from one read-only mapping of the file as it was opened or last
// committed, by our own bounds-checked reading of its cells (HiveCells.h), which touches only the
// cells a lookup needs: hivex, when it opens a file, walks all of it, which would make opening a
// 250 MB hive cost its size in time and memory for a page that needs a few hundred keys. Another
// reader (hivex on Linux, in a child process of its own, HiveReadBack.h; our whole check of the
// cells on Windows) still reads back every new version before it replaces the file. A subkey is
// looked up in the key's subkey list where it lies in the file (StoredList.h), which Windows keeps
// sorted by upper-case name, so a lookup reads a leaf and a key or two whatever the number of
// subkeys; a miss counts only where the list's hashes make it sure. A key is indexed by the
// upper-case names of all its subkeys only when it is listed or changed, or when its stored list
// cannot answer for sure (then the index answers, as before). Names compare as Windows compares
// them (non-ASCII letters too).
//
// Changes are held in memory until the commit: a changed key keeps its whole new value list, a
// key made since the last commit exists only here, deleted keys are remembered. The commit writes
// a new version of the file whole (see HiveReplace.h): a copy of the file as it was read, with
// the new keys, values and lists in hive bins added at its end, the cells they replace marked
// free, and a new header. So every key's values are written once per commit, whatever number of
// changes led there, and the file grows by what the commit holds. The copy is begun on a thread
// of its own when the hive is asked whether it may be changed (HiveCopy.h), and the new version
// is read back (readsBack, HiveReplace.h) while it is flushed to the disk. The file calls are the
// system's own (HiveStorage.h).
//
// Before anything is written, the hive must pass the checks of HiveHeader.h and HiveCells.h, be
// a file we may replace keeping its owner and mode, and be locked for us; otherwise it stays
// read-only and prepareChange() says why. The check of every cell runs on a thread of its own
// from the moment a change comes in sight, beside the copy (HiveCellCheck.h); a change of a large
// hive is not kept waiting for it, and the commit takes its verdict before it writes anything.
// (Not from the opening: a look at an installation pays nothing for it, and no thread reads the
// mapping while nothing is asked of the hive, where a file cut short in its place by another
// program would end the program.) Before
// each commit the file must still be the one that was read. A commit that fails leaves the file as
// it was and this object as the file is: the hive is read again from disk.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/registry/RegistryBackend.h"
#include "platform/registry/hive/HashSlots.h"
#include "platform/registry/hive/HiveBin.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveHeader.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/hive/HiveStorage.h"
#include "platform/registry/hive/StoredData.h"
#include "platform/registry/hive/StoredList.h"
#include "platform/text/CaseFold.h"

namespace reg::hive {

// A key or value of the file: the file offset of its cell (the cell offset plus the base block).
using KeyHandle = std::size_t;
using ValueHandle = std::size_t;

class CellCheck;
class FolderLocks;
class HiveCopy;
class HiveFile;

// The values of a key changed since the last commit, in their order.
struct PendingValues {
  std::vector<StoredValue> items;
  std::unordered_map<std::string, std::size_t> index;  // upper-case name -> position in items

  const StoredValue* find(const std::string& name) const;
  // Replaces the value of that name (which keeps its first spelling) or adds it at the end.
  void put(StoredValue value);
  bool erase(const std::string& name);
};

// A key of the hive. Keys that are deleted, or that belong to a version of the file that was
// dropped, are marked, so a key object that outlives them fails instead of touching other keys.
struct Node : std::enable_shared_from_this<Node> {
  struct Child {
    std::string name;            // as stored
    KeyHandle handle = 0;        // 0 while the key exists only in memory
    std::shared_ptr<Node> node;  // made when the child is first opened
  };

  HiveFile* file = nullptr;
  KeyHandle handle = 0;  // file offset of the key's cell; 0 for a key made since the last commit
  bool deleted = false;
  bool indexed = false;
  // Keyed by the upper-case name: the order Windows keeps subkey lists in.
  std::multimap<std::string, Child, text::UnitOrder> children;
  std::unique_ptr<PendingValues> values;  // changed since the last commit (new keys: always)
  // What a key made since the last commit is made with; null: what its parent has.
  std::unique_ptr<KeyAttributes> attributes;
  bool subkeysChanged = false;
  bool queued = false;  // listed among the file's changed keys
  // Value handles by upper-case name, as read from the file of generation lookupGeneration.
  std::unordered_map<std::string, ValueHandle> lookup;
  unsigned lookupGeneration = 0;
  // The stored subkey list (cell offsets) of file generation listGeneration, read for lookups
  // before the key is indexed, the hashes of its entries (empty unless it is all lh lists), and
  // whether it is sorted by upper-case name.
  std::vector<std::uint32_t> listed;
  std::vector<std::uint32_t> hashes;
  // The entries by hash (HashSlots.h), made on the first such lookup in an lh list.
  HashSlots bySlot;
  unsigned listGeneration = 0;
  // What lookups in the stored list learnt of it (StoredList.h), of file generation
  // storedGeneration, and the hashes it holds, made on the first lookup it does not find where
  // the list's order puts the name.
  StoredList::Memo storedMemo;
  StoredHashes storedHashes;
  bool storedHashesTried = false;
  unsigned storedGeneration = 0;
  enum class Order { Unknown, Sorted, Unsorted } order = Order::Unknown;
  // Subkeys handed out by lookups before the key was indexed, by handle; the index takes them.
  std::unordered_map<KeyHandle, std::shared_ptr<Node>> found;
};

class HiveFile {
 public:
  // Opens the hive. Raises RegistryError naming the file when it is missing, unreadable, or its
  // header does not add up so that it cannot be read safely.
  // `readOnly`: opened so at the user's request; nothing is locked, removed or written.
  HiveFile(std::string path, FolderLocks& locks, bool readOnly = false);
  ~HiveFile();
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  const std::string& path() const { return path_; }
  const std::shared_ptr<Node>& root() const { return root_; }

  // Subkeys and values.
  std::shared_ptr<Node> child(Node& parent, const std::string& name);
  // Null when the key cannot be made (the hive is read-only, the name cannot be a key's).
  // `attributes` (may be null) are what the new key is made with; an existing key is returned
  // as it is.
  std::shared_ptr<Node> addChild(Node& parent, const std::string& name,
                                 const KeyAttributes* attributes = nullptr);
  // True when the key is a link key (its target in its value SymbolicLinkValue).
  bool isLink(Node& node);
  // The key's class name, link flag and security descriptor; nullopt when they do not read.
  std::optional<KeyAttributes> attributes(Node& node);
  bool deleteChild(Node& parent, const std::string& name);
  std::vector<std::string> childNames(Node& parent);
  // The subkeys by upper-case name; empty for a deleted key.
  const std::multimap<std::string, Node::Child, text::UnitOrder>& children(Node& parent);
  std::vector<std::string> valueNames(Node& node);
  // Values as stored (type and bytes).
  std::optional<RegValue> readValue(Node& node, const std::string& name);
  // A change of a read-only hive, or one its readers could not read back (too long data, too
  // many values), raises RegistryError saying why.
  bool writeValue(Node& node, const std::string& name, const RegValue& value);
  bool deleteValue(Node& node, const std::string& name);
  // The last-write time the key's cell holds (FILETIME ticks); nothing for a key made since the
  // last commit, a deleted one, or one whose cell does not read.
  std::optional<std::uint64_t> lastWriteTime(const Node& node) const;

  // Readies the hive for a change and says why it cannot take one, as a whole sentence naming
  // the file; empty when it can. The check of the cells is waited for on a small hive (where it
  // is quick) and taken when it is in on a large one (else the commit waits for it), and the copy
  // of the file that the commit writes into is begun on a thread of its own (HiveCopy.h), to run
  // while the change is asked about and made.
  const msg::Message& prepareChange();
  // The transaction logs whose changes the hive shows ("NTUSER.DAT.LOG1"), when Windows had left
  // it dirty and they applied; empty for a hive read as its file is.
  const std::string& recoveredFrom() const { return recoveredFrom_; }
  // Why the hive cannot be changed as far as opening it told (its cells are not checked).
  const msg::Message& knownRefusal() const { return refusal_; }
  // Temporary files of an earlier, killed run that were removed when the hive was opened.
  std::size_t leftoversRemoved() const { return leftovers_; }

  bool dirty() const { return dirty_; }
  // Writes the changes; raises RegistryError naming the file on failure, after which every
  // change since the last commit is dropped and the hive is read again from disk.
  void commit(const CommitHook& hook);
  // Drops every change since the last commit.
  void discard();

  class Commit;

 private:
  void load();
  void unload();
  void decideAccess();
  void requireWritable();
  void queue(Node& node);
  void buildIndex(Node& node);
  enum class Search { Found, Missing, Unknown };
  Search searchList(Node& parent, const std::string& folded, KeyHandle& handle);
  Search searchStored(Node& parent, const std::string& folded, KeyHandle& handle);
  bool readList(Node& parent);
  Image image() const { return Image{image_, binsEnd_}; }
  void countRead();
  bool subkeyOf(KeyHandle child, const Node& parent) const;
  ValueHandle fileValue(Node& node, const std::string& name);
  std::optional<StoredValue> storedValue(Node& node, const std::string& name);
  bool loadValues(Node& node);
  std::optional<msg::Message> changedOnDisk() const;
  void adopt(FileHandle fd);
  // Unmaps and closes the file just before its new version takes its place (where the system
  // replaces no open file); a failed commit then reads it again.
  void letGoOfFile();
  void prepareCopy();
  void takeCellVerdict(bool wait);
  bool recover(HeaderCheck& header);
  // What the next version is copied from: the recovered image, else the file.
  FileHandle source() const { return recoveredFd_ != kNoFile ? recoveredFd_ : fd_; }

  std::string path_;    // as given
  std::string target_;  // with links resolved
  FolderLocks& locks_;
  bool readOnly_ = false;
  FileHandle fd_ = kNoFile;
  // A hive recovered from its logs is read from an image in memory (a memory file, so that the
  // copy and the mapping work as for the file); fd_ stays the file, which a commit replaces.
  FileHandle recoveredFd_ = kNoFile;
  std::string recoveredFrom_;
  std::size_t size_ = 0;
  // The file as it was opened or last committed, mapped read-only: what every read reads, and the
  // base of every commit.
  const std::uint8_t* image_ = nullptr;
  std::size_t binsEnd_ = 0;
  std::size_t reads_ = 0;  // lookups and listings since the mapping's pages were last let go
  std::uint32_t minor_ = 0;
  std::uint32_t sequence_ = 0;
  std::shared_ptr<Node> root_;
  unsigned generation_ = 1;
  // What the file was when it was read: compared before each commit.
  // The place is the file at the path, size and times are those of the file we hold open, and
  // the header bytes are read from it.
  struct Identity {
    FileIdentity file;
    std::vector<std::uint8_t> header;
    bool operator==(const Identity&) const = default;
  } identity_;
  msg::Message refusal_;
  // The check of the cells of the hive as it was opened, until its verdict is taken.
  std::unique_ptr<CellCheck> cells_;
  bool cellsChecked_ = false;  // its verdict is taken
  std::size_t leftovers_ = 0;
  bool dirty_ = false;
  std::vector<std::shared_ptr<Node>> changed_;  // existing keys with changes
  std::vector<KeyHandle> removed_;              // existing keys deleted with their subtrees
  // The copy that the next commit makes its new version, started for file generation
  // copyGeneration_ (see HiveCopy.h).
  std::unique_ptr<HiveCopy> copy_;
  unsigned copyGeneration_ = 0;
  std::thread closing_;  // closes the descriptor of the version a commit replaced
};

}  // namespace reg::hive
