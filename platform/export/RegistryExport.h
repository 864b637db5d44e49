#pragma once
// TRegistryExport: builds the text of registry keys in regedit's export format ("Windows Registry
// Editor Version 5.00") and saves it as regedit itself writes that format (UTF-16LE with a byte
// order mark, CRLF line ends), so that a saved file imports back with regedit or "reg import".

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/Message.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/RegistryView.h"

// Raised when the export text cannot be saved.
class EExportError : public msg::Error {
 public:
  using msg::Error::Error;
};

class TRegistryExport {
 public:
  explicit TRegistryExport(reg::RegistryBackend& backend = reg::activeBackend());

  // When set, SaveToFile begins the file with the format's header line and a blank line.
  bool WriteHeader = false;

  // The registry view the keys are read in. The export names each key by its physical path in
  // that view, as regedit on 64-bit Windows does ("SOFTWARE\Wow6432Node\..." for the 32-bit
  // copy of a redirected key), so that it imports back into the same view. A registry with one
  // view reads and names every key as Default does.
  reg::RegView View = reg::RegView::Default;

  // The export text, one entry per line, in program text; wrapped hex data takes several lines.
  std::vector<std::string> Text;

  // A name that regedit's format cannot hold, so that an import would write another name or
  // none: it is left out of the text (a key with everything below it), and a comment line after
  // its key's entry names it in hex.
  struct Omission {
    enum Kind : std::uint8_t {
      Key,    // a subkey of `keyPath` named `hexName`
      Value,  // a value of `keyPath` named `hexName`
      Deeper  // the subkeys of `keyPath`, which lie deeper than the registry's limit of levels
    };
    Kind kind;
    std::string keyPath;  // the key's line as the text holds it, without the brackets
    std::string hexName;  // the name's UTF-16LE bytes as regedit writes hex data: "5c,00"
  };
  // Every name left out so far, in the order of the text.
  std::vector<Omission> Omitted;

  // Appends the export of `keyPath` under the root named `rootName` ("HKEY_LOCAL_MACHINE" or
  // "HKLM" and so on): the key with its values and, when `recursive`, every subkey after its
  // parent, down to the registry's limit of kMaxDepth levels. Keys are named by their names as
  // stored. With a `valueName`, only that value of each key is written. A key that does not
  // exist, or an unknown root name, adds nothing; the result tells whether the key was found.
  bool ExportRegistry(const std::string& rootName, const std::string& keyPath,
                      const std::string& valueName, bool recursive);

  // The bytes SaveToFile writes.
  std::string FileContent() const;
  // Writes the text to `path`, replacing the file. Raises EExportError when the file cannot be
  // written completely; a partly written file is removed.
  void SaveToFile(const std::string& path) const;

 private:
  std::string storedHeader(RegRoot root, const std::string& path, reg::RegView view) const;
  void exportTree(std::unique_ptr<reg::BackendKey> top, std::string header,
                  const std::string& valueName, bool recursive);
  std::vector<std::string> exportKey(const reg::BackendKey& key, const std::string& header,
                                     const std::string& valueName, bool withSubkeys,
                                     std::size_t depth);
  reg::RegistryBackend& backend_;
};

namespace regexport {

inline constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// How deep the registry nests keys: a key path holds at most this many names below its root.
inline constexpr std::size_t kMaxDepth = 512;

// True when regedit, "reg import" and hivexregedit read the name back as the same name from a
// key line (`forKey`) or from a quoted value name: no line break, no zero, nothing that does not
// pass through UTF-16 unchanged; a key name also not empty, without '\' and without the
// header's text (hivexregedit skips the lines that hold it).
bool holdsName(std::string_view name, bool forKey);
// The name's UTF-16LE bytes as hex data ("61,00,0a,00").
std::string hexName(std::string_view name);

// The root of a root name, full or short, without regard to case.
std::optional<RegRoot> rootFromName(std::string_view name);
// The full name of a root ("HKEY_LOCAL_MACHINE"), or empty for an unknown handle.
std::string rootName(RegRoot root);

// The lines regedit writes for one value: "name"=data, "@" for the default value, long hex data
// wrapped after 80 columns with a trailing "\" and a two-space indent.
std::vector<std::string> valueLines(const std::string& name, const reg::RegValue& value);
// The same for a value as the registry stores it: string types as their UTF-16LE bytes. A string
// is quoted only when the quoted text reads back as exactly these bytes; otherwise hex(1).
std::vector<std::string> storedValueLines(const std::string& name, const reg::RegValue& stored);
// A value read through the backend, as the registry stores it.
std::optional<reg::RegValue> storedValue(const reg::BackendKey& key, const std::string& name);

}  // namespace regexport
