#pragma once
// The narrow registry interface that every backend (live Windows registry, hive files, memory)
// implements. Paths are taken from a root, components separated by '\'; a leading '\' and empty
// components are ignored. Names compare without regard to case, as Windows compares them.
//
// Value data is carried as the registry stores it (readStoredValue, writeStoredValue): a type and
// its bytes, strings in UTF-16LE of whatever length, with or without their terminator, types the
// registry does not name as they are. Copies and exports take these. For what is shown and
// compared, readValue and writeValue give REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data as program
// text instead (UTF-8 on Linux, the ANSI code page on Windows) with their terminating zeros.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

namespace reg {

enum class RegView : std::uint8_t;  // RegistryView.h

struct RegValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const RegValue&) const = default;
};

// What a key holds beside its values and subkeys, for a copy that keeps the key whole.
struct KeyAttributes {
  std::vector<std::uint8_t> className;  // as stored (UTF-16LE); empty when the key has none
  bool symbolicLink = false;            // a link key: its target is its value SymbolicLinkValue
  // Its own security descriptor, self-relative; empty where the registry does not say, and a key
  // made without one takes what the registry gives a new key there.
  std::vector<std::uint8_t> security;
  bool empty() const { return className.empty() && !symbolicLink && security.empty(); }
  bool operator==(const KeyAttributes&) const = default;
};

// A registry operation failed in a way that must reach the caller (a refused write,
// a hive file that could not be read or committed). message() is what the user is told;
// what() is its English.
class RegistryError : public msg::Error {
 public:
  using msg::Error::Error;
};

class BackendKey {
 public:
  virtual ~BackendKey() = default;
  // Subkey names in the registry's enumeration order (sorted as Windows sorts them).
  virtual std::vector<std::string> subkeyNames() const = 0;
  // Value names in the registry's enumeration order; the default value is the empty name.
  virtual std::vector<std::string> valueNames() const = 0;
  // The value's type and bytes exactly as stored; nullopt when there is no such value.
  virtual std::optional<RegValue> readStoredValue(const std::string& name) const = 0;
  // Stores the type and bytes exactly as given. False when the registry refused the write; may
  // throw RegistryError for I/O failures.
  virtual bool writeStoredValue(const std::string& name, const RegValue& value) = 0;
  // The same with string data in program text (see above).
  std::optional<RegValue> readValue(const std::string& name) const;
  bool writeValue(const std::string& name, const RegValue& value);
  // False when there was no such value or it could not be deleted.
  virtual bool deleteValue(const std::string& name) = 0;
  // The direct subkey `name`, exactly that one name; with `create` it is made when missing.
  // Null when there is no such subkey (and !create) or it cannot be opened or made. A name that
  // is empty or holds a '\' is never made anew (Windows cannot hold such a key), and where the
  // registry itself reads '\' as a separator such a name is refused outright.
  virtual std::unique_ptr<BackendKey> openSubKey(const std::string& name, bool create) = 0;
  // The subkey `name` itself: a link key as the link it is, where openSubKey opens what the link
  // leads to, as Windows opens keys. For copies and removals, which carry or remove the link.
  virtual std::unique_ptr<BackendKey> openLinkSubKey(const std::string& name) {
    return openSubKey(name, false);
  }
  // The key's class name, link flag and security descriptor; nullopt when they cannot be read.
  virtual std::optional<KeyAttributes> attributes() const { return KeyAttributes{}; }
  // The direct subkey `name` as openSubKey(name, true) gives it, made with `attributes` when it
  // is missing (an existing key keeps its own). Null when it cannot be made with all of them.
  virtual std::unique_ptr<BackendKey> createSubKey(const std::string& name,
                                                   const KeyAttributes& attributes) {
    if (!attributes.empty()) return nullptr;
    return openSubKey(name, true);
  }
  // Deletes the direct subkey `name` (exactly that one name, as above) with its whole subtree.
  // False when missing or refused.
  virtual bool deleteSubKey(const std::string& name) = 0;
  // When the key (its values or its list of subkeys) last changed, as a Windows FILETIME: 100 ns
  // ticks since 1 January 1601, UTC. Nothing where the backend keeps no such time.
  virtual std::optional<std::uint64_t> lastWriteTime() const { return std::nullopt; }
};

