#pragma once
// The registry of a Windows installation's hive files (Linux; on Windows another installation's
// folder, through the same hive layer, platform/registry/hive): HKEY_LOCAL_MACHINE\SOFTWARE,
// HKEY_CURRENT_USER, and HKEY_CLASSES_ROOT as Windows merges it (the user's classes over
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes). Every change is committed to its hive file atomically
// (temporary file beside it, flush, rename) at the end of the change or of the open batch.
//
// The hive files are the user's only copy, so a hive is written only when that is safe: its
// header and cells add up, Windows left no changes in its logs, it can be replaced keeping its
// owner and mode, and no other copy of the program writes it (each hive's folder is locked).
// Otherwise it opens read-only and changeRefusal says why; the other hives stay writable. A
// commit is made only over the file as it was read, and a failed commit leaves the file and
// this object as the file is.
//
// Where keys live:
// - HKEY_LOCAL_MACHINE: only "SOFTWARE" and below, the SOFTWARE hive's root.
// - HKEY_CURRENT_USER: the NTUSER.DAT root; "Software\Classes" and below is the user's classes
//   hive when one is given, as Windows links it.
// - HKEY_CLASSES_ROOT: a key exists when it exists in either classes tree; subkeys are the union
//   of both, values too, the user's value winning over the machine's of the same name.
//   Values are written to the user's key when it exists, else to the machine's. A new key is
//   made in the machine's classes when its parent exists there, else in the user's. Deleting a
//   value or a key removes it from both, so that it is gone from the merged view.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/RegistryBackend.h"

namespace reg {

struct HiveFiles {
  std::string software;  // Windows/System32/config/SOFTWARE
  std::string ntuser;    // Users/<name>/NTUSER.DAT
  std::string usrclass;  // Users/<name>/AppData/Local/Microsoft/Windows/UsrClass.dat; may be empty
  // Opened read-only at the user's request: no hive is locked or written, nothing around them
  // is removed, and every change is refused.
  bool readOnly = false;
};

class HiveRegistry : public RegistryBackend {
 public:
  // Opens the hive files; a missing or unreadable file, or one whose header does not add up
  // (cut off, damaged), raises RegistryError naming it.
  explicit HiveRegistry(const HiveFiles& files);
  ~HiveRegistry() override;

  std::unique_ptr<BackendKey> openKey(std::uint32_t root, const std::string& path,
                                      bool create) override;
  // Why changes under root\path cannot be made; empty when they can. Asking readies the hive
  // for the change: the first time, every cell of a writable hive is checked, and the copy that
  // its commit writes into is begun while the caller goes on (asks the user, makes the change).
  msg::Message changeRefusal(std::uint32_t root, const std::string& path) override;
  // The first hive (user, machine, user classes) that opened read-only, and why.
  msg::Message knownRefusal() override;

  // The hives that Windows had left dirty and that are shown with their transaction logs'
  // changes, each as "NTUSER.DAT (NTUSER.DAT.LOG1)"; empty when every hive reads as its file is.
  std::vector<std::string> recoveredHives() const;

  // Temporary files of a killed earlier run removed when the hives were opened.
  std::size_t leftoversRemoved() const;

  // Test seam: called for each commit with the written temporary file and the hive file it is
  // about to replace; returning false makes that commit fail as a full disk would.
  using CommitHook = std::function<bool(const std::string& tempPath, const std::string& hivePath)>;
  void setCommitHook(CommitHook hook);

  // Writes an empty, valid hive file (a root key only), replacing the file atomically.
  // Raises RegistryError on failure.
  static void createEmptyHive(const std::string& path);

  class Impl;

 protected:
  // A batch's changes are committed once, at the end of the outermost batch (RegistryBackend),
  // hive by hive in the order each hive was first changed in the batch (see commitAll). A failed
  // commit raises RegistryError naming the file; that file on disk is unchanged, and the changes
  // of the hives after it are dropped. A cancelled batch drops every change it made.
  void commitChanges() override;
  void dropChanges() override;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace reg
