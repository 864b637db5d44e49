#pragma once
// The registry of a Windows installation's hive files (Linux): HKEY_LOCAL_MACHINE\SOFTWARE,
// HKEY_CURRENT_USER, and HKEY_CLASSES_ROOT as Windows merges it (the user's classes over
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes). Every change is committed to its hive file atomically
// (temporary file beside it, flush, rename) at the end of the change or of the open batch.

#include <memory>
#include <string>

#include "platform/registry/RegistryBackend.h"

namespace reg {

struct HiveFiles {
  std::string software;  // Windows/System32/config/SOFTWARE
  std::string ntuser;    // Users/<name>/NTUSER.DAT
  std::string usrclass;  // Users/<name>/AppData/Local/Microsoft/Windows/UsrClass.dat; may be empty
};

class HiveRegistry : public RegistryBackend {
 public:
  // Opens the hive files; a missing, unreadable or corrupt file raises RegistryError naming it.
  explicit HiveRegistry(const HiveFiles& files);
  ~HiveRegistry() override;

  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;
  void beginBatch() override;
  void endBatch() override;

  // Writes an empty, valid hive file (a root key only). Raises RegistryError on failure.
  static void createEmptyHive(const std::string& path);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace reg
