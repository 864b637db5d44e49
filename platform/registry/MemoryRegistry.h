#pragma once
// A registry held in memory, with the semantics of the Windows registry. Used by tests.
// HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\SOFTWARE\Classes, as on Windows.

#include <functional>
#include <map>
#include <memory>

#include "platform/registry/RegistryBackend.h"

namespace reg {

class MemoryRegistry : public RegistryBackend {
 public:
  struct Node;

  MemoryRegistry();
  ~MemoryRegistry() override;

  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;

  // Test seam: called before every change (write, delete, key creation); throwing or returning
  // false from it makes the change fail as a refused registry call would.
  using ChangeHook = std::function<bool()>;
  void setChangeHook(ChangeHook hook) { changeHook_ = std::move(hook); }
  bool allowChange() const { return !changeHook_ || changeHook_(); }
  // The last-write time given to a key that is made or changed (FILETIME ticks); the system's
  // clock unless a test sets another.
  using Clock = std::function<std::uint64_t()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }
  std::uint64_t now() const;
  // Before a change: refused when opened read-only; else the held writes are made first (see
  // holdWrite), then allowChange.
  bool beginChange();
  // Test seam: as a registry opened read-only.
  using RegistryBackend::setOpenedReadOnly;
  msg::Message knownRefusal() override;
  // The subkey `name` of `parent` (one name), made when missing and `create` is set.
  std::shared_ptr<Node> child(Node& parent, const std::string& name, bool create);

 private:
  std::shared_ptr<Node> rootNode(std::uint32_t root, const std::string& path,
                                 std::vector<std::string>& parts);
  std::map<std::uint32_t, std::shared_ptr<Node>> roots_;
  ChangeHook changeHook_;
  Clock clock_;
};

}  // namespace reg
