#include "platform/ini/IniFile.h"
#include "platform/files/FileBytes.h"

// Bytes are kept as they are: the file is in the program's 8-bit text. The header's templates
// are instantiated here (Debian's header keeps them behind SI_IMPLEMENTATION).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/ini/FileSystemPath.h"
#include "platform/ini/IniText.h"
#include "platform/messages/MessageIds.h"

struct TIniFile::Data {
  CSimpleIniA ini;  // case-insensitive names
  bool unreadable = false;
};

namespace {

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The file's bytes; nothing when it does not exist. `unreadable` is set for a file that exists
// but cannot be read (a folder of that name, no rights).
std::optional<std::string> fileBytes(const std::string& fileName, bool& unreadable) {
  unreadable = false;
  std::error_code ec;
  const auto path = hostfs::fileSystemPath(fileName);
  const bool exists = std::filesystem::exists(path, ec);
  if (ec || !exists) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
    unreadable = true;
    return std::nullopt;
  }
  return content.str();
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  reload();
}

void TIniFile::reload() {
  data_ = std::make_unique<Data>();
  auto& ini = data_->ini;
  ini.SetUnicode(true);  // bytes are kept as they are; only a UTF-8 byte order mark is skipped
  ini.SetMultiKey(true);
  ini.SetSpaces(false);
  const auto text = fileBytes(fileName_, data_->unreadable);
  if (text && ini.LoadData(*text) < 0) data_->unreadable = true;
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const char* value = data_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  if (!value) return def;
  std::string s = trimmed(value);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    s = s.substr(1, s.size() - 2);
  }
  return s;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const std::string s = ReadString(section, key, "");
  if (s.empty()) return def;
  std::size_t pos = 0;
  bool negative = false;
  if (s[pos] == '-' || s[pos] == '+') negative = s[pos++] == '-';
  int base = 10;
  if (pos < s.size() && s[pos] == '$') {
    base = 16, ++pos;
  } else if (s.size() - pos > 2 && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    base = 16, pos += 2;
  }
  long long value = 0;
  const char* first = s.data() + pos;
  const char* last = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || ptr != last || first == last) return def;
  if (negative) value = -value;
  if (base == 10 && (value < INT32_MIN || value > INT32_MAX)) return def;
  if (base == 16 && value > 0xFFFFFFFFLL) return def;
  return static_cast<int>(static_cast<std::uint32_t>(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return data_->ini.GetSection(section.c_str()) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return data_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
  CSimpleIniA::TNamesDepend names;
  data_->ini.GetAllSections(names);
  names.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  for (const auto& n : names) {
    if (*n.pItem) out.emplace_back(n.pItem);
  }
  return out;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  CSimpleIniA::TNamesDepend names;
  data_->ini.GetAllKeys(section.c_str(), names);
  names.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> out;
  for (const auto& n : names) out.emplace_back(n.pItem);
  return out;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  auto fits = [](const std::string& s, const char* forbidden) {
    return s.find_first_of(forbidden) == std::string::npos;
  };
  if (!fits(section, "\r\n]") || key.empty() || !fits(key, "\r\n=") ||
      key.find_first_of(" \t[;#") == 0 || !fits(value, "\r\n"))
    throw EIniFileException({msg::id::IniNotWritten, fileName_,
                             msg::Message(msg::id::IniEntryNotOneLine, section, key)});
  edit([&](IniText& text) { text.write(section, key, value); });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  edit([&](IniText& text) { text.deleteKey(section, key); });
}

void TIniFile::EraseSection(const std::string& section) {
  edit([&](IniText& text) { text.eraseSection(section); });
}

void TIniFile::edit(const std::function<void(IniText&)>& change) {
  // The file is shared: it is read again, so that what others wrote since is kept, and changed
  // in place, so that every byte the change does not concern stays as it was.
  bool unreadable = false;
  const auto before = fileBytes(fileName_, unreadable);
  if (unreadable)
    throw EIniFileException({msg::id::IniNotWritten, fileName_, msg::id::IniNotReadable});
  IniText text(before.value_or(std::string()));
  change(text);
  if (before && text.bytes() == *before) return;
  const msg::Message error = files::writeFileBytes(fileName_, text.bytes());
  if (!error.empty()) throw EIniFileException({msg::id::IniNotWritten, fileName_, error});
  reload();
}
