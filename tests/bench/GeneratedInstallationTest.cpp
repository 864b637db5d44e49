// The generated installations of the benchmarks, on a small shape: every hive reads cleanly with
// parsers we did not write, the program finds the installation and its registrations where the
// pages look for them, and the benchmarks' own reader does the same reads as the program.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/hive/HiveReader.h"
#include "bench/installation/LargeInstallation.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveFile.h"
#include "platform/text/CaseFold.h"
#include "tests/bench/StoredOrder.h"
#include "tests/support/HiveCheckers.h"

namespace fs = std::filesystem;

namespace {

// More classes than one subkey list holds (an index list over several), an unregistered helper
// (number 49) and per-user classes (numbers 0, 20, 40).
const benchinstall::Shape kShape{1500, 60, 3};

const std::string kHelpers =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class GeneratedInstallationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string((fs::temp_directory_path() / "generated-installation-XXXXXX").string());
    ASSERT_NE(::mkdtemp(root_->data()), nullptr);
    hives_ = new reg::HiveFiles(benchinstall::writeInstallation(*root_, kShape));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete root_;
    delete hives_;
  }
  static const reg::HiveFiles& hives() { return *hives_; }
  static const std::string& root() { return *root_; }

 private:
  static inline std::string* root_ = nullptr;
  static inline reg::HiveFiles* hives_ = nullptr;
};

// Keys and values as a parser counts them: reglookup lists one per line ("path,KEY,..." for a
// key); the Perl walk ends with "N keys, M values".
std::pair<std::size_t, std::size_t> counted(const testsupport::HiveReading& r) {
  std::size_t keys = 0, values = 0;
  if (r.parser == "reglookup") {
    std::istringstream lines(r.output);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) ++(line.find(",KEY,") != std::string::npos ? keys : values);
  } else if (r.parser == "perl") {
    std::sscanf(r.output.c_str(), "%zu keys, %zu values", &keys, &values);
  }
  return {keys, values};
}

TEST_F(GeneratedInstallationTest, EveryHiveReadsCleanlyWithOutsideParsers) {
  for (const std::string& hive : {hives().software, hives().ntuser, hives().usrclass}) {
    SCOPED_TRACE(hive);
    testsupport::expectReadableByOutsideParsers(hive);
    // Two of them walk the whole tree on their own: they must find the same keys and values.
    std::pair<std::size_t, std::size_t> reglookup, perl;
    for (const auto& r : testsupport::readWithOutsideParsers(hive)) {
      if (r.parser == "reglookup") reglookup = counted(r);
      if (r.parser == "perl") perl = counted(r);
    }
    EXPECT_GT(perl.first, 1u);
    EXPECT_EQ(perl, reglookup);
  }
}

// The writer takes the tree as given: the generator must not name a key twice under one parent.
TEST_F(GeneratedInstallationTest, NoKeyIsNamedTwiceUnderOneParent) {
  for (const std::string& hive : {hives().software, hives().ntuser, hives().usrclass}) {
    SCOPED_TRACE(hive);
    for (const auto& r : testsupport::readWithOutsideParsers(hive)) {
      if (r.parser != "reglookup") continue;
      std::vector<std::string> keys;
      std::istringstream lines(r.output);
      for (std::string line; std::getline(lines, line);) {
        const auto comma = line.find(",KEY,");
        if (comma != std::string::npos) keys.push_back(text::upperCase(line.substr(0, comma)));
      }
      std::sort(keys.begin(), keys.end());
      EXPECT_GT(keys.size(), 1u);
      EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    }
  }
}

TEST_F(GeneratedInstallationTest, EveryClassIsListedThroughTheIndexList) {
  const auto names = testsupport::storedSubkeys(hives().software, "/Classes/CLSID");
  EXPECT_EQ(names.size(), kShape.classes);
  // Stored as Windows keeps them: sorted by upper-case name.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return text::upperCase(a) < text::upperCase(b);
  }));
  EXPECT_NE(std::find(names.begin(), names.end(), benchinstall::classId(kShape.classes - 1)),
            names.end());
}

