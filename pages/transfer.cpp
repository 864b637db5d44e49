#include "pages/transfer.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/CaseFold.h"

namespace {

// ---- Where a key lives -------------------------------------------------------------------------

// A key as a root and its upper-cased path components.
struct Place {
  RegRoot root;
  std::vector<std::string> parts;
};

// The keys a root and path can stand for. HKEY_CLASSES_ROOT is a merged view of the machine's and
// the user's classes, so a path under it may be either.
std::vector<Place> placesOf(RegRoot root, const std::string& path) {
  std::vector<std::string> parts;
  for (const auto& part : reg::splitPath(path)) parts.push_back(text::upperCase(part));
  if (root != HKEY_CLASSES_ROOT) return {Place{root, std::move(parts)}};
  std::vector<Place> places;
  for (RegRoot hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    Place p{hive, {"SOFTWARE", "CLASSES"}};
    p.parts.insert(p.parts.end(), parts.begin(), parts.end());
    places.push_back(std::move(p));
  }
  return places;
}

bool isWithin(const Place& inner, const Place& outer) {
  return inner.root == outer.root && inner.parts.size() >= outer.parts.size() &&
         std::equal(outer.parts.begin(), outer.parts.end(), inner.parts.begin());
}

// True when one of the two keys is the other or lies inside it.
bool overlapping(RegRoot rootA, const std::string& pathA, RegRoot rootB, const std::string& pathB) {
  for (const auto& a : placesOf(rootA, pathA))
    for (const auto& b : placesOf(rootB, pathB))
      if (isWithin(a, b) || isWithin(b, a)) return true;
  return false;
}

bool sameKey(RegRoot rootA, const std::string& pathA, RegRoot rootB, const std::string& pathB) {
  for (const auto& a : placesOf(rootA, pathA))
    for (const auto& b : placesOf(rootB, pathB))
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

// Names of the open key; nullopt when the registry could not list them.
std::optional<std::vector<std::string>> subkeyNames(const TRegistry& key) {
  try {
    return key.GetKeyNames();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> valueNames(const TRegistry& key) {
  try {
    return key.GetValueNames();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

enum class ValueCopy { Copied, Missing, Failed };

ValueCopy copyValue(const TRegistry& source, TRegistry& destination, const std::string& name) {
  try {
    auto value = source.ReadRawValue(name);
    if (!value) {
      // Gone since it was listed, nothing to lose; but a value the source still lists and will
      // not give up has not been carried.
      auto names = valueNames(source);
      return names && !listed(*names, name) ? ValueCopy::Missing : ValueCopy::Failed;
    }
    destination.WriteRawValue(name, *value);
    return ValueCopy::Copied;
  } catch (const std::exception&) {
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

// ---- The tree walk ------------------------------------------------------------------------------

// One key of the source on the walk's stack: open, with its names taken before anything of it
// is written.
struct Level {
  explicit Level(reg::RegistryBackend& backend) : source(backend) {}
  TRegistry source;
  std::string sourcePath;
  std::string destinationPath;
  std::size_t destinationDepth = 0;
  std::vector<std::string> subkeys;
  std::vector<std::string> values;
  std::size_t nextSubkey = 0;
};

class TreeCopy {
 public:
  TreeCopy(reg::RegistryBackend& backend, RegRoot sourceRoot, RegRoot destinationRoot)
      : backend_(backend), sourceRoot_(sourceRoot), destinationRoot_(destinationRoot) {}

  // False when the source key does not open.
  bool run(const std::string& sourcePath, const std::string& destinationPath) {
    auto depth = reg::splitPath(destinationPath).size();
    if (depth > kMaxRegistryKeyDepth) {
      complete_ = false;
      return openable(sourcePath);
    }
    auto top = enter(sourcePath, destinationPath, depth);
    if (!top) return false;
    // Depth first with an explicit stack, so a hostile tree of any depth cannot exhaust the
    // program's stack: a level is finished (its values written) only after all its subkeys.
    std::vector<std::unique_ptr<Level>> stack;
    stack.push_back(std::move(top));
    while (!stack.empty()) {
      Level& level = *stack.back();
      if (level.nextSubkey < level.subkeys.size()) {
        const std::string& name = level.subkeys[level.nextSubkey++];
        if (auto child = descend(level, name)) stack.push_back(std::move(child));
        continue;
      }
      writeValues(level);
      stack.pop_back();
    }
    return true;
  }

  bool complete() const { return complete_; }

 private:
  bool openable(const std::string& sourcePath) {
    TRegistry source(backend_);
    return openKey(source, sourceRoot_, sourcePath, false);
  }

  std::unique_ptr<Level> enter(std::string sourcePath, std::string destinationPath,
                               std::size_t depth) {
    auto level = std::make_unique<Level>(backend_);
    if (!openKey(level->source, sourceRoot_, sourcePath, false)) return nullptr;
    auto subkeys = subkeyNames(level->source);
    auto values = valueNames(level->source);
    if (!subkeys || !values) complete_ = false;
    if (subkeys) level->subkeys = std::move(*subkeys);
    if (values) level->values = std::move(*values);
    level->sourcePath = std::move(sourcePath);
    level->destinationPath = std::move(destinationPath);
    level->destinationDepth = depth;
    return level;
  }

  std::unique_ptr<Level> descend(const Level& parent, const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos) {
      // A name that a path cannot address (only a damaged or hostile hive holds one): joined
      // into a path it would name the parent or another key.
      complete_ = false;
      return nullptr;
    }
    if (parent.destinationDepth + 1 > kMaxRegistryKeyDepth) {
      // The destination cannot hold this subtree; the source is not walked any further.
      complete_ = false;
      return nullptr;
    }
    auto child = enter(parent.sourcePath + "\\" + name, parent.destinationPath + "\\" + name,
                       parent.destinationDepth + 1);
    if (!child) {
      // A subkey deleted since the listing leaves nothing to copy; one that is still there but
      // does not open has not been carried.
      auto names = subkeyNames(parent.source);
      if (!names || listed(*names, name)) complete_ = false;
    }
    return child;
  }

  void writeValues(const Level& level) {
    TRegistry destination(backend_);
    if (!openKey(destination, destinationRoot_, level.destinationPath, true)) {
      complete_ = false;
      return;
    }
    for (const auto& name : level.values)
      if (copyValue(level.source, destination, name) == ValueCopy::Failed) complete_ = false;
  }

  reg::RegistryBackend& backend_;
  RegRoot sourceRoot_;
  RegRoot destinationRoot_;
  bool complete_ = true;
};

}  // namespace

bool CopyRegistryValue(TRegistry& source, TRegistry& destination, const std::string& name) {
  return copyValue(source, destination, storedName(source, name)) != ValueCopy::Failed;
}

bool CopyRegistryKey(RegRoot sourceRoot, RegRoot destinationRoot, const std::string& sourcePath,
                     const std::string& destinationPath) {
  if (overlapping(sourceRoot, sourcePath, destinationRoot, destinationPath)) return false;
  try {
    auto& backend = reg::activeBackend();
    TreeCopy copy(backend, sourceRoot, destinationRoot);
    bool opened;
    {
      reg::BatchScope batch(backend);
      opened = copy.run(sourcePath, destinationPath);
    }  // the commit happens here; a failed commit throws
    return opened && copy.complete();
  } catch (const std::exception&) {
    return false;
  }
}

bool CopyRegistryValueByPath(RegRoot sourceRoot, RegRoot destinationRoot,
                             const std::string& sourcePath, const std::string& destinationPath,
                             const std::string& valueName) {
  if (sameKey(sourceRoot, sourcePath, destinationRoot, destinationPath)) return false;
  try {
    auto& backend = reg::activeBackend();
    ValueCopy result;
    {
      reg::BatchScope batch(backend);
      TRegistry source(backend);
      if (!openKey(source, sourceRoot, sourcePath, false)) return false;
      TRegistry destination(backend);
      if (!openKey(destination, destinationRoot, destinationPath, true)) return false;
      result = copyValue(source, destination, storedName(source, valueName));
    }
    return result == ValueCopy::Copied;
  } catch (const std::exception&) {
    return false;
  }
}
