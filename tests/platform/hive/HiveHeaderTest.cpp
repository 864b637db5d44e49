// The header check on both systems: a hive Windows did not finish writing names the logs beside
// it, which the platform's file lookup finds; a file shorter than its header says is refused.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveHeader.h"
#include "platform/registry/hive/HiveImage.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;
using reg::hive::HeaderCheck;

namespace {

// A hive of a few bins: a key with a value of 20,000 bytes.
std::string sampleHive() {
  const reg::RegValue blob{REG_BINARY, std::vector<std::uint8_t>(20000, 7)};
  const auto image =
      reg::hive::hiveImage(reg::hive::ImageKey{"ROOT", {{"Software", {}, {{"blob", blob}}}}});
  return std::string(image.begin(), image.end());
}

void reseal(std::string& s) {
  testsupport::setLe32(
      s, reg::hive::base::Checksum,
      reg::hive::baseBlockChecksum(reinterpret_cast<const std::uint8_t*>(s.data())));
}

HeaderCheck checkFile(const std::string& path) {
  const std::string s = testsupport::readFile(path);
  return reg::hive::checkHeader(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), path);
}

class HiveHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ferrowick-header-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    hive_ = (dir_ / "NTUSER.DAT").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string hive_;
};

TEST_F(HiveHeader, ASoundHiveIsSound) {
  testsupport::writeFile(hive_, sampleHive());
  const HeaderCheck c = checkFile(hive_);
  EXPECT_EQ(c.verdict, HeaderCheck::Sound) << c.reason;
  EXPECT_EQ(c.minor, 5u);
}

TEST_F(HiveHeader, AnUnfinishedWriteNamesTheLogsBesideTheHive) {
  std::string s = sampleHive();
  testsupport::setLe32(s, reg::hive::base::Sequence1,
                       testsupport::le32(s, reg::hive::base::Sequence2) + 1);
  reseal(s);
  testsupport::writeFile(hive_, s);

  HeaderCheck c = checkFile(hive_);
  EXPECT_EQ(c.verdict, HeaderCheck::ReadOnly);
  EXPECT_NE(c.reason.english().find("none are beside it"), std::string::npos) << c.reason.english();

  testsupport::writeFile(hive_ + ".LOG1", "logged changes");
  testsupport::writeFile(hive_ + ".LOG2", "");
  fs::create_directories(hive_ + ".LOG");  // a folder is no log
  c = checkFile(hive_);
  EXPECT_EQ(c.verdict, HeaderCheck::ReadOnly);
  EXPECT_NE(c.reason.english().find("(NTUSER.DAT.LOG1, NTUSER.DAT.LOG2)"), std::string::npos)
      << c.reason.english();
}

TEST_F(HiveHeader, AFileCutOffIsRefused) {
  std::string s = sampleHive();
  ASSERT_GT(s.size(), 3 * reg::hive::kBinAlignment);
  s.resize(s.size() - reg::hive::kBinAlignment / 2);
  testsupport::writeFile(hive_, s);
  const HeaderCheck c = checkFile(hive_);
  EXPECT_EQ(c.verdict, HeaderCheck::Refused);
  EXPECT_NE(c.reason.english().find("cut off"), std::string::npos) << c.reason.english();
}

}  // namespace
