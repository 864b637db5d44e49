// The whole-file writer of the program's own files (snapshots, index.ini, settings), each of its
// steps failing on its own: the reason comes back, the file keeps its bytes and mode, and no
// temporary file is left; a folder that cannot be flushed is said over a file that is in place.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/FileBytes.h"
#include "platform/files/WriteSteps.h"
#include "tests/support/FileBytes.h"
#include "tests/support/unix/Privileges.h"

namespace fs = std::filesystem;
using files::WriteStep;

namespace {

class FileBytesSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "file-bytes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    path = dir + "/settings.ini";
    testsupport::writeFile(path, "[old]\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  }
  void TearDown() override {
    files::setStepFault({});
    fs::remove_all(dir);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  mode_t mode() const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  std::string dir, path;
};

TEST_F(FileBytesSteps, EachFailingStepLeavesTheFileAsItWasAndSaysWhy) {
  const struct {
    WriteStep step;
    int error;
  } steps[] = {{WriteStep::Create, EACCES},
               {WriteStep::Write, ENOSPC},
               {WriteStep::Flush, EIO},
               {WriteStep::Place, EXDEV}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::strerror(s.error));
    files::setStepFault([&](WriteStep at, const std::string& p) {
      return at == s.step && p == path ? s.error : 0;
    });
    const std::string why = files::writeFileBytes(path, "[new]\r\n").english();
    EXPECT_NE(why.find(std::strerror(s.error)), std::string::npos) << why;
    EXPECT_EQ(testsupport::readFile(path), "[old]\r\n");
    EXPECT_EQ(mode(), 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"settings.ini"});
  }
  files::setStepFault({});
  EXPECT_EQ(files::writeFileBytes(path, "[new]\r\n").english(), "");
  EXPECT_EQ(testsupport::readFile(path), "[new]\r\n");
  EXPECT_EQ(mode(), 0640u);
}

TEST_F(FileBytesSteps, AFolderThatCannotBeFlushedIsAFailureOverAFileInPlace) {
  files::setStepFault(
      [&](WriteStep at, const std::string&) { return at == WriteStep::FlushFolder ? EIO : 0; });
  const std::string why = files::writeFileBytes(path, "[new]\r\n").english();
  EXPECT_NE(why.find("folder could not be flushed"), std::string::npos) << why;
  EXPECT_NE(why.find(std::strerror(EIO)), std::string::npos) << why;
  EXPECT_EQ(testsupport::readFile(path), "[new]\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"settings.ini"});

  // EINVAL: a file system that keeps no folders to flush.
  files::setStepFault(
      [&](WriteStep at, const std::string&) { return at == WriteStep::FlushFolder ? EINVAL : 0; });
  EXPECT_EQ(files::writeFileBytes(path, "[newer]\r\n").english(), "");
  EXPECT_EQ(testsupport::readFile(path), "[newer]\r\n");
}

TEST_F(FileBytesSteps, AFullDiskLeavesTheFileAsItWas) {
  if (const std::string why = testsupport::whyNoMounts(); !why.empty())
    GTEST_SKIP() << "no small file system to fill here: " << why;
  const std::string small = dir + "/small";
  fs::create_directories(small);
  ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k"), 0) << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string file = small + "/index.ini";
  testsupport::writeFile(file, "[kept]\r\n");
  const std::string why = files::writeFileBytes(file, std::string(64 * 1024, 'x')).english();
  EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
  EXPECT_EQ(testsupport::readFile(file), "[kept]\r\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(small)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"index.ini"});
}

}  // namespace
