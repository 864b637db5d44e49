// write-hives: writes registry text in regedit's format into the hive files of a Windows
// installation tree, through the program's own hive backend. Missing hives are created empty.
//
//   write-hives <installation root> <user name> [file.reg ...]   (standard input without files)
//
// Understood: "[ROOT\path]" (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT or their
// short forms), "[-ROOT\path]" to delete a key, and value lines @="text", "name"="text",
// "name"=dword:0000000a, "name"=hex:01,02 and "name"=hex(N):... (N the value type in hex);
// "name"=- deletes a value. Lines starting with ";" and the header line are skipped.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"

namespace fs = std::filesystem;

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

RegRoot rootOf(const std::string& name) {
  if (name == "HKEY_LOCAL_MACHINE" || name == "HKLM") return HKEY_LOCAL_MACHINE;
  if (name == "HKEY_CURRENT_USER" || name == "HKCU") return HKEY_CURRENT_USER;
  if (name == "HKEY_CLASSES_ROOT" || name == "HKCR") return HKEY_CLASSES_ROOT;
  throw Failure("unknown root \"" + name + "\"");
}

// A quoted string starting at `pos` (at the opening quote); `pos` ends after the closing quote.
std::string quoted(const std::string& line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') throw Failure("expected a quoted text");
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '\\' && pos + 1 < line.size()) {
      out += line[++pos];
    } else if (c == '"') {
      ++pos;
      return out;
    } else {
      out += c;
    }
  }
  throw Failure("unterminated quoted text");
}

std::vector<std::uint8_t> hexBytes(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == ',') {
      if (!digits.empty())
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  if (!digits.empty()) out.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
  return out;
}

void applyRegText(std::istream& in, const std::string& source) {
  TRegistry reg;
  bool haveKey = false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line.rfind("Windows Registry Editor", 0) == 0) continue;
    try {
      if (line[0] == '[') {
        auto end = line.rfind(']');
        if (end == std::string::npos) throw Failure("missing ]");
        std::string full = line.substr(1, end - 1);
        bool remove = !full.empty() && full[0] == '-';
        if (remove) full.erase(0, 1);
        auto slash = full.find('\\');
        reg.CloseKey();
        reg.RootKey = rootOf(full.substr(0, slash));
        std::string path = slash == std::string::npos ? "\\" : full.substr(slash);
        if (remove) {
          reg.DeleteKey(path);
          haveKey = false;
        } else {
          if (!reg.OpenKey(path, true)) throw Failure("cannot create the key");
          haveKey = true;
        }
        continue;
      }
      if (!haveKey) throw Failure("value outside a key");
      std::size_t pos = 0;
      std::string name;
      if (line[0] == '@') {
        pos = 1;
      } else {
        name = quoted(line, pos);
      }
      if (pos >= line.size() || line[pos] != '=') throw Failure("expected =");
      std::string data = line.substr(pos + 1);
      if (data == "-") {
        reg.DeleteValue(name);
      } else if (!data.empty() && data[0] == '"') {
        std::size_t p = 0;
        reg.WriteString(name, quoted(data, p));
      } else if (data.rfind("dword:", 0) == 0) {
        reg.WriteInteger(name, static_cast<int>(std::stoul(data.substr(6), nullptr, 16)));
      } else if (data.rfind("hex", 0) == 0) {
        reg::RegValue v;
        v.type = REG_BINARY;
        auto colon = data.find(':');
        if (colon == std::string::npos) throw Failure("expected hex:");
        if (data[3] == '(')
          v.type = static_cast<std::uint32_t>(std::stoul(data.substr(4), nullptr, 16));
        v.data = hexBytes(data.substr(colon + 1));
        reg.WriteRawValue(name, v);
      } else {
        throw Failure("unknown value data");
      }
    } catch (const std::exception& e) {
      throw Failure(source + ":" + std::to_string(number) + ": " + e.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <installation root> <user name> [file.reg ...]\n", argv[0]);
    return 2;
  }
  try {
    const fs::path root = argv[1];
    const fs::path profile = root / "Users" / argv[2];
    reg::HiveFiles hives{(root / "Windows/System32/config/SOFTWARE").string(),
                         (profile / "NTUSER.DAT").string(),
                         (profile / "AppData/Local/Microsoft/Windows/UsrClass.dat").string()};
    for (const std::string& h : {hives.software, hives.ntuser, hives.usrclass}) {
      fs::create_directories(fs::path(h).parent_path());
      if (!fs::exists(h)) reg::HiveRegistry::createEmptyHive(h);
    }
    auto backend = std::make_shared<reg::HiveRegistry>(hives);
    reg::setActiveBackend(backend);
    {
      reg::BatchScope batch(*backend);
      if (argc == 3) {
        applyRegText(std::cin, "<stdin>");
      } else {
        for (int i = 3; i < argc; ++i) {
          std::ifstream in(argv[i]);
          if (!in) throw Failure(std::string("cannot read ") + argv[i]);
          applyRegText(in, argv[i]);
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write-hives: %s\n", e.what());
    return 1;
  }
  return 0;
}
