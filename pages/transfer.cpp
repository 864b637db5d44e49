#include "pages/transfer.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryView.h"
#include "platform/text/CaseFold.h"

namespace {

using reg::BackendKey;

// ---- Where a key lives -------------------------------------------------------------------------

// A key as a root and its upper-cased path components.
struct Place {
  RegRoot root;
  std::vector<std::string> parts;
};

// The keys a root and path (and, when given, a subkey name below it) can stand for in `view`
// (their physical places on an installation with two views). HKEY_CLASSES_ROOT is a merged view of
// the machine's and the user's classes, so a path under it may be either.
std::vector<Place> placesOf(reg::RegView view, RegRoot root, const std::string& path,
                            const std::optional<std::string>& name = std::nullopt) {
  // A name that is one key name takes part in the redirection rules; any other is kept whole
  // below its parent's place.
  const bool oneName = name && reg::isNewKeyName(*name);
  const std::string full = oneName ? path + "\\" + *name : path;
  std::vector<Place> places;
  for (const auto& physical : reg::physicalPlaces(root, full, view)) {
    std::vector<std::string> parts;
    for (const auto& part : reg::splitPath(physical.path)) parts.push_back(text::upperCase(part));
    if (name && !oneName) parts.push_back(text::upperCase(*name));
    if (physical.root != HKEY_CLASSES_ROOT) {
      places.push_back(Place{physical.root, std::move(parts)});
      continue;
    }
    for (RegRoot hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      Place p{hive, {"SOFTWARE", "CLASSES"}};
      p.parts.insert(p.parts.end(), parts.begin(), parts.end());
      places.push_back(std::move(p));
    }
  }
  return places;
}

bool isWithin(const Place& inner, const Place& outer) {
  return inner.root == outer.root && inner.parts.size() >= outer.parts.size() &&
         std::equal(outer.parts.begin(), outer.parts.end(), inner.parts.begin());
}

// True when one of the two keys is the other or lies inside it.
bool overlapping(const std::vector<Place>& a, const std::vector<Place>& b) {
  for (const auto& pa : a)
    for (const auto& pb : b)
      if (isWithin(pa, pb) || isWithin(pb, pa)) return true;
  return false;
}

bool sameKey(reg::RegView view, RegRoot rootA, const std::string& pathA, RegRoot rootB,
             const std::string& pathB) {
  for (const auto& a : placesOf(view, rootA, pathA))
    for (const auto& b : placesOf(view, rootB, pathB))
      if (isWithin(a, b) && a.parts.size() == b.parts.size()) return true;
  return false;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return text::sameName(n, name); });
}

// ---- Single operations that never throw
// ----------------------------------------------------------

bool openKey(TRegistry& key, RegRoot root, const std::string& path, bool create) {
  try {
    key.RootKey = root;
    return key.OpenKey("\\" + path, create);
  } catch (const std::exception&) {
    return false;
  }
}

