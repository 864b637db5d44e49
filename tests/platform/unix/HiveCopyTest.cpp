// The copy that becomes a hive's next version, made on a thread of its own: whole and exact over
// many parts, gone when it is dropped (also half-way), and emptied when it cannot be finished.
#include "platform/registry/hive/HiveCopy.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/FileBytes.h"
#include "tests/support/unix/Privileges.h"

namespace fs = std::filesystem;
using reg::hive::HiveCopy;

namespace {

class HiveCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "hive-copy-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    path = dir + "/SOFTWARE";
  }
  void TearDown() override { fs::remove_all(dir); }

  // A file of `size` random bytes at `path`, opened for reading.
  int source(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    testsupport::writeFile(path, bytes);
    contents = bytes;
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  std::vector<std::string> temporaries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "SOFTWARE") out.push_back(e.path().string());
    return out;
  }

  std::string dir, path, contents;
};

TEST_F(HiveCopyTest, TheCopyIsTheFileByteForByteWhateverItsSize) {
  // Less than a part, exactly parts, and parts and a bit (the last quarter left for the flush).
  for (std::size_t size : {std::size_t(4096), std::size_t(16) << 20, (std::size_t(21) << 20) + 8}) {
    SCOPED_TRACE(size);
    const int from = source(size);
    ASSERT_GE(from, 0);
    {
      HiveCopy copy(path, from, size);
      ASSERT_EQ(copy.finish(), 0);
      ASSERT_EQ(copy.finish(), 0) << "asked again";
      EXPECT_EQ(testsupport::readFile(copy.file().tempPath()), contents);
      ASSERT_EQ(temporaries(), std::vector<std::string>{copy.file().tempPath()});
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << "dropped, it is removed";
    EXPECT_EQ(testsupport::readFile(path), contents) << "the file itself is untouched";
    ::close(from);
  }
}

TEST_F(HiveCopyTest, ACopyDroppedHalfWayStopsAndIsRemoved) {
  const std::size_t size = std::size_t(24) << 20;
  const int from = source(size);
  ASSERT_GE(from, 0);
  { HiveCopy copy(path, from, size); }  // dropped at once, while it copies
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  ::close(from);
}

TEST_F(HiveCopyTest, ACopyThatCannotBeFinishedSaysWhyAndKeepsNoSpace) {
  // A pipe cannot be read at offsets: the copy fails at its first part.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ASSERT_EQ(::write(pipe[1], "regf", 4), 4);
  HiveCopy copy(path, pipe[0], std::size_t(1) << 20);
  EXPECT_NE(copy.finish(), 0);
  EXPECT_EQ(fs::file_size(copy.file().tempPath()), 0u);
  ::close(pipe[0]);
  ::close(pipe[1]);

  // A file shorter than it was said to be: the part past its end cannot be copied.
  const int from = source(4096);
  HiveCopy shorter(path, from, std::size_t(9) << 20);
  EXPECT_EQ(shorter.finish(), EIO);
  EXPECT_EQ(fs::file_size(shorter.file().tempPath()), 0u);
  ::close(from);
}

// Whether every extent of the file is shared with another file (false when none is mapped).
bool allExtentsShared(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr unsigned kExtents = 64;
  std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buffer.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  const bool mapped = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents > 0;
  ::close(fd);
  bool shared = mapped;
  for (unsigned i = 0; mapped && i < map->fm_mapped_extents; ++i)
    shared = shared && (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED);
  return shared;
}

// Where the file system shares extents, the copy is a clone: the same bytes, no blocks of its own.
TEST_F(HiveCopyTest, OnAFileSystemThatSharesExtentsTheCopySharesTheFilesBlocks) {
  const std::string why = testsupport::whyNoMounts();
  if (!why.empty()) GTEST_SKIP() << "no mounts here: " << why;
  fs::create_directory(dir + "/xfs");
  testsupport::TestMount mount;
  if (const std::string failed = mount.xfs(dir + "/xfs.img", dir + "/xfs"); !failed.empty())
    GTEST_SKIP() << "no XFS file system here: " << failed;
  path = dir + "/xfs/SOFTWARE";
  const std::size_t size = (std::size_t(20) << 20) + 4096;
  const int from = source(size);
  ASSERT_GE(from, 0);
  ASSERT_EQ(::fsync(from), 0);
  {
    HiveCopy copy(path, from, size);
    ASSERT_EQ(copy.finish(), 0);
    EXPECT_EQ(testsupport::readFile(copy.file().tempPath()), contents);
    EXPECT_TRUE(allExtentsShared(copy.file().tempPath()));
  }
  EXPECT_EQ(testsupport::readFile(path), contents) << "the file itself is untouched";
  ::close(from);
  EXPECT_EQ(mount.unmount(), "");
}

}  // namespace
