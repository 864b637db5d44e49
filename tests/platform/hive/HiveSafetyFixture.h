#pragma once
// The set-up of the tests of what keeps a hive whole: two fresh empty hives in a folder of their
// own, and the helpers that edit their bytes. Shared by the tests that run everywhere
// (tests/platform/hive/HiveSafetyTest.cpp) and those that need POSIX or outside parsers
// (tests/platform/unix/HiveSafetyPosixTest.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "tests/support/FileBytes.h"

namespace hivesafety {

namespace fs = std::filesystem;
using reg::HiveRegistry;
using reg::RegValue;
using testsupport::le32;
using testsupport::readFile;
using testsupport::setLe32;
using testsupport::writeFile;

inline std::string hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Puts a correct checksum into an edited header, so only the edit is wrong.
inline void reseal(std::string& s) {
  setLe32(s, 0x1FC, reg::hive::baseBlockChecksum(reinterpret_cast<const std::uint8_t*>(s.data())));
}

inline std::string errorOpening(const reg::HiveFiles& files) {
  try {
    HiveRegistry b(files);
  } catch (const reg::RegistryError& e) {
    return e.what();
  }
  return "<opened>";
}

class HiveSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    for (int tries = 0; dir.empty() && tries < 100; ++tries) {
      const auto candidate = fs::temp_directory_path() / ("hive-safety-" + std::to_string(seed()));
      if (fs::create_directory(candidate)) dir = candidate.string();
    }
    ASSERT_FALSE(dir.empty());
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", ""};
    HiveRegistry::createEmptyHive(files.software);
    HiveRegistry::createEmptyHive(files.ntuser);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The user hive after `commits` commits, each of which added a bin to it.
  void growUserHive(int commits) {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    for (int i = 0; i < commits; ++i) {
      ASSERT_TRUE(r.OpenKey("\\Software\\Grown\\K" + std::to_string(i), true));
      r.WriteString("v", std::string(3000, char('a' + i % 26)));
    }
  }

  std::string dir;
  reg::HiveFiles files;
};

// Files in the folder other than the two hives: the temporary files of new versions.
inline std::vector<std::string> othersIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "SOFTWARE" && name != "NTUSER.DAT") out.push_back(name);
  }
  return out;
}

}  // namespace hivesafety
