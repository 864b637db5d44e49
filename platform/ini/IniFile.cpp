#include "platform/ini/IniFile.h"
#include "platform/files/FileBytes.h"

// Bytes are kept as they are: the file is in the program's 8-bit text. The header's templates
// are instantiated here (Debian's header keeps them behind SI_IMPLEMENTATION).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/ini/FileSystemPath.h"

struct TIniFile::Data {
  CSimpleIniA ini;  // case-insensitive names
  bool unreadable = false;
  bool signature = false;  // the file began with a UTF-8 byte order mark
  bool crlf = false;       // the file's lines end with CR LF
};

namespace {

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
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

  std::error_code ec;
  const bool exists = std::filesystem::exists(hostfs::fileSystemPath(fileName_), ec);
  if (ec || !exists) {
#ifdef _WIN32
    data_->crlf = true;
#endif
    return;
  }
  std::ifstream in(fileName_, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (!in || in.bad() || std::filesystem::is_directory(hostfs::fileSystemPath(fileName_), ec)) {
    data_->unreadable = true;
    return;
  }
  const std::string text = content.str();
  data_->signature = text.rfind("\xEF\xBB\xBF", 0) == 0;
  data_->crlf = text.find("\r\n") != std::string::npos;
#ifdef _WIN32
  if (text.find('\n') == std::string::npos) data_->crlf = true;
#endif
  if (ini.LoadData(text) < 0) data_->unreadable = true;
}

void TIniFile::prepareWrite() {
  // The file is shared: read it again so that what others wrote since is kept.
  reload();
  if (data_->unreadable) {
    throw EIniFileException("Unable to write to \"" + fileName_ + "\": the file cannot be read");
  }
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
  prepareWrite();
  // As the profile calls do: the first entry of that name takes the value in place, keeping its
  // spelling and position; later duplicates stay as they are.
  data_->ini.SetMultiKey(false);
  data_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
  data_->ini.SetMultiKey(true);
  UpdateFile();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  prepareWrite();
  if (data_->ini.Delete(section.c_str(), key.c_str(), true)) UpdateFile();
}

void TIniFile::EraseSection(const std::string& section) {
  prepareWrite();
  if (data_->ini.Delete(section.c_str(), nullptr, true)) UpdateFile();
}

void TIniFile::UpdateFile() {
  if (data_->unreadable) {
    throw EIniFileException("Unable to write to \"" + fileName_ + "\": the file cannot be read");
  }
  std::string text;
  if (data_->ini.Save(text, data_->signature) < 0) {
    throw EIniFileException("Unable to write to \"" + fileName_ + "\"");
  }
  // SimpleIni ends lines as the platform does; the file keeps its own line ends.
  std::erase(text, '\r');
  // SimpleIni puts two blank lines between sections; one is what the file had.
  for (auto pos = text.find("\n\n\n"); pos != std::string::npos; pos = text.find("\n\n\n", pos)) {
    text.erase(pos, 1);
  }
  if (data_->crlf) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') converted += '\r';
      converted += text[i];
    }
    text.swap(converted);
  }
  // A new file beside the old one, renamed over it once complete: a failed write leaves the
  // old file as it was.
  const std::string temporary = fileName_ + ".tmp";
  const std::string error = files::writeFileBytes(temporary, text);
  if (!error.empty()) throw EIniFileException("Unable to write to \"" + fileName_ + "\": " + error);
  std::error_code ec;
  std::filesystem::rename(hostfs::fileSystemPath(temporary), hostfs::fileSystemPath(fileName_), ec);
  if (ec) {
    std::remove(temporary.c_str());
    throw EIniFileException("Unable to write to \"" + fileName_ + "\": " + ec.message());
  }
}