TEST_F(GeneratedInstallationTest, TheProgramFindsTheInstallationAndItsRegistrations) {
  const auto inst = installation::locate({root(), std::string("User"), {}, {}});
  EXPECT_EQ(fs::path(inst.hives.software), fs::path(hives().software));
  EXPECT_EQ(fs::path(inst.hives.ntuser), fs::path(hives().ntuser));
  EXPECT_EQ(fs::path(inst.hives.usrclass), fs::path(hives().usrclass));

  reg::HiveRegistry backend(hives());
  TRegistry r(backend);
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKey(kHelpers, false));
  EXPECT_EQ(r.GetKeyNames().size(), kShape.helpers);
  r.CloseKey();

  r.RootKey = HKEY_CLASSES_ROOT;
  const std::string machineOnly = benchinstall::helperClass(kShape, 1);
  ASSERT_TRUE(r.OpenKey("\\CLSID\\" + lower(machineOnly) + "\\InprocServer32", false));
  EXPECT_NE(r.ReadString("").find("component"), std::string::npos);
  r.CloseKey();
  // The user's registration of a class wins over the machine's.
  ASSERT_TRUE(r.OpenKey("\\CLSID\\" + benchinstall::helperClass(kShape, 20), false));
  EXPECT_EQ(r.ReadString(""), "Per-user Helper 20");
  r.CloseKey();
  ASSERT_FALSE(benchinstall::helperRegistered(49));
  EXPECT_FALSE(r.OpenKey("\\CLSID\\" + benchinstall::helperClass(kShape, 49), false));

  // A blocked helper object waits in the quarantine area of the user's hive.
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey(
      "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\HKEY_LOCAL_MACHINE", false));
  EXPECT_EQ(r.GetKeyNames().size(), 1u);
  r.CloseKey();
  // The settings the program writes on its first run are there already, so a start writes nothing.
  ASSERT_TRUE(r.OpenKey("\\Software\\Harwenn\\Tollery\\Settings", false));
  EXPECT_EQ(r.ReadInteger("BackupsMax"), 60);
}

// The floor must make the program's reads: the same keys found, the same default values read.
TEST(GeneratedInstallationReader, FindsWhatTheBackendFindsInBothAccessModes) {
  const std::string root =
      (fs::temp_directory_path() / ("generated-reader-" + std::to_string(::getpid()))).string();
  // Large enough that a lookup's binary search reads more cells than any small cache holds.
  const benchinstall::Shape shape = benchinstall::shapeNamed("small");
  const auto hives = benchinstall::writeInstallation(root, shape);
  reg::HiveRegistry backend(hives);
  for (auto access :
       {benchhive::HiveReader::Access::Map, benchhive::HiveReader::Access::ReadPages}) {
    benchhive::HiveReader software(hives.software, access);
    const std::uint32_t helpers = software.open(
        software.root(), "MICROSOFT\\windows\\CurrentVersion\\Explorer\\Browser Helper Objects");
    ASSERT_NE(helpers, reg::hive::kNoCell);
    EXPECT_EQ(software.subkeys(helpers).size(), shape.helpers);
    for (std::size_t i = 0; i < shape.helpers; ++i) {
      const std::string id = benchinstall::helperClass(shape, i);
      SCOPED_TRACE(id);
      const std::uint32_t server =
          software.open(software.root(), "Classes\\CLSID\\" + lower(id) + "\\InprocServer32");
      TRegistry r(backend);
      r.RootKey = HKEY_LOCAL_MACHINE;
      const bool registered =
          r.OpenKey("\\SOFTWARE\\Classes\\CLSID\\" + id + "\\InprocServer32", false);
      ASSERT_EQ(server != reg::hive::kNoCell, registered);
      if (!registered) continue;
      const auto v = software.value(server, "");
      ASSERT_TRUE(v.has_value());
      const auto read = r.ReadRawValue("");
      ASSERT_TRUE(read.has_value());
      const auto decoded = reg::hive::fromHiveData(
          v->type, reinterpret_cast<const char*>(v->data.data()), v->data.size());
      EXPECT_EQ(decoded.type, read->type);
      EXPECT_EQ(decoded.data, read->data);
    }
    EXPECT_EQ(software.open(software.root(), "Classes\\CLSID\\{no such class}"),
              reg::hive::kNoCell);
  }
  fs::remove_all(root);
}

}  // namespace
