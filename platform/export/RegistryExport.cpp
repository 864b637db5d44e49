#include "platform/export/RegistryExport.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/export/Utf16.h"
#include "platform/files/FileBytes.h"
#include "platform/messages/MessageIds.h"
#include "platform/text/CaseFold.h"

namespace regexport {

namespace {

struct RootName {
  RegRoot root;
  std::string_view full;
  std::string_view shortName;
};

constexpr std::array<RootName, 5> kRoots{{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
}};

// regedit starts a new line once a hex line reaches this many characters.
constexpr std::size_t kHexWrapColumn = 77;

bool equalsAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Quotes a name or a string as regedit does: backslash and double quote are escaped; a line
// break in a name is written as \n, which regedit reads back.
std::string quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (char c : s) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::size_t columns(std::string_view s) {
  return toUtf16(s).size();
}

std::vector<std::uint8_t> utf16Bytes(const std::vector<std::uint8_t>& data) {
  const std::u16string units =
      toUtf16(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

bool isStringType(std::uint32_t type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// True when every surrogate of the text stands in a pair: a lone one has no place in the
// UTF-16 text of the file that every reader accepts.
bool pairedSurrogates(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      return false;
    }
  }
  return true;
}

// The program text of a REG_SZ stored as `bytes` when a quoted string reads back as exactly
// those bytes: UTF-16 with one terminating zero, no other zero, no line break.
std::optional<std::string> quotableString(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  if (units.back() != 0) return std::nullopt;
  units.pop_back();
  for (char16_t u : units)
    if (u == 0 || u == '\r' || u == '\n') return std::nullopt;
  if (!pairedSurrogates(units)) return std::nullopt;
  std::string text = fromUtf16(units);
  if (toUtf16(text) != units) return std::nullopt;
  return text;
}

void appendHex(std::vector<std::string>& lines, std::string line, std::uint32_t type,
               const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (type == REG_BINARY) {
    line += "hex:";
  } else {
    char tag[16];
    std::snprintf(tag, sizeof tag, "hex(%x):", static_cast<unsigned>(type));
    line += tag;
  }
  std::size_t column = columns(line);
  line.reserve(line.size() + bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    line += kDigits[bytes[i] >> 4];
    line += kDigits[bytes[i] & 0xF];
    if (i + 1 == bytes.size()) break;
    line += ',';
    column += 3;
    if (column >= kHexWrapColumn) {
      line += '\\';
      lines.push_back(std::move(line));
      line = "  ";
      column = 2;
    }
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::optional<RegRoot> rootFromName(std::string_view name) {
  for (const auto& r : kRoots) {
    if (equalsAscii(name, r.full) || equalsAscii(name, r.shortName)) return r.root;
  }
  return std::nullopt;
}

std::string rootName(RegRoot root) {
  for (const auto& r : kRoots) {
    if (r.root == root) return std::string(r.full);
  }
  return {};
}

std::vector<std::string> valueLines(const std::string& name, const reg::RegValue& value) {
  reg::RegValue stored = value;
  if (isStringType(value.type)) stored.data = utf16Bytes(value.data);
  return storedValueLines(name, stored);
}

std::vector<std::string> storedValueLines(const std::string& name, const reg::RegValue& stored) {
  std::vector<std::string> lines;
  std::string line = name.empty() ? std::string("@") : quoted(name);
  line += '=';
  const auto& data = stored.data;
  if (stored.type == REG_SZ) {
    if (const auto text = quotableString(data)) {
      line += quoted(*text);
      lines.push_back(std::move(line));
      return lines;
    }
  } else if (stored.type == REG_DWORD && data.size() == 4) {
    const std::uint32_t v = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                            std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    char buf[24];
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(v));
    line += buf;
    lines.push_back(std::move(line));
    return lines;
  }
  appendHex(lines, std::move(line), stored.type, data);
  return lines;
}

std::optional<reg::RegValue> storedValue(const reg::BackendKey& key, const std::string& name) {
  return key.readStoredValue(name);
}

bool holdsName(std::string_view name, bool forKey) {
  if (forKey && (name.empty() || name.find('\\') != std::string_view::npos)) return false;
  // hivexregedit skips every line outside an entry that holds the header's text, a key line
  // included.
  if (forKey && name.find(kHeader) != std::string_view::npos) return false;
  if (name.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
  const std::u16string units = toUtf16(name);
  return pairedSurrogates(units) && fromUtf16(units) == name;
}

std::string hexName(std::string_view name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char16_t u : toUtf16(name)) {
    for (unsigned byte : {unsigned(u & 0xFF), unsigned(u >> 8)}) {
      if (!out.empty()) out += ',';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    }
  }
  return out;
}

}  // namespace regexport

TRegistryExport::TRegistryExport(reg::RegistryBackend& backend) : backend_(backend) {}

bool TRegistryExport::ExportRegistry(const std::string& rootName, const std::string& keyPath,
                                     const std::string& valueName, bool recursive) {
  const auto root = regexport::rootFromName(rootName);
  if (!root) return false;
  std::string path;
  for (const auto& part : reg::splitPath(keyPath)) {
    if (!path.empty()) path += '\\';
    path += part;
  }
  // One view only (a 32-bit installation): every key is where its path says.
  const reg::RegView view =
      View == reg::RegView::Default || !backend_.hasTwoViews() ? reg::RegView::Default : View;
  auto key = reg::openKeyIn(backend_, *root, path, false, view);
  if (!key) return false;
  exportTree(std::move(key), storedHeader(*root, path, view), valueName, recursive);
  return true;
}

// The key's line: the root's name and the key's physical path in `view`, each name spelled as
// the registry stores it (an import creates missing keys in the spelling of the line).
std::string TRegistryExport::storedHeader(RegRoot root, const std::string& path,
                                          reg::RegView view) const {
  std::string header = regexport::rootName(root);
  // Physical paths are what a 64-bit program sees, so they are read in that view.
  const reg::RegView physical =
      view == reg::RegView::Default ? reg::RegView::Default : reg::RegView::Bits64;
  std::unique_ptr<reg::BackendKey> parent = reg::openKeyIn(backend_, root, "", false, physical);
  for (const auto& part : reg::splitPath(reg::physicalPath(root, path, view))) {
    std::string stored = part;
    if (parent) {
      const auto names = parent->subkeyNames();
      if (std::find(names.begin(), names.end(), part) == names.end()) {
        const auto same = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
          return text::sameName(n, part);
        });
        if (same != names.end()) stored = *same;
      }
      parent = parent->openSubKey(stored, false);
    }
    header += '\\';
    header += stored;
  }
  return header;
}

// Writes the entry of one key: its line, its values, a blank line, then a comment for each name
// that is left out. The result is the names of the subkeys to export after it.
std::vector<std::string> TRegistryExport::exportKey(const reg::BackendKey& key,
                                                    const std::string& header,
                                                    const std::string& valueName, bool withSubkeys,
                                                    std::size_t depth) {
  std::vector<Omission> omitted;
  Text.push_back('[' + header + ']');
  const std::vector<std::string> names =
      valueName.empty() ? key.valueNames() : std::vector<std::string>{valueName};
  for (const auto& name : names) {
    if (!regexport::holdsName(name, false)) {
      if (key.readStoredValue(name))
        omitted.push_back({Omission::Value, header, regexport::hexName(name)});
      continue;
    }
    if (const auto value = regexport::storedValue(key, name)) {
      for (auto& line : regexport::storedValueLines(name, *value)) Text.push_back(std::move(line));
    }
  }
  Text.emplace_back();
  std::vector<std::string> subkeys;
  if (withSubkeys) {
    for (auto& name : key.subkeyNames()) {
      if (!regexport::holdsName(name, true))
        omitted.push_back({Omission::Key, header, regexport::hexName(name)});
      else
        subkeys.push_back(std::move(name));
    }
    if (depth >= regexport::kMaxDepth && !subkeys.empty()) {
      omitted.push_back({Omission::Deeper, header, {}});
      subkeys.clear();
    }
  }
  // Comments stand between entries: a comment inside one would end it for hivexregedit.
  for (auto& o : omitted) {
    switch (o.kind) {
      case Omission::Key:
        Text.push_back("; Left out, as this format cannot hold its name: the subkey of [" +
                       o.keyPath + "] named hex:" + o.hexName);
        break;
      case Omission::Value:
        Text.push_back("; Left out, as this format cannot hold its name: the value of [" +
                       o.keyPath + "] named hex:" + o.hexName);
        break;
      case Omission::Deeper:
        Text.push_back("; Left out, as the registry nests keys at most " +
                       std::to_string(regexport::kMaxDepth) + " levels deep: the subkeys of [" +
                       o.keyPath + "]");
        break;
    }
    Omitted.push_back(std::move(o));
  }
  return subkeys;
}

// Key after key, each before its subkeys, from a stack of the keys on the way down rather than
// the call stack, and each subkey opened from its parent by its one name.
void TRegistryExport::exportTree(std::unique_ptr<reg::BackendKey> top, std::string header,
                                 const std::string& valueName, bool recursive) {
  struct Level {
    std::unique_ptr<reg::BackendKey> key;
    std::vector<std::string> subkeys;
    std::size_t next = 0;
    std::size_t headerSize = 0;
  };
  const bool withSubkeys = recursive && valueName.empty();
  const std::size_t topDepth =
      static_cast<std::size_t>(std::count(header.begin(), header.end(), '\\'));
  std::vector<Level> levels;
  auto subkeys = exportKey(*top, header, valueName, withSubkeys, topDepth);
  levels.push_back({std::move(top), std::move(subkeys), 0, header.size()});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subkeys.size()) {
      levels.pop_back();
      continue;
    }
    const std::string& name = level.subkeys[level.next++];
    auto child = level.key->openSubKey(name, false);
    if (!child) continue;  // gone meanwhile, or not to be opened
    header.resize(level.headerSize);
    header += '\\';
    header += name;
    auto below = exportKey(*child, header, valueName, withSubkeys, topDepth + levels.size());
    levels.push_back({std::move(child), std::move(below), 0, header.size()});
  }
}

std::string TRegistryExport::FileContent() const {
  std::size_t size = 2 + 80;
  for (const auto& line : Text) size += 2 * (line.size() + 2);
  std::string bytes;
  bytes.reserve(size);
  bytes += "\xFF\xFE";
  auto append = [&bytes](std::string_view line) {
    for (char16_t u : regexport::toUtf16(line)) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    bytes.append("\r\0\n\0", 4);
  };
  if (WriteHeader) {
    append(regexport::kHeader);
    append("");
  }
  for (const auto& line : Text) append(line);
  return bytes;
}

void TRegistryExport::SaveToFile(const std::string& path) const {
  const msg::Message error = files::writeFileBytes(path, FileContent());
  if (!error.empty()) throw EExportError({msg::id::CannotWriteFile, path, error});
}
