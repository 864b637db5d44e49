// Reading the files the version reader is pointed at: only regular files, and only up to a size.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/version/PeVersionReader.h"

namespace {

class HostFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ferrowick-hostfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    return dir_ + "/" + name;
  }
  std::string dir_;
};

TEST_F(HostFile, ReadsARegularFileWithinTheLimit) {
  const std::string path = write("a.bin", std::string("MZ\0\x01", 4));
  auto data = version::readHostFile(path, 4);
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, (std::vector<std::uint8_t>{'M', 'Z', 0, 1}));
  EXPECT_FALSE(version::readHostFile(path, 3)) << "larger than the limit";
}

TEST_F(HostFile, RefusesWhatIsNoRegularFile) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe nobody writes to would block; the reader must not even try.
  EXPECT_FALSE(version::readHostFile(fifo));
  EXPECT_FALSE(version::readHostFile(dir_));
  EXPECT_FALSE(version::readHostFile(dir_ + "/missing.dll"));
  EXPECT_EQ(version::versionStringOfHostFile(fifo, "ProductName"), "");
  EXPECT_EQ(version::versionStringOfHostFile(write("text.dll", "not a PE file"), "ProductName"),
            "");
}

}  // namespace
