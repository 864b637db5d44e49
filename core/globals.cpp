// Unit globals: fills the program-wide record at start-up, loads the language tables and answers
// language lookups.
#include "core/globals.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/functions.h"
#include "core/languagelines.h"
#include "platform/export/Utf16.h"
#include "platform/files/InstallationFiles.h"
#include "platform/files/ProgramData.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/text/AnsiText.h"
#include "platform/text/CaseFold.h"

TGlobalVars GlobalVars;

namespace {

const char* const kSuiteKey = "\\SOFTWARE\\Harwenn\\Tollery";
const char* const kSettingsKey = "\\Software\\Harwenn\\Tollery\\Settings";
const char* const kModulesKey = "\\Software\\Harwenn\\Tollery\\Settings\\AvailableModules";
const char* const kShellFoldersKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A relative path written with '\' in the host's form.
std::string hostRelative(std::string path) {
  const char d = sysinfo::hostDelimiter();
  for (char& c : path)
    if (c == '\\') c = d;
  return path;
}

std::string programFile(const std::string& relative) {
  return sysinfo::active().programFolder() + hostRelative(relative);
}

bool isBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Replaces every non-overlapping occurrence, left to right, without rescanning inserted text.
std::string replaceAll(const std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  return out;
}

// Splits text into lines at CR LF, a lone LF or a lone CR; a final line end adds no line.
TStringList splitLines(const std::string& text) {
  TStringList lines;
  std::string current;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
    }
    ++i;
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::string joinLines(const TStringList& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// The text of a language file's bytes: UTF-16 when it begins with a byte-order mark (as
// Notepad saves "Unicode"), else 8-bit text in the ANSI code page `codePage`.
std::string languageText(const std::string& bytes, unsigned codePage) {
  const bool little = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const bool big = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (!little && !big) return text::fromAnsi(bytes, codePage);
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return regexport::fromUtf16(units);
}

// True when the text cannot be the lines of a language file: it holds zero characters (UTF-16
// without its mark, a binary file), or it has text and not one line of the form "<digits>=".
bool damagedLanguageText(const std::string& text, const TStringList& lines) {
  if (text.find('\0') != std::string::npos) return true;
  if (trimmed(text).empty()) return false;
  for (const auto& line : lines) {
    const std::string l = trimmed(line);
    size_t digits = 0;
    while (digits < l.size() && l[digits] >= '0' && l[digits] <= '9') ++digits;
    if (digits > 0 && trimmed(l.substr(digits)).rfind('=', 0) == 0) return false;
  }
  return true;
}

// The lines of a language file. `damaged` is set when the file is there but cannot be read as
// one (its lines are then none).
TStringList loadLanguageFile(const std::string& path, unsigned codePage, bool* damaged = nullptr) {
  std::ifstream in;
  if (files::hostFileExists(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw msg::Error({msg::id::LanguageFileNotOpened, path});
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw msg::Error({msg::id::LanguageFileNotRead, path});
  const std::string text = languageText(bytes, codePage);
  TStringList lines = splitLines(text);
  if (damaged) *damaged = damagedLanguageText(text, lines);
  if (damaged && *damaged) lines.clear();
  return lines;
}

// Messages of start-up for the user, shown once the main window is there.
std::vector<std::string>& startupNotices() {
  static std::vector<std::string> notices;
  return notices;
}

// The text after the first "=" of the first line whose name equals `id`, or empty.
std::string lookUp(const TStringList* table, const std::string& id) {
  if (!table) return {};
  for (const auto& line : *table) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (text::sameName(std::string_view(line).substr(0, eq), id)) return line.substr(eq + 1);
  }
  return {};
}

std::string envOrEmpty(const char* name) {
  return sysinfo::active().environment(name).value_or(std::string());
}

std::string osNameFor(const sysinfo::OsVersion& v) {
  switch (v.major) {
    case 3:
      return "nt3.51";
    case 4:
      if (v.minor == 0) return v.platformId == 1 ? "95" : "nt4.0";
      if (v.minor == 10) return "98";
      if (v.minor == 90) return "me";
      return "";
    case 5:
      if (v.minor == 0) return "2000";
      if (v.minor == 1) return "xp";
      return "";
    case 6:
      return "vista";
    default:
      return "";
  }
}

// Reads three Shell Folders values of one root, each with a trailing delimiter added.
void readShellFolders(RegRoot root, const char* const names[3], std::string* const fields[3]) {
  TRegistry reg;
  reg.RootKey = root;
  if (!reg.OpenKeyReadOnly(kShellFoldersKey)) return;
  for (int i = 0; i < 3; ++i) {
    std::string value;
    try {
      value = reg.ReadString(names[i]);
    } catch (const reg::RegistryError&) {
      value.clear();  // a value of another type counts as missing
    }
    *fields[i] = WithTrailingDelimiter(value);
  }
  reg.CloseKey();
}

// A number setting; a value stored with another type reads as `fallback`.
int readNumber(TRegistry& reg, const char* name, int fallback) {
  try {
    return reg.ReadInteger(name);
  } catch (const reg::RegistryError&) {
    return fallback;
  }
}

// A default of the program's own settings: held by the registry until the user's first change,
// which writes it along, so that starting and looking write nothing.
void holdSetting(RegRoot root, const char* key, const std::string& name, reg::RegValue value) {
  reg::activeBackend().holdWrite(root, key, name, std::move(value));
}

// A setting as the program sees it: the value held for the first change, else the stored one.
std::optional<reg::RegValue> settingValue(RegRoot root, const char* key, const std::string& name) {
  if (auto held = reg::activeBackend().heldValue(root, key, name)) return held;
  TRegistry reg;
  reg.RootKey = root;
  if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
  return reg.ReadRawValue(name);
}

// A string setting as the program sees it: the default held for the first change, else the
// stored text; a missing key or value, or a value of another type, reads as empty.
std::string settingText(RegRoot root, const char* key, const std::string& name) {
  if (auto held = reg::activeBackend().heldValue(root, key, name))
    return reg::stringFromValue(*held);
  TRegistry reg;
  reg.RootKey = root;
  if (!reg.OpenKeyReadOnly(key)) return {};
  try {
    return reg.ReadString(name);
  } catch (const reg::RegistryError&) {
    return {};
  }
}

}  // namespace

std::string NormaliseLanguageLine(const std::string& line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return trimmed(line);
  return trimmed(line.substr(0, eq)) + trimmed(line.substr(eq));
}

namespace {

// The suite's "Skin" value: the full Windows path of the suite's skin file, shared by every
// module of the suite. It is checked on the Windows installation, and only a Windows path is
// ever held for it: on Linux a program folder outside the installation has none, and the value
// is then left as it is.
void SettleSkin() {
  const std::optional<std::string> defaultSkin =
      files::windowsPathOf(programFile("skins\\Default\\skin.ini"));
  const std::string skin = settingText(HKEY_CURRENT_USER, kSuiteKey, "Skin");
  if (defaultSkin && (skin.empty() || !files::installationFileExists(skin)))
    holdSetting(HKEY_CURRENT_USER, kSuiteKey, "Skin", reg::stringValue(REG_SZ, *defaultSkin));
  GlobalVars.SkinFile = settingText(HKEY_CURRENT_USER, kSuiteKey, "Skin");
}

}  // namespace

void LoadLanguages() {
  // The language files are found as Windows finds the files the registry names: without regard
  // to case ("german.lng" is "German.lng"). The "Language" value is one file name, never a path.
  const std::string folder = files::programDataFolder() + hostRelative("languages\\");
  auto inFolder = [&folder](const std::string& name) {
    return files::findFileInFolder(folder, name).value_or(folder + name);
  };
  // A language that is not chosen, or whose file is not there, is English for this run, held to
  // be stored with the first change. Where the languages folder is this program's own, a choice
  // whose file it lacks stays the suite's choice: nothing is held over it.
  std::string languageFile = settingText(HKEY_CURRENT_USER, kSuiteKey, "Language");
  if (languageFile.empty() || !files::findFileInFolder(folder, languageFile)) {
    const std::optional<reg::RegValue> stored =
        settingValue(HKEY_CURRENT_USER, kSuiteKey, "Language");
    // A choice, in whatever form it is stored; an empty text is none.
    const bool named = stored && !((stored->type == REG_SZ || stored->type == REG_EXPAND_SZ) &&
                                   reg::stringFromValue(*stored).empty());
    languageFile = "english.lng";
    if (!named || sysinfo::active().programFolderIsTheSuites())
      holdSetting(HKEY_CURRENT_USER, kSuiteKey, "Language", reg::stringValue(REG_SZ, languageFile));
  }
  SettleSkin();
  GlobalVars.LanguageFile = languageFile;

  const unsigned codePage = sysinfo::active().ansiCodePage();
  TStringList english = loadLanguageFile(inFolder("english.lng"), codePage);
  for (auto& line : english) line = NormaliseLanguageLine(line);
  // A damaged chosen file gives English, and one message that names it, instead of blank texts.
  const std::string chosenPath = inFolder(languageFile.empty() ? "english.lng" : languageFile);
  bool damaged = false;
  TStringList chosen = loadLanguageFile(chosenPath, codePage, &damaged);
  for (auto& line : chosen) line = NormaliseLanguageLine(line);
  if (!GlobalVars.DefaultLanguageStrings) GlobalVars.DefaultLanguageStrings = new TStringList;
  if (!GlobalVars.LanguageStrings) GlobalVars.LanguageStrings = new TStringList;
  *GlobalVars.DefaultLanguageStrings = std::move(english);
  *GlobalVars.LanguageStrings = std::move(chosen);
  if (damaged) {
    const std::string notice = LangText("23380", chosenPath);
    if (!notice.empty()) startupNotices().push_back(notice);  // none when English is damaged too
  }
}

void LoadDefaultLanguage() {
  const std::string folder = files::programDataFolder() + hostRelative("languages\\");
  const std::string file =
      files::findFileInFolder(folder, "english.lng").value_or(folder + "english.lng");
  TStringList english;
  try {
    english = loadLanguageFile(file, sysinfo::active().ansiCodePage());
  } catch (const std::exception&) {
    return;  // the caller's English fallback is shown
  }
  for (auto& line : english) line = NormaliseLanguageLine(line);
  if (!GlobalVars.DefaultLanguageStrings) GlobalVars.DefaultLanguageStrings = new TStringList;
  *GlobalVars.DefaultLanguageStrings = std::move(english);
}

std::string LangPlainText(const std::string& id, const std::string& s1, const std::string& s2) {
  // Marks that no text holds and that are no blank (LangText trims leading blanks).
  std::string text = LangText(id, "\x7F\x01", "\x7F\x02");
  for (std::size_t at = 0; (at = text.find("&&", at)) != std::string::npos; ++at) text.erase(at, 1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x7F' && i + 1 < text.size() &&
        (text[i + 1] == '\x01' || text[i + 1] == '\x02')) {
      out += text[i + 1] == '\x01' ? s1 : s2;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string LangMessage(const msg::Message& message) {
  return message.text([](int id) {
    std::string text = lookUp(GlobalVars.LanguageStrings, std::to_string(id));
    if (text.empty()) text = lookUp(GlobalVars.DefaultLanguageStrings, std::to_string(id));
    std::size_t b = 0;
    while (b < text.size() && isBlank(text[b])) ++b;
    return text.substr(b);
  });
}

std::string LangError(const std::exception& e) {
  return LangMessage(msg::messageOf(e));
}

std::vector<std::string> TakeStartupNotices() {
  std::vector<std::string> notices;
  notices.swap(startupNotices());
  return notices;
}

std::string LangText(const std::string& id, const std::string& s1, const std::string& s2) {
  std::string result = lookUp(GlobalVars.LanguageStrings, id);
  if (result.empty()) result = lookUp(GlobalVars.DefaultLanguageStrings, id);
  result = replaceAll(result, "%s2", s2);
  result = replaceAll(result, "%s", s1);
  result = replaceAll(result, "&", "&&");
  size_t b = 0;
  while (b < result.size() && isBlank(result[b])) ++b;
  return result.substr(b);
}

std::string DefaultDataPath() {
  std::string folder = sysinfo::active().programFolder();
  const char d = sysinfo::hostDelimiter();
  while (!folder.empty() && (folder.back() == d || folder.back() == '\\')) folder.pop_back();
  // The containing folder keeps its delimiter (or the drive's colon), as "C:\\" or "/".
  size_t cut = folder.find_last_of(d == '\\' ? "\\:" : "/");
  std::string parent = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  return WithTrailingHostDelimiter(parent) + hostRelative("data\\common\\Administrator\\");
}

std::string GetFixedDrives() {
  constexpr unsigned kSize = 129;
  char buffer[kSize + 1] = {};
  unsigned n = sysinfo::active().logicalDriveStrings(buffer, kSize);
  if (n == 0) return {};
  if (n > kSize) throw std::runtime_error(sysinfo::systemErrorMessage(14));  // not enough storage
  std::string result;
  const char* p = buffer;
  const char* end = buffer + n;
  while (p < end && *p) {
    std::string root(p);
    if (sysinfo::active().driveType(root) == sysinfo::DriveFixed) result += ";" + root + ":";
    p += root.size() + 1;
  }
  return text::upperCase(result);
}

void ReadBackupSettings() {
  const std::string backups = hostRelative("Harwenn\\Tollery\\Backups\\");
  const std::string data = hostRelative("Harwenn\\");
  GlobalVars.BackupsFolder = GlobalVars.AppData + backups;
  GlobalVars.DataFolder = GlobalVars.AppData + data;
  GlobalVars.Portable = false;

  const std::string ini = programFile("settings.ini");
  if (files::hostFileExists(ini)) {
    TIniFile settings(ini);
    if (settings.ReadBool("Portable", "Type", false)) {
      GlobalVars.Portable = true;
      std::string dataPath = settings.ReadString("Portable", "DataPath", DefaultDataPath());
      // An empty entry would put the backups at the root of the drive; it means the default.
      if (dataPath.empty()) dataPath = DefaultDataPath();
      // A host path, whatever it looks like ("relative", "D:\\x" on Linux).
      GlobalVars.BackupsFolder = WithTrailingHostDelimiter(dataPath) + backups;
      GlobalVars.DataFolder = WithTrailingHostDelimiter(dataPath) + data;
    }
  }

  // Missing numbers take their defaults, held to be stored with the first change; a number
  // stored with another type reads as its default and stays as it is.
  TRegistry reg;
  reg.RootKey = HKEY_CURRENT_USER;
  const bool opened = reg.OpenKeyReadOnly(kSettingsKey);
  auto number = [&](const char* name, int fallback) {
    if (!opened || !reg.ValueExists(name)) {
      holdSetting(HKEY_CURRENT_USER, kSettingsKey, name,
                  reg::dwordValue(static_cast<std::uint32_t>(fallback)));
      return fallback;
    }
    return readNumber(reg, name, fallback);
  };
  GlobalVars.BackupsMax = number("BackupsMax", 60);
  GlobalVars.BackupsDelete = number("BackupsDelete", 1);
}

bool IsModuleAvailable(const std::string& moduleName) {
  TRegistry reg;
  reg.RootKey = HKEY_CURRENT_USER;
  if (!reg.OpenKeyReadOnly(kModulesKey)) return true;
  bool available = true;
  if (reg.ValueExists(moduleName)) {
    // A switch stored as another type than a number leaves the module available.
    try {
      available = reg.ReadInteger(moduleName) != 0;
    } catch (const reg::RegistryError&) {
      available = true;
    }
  }
  reg.CloseKey();
  return available;
}

void InitGlobalVars() {
  FreeGlobalVars();
  GlobalVars.LanguageStrings = new TStringList;
  GlobalVars.DefaultLanguageStrings = new TStringList;

  sysinfo::SystemInfo& sys = sysinfo::active();
  if (auto v = sys.version()) {
    GlobalVars.OSMajorVersion = static_cast<int>(v->major);
    GlobalVars.OSName = osNameFor(*v);
  }

  GlobalVars.AppData = envOrEmpty("APPDATA");
  GlobalVars.ProgramFiles = envOrEmpty("ProgramFiles");
  GlobalVars.CommonProgramFiles = envOrEmpty("CommonProgramFiles");
  GlobalVars.WinDir = envOrEmpty("windir");
  GlobalVars.Temp = envOrEmpty("TEMP");
  GlobalVars.AllUsersProfile = envOrEmpty("ALLUSERSPROFILE");
  GlobalVars.UserProfile = envOrEmpty("USERPROFILE");

  {
    char buffer[262] = {};
    unsigned n = sys.systemDirectory(buffer, 261);
    if (n > 0 && n < 261) GlobalVars.SystemDir.assign(buffer, n);
  }

  if (GlobalVars.OSName == "98" || GlobalVars.OSName == "me") {
    const std::string drive = GlobalVars.WinDir.substr(0, 1);
    if (GlobalVars.ProgramFiles.empty()) GlobalVars.ProgramFiles = drive + ":\\program files";
    if (GlobalVars.CommonProgramFiles.empty())
      GlobalVars.CommonProgramFiles = drive + ":\\program files\\Common Files";
    if (GlobalVars.AllUsersProfile.empty())
      GlobalVars.AllUsersProfile = WithTrailingDelimiter(GlobalVars.WinDir) + "All Users";
    if (GlobalVars.UserProfile.empty())
      GlobalVars.UserProfile = WithTrailingDelimiter(GlobalVars.WinDir);
    if (GlobalVars.AppData.empty())
      GlobalVars.AppData = WithTrailingDelimiter(GlobalVars.WinDir) + "Application Data";
  }

  // The suite's data folder is a host path (the program writes there); the system's folders are
  // Windows paths of the installation.
  GlobalVars.AppData = WithTrailingHostDelimiter(ExpandLongPath(GlobalVars.AppData));
  for (std::string* field : {&GlobalVars.ProgramFiles, &GlobalVars.CommonProgramFiles,
                             &GlobalVars.WinDir, &GlobalVars.Temp, &GlobalVars.SystemDir,
                             &GlobalVars.AllUsersProfile, &GlobalVars.UserProfile})
    *field = WithTrailingDelimiter(ExpandLongPath(*field));

  {
    const char* const names[3] = {"Startup", "Start Menu", "Programs"};
    std::string* const fields[3] = {&GlobalVars.Startup, &GlobalVars.StartMenu,
                                    &GlobalVars.Programs};
    readShellFolders(HKEY_CURRENT_USER, names, fields);
  }
  {
    const char* const names[3] = {"Common Startup", "Common Start Menu", "Common Programs"};
    std::string* const fields[3] = {&GlobalVars.CommonStartup, &GlobalVars.CommonStartMenu,
                                    &GlobalVars.CommonPrograms};
    readShellFolders(HKEY_LOCAL_MACHINE, names, fields);
  }
  auto fill = [](std::string& field, const std::string& base, const char* rest) {
    if (field.empty()) field = base + rest;
  };
  fill(GlobalVars.Startup, GlobalVars.UserProfile, "Start Menu\\Programs\\Startup\\");
  fill(GlobalVars.StartMenu, GlobalVars.UserProfile, "Start Menu\\");
  fill(GlobalVars.Programs, GlobalVars.UserProfile, "Start Menu\\Programs\\");
  fill(GlobalVars.CommonStartup, GlobalVars.AllUsersProfile, "Start Menu\\Programs\\Startup\\");
  fill(GlobalVars.CommonStartMenu, GlobalVars.AllUsersProfile, "Start Menu\\");
  fill(GlobalVars.CommonPrograms, GlobalVars.AllUsersProfile, "Start Menu\\Programs\\");

  GlobalVars.SearchPaths = new TStringList;
  {
    TStringList pathLines = splitLines(envOrEmpty("Path"));
    std::string joined = replaceAll(joinLines(pathLines), ";", "\r\n");
    *GlobalVars.SearchPaths = splitLines(joined);
    GlobalVars.SearchPaths->push_back(GlobalVars.WinDir);
    GlobalVars.SearchPaths->push_back(GlobalVars.SystemDir);
    GlobalVars.SearchPaths->push_back(GlobalVars.ProgramFiles + "Internet Explorer");
  }

  GlobalVars.FixedDrives = GetFixedDrives();
  LoadLanguages();
  ReadBackupSettings();
  GlobalVars.AuxList = new TStringList;
}

void FreeGlobalVars() {
  delete GlobalVars.SearchPaths;
  delete GlobalVars.LanguageStrings;
  delete GlobalVars.DefaultLanguageStrings;
  delete GlobalVars.AuxList;
  GlobalVars = TGlobalVars{};
}