// Opens a key as a program of `view` sees it, as TRegistry does.
std::unique_ptr<BackendKey> openPath(reg::RegistryBackend& backend, reg::RegView view, RegRoot root,
                                     const std::string& path, bool create) {
  try {
    return reg::openKeyIn(backend, root, path, create, view);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Names of the open key; nullopt when the registry could not list them.
std::optional<std::vector<std::string>> valueNames(const TRegistry& key) {
  try {
    return key.GetValueNames();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Why a copy was not made, when the caller wants to know: the first reason, in the user's
// language.
class Why {
 public:
  explicit Why(std::string* out) : out_(out) {}
  bool operator()(const msg::Message& message) {
    if (out_ && out_->empty()) *out_ = LangMessage(message);
    return false;
  }
  // A failure that came as an exception: a registry error says its message.
  bool operator()(const std::exception& e) {
    if (out_ && out_->empty()) *out_ = LangError(e);
    return false;
  }

 private:
  std::string* out_;
};

enum class ValueCopy { Copied, Missing, Failed };

ValueCopy copyValue(const TRegistry& source, TRegistry& destination, const std::string& name,
                    Why* why = nullptr) {
  try {
    auto value = source.ReadStoredValue(name);
    if (!value) {
      // Gone since it was listed, nothing to lose; but a value the source still lists and will
      // not give up has not been carried.
      auto names = valueNames(source);
      if (names && !listed(*names, name)) return ValueCopy::Missing;
      if (why) (*why)({msg::id::TransferValueUnreadable, name});
      return ValueCopy::Failed;
    }
    destination.WriteStoredValue(name, *value);
    return ValueCopy::Copied;
  } catch (const std::exception& e) {
    if (why) (*why)(e);
    return ValueCopy::Failed;
  }
}

// The value's name as the source spells it, so the copy keeps that spelling.
std::string storedName(const TRegistry& source, const std::string& name) {
  if (auto names = valueNames(source))
    for (const auto& n : *names)
      if (text::sameName(n, name)) return n;
  return name;
}

// ---- The source tree, read whole before anything is written -----------------------------------

struct SourceKey {
  std::string name;  // as the source spells it; empty for the top of the tree
  std::vector<std::pair<std::string, reg::RegValue>> values;
  std::vector<std::size_t> subkeys;  // in enumeration order, indices into the tree
  reg::KeyAttributes attributes;     // class name, link flag, security descriptor
};
using SourceTree = std::vector<SourceKey>;

// One key of the source on the reading walk's stack.
struct Reading {
  std::unique_ptr<BackendKey> key;
  std::size_t index;
  std::size_t depth;  // of the key's copy, counted from the destination's root
  std::vector<std::string> subkeys;
  std::size_t next = 0;
};

// Reads the key's values into `into`; false when one it lists cannot be read.
bool readValues(const BackendKey& key, SourceKey& into, Why& why) {
  for (const auto& name : key.valueNames()) {
    auto value = key.readStoredValue(name);
    if (!value) {
      if (listed(key.valueNames(), name)) return why({msg::id::TransferValueNotCopied, name});
      continue;  // deleted since the listing: nothing to carry
    }
    into.values.emplace_back(name, std::move(*value));
  }
  return true;
}

// The whole tree below `top`, whose copy lies `depth` keys below the destination's root; nullopt
// when some part of it cannot be carried. Depth first with an explicit stack, so that a hostile
// tree of any depth cannot exhaust the program's stack.
std::optional<SourceTree> readTree(std::unique_ptr<BackendKey> top, std::size_t depth, Why& why) {
  const msg::Message tooDeep(msg::id::TransferTooDeep, std::to_string(kMaxRegistryKeyDepth));
  try {
    if (depth > kMaxRegistryKeyDepth) return why(tooDeep), std::nullopt;
    SourceTree tree(1);
    std::vector<Reading> stack;
    const auto enter = [&](std::unique_ptr<BackendKey> key, std::size_t index, std::size_t at) {
      auto attributes = key->attributes();
      if (!attributes) {
        const std::string& name = tree[index].name;
        return why(name.empty() ? msg::Message(msg::id::TransferAttributesUnreadable)
                                : msg::Message(msg::id::TransferSubkeyAttributesUnreadable, name));
      }
      tree[index].attributes = std::move(*attributes);
      if (!readValues(*key, tree[index], why)) return false;
      auto subkeys = key->subkeyNames();
      stack.push_back({std::move(key), index, at, std::move(subkeys)});
      return true;
    };
    if (!enter(std::move(top), 0, depth)) return std::nullopt;
    while (!stack.empty()) {
      Reading& level = stack.back();
      if (level.next == level.subkeys.size()) {
        stack.pop_back();
        continue;
      }
      const std::string name = level.subkeys[level.next++];
      // A name no key can have at the destination, or a tree deeper than the registry holds.
      if (!reg::isNewKeyName(name))
        return why({msg::id::TransferBadSubkeyName, name}), std::nullopt;
      if (level.depth + 1 > kMaxRegistryKeyDepth) return why(tooDeep), std::nullopt;
      auto child = level.key->openLinkSubKey(name);
      if (!child) {
        // Deleted since the listing leaves nothing to carry; still there but closed does.
        if (listed(level.key->subkeyNames(), name))
          return why({msg::id::TransferSubkeyNotOpened, name}), std::nullopt;
        continue;
      }
      const std::size_t index = tree.size();
      tree.push_back({name, {}, {}});
      tree[level.index].subkeys.push_back(index);
      const std::size_t at = level.depth + 1;
      if (!enter(std::move(child), index, at)) return std::nullopt;
    }
    return tree;
  } catch (const std::exception& e) {
    return why(e), std::nullopt;
  }
}

// ---- Writing the tree ---------------------------------------------------------------------------

struct Writing {
  std::unique_ptr<BackendKey> key;
  std::size_t index;
  std::size_t next = 0;
};

// Writes the tree into `top`: each key is made on the way down, its values written once all its
// subkeys are done. False at the first change the registry refuses.
bool writeTree(const SourceTree& tree, std::unique_ptr<BackendKey> top, Why& why) {
  const msg::Message refused(msg::id::TransferRefused);
  try {
    std::vector<Writing> stack;
    stack.push_back({std::move(top), 0});
    while (!stack.empty()) {
      Writing& level = stack.back();
      const SourceKey& source = tree[level.index];
      if (level.next < source.subkeys.size()) {
        const std::size_t child = source.subkeys[level.next++];
        auto key = level.key->createSubKey(tree[child].name, tree[child].attributes);
        if (!key) return why(refused);
        stack.push_back({std::move(key), child});
        continue;
      }
      for (const auto& [name, value] : source.values)
        if (!level.key->writeStoredValue(name, value)) return why(refused);
      stack.pop_back();
    }
    return true;
  } catch (const std::exception& e) {
    return why(e);
  }
}

// A transfer is a change of its own: its word that the copy is complete means that the copy is
// committed, and the caller deletes the source on that word. Inside a batch that is still open
// the copy would be committed only with that batch, later, or never.
constexpr msg::Id kInsideBatch = msg::id::TransferInsideBatch;

// Reads the source whole, then writes it to the destination in one batch. `openDestination`
// opens (making it) the destination key inside the batch.
template <class OpenDestination>
bool transferTree(reg::RegistryBackend& backend, std::unique_ptr<BackendKey> source,
                  std::size_t destinationDepth, OpenDestination openDestination, Why& why) {
  if (backend.batchOpen()) return why(kInsideBatch);
  if (!source) return why(msg::id::TransferKeyNotOpened);
  auto tree = readTree(std::move(source), destinationDepth, why);
  if (!tree) return false;
  try {
    bool written = false;
    {
      reg::BatchScope batch(backend);
      auto destination = openDestination(tree->front().attributes);
      written = destination ? writeTree(*tree, std::move(destination), why)
                            : why(msg::id::TransferDestinationNotMade);
      if (!written) batch.cancel();
    }  // the commit happens here; a failed commit throws
    return written;
  } catch (const std::exception& e) {
    return why(e);
  }
}

}  // namespace

bool CopyRegistryValue(TRegistry& source, TRegistry& destination, const std::string& name) {
  return copyValue(source, destination, storedName(source, name)) != ValueCopy::Failed;
}

constexpr msg::Id kOverlapping = msg::id::TransferOverlapping;

bool CopyRegistryKey(reg::RegView view, RegRoot sourceRoot, RegRoot destinationRoot,
                     const std::string& sourcePath, const std::string& destinationPath,
                     std::string* whyNot) {
  Why why(whyNot);
  if (overlapping(placesOf(view, sourceRoot, sourcePath),
                  placesOf(view, destinationRoot, destinationPath)))
    return why(kOverlapping);
  try {
    auto& backend = reg::activeBackend();
    return transferTree(
        backend, openPath(backend, view, sourceRoot, sourcePath, false),
        reg::splitPath(destinationPath).size(),
        [&](const reg::KeyAttributes& attributes) -> std::unique_ptr<BackendKey> {
          // An existing key is written into as it is; a new one is made with the source's
          // attributes below its parent.
          auto parts = reg::splitPath(destinationPath);
          if (parts.empty() || attributes.empty())
            return openPath(backend, view, destinationRoot, destinationPath, true);
          if (auto existing = openPath(backend, view, destinationRoot, destinationPath, false))
            return existing;
          const std::string name = parts.back();
          parts.pop_back();
          std::string parent;
          for (const auto& part : parts) parent += (parent.empty() ? "" : "\\") + part;
          auto to = openPath(backend, view, destinationRoot, parent, true);
          return to ? to->createSubKey(name, attributes) : nullptr;
        },
        why);
  } catch (const std::exception& e) {
    return why(e);
  }
}

bool CopyRegistrySubKey(reg::RegView view, RegRoot sourceRoot, RegRoot destinationRoot,
                        const std::string& sourceParentPath,
                        const std::string& destinationParentPath, const std::string& keyName,
                        std::string* whyNot, AtDestination atDestination) {
  Why why(whyNot);
  if (overlapping(placesOf(view, sourceRoot, sourceParentPath, keyName),
                  placesOf(view, destinationRoot, destinationParentPath, keyName)))
    return why(kOverlapping);
  if (!reg::isNewKeyName(keyName)) return why({msg::id::TransferBadName, keyName});
  try {
    auto& backend = reg::activeBackend();
    auto parent = openPath(backend, view, sourceRoot, sourceParentPath, false);
    if (!parent) return why(msg::id::TransferKeyNotOpened);
    return transferTree(
        backend, parent->openLinkSubKey(keyName), reg::splitPath(destinationParentPath).size() + 1,
        [&](const reg::KeyAttributes& attributes) -> std::unique_ptr<BackendKey> {
          auto to = openPath(backend, view, destinationRoot, destinationParentPath, true);
          if (!to) return nullptr;
          // The registration it replaces goes in the same change as the copy arrives.
          if (atDestination == AtDestination::Replace && to->openSubKey(keyName, false) &&
              !to->deleteSubKey(keyName))
            return nullptr;
          return to->createSubKey(keyName, attributes);
        },
        why);
  } catch (const std::exception& e) {
    return why(e);
  }
}

bool CopyRegistryValueByPath(reg::RegView view, RegRoot sourceRoot, RegRoot destinationRoot,
                             const std::string& sourcePath, const std::string& destinationPath,
                             const std::string& valueName, std::string* whyNot,
                             AtDestination atDestination) {
  Why why(whyNot);
  if (sameKey(view, sourceRoot, sourcePath, destinationRoot, destinationPath))
    return why(kOverlapping);
  try {
    auto& backend = reg::activeBackend();
    if (backend.batchOpen()) return why(kInsideBatch);
    ValueCopy result;
    {
      reg::BatchScope batch(backend);
      TRegistry source(backend, view);
      if (!openKey(source, sourceRoot, sourcePath, false))
        return why(msg::id::TransferParentNotOpened);
      TRegistry destination(backend, view);
      if (!openKey(destination, destinationRoot, destinationPath, true))
        return why(msg::id::TransferDestinationNotMade);
      const std::string name = storedName(source, valueName);
      // The value it replaces goes first, so that the copy keeps its own spelling of the name.
      if (atDestination == AtDestination::Replace && destination.ValueExists(name) &&
          !destination.DeleteValue(name)) {
        batch.cancel();
        return why(msg::id::TransferOldValueNotRemoved);
      }
      result = copyValue(source, destination, name, &why);
      if (result == ValueCopy::Failed) batch.cancel();
    }
    if (result == ValueCopy::Missing) why(msg::id::TransferValueMissing);
    return result == ValueCopy::Copied;
  } catch (const std::exception& e) {
    return why(e);
  }
}
