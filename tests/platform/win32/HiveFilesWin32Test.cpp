// The hive layer's Windows file calls (under Wine): a commit puts a new file in the hive's place
// carrying the old one's file attributes and creation time and leaving nothing beside it; the
// leftovers of a killed run go, one still being written stays; a second process finds the hives
// locked and writes nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/support/FileBytes.h"

namespace {
// The registry layer's roots, before <windows.h> puts its macros in their place.
constexpr RegRoot kUser = HKEY_CURRENT_USER;
constexpr RegRoot kMachine = HKEY_LOCAL_MACHINE;
}  // namespace

#include <windows.h>

namespace {

namespace fs = std::filesystem;

BY_HANDLE_FILE_INFORMATION infoOf(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
  }
  return info;
}

class HiveFilesOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* given = std::getenv("FERROWICK_LOCKED_HIVES")) {
      dir = given;  // the second process of ASecondProcessFindsTheHivesLocked
    } else {
      std::random_device seed;
      for (int tries = 0; dir.empty() && tries < 100; ++tries) {
        const auto candidate = fs::temp_directory_path() / ("hive-win-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) dir = candidate.string();
      }
      ASSERT_FALSE(dir.empty());
      owned = true;
    }
    files = {dir + "\\SOFTWARE", dir + "\\NTUSER.DAT", ""};
    if (owned) {
      reg::HiveRegistry::createEmptyHive(files.software);
      reg::HiveRegistry::createEmptyHive(files.ntuser);
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (owned) fs::remove_all(dir, ec);
  }

  void writeUserValue(reg::HiveRegistry& hives, const std::string& value) {
    TRegistry r(hives);
    r.RootKey = kUser;
    ASSERT_TRUE(r.OpenKey("\\Software\\Vendor", true));
    r.WriteString("v", value);
  }
  std::vector<std::string> others() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name != "SOFTWARE" && name != "NTUSER.DAT") out.push_back(name);
    }
    return out;
  }

  std::string dir;
  bool owned = false;
  reg::HiveFiles files;
};