class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;
  // Opens the key; with `create`, the key and every missing parent are created.
  // Returns null when the key does not exist (and !create) or cannot be opened/created.
  virtual std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                              bool create) = 0;
  // A change is one operation on the backend: beginBatch, the writes, then commitBatch or
  // cancelBatch. Operations nest, and only the outermost end decides: at the outermost
  // commitBatch every write since the outermost beginBatch is committed, each changed hive file
  // written once; when a cancelBatch came at any depth they are all dropped instead. Without an
  // open batch each write is a change of its own, committed before the write returns. Backends
  // that change the registry at once (the live registry, memory) keep every write as it is
  // made: for them a batch commits nothing and a cancel takes nothing back.
  void beginBatch();
  // Ends one level; at the outermost, commits (or drops a cancelled batch). A failed commit
  // raises RegistryError; what is then on the disk is the backend's to say.
  void commitBatch();
  // Ends one level and cancels the whole batch.
  void cancelBatch();
  bool batchOpen() const { return batchDepth_ > 0; }
  // Why changes under root\path cannot be made, as a message for the user (naming the file or
  // the cause); empty when, as far as the backend can tell before trying, they can. A backend
  // may ready itself for the change when asked (the hive files check their cells and begin the
  // copy their commit writes into).
  virtual msg::Message changeRefusal(std::uint32_t root, const std::string& path) {
    (void)root;
    (void)path;
    return {};
  }
  // The key as a program of `view` sees it on a 64-bit installation (RegistryView.h). The default
  // applies Windows' redirection rules to the path, for registries that hold every key where it
  // physically lies; the live Windows registry has Windows apply them.
  virtual std::unique_ptr<BackendKey> openKeyInView(std::uint32_t root, const std::string& path,
                                                    bool create, RegView view);
  // True when the registry has a 32-bit and a 64-bit view: a 64-bit installation.
  virtual bool hasTwoViews();

  // A write that the program settles by itself (a default of its own settings) and holds until
  // the registry's first change, which makes it along (in that change's commit, where the
  // backend commits), so that opening and looking write nothing. A second hold of the same value
  // replaces the first. Keys are made as the write needs them.
  virtual void holdWrite(std::uint32_t root, const std::string& path, const std::string& name,
                         RegValue value);
  // The held write of that value, if any.
  virtual std::optional<RegValue> heldValue(std::uint32_t root, const std::string& path,
                                            const std::string& name) const;
  virtual std::size_t heldWriteCount() const { return held_.size(); }

  // Opened read-only at the user's request: every change is refused, and the program refuses it
  // before it asks anything.
  // (A backend over another one answers these four for the one below.)
  virtual bool openedReadOnly() const { return readOnly_; }
  // What keeps this registry, or a part of it, from being changed, as far as known without
  // trying a change (a message for the user); empty when nothing is known.
  virtual msg::Message knownRefusal() { return {}; }

 protected:
  // The outermost batch has begun, is to be committed, is to be dropped. dropChanges must not
  // throw: it also runs while an exception unwinds.
  virtual void batchBegun() {}
  virtual void commitChanges() {}
  virtual void dropChanges() {}
  // Makes the held writes through this backend; one the registry refuses is passed over. The
  // backend calls it before its first change (its own calls from here are no first change: it
  // must not call it again meanwhile); false when nothing is held.
  bool makeHeldWrites();
  // The held writes are in the registry (or were refused): they are held no longer.
  void forgetHeldWrites() { held_.clear(); }
  // True while makeHeldWrites runs.
  bool makingHeldWrites() const { return makingHeld_; }
  void setOpenedReadOnly(bool on) { readOnly_ = on; }

 private:
  int batchDepth_ = 0;
  bool batchCancelled_ = false;
  struct HeldWrite {
    std::uint32_t root;
    std::string path;
    std::string name;
    RegValue value;
  };
  std::vector<HeldWrite> held_;
  bool makingHeld_ = false;
  bool readOnly_ = false;
};

// The backend chosen at start-up; tests replace it.
RegistryBackend& activeBackend();
void setActiveBackend(std::shared_ptr<RegistryBackend> backend);
std::shared_ptr<RegistryBackend> activeBackendShared();

// One change over the lifetime of the scope: it begins the batch; the scope's end commits it,
// unless cancel() or commit() ended it before, or an exception is unwinding through the scope,
// which cancels it (a change interrupted half-way is not made). The commit at the scope's end
// raises a failed commit.
class BatchScope {
 public:
  explicit BatchScope(RegistryBackend& backend = activeBackend());
  ~BatchScope() noexcept(false);
  // Ends the batch now: cancelled (dropped where the backend can), or committed.
  void cancel();
  void commit();
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;

 private:
  RegistryBackend& backend_;
  int uncaught_;
  bool open_ = true;
};

// True for the types whose data is text: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ.
bool isStringType(std::uint32_t type);
// A stored value with string data in program text, and back. An odd last byte of stored string
// data reads as one more code unit.
RegValue textValue(const RegValue& stored);
RegValue storedValue(const RegValue& text);

// Splits a registry path into its components, dropping empty ones.
std::vector<std::string> splitPath(const std::string& path);

// True when `name` can be the name of a new key: not empty and without '\'.
bool isNewKeyName(const std::string& name);

}  // namespace reg
