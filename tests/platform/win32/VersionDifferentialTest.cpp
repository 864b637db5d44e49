// Our portable PE version reader against the Windows version API, on every file of the Windows
// folders that Wine installs (hundreds of real DLLs and programs, 32-bit and 64-bit) and on our
// built test DLLs: "ProductName" and "CompanyName" must be the same.

#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/export/Utf16.h"
#include "platform/version/PeVersionReader.h"
#include "platform/version/VersionInfo.h"

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      files.push_back(folder + "\\" + found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return files;
}

// True for a 16-bit (NE) module: its version resource has another layout, which only the
// version API reads. No browser add-on is a 16-bit module, so our reader reads PE images only.
bool isSixteenBitModule(const std::vector<std::uint8_t>& data) {
  if (data.size() < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
  const std::size_t at =
      data[0x3C] | (data[0x3D] << 8) | (data[0x3E] << 16) | (std::size_t{data[0x3F]} << 24);
  return at < data.size() - 1 && data[at] == 'N' && data[at + 1] == 'E';
}

// Our reader's text in the ANSI code page, as the 8-bit version API delivers it.
std::string ours(const std::string& path, const char* name) {
  auto data = version::readHostFile(path);
  if (!data) return {};
  return regexport::fromUtf16(version::versionStringFromImage(*data, name));
}

TEST(VersionReaderAgainstVersionApi, SameNamesForEveryInstalledFile) {
  char buffer[MAX_PATH];
  std::vector<std::string> folders;
  if (GetSystemDirectoryA(buffer, MAX_PATH)) folders.push_back(buffer);
  if (GetWindowsDirectoryA(buffer, MAX_PATH)) folders.push_back(buffer);
  // Wine's own folders of Windows binaries, reached through drive Z: (the host's root).
  for (const char* wine :
       {"Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows",
        "Z:\\usr\\lib\\x86_64-linux-gnu\\wine\\x86_64-windows", "Z:\\usr\\lib\\wine\\i386-windows",
        "Z:\\usr\\lib\\wine\\x86_64-windows"})
    folders.push_back(wine);
  folders.push_back(FERROWICK_VERSION_FIXTURES);

  int files = 0, named = 0, sixteenBit = 0;
  std::vector<std::string> differences;
  for (const std::string& folder : folders) {
    for (const std::string& path : filesIn(folder)) {
      if (auto data = version::readHostFile(path); data && isSixteenBitModule(*data)) {
        ++sixteenBit;
        continue;
      }
      ++files;
      for (const char* name : {"ProductName", "CompanyName"}) {
        const std::string api = version::readFileVersionString(path, name);
        const std::string mine = ours(path, name);
        if (!api.empty()) ++named;
        if (api != mine)
          differences.push_back(path + " " + name + ": API \"" + api + "\", ours \"" + mine + "\"");
      }
    }
  }
  std::cout << "compared " << files << " files, " << named << " names found; " << sixteenBit
            << " 16-bit modules left out\n";
  ASSERT_GT(files, 100) << "the Wine folders were not found";
  ASSERT_GT(named, 100) << "no version strings at all: the comparison proves nothing";
  std::string report;
  for (std::size_t i = 0; i < differences.size() && i < 30; ++i) report += differences[i] + "\n";
  EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << report;
}

}  // namespace