// Whether this file system keeps a creation time that is set (Wine on a Linux file system does
// not).
bool keepsCreationTimes(const std::string& dir) {
  const std::string probe = dir + "\\probe";
  testsupport::writeFile(probe, "x");
  const HANDLE h = ::CreateFileA(probe.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME set{0x12345678u, 0x01D00000u}, got{};
  const bool kept = h != INVALID_HANDLE_VALUE && ::SetFileTime(h, &set, nullptr, nullptr) &&
                    ::GetFileTime(h, &got, nullptr, nullptr) &&
                    got.dwLowDateTime == set.dwLowDateTime &&
                    got.dwHighDateTime == set.dwHighDateTime;
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  ::DeleteFileA(probe.c_str());
  return kept;
}

TEST_F(HiveFilesOnWindows, ACommitPutsANewFileInPlaceWithTheOldOnesAttributes) {
  const bool creationTimes = keepsCreationTimes(dir);
  ASSERT_TRUE(
      ::SetFileAttributesA(files.ntuser.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const BY_HANDLE_FILE_INFORMATION before = infoOf(files.ntuser);
  {
    reg::HiveRegistry hives(files);
    writeUserValue(hives, "first");
  }
  // (That the new version is a new file, not the old one written in place, is seen from Linux,
  // where Wine's file numbers are the files': tests/platform/unix/WineFolderInstallationTest.cpp.)
  {
    reg::HiveRegistry hives(files);  // a second commit, over the first one's new file
    writeUserValue(hives, "second");
  }
  const BY_HANDLE_FILE_INFORMATION after = infoOf(files.ntuser);
  EXPECT_TRUE(after.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) << after.dwFileAttributes;
  if (creationTimes) {
    EXPECT_EQ(after.ftCreationTime.dwLowDateTime, before.ftCreationTime.dwLowDateTime);
    EXPECT_EQ(after.ftCreationTime.dwHighDateTime, before.ftCreationTime.dwHighDateTime);
  }
  EXPECT_EQ(others(), std::vector<std::string>{});
  reg::HiveRegistry check(files);
  TRegistry r(check);
  r.RootKey = kUser;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Vendor"));
  EXPECT_EQ(r.ReadString("v"), "second");
}

TEST_F(HiveFilesOnWindows, AReadOnlyMarkedHiveIsNotWritten) {
  const std::string bytes = testsupport::readFile(files.ntuser);
  ASSERT_TRUE(::SetFileAttributesA(files.ntuser.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    reg::HiveRegistry hives(files);
    const std::string why = hives.changeRefusal(kUser, "\\Software").english();
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_EQ(hives.changeRefusal(kMachine, "\\SOFTWARE").english(), "") << "the other hive";
  }
  ::SetFileAttributesA(files.ntuser.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(testsupport::readFile(files.ntuser), bytes);
  EXPECT_EQ(others(), std::vector<std::string>{});
}

TEST_F(HiveFilesOnWindows, LeftoversOfAKilledRunGoAndOneBeingWrittenStays) {
  const std::string hiveStart = "regf" + std::string(60, '\0');
  testsupport::writeFile(dir + "\\.NTUSER.DAT.ferrowick-aB3xYz", hiveStart);
  testsupport::writeFile(dir + "\\.NTUSER.DAT.ferrowick-notes1", "the user's own notes");
  testsupport::writeFile(dir + "\\.NTUSER.DAT.ferrowick-cCcCcC", hiveStart);
  // Held open without sharing, as a new version being written is.
  const HANDLE busy = ::CreateFileA((dir + "\\.NTUSER.DAT.ferrowick-cCcCcC").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  {
    reg::HiveRegistry hives(files);
    EXPECT_EQ(hives.leftoversRemoved(), 1u);
  }
  ::CloseHandle(busy);
  EXPECT_FALSE(fs::exists(dir + "\\.NTUSER.DAT.ferrowick-aB3xYz"));
  EXPECT_TRUE(fs::exists(dir + "\\.NTUSER.DAT.ferrowick-notes1"));
  EXPECT_TRUE(fs::exists(dir + "\\.NTUSER.DAT.ferrowick-cCcCcC"));
}

// Runs in the second process only (FERROWICK_LOCKED_HIVES): the hives are another copy's.
TEST_F(HiveFilesOnWindows, SecondProcessOfTheLockTest) {
  if (owned) GTEST_SKIP() << "run by ASecondProcessFindsTheHivesLocked";
  const std::string bytes = testsupport::readFile(files.ntuser);
  reg::HiveRegistry second(files);
  const std::string why = second.changeRefusal(kUser, "\\Software").english();
  EXPECT_NE(why.find("another copy of Ferrowick"), std::string::npos) << why;
  TRegistry r(second);
  r.RootKey = kUser;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Vendor"));
  EXPECT_EQ(r.ReadString("v"), "first");
  EXPECT_EQ(testsupport::readFile(files.ntuser), bytes);
}

TEST_F(HiveFilesOnWindows, ASecondProcessFindsTheHivesLocked) {
  {
    reg::HiveRegistry earlier(files);
    writeUserValue(earlier, "first");
  }
  // Open, not yet written: the folder lock alone keeps the second copy off.
  auto first = std::make_unique<reg::HiveRegistry>(files);
  ASSERT_EQ(first->changeRefusal(kUser, "\\Software").english(), "");
  char exe[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
  ASSERT_TRUE(::SetEnvironmentVariableA("FERROWICK_LOCKED_HIVES", dir.c_str()));
  std::string command =
      std::string("\"") + exe + "\" --gtest_filter=HiveFilesOnWindows.SecondProcessOfTheLockTest";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableA("FERROWICK_LOCKED_HIVES", nullptr);
  ASSERT_TRUE(started);
  ::WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u) << "the second process did not find the hives locked";
  // The lock goes with the registry that took it: a later one may write.
  first.reset();
  reg::HiveRegistry later(files);
  EXPECT_EQ(later.changeRefusal(kUser, "\\Software").english(), "");
}

}  // namespace
