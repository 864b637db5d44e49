#include "platform/registry/ReadOnlyRegistry.h"

#include "platform/messages/MessageIds.h"

namespace reg {

namespace {

// A key of the inner registry whose changes are refused; its subkeys likewise.
class ReadOnlyKey : public BackendKey {
 public:
  explicit ReadOnlyKey(std::unique_ptr<BackendKey> inner) : inner_(std::move(inner)) {}

  std::vector<std::string> subkeyNames() const override { return inner_->subkeyNames(); }
  std::vector<std::string> valueNames() const override { return inner_->valueNames(); }
  std::optional<RegValue> readStoredValue(const std::string& name) const override {
    return inner_->readStoredValue(name);
  }
  bool writeStoredValue(const std::string&, const RegValue&) override {
    throw RegistryError(msg::id::RegistryReadOnlyView);
  }
  bool deleteValue(const std::string&) override { return false; }
  std::unique_ptr<BackendKey> openSubKey(const std::string& name, bool) override {
    return wrap(inner_->openSubKey(name, false));
  }
  bool deleteSubKey(const std::string&) override { return false; }
  std::optional<std::uint64_t> lastWriteTime() const override { return inner_->lastWriteTime(); }

  static std::unique_ptr<BackendKey> wrap(std::unique_ptr<BackendKey> key) {
    if (!key) return nullptr;
    return std::make_unique<ReadOnlyKey>(std::move(key));
  }

 private:
  std::unique_ptr<BackendKey> inner_;
};

}  // namespace

ReadOnlyRegistry::ReadOnlyRegistry(std::shared_ptr<RegistryBackend> inner)
    : inner_(std::move(inner)) {
  if (!inner_) throw RegistryError(msg::id::NoBackend);
}

std::unique_ptr<BackendKey> ReadOnlyRegistry::openKey(std::uint32_t root, const std::string& path,
                                                      bool) {
  return ReadOnlyKey::wrap(inner_->openKey(root, path, false));
}

std::unique_ptr<BackendKey> ReadOnlyRegistry::openKeyInView(std::uint32_t root,
                                                            const std::string& path, bool,
                                                            RegView view) {
  return ReadOnlyKey::wrap(inner_->openKeyInView(root, path, false, view));
}

msg::Message ReadOnlyRegistry::changeRefusal(std::uint32_t, const std::string&) {
  return msg::id::RegistryReadOnlyView;
}

ReadOnlyScope::ReadOnlyScope() : previous_(activeBackendShared()) {
  setActiveBackend(std::make_shared<ReadOnlyRegistry>(previous_));
}

ReadOnlyScope::~ReadOnlyScope() {
  setActiveBackend(previous_);
}

}  // namespace reg
