#pragma once
// The live Windows registry through advapi32's ANSI functions. Names and string data are the
// program's 8-bit text in the ANSI code page; the registry itself does the case-insensitive
// matching and keeps the enumeration order.

#include <memory>

#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryBackend.h"

namespace reg {

// True on 64-bit Windows, which has a 32-bit and a 64-bit registry view (and file system view):
// for this 32-bit program, when it runs under WOW64.
bool windowsHasTwoViews();

class Win32Registry : public RegistryBackend {
 public:
  // Opens with full access when allowed, read access otherwise, so that read-only keys
  // (a machine key for a limited user) can still be listed.
  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;
  // On 64-bit Windows a view is the open call's view flag (KEY_WOW64_32KEY, KEY_WOW64_64KEY),
  // with the path as the program names it: Windows applies its own redirection. A 32-bit Windows
  // has one view and takes no flag.
  std::unique_ptr<BackendKey> openKeyInView(std::uint32_t root, const std::string& path,
                                            bool create, RegView view) override;
  bool hasTwoViews() override { return windowsHasTwoViews(); }
  // Opened read-only at the user's request (FERROWICK_READ_ONLY=1): no key is made, no value
  // written or deleted.
  using RegistryBackend::setOpenedReadOnly;
  msg::Message knownRefusal() override {
    return openedReadOnly() ? msg::Message(msg::id::RegistryOpenedReadOnly) : msg::Message();
  }
  // Before a change: the held writes are made first (see holdWrite).
  void beforeChange() {
    if (!makingHeldWrites() && makeHeldWrites()) forgetHeldWrites();
  }
};

// The backend that start-up code installs on Windows.
std::shared_ptr<RegistryBackend> makeWin32Registry();

}  // namespace reg
