// ferrowick-report.exe of the Windows build with --root on a folder, under Wine: it reports a copy
// of the sample installation as the Linux program does (the header's program, time and the
// installation's path aside, each in its system's spelling), in every form, and changes no byte
// of it. Skipped where there is no Windows build beside this one or no Wine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#if defined(FERROWICK_SAMPLE_DIR) && defined(FERROWICK_WINDOWS_REPORT_PROGRAM) && \
    defined(FERROWICK_REPORT_PROGRAM)

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readAll(e.path());
  return files;
}

// The lines of a report with line ends as Linux writes them, the lines naming the program's
// version, the time and the installation's path taken out, and the path in the rest written as
// `root` stands for it.
std::vector<std::string> comparable(std::string text, const std::string& root,
                                    const std::string& windowsRoot) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Program version:", 0) == 0 || line.rfind("Time (UTC):", 0) == 0 ||
        line.rfind("Installation:", 0) == 0)
      continue;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{windowsRoot, "<root>"}, {root, "<root>"}})
      for (std::size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += to.size())
        line.replace(at, from.size(), to);
    lines.push_back(line);
  }
  return lines;
}

// JSON Lines: each row's object without the time and the program's version (which every line
// carries), the installation's path as "<root>".
std::vector<std::string> comparableRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line == "\r") continue;
    auto row = nlohmann::json::parse(line);
    row.erase("time");
    row.erase("program_version");
    row["installation"]["root"] = "<root>";
    rows.push_back(row.dump());
  }
  return rows;
}

// Compares line by line, so that a difference is shown as the one line it is.
void expectSameLines(const std::vector<std::string>& got,
                     const std::vector<std::string>& expected) {
  EXPECT_GT(expected.size(), 20u);
  EXPECT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
    EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

class WindowsReportFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(FERROWICK_WINDOWS_REPORT_PROGRAM))
      GTEST_SKIP() << "no Windows build of ferrowick-report";
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Wine";
    std::random_device seed;
    scratch_ = fs::temp_directory_path() / ("wine-report-" + std::to_string(seed()));
    fs::create_directories(scratch_);
    root_ = scratch_ / "disk";
    fs::copy(FERROWICK_SAMPLE_DIR, root_, fs::copy_options::recursive);
    windowsRoot_ = "Z:" + root_.string();
    for (char& c : windowsRoot_)
      if (c == '/') c = '\\';
    prefix_ = scratch_ / "prefix";
    ASSERT_EQ(run("wineboot -i"), 0) << "the Wine prefix could not be made";
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    run("wineserver -k");
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  int run(const std::string& command) {
    const std::string line = "cd " + shellQuoted(scratch_.string()) +
                             " && env WINEPREFIX=" + shellQuoted(prefix_.string()) +
                             " WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
                             " DISPLAY= LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 600 " +
                             command + " 2>>errors.log";
    return std::system(line.c_str());
  }
  // The report in `format` by both programs.
  std::pair<std::string, std::string> reports(const std::string& format) {
    const fs::path windows = scratch_ / ("windows." + format),
                   linux = scratch_ / ("linux." + format);
    EXPECT_EQ(run("wine " + shellQuoted(FERROWICK_WINDOWS_REPORT_PROGRAM) + " --root " +
                  shellQuoted(windowsRoot_) + " --format " + format + " > " +
                  shellQuoted(windows.string())),
              0)
        << readAll(scratch_ / "errors.log");
    EXPECT_EQ(std::system((std::string(FERROWICK_REPORT_PROGRAM) + " --root " +
                           shellQuoted(root_.string()) + " --format " + format + " > " +
                           shellQuoted(linux.string()))
                              .c_str()),
              0);
    return {readAll(linux), readAll(windows)};
  }

  fs::path scratch_, root_, prefix_;
  std::string windowsRoot_;
};

TEST_F(WindowsReportFolder, ReportsTheFolderAsTheLinuxProgramDoes) {
  const auto before = contents(root_);
  for (const std::string format : {"text", "csv"}) {
    SCOPED_TRACE(format);
    const auto [linux, windows] = reports(format);
    ASSERT_FALSE(linux.empty());
    expectSameLines(comparable(windows, root_.string(), windowsRoot_),
                    comparable(linux, root_.string(), windowsRoot_));
  }
  const auto [linux, windows] = reports("jsonl");
  expectSameLines(comparableRows(windows), comparableRows(linux));
  EXPECT_TRUE(contents(root_) == before) << "a file of the installation changed";
}

#endif

}  // namespace
