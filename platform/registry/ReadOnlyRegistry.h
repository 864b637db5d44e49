#pragma once
// A registry that only reads: every key is opened as it is, none is made, and every change is
// refused. Laid over another backend for work that must leave the registry as it found it (the
// report reads every page through it, whatever the pages' own code would store on a first fill).

#include <memory>

#include "platform/registry/RegistryBackend.h"

namespace reg {

class ReadOnlyRegistry : public RegistryBackend {
 public:
  explicit ReadOnlyRegistry(std::shared_ptr<RegistryBackend> inner);

  // A key that does not exist is not made: `create` is ignored.
  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;
  std::unique_ptr<BackendKey> openKeyInView(std::uint32_t root, const std::string& path,
                                            bool create, RegView view) override;
  // Every change: RegistryReadOnlyView.
  msg::Message changeRefusal(std::uint32_t root, const std::string& path) override;
  bool hasTwoViews() override { return inner_->hasTwoViews(); }
  bool openedReadOnly() const override { return true; }

 private:
  std::shared_ptr<RegistryBackend> inner_;
};

// While it lives, the active backend is a read-only view of the one that was active.
class ReadOnlyScope {
 public:
  ReadOnlyScope();
  ~ReadOnlyScope();
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

 private:
  std::shared_ptr<RegistryBackend> previous_;
};

}  // namespace reg
