// The Windows program's open dialog on the sample installation, under Wine on a virtual X
// display: the Windows interface test (tests/winui-display/OpenInstallationTest.cpp) picks a copy
// of the sample with Browse, sees its rows, and goes back to this computer's registry. Here it is
// given the sample and must pass, not skip. Skipped where there is no Windows build beside this
// one, no Wine or no xvfb-run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

#if defined(FERROWICK_SAMPLE_DIR) && defined(FERROWICK_WINDOWS_TESTS_DIR)

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(WineOpenInstallationDialog, TheSampleOpenedThroughTheDialogShowsItsRowsAndBackAgain) {
  const fs::path exe = fs::path(FERROWICK_WINDOWS_TESTS_DIR) / "winui_display_tests.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "no Windows build at " << exe;
  if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Wine";
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  std::random_device seed;
  const fs::path scratch = fs::temp_directory_path() / ("wine-dialog-" + std::to_string(seed()));
  fs::create_directories(scratch);
  const fs::path prefix = scratch / "prefix";
  auto wine = [&](const std::string& command) {
    const std::string line = "cd " + shellQuoted(scratch.string()) +
                             " && env WINEPREFIX=" + shellQuoted(prefix.string()) +
                             " WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='"
                             " LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 600 " +
                             command + " >>wine.log 2>&1";
    return std::system(line.c_str());
  };
  ASSERT_EQ(wine("env DISPLAY= wineboot -i"), 0) << "the Wine prefix could not be made";
  // Top-level windows without a window manager, as scripts/wine-prefix.sh sets it.
  wine("env DISPLAY= wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f");
  wine("wineserver -w");
  std::string sample = "Z:" + std::string(FERROWICK_SAMPLE_DIR);
  for (char& c : sample)
    if (c == '/') c = '\\';
  const int rc =
      wine("xvfb-run -a -s '-screen 0 1280x1024x24' env FERROWICK_SAMPLE_INSTALLATION=" +
           shellQuoted(sample) + " bash -c " +
           shellQuoted("wine " + shellQuoted(exe.string()) +
                       " --gtest_color=no --gtest_filter=OpenInstallation.TheSample*; rc=$?; "
                       "wineserver -k; exit $rc"));
  std::ifstream in(scratch / "wine.log");
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  std::error_code ec;
  fs::remove_all(scratch, ec);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
  EXPECT_EQ(log.find("SKIPPED"), std::string::npos) << log;
}

#endif

}  // namespace
