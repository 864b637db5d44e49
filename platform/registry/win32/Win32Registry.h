#pragma once
// The live Windows registry through advapi32's ANSI functions. Names and string data are the
// program's 8-bit text in the ANSI code page; the registry itself does the case-insensitive
// matching and keeps the enumeration order.

#include <memory>

#include "platform/registry/RegistryBackend.h"

namespace reg {

class Win32Registry : public RegistryBackend {
 public:
  // Opens with full access when allowed, read access otherwise, so that read-only keys
  // (a machine key for a limited user) can still be listed.
  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;
};

// The backend that start-up code installs on Windows.
std::shared_ptr<RegistryBackend> makeWin32Registry();

}  // namespace reg
