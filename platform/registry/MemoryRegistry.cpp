#include "platform/registry/MemoryRegistry.h"

#include <chrono>

#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/text/CaseFold.h"

namespace reg {

struct MemoryRegistry::Node {
  std::string name;
  // Keyed by the upper-case name, which is also the order Windows enumerates subkeys in.
  std::map<std::string, std::shared_ptr<Node>, text::UnitOrder> children;
  // Values keep their creation order, as the registry enumerates them.
  std::vector<std::pair<std::string, RegValue>> values;
  bool deleted = false;
  std::uint64_t lastWrite = 0;
  KeyAttributes attributes;

  std::pair<std::string, RegValue>* findValue(const std::string& valueName) {
    for (auto& v : values)
      if (text::sameName(v.first, valueName)) return &v;
    return nullptr;
  }
};

namespace {

void markDeleted(MemoryRegistry::Node& node) {
  node.deleted = true;
  for (auto& [_, child] : node.children) markDeleted(*child);
}

class MemoryKey : public BackendKey {
 public:
  MemoryKey(MemoryRegistry& owner, std::shared_ptr<MemoryRegistry::Node> node)
      : owner_(owner), node_(std::move(node)) {}

  std::vector<std::string> subkeyNames() const override {
    std::vector<std::string> names;
    if (node_->deleted) return names;
    for (auto& [_, child] : node_->children) names.push_back(child->name);
    return names;
  }
  std::vector<std::string> valueNames() const override {
    std::vector<std::string> names;
    if (node_->deleted) return names;
    for (auto& v : node_->values) names.push_back(v.first);
    return names;
  }
  std::optional<RegValue> readStoredValue(const std::string& name) const override {
    if (node_->deleted) return std::nullopt;
    if (auto* v = node_->findValue(name)) return v->second;
    return std::nullopt;
  }
  bool writeStoredValue(const std::string& name, const RegValue& value) override {
    if (node_->deleted || !owner_.beginChange()) return false;
    if (auto* v = node_->findValue(name)) {
      v->second = value;  // the stored name keeps its first spelling, as on Windows
    } else {
      node_->values.emplace_back(name, value);
    }
    node_->lastWrite = owner_.now();
    return true;
  }
  bool deleteValue(const std::string& name) override {
    if (node_->deleted) return false;
    for (auto it = node_->values.begin(); it != node_->values.end(); ++it) {
      if (text::sameName(it->first, name)) {
        if (!owner_.beginChange()) return false;
        node_->values.erase(it);
        node_->lastWrite = owner_.now();
        return true;
      }
    }
    return false;
  }
  std::unique_ptr<BackendKey> openSubKey(const std::string& name, bool create) override {
    if (node_->deleted) return nullptr;
    auto child = owner_.child(*node_, name, create);
    return child ? std::make_unique<MemoryKey>(owner_, std::move(child)) : nullptr;
  }
  std::optional<KeyAttributes> attributes() const override {
    if (node_->deleted) return std::nullopt;
    return node_->attributes;
  }
  std::unique_ptr<BackendKey> createSubKey(const std::string& name,
                                           const KeyAttributes& attributes) override {
    if (node_->deleted) return nullptr;
    auto child = owner_.child(*node_, name, false);
    if (!child) {
      child = owner_.child(*node_, name, true);
      if (child) child->attributes = attributes;
    }
    return child ? std::make_unique<MemoryKey>(owner_, std::move(child)) : nullptr;
  }
  bool deleteSubKey(const std::string& name) override {
    if (node_->deleted) return false;
    auto it = node_->children.find(text::upperCase(name));
    if (it == node_->children.end() || !owner_.beginChange()) return false;
    markDeleted(*it->second);
    node_->children.erase(it);
    node_->lastWrite = owner_.now();
    return true;
  }
  std::optional<std::uint64_t> lastWriteTime() const override {
    if (node_->deleted) return std::nullopt;
    return node_->lastWrite;
  }

 private:
  MemoryRegistry& owner_;
  std::shared_ptr<MemoryRegistry::Node> node_;
};

}  // namespace

MemoryRegistry::MemoryRegistry() = default;

std::uint64_t MemoryRegistry::now() const {
  if (clock_) return clock_();
  // FILETIME counts from 1601; the system clock from 1970, 11644473600 seconds later.
  const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return static_cast<std::uint64_t>(since1970.count() / 100) + 116444736000000000ull;
}

msg::Message MemoryRegistry::knownRefusal() {
  return openedReadOnly() ? msg::Message(msg::id::RegistryOpenedReadOnly) : msg::Message();
}

bool MemoryRegistry::beginChange() {
  if (openedReadOnly()) return false;
  if (!makingHeldWrites() && makeHeldWrites()) forgetHeldWrites();
  return allowChange();
}
MemoryRegistry::~MemoryRegistry() = default;

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::rootNode(std::uint32_t root,
                                                               const std::string& path,
                                                               std::vector<std::string>& parts) {
  parts = splitPath(path);
  if (root == HKEY_CLASSES_ROOT) {
    parts.insert(parts.begin(), {"SOFTWARE", "Classes"});
    root = HKEY_LOCAL_MACHINE;
  }
  if (root < HKEY_CLASSES_ROOT || root > HKEY_DYN_DATA || root == HKEY_PERFORMANCE_DATA)
    return nullptr;
  auto& node = roots_[root];  // a predefined root always exists
  if (!node) {
    node = std::make_shared<Node>();
    node->lastWrite = now();
  }
  return node;
}

std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::child(Node& parent, const std::string& name,
                                                            bool create) {
  auto folded = text::upperCase(name);
  auto it = parent.children.find(folded);
  if (it != parent.children.end()) return it->second;
  if (!create || !isNewKeyName(name) || !beginChange()) return nullptr;
  auto made = std::make_shared<Node>();
  made->name = name;
  made->lastWrite = now();
  parent.lastWrite = made->lastWrite;
  return parent.children.emplace(folded, std::move(made)).first->second;
}

std::unique_ptr<BackendKey> MemoryRegistry::openKey(std::uint32_t root, const std::string& path,
                                                    bool create) {
  std::vector<std::string> parts;
  auto node = rootNode(root, path, parts);
  if (!node) return nullptr;
  for (const auto& part : parts) {
    node = child(*node, part, create);
    if (!node) return nullptr;
  }
  return std::make_unique<MemoryKey>(*this, node);
}

}  // namespace reg
