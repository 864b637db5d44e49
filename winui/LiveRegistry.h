#pragma once
// The live registry as the Windows program uses it: the Win32 backend, which it hands every
// operation to, and the reason Windows gives when it refuses changes under a key, in the user's
// language: the system's message for the error code, and, for a refused key of the machine while
// the program runs without administrator rights, that they are needed.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/registry/RegistryBackend.h"

namespace winui {

class TLiveRegistry : public reg::RegistryBackend {
 public:
  explicit TLiveRegistry(std::shared_ptr<reg::RegistryBackend> windows);

  std::unique_ptr<reg::BackendKey> openKey(std::uint32_t root, const std::string& path,
                                           bool create) override;
  std::unique_ptr<reg::BackendKey> openKeyInView(std::uint32_t root, const std::string& path,
                                                 bool create, reg::RegView view) override;
  bool hasTwoViews() override { return windows_->hasTwoViews(); }
  // Asks Windows for the right to change values and subkeys of the nearest existing key of
  // root\path, in the view of the operation under way; empty when it is given.
  msg::Message changeRefusal(std::uint32_t root, const std::string& path) override;
  // Settings held until the first change, and read-only opening, are the Windows backend's: its
  // keys make the held writes before their first change.
  void holdWrite(std::uint32_t root, const std::string& path, const std::string& name,
                 reg::RegValue value) override {
    windows_->holdWrite(root, path, name, std::move(value));
  }
  std::optional<reg::RegValue> heldValue(std::uint32_t root, const std::string& path,
                                         const std::string& name) const override {
    return windows_->heldValue(root, path, name);
  }
  std::size_t heldWriteCount() const override { return windows_->heldWriteCount(); }
  bool openedReadOnly() const override { return windows_->openedReadOnly(); }
  msg::Message knownRefusal() override { return windows_->knownRefusal(); }

  // The message for a refusal with the system error `code`; `machineKey`: the key is one of
  // the whole computer (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT); `elevated`: the program runs
  // with administrator rights.
  static msg::Message Refusal(unsigned long code, bool machineKey, bool elevated);
  // True when the program runs with administrator rights (or Windows has no such distinction).
  static bool Elevated();

 protected:
  // A change of this registry is one of the Windows backend.
  void batchBegun() override { windows_->beginBatch(); }
  void commitChanges() override { windows_->commitBatch(); }
  void dropChanges() override { windows_->cancelBatch(); }

 private:
  std::shared_ptr<reg::RegistryBackend> windows_;
};

}  // namespace winui
