// Every message the layers below the front ends give comes from the language file: the IDs named
// in MessageIds.h all have their English in english.lng, and no English sentence is written as a
// string in the sources that build messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = FERROWICK_SOURCE_DIR;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The string literals of a C++ source, comments left out.
std::vector<std::pair<int, std::string>> literals(const std::string& code) {
  std::vector<std::pair<int, std::string>> out;
  int line = 1;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      while (i < code.size() && code[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      for (i += 2; i + 1 < code.size() && !(code[i] == '*' && code[i + 1] == '/'); ++i)
        if (code[i] == '\n') ++line;
      ++i;
    } else if (c == '\'') {
      for (++i; i < code.size() && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
    } else if (c == '"') {
      std::string text;
      for (++i; i < code.size() && code[i] != '"'; ++i) {
        if (code[i] == '\\') ++i;
        text += code[i];
      }
      out.emplace_back(line, text);
    }
  }
  return out;
}

// Three words in a row: a sentence (or part of one) for a reader, not a name or a format.
bool sentence(const std::string& text) {
  static const std::regex words("[A-Za-z']+ [A-Za-z']+ [A-Za-z']+");
  return std::regex_search(text, words);
}

TEST(MessageSources, EveryNamedIdHasItsEnglishText) {
  const std::string ids = readAll(kSource + "/platform/messages/MessageIds.h");
  const std::regex named("inline constexpr Id (\\w+)\\{(\\d+)\\};");
  std::set<int> seen;
  int count = 0;
  for (auto it = std::sregex_iterator(ids.begin(), ids.end(), named); it != std::sregex_iterator();
       ++it) {
    const int number = std::stoi((*it)[2]);
    ++count;
    EXPECT_TRUE(seen.insert(number).second) << (*it)[1] << " shares its ID " << number;
    EXPECT_NE(msg::englishTemplate(number), "") << (*it)[1] << " (" << number << ") has no text";
  }
  EXPECT_GT(count, 0) << "no IDs found in MessageIds.h";
}

TEST(MessageSources, NoEnglishSentenceIsWrittenInTheCodeThatBuildsMessages) {
  // The folders and files whose code builds what the user is told through messages: the
  // registry, the installation and the files around it, the transfer, the error paths of the
  // program and its start-up.
  const std::vector<std::string> places = {
      "platform/registry",
      "platform/messages",
      "platform/installation",
      "platform/files",
      "platform/ini",
      "pages/transfer.cpp",
      "pages/AddonPage.cpp",
      "restore/RestoreCommands.cpp",
      "program/ErrorGuard.cpp",
      "app/program.cpp",
      "app/main.cpp",
      "winui/program.cpp",
      "winui/LiveRegistry.cpp",
      "report/ReportCommand.cpp",
      "report/WindowReport.cpp",
      "report/win32/ReportSourceWin32.cpp",
      "report/FolderSource.cpp",
  };
  std::vector<fs::path> sources;
  for (const std::string& place : places) {
    const fs::path path = kSource + "/" + place;
    ASSERT_TRUE(fs::exists(path)) << place;
    if (fs::is_regular_file(path))
      sources.push_back(path);
    else
      for (const auto& entry : fs::recursive_directory_iterator(path)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".cpp" || ext == ".h") sources.push_back(entry.path());
      }
  }
  for (const fs::path& source : sources)
    for (const auto& [line, text] : literals(readAll(source)))
      EXPECT_FALSE(sentence(text))
          << fs::relative(source, kSource).string() << ":" << line << ": \"" << text
          << "\" belongs in english.lng with an ID of its own";
  EXPECT_GT(sources.size(), places.size());
}

TEST(MessageSources, TheCheckFindsASentenceAndPassesOverNamesAndComments) {
  const auto found = [](const std::string& code) {
    for (const auto& [line, text] : literals(code))
      if (sentence(text)) return true;
    return false;
  };
  EXPECT_TRUE(found("throw Error(\"The file cannot be read\");"));
  EXPECT_TRUE(found("x = std::string(\"is not a \\\"hive\\\" file\");"));
  EXPECT_FALSE(found("// \"a sentence in a comment\"\nopen(\"system.ntfs_acl\");"));
  EXPECT_FALSE(found("/* \"one more sentence here\" */ f(\"/proc/self/fd/\", 'a', '\"');"));
}

}  // namespace
