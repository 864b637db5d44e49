// The files of an installation that malware may have swapped: a named pipe, a device or a link
// leading out of the installation in the place of a hive or of the SYSTEM hive is refused with a
// message that names it, at once and without waiting on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "platform/sysinfo/unix/InstallationCodePage.h"

namespace {

namespace fs = std::filesystem;
using installation::InstallationError;

// What stands in a file's place.
enum class Stand { Fifo, Device, LinkOut, LinkInside };

const char* nameOf(Stand s) {
  switch (s) {
    case Stand::Fifo:
      return "named pipe";
    case Stand::Device:
      return "device";
    case Stand::LinkOut:
      return "link out of the installation";
    case Stand::LinkInside:
      return "link inside the installation";
  }
  return "";
}

// Opens every named pipe below `root` for a moment after `after`, so that a reader that waits on
// one goes on (and the test sees how long it waited) instead of hanging.
class PipeRelease {
 public:
  PipeRelease(std::vector<std::string> pipes, std::chrono::seconds after)
      : thread_([pipes = std::move(pipes), after, this] {
          const auto until = std::chrono::steady_clock::now() + after;
          while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          for (const auto& p : pipes) {
            const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK);  // never waits on Linux
            if (fd >= 0) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              ::close(fd);
            }
          }
        }) {}
  ~PipeRelease() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class InstallationFilesSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ferrowick-hostile-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    root = dir + "/C";
    for (const auto& h : {kSoftware, kNtuser, kUsrclass, kSystem}) hive(root + "/" + h);
    hive(dir + "/outside/HIVE");
  }
  void TearDown() override {
    installation::deactivate();
    fs::remove_all(dir);
  }
  static void hive(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    reg::HiveRegistry::createEmptyHive(path);
  }
  // Puts `stand` in the place of the file `relative`; false when it cannot be made here.
  bool replace(const std::string& relative, Stand stand) {
    const std::string path = root + "/" + relative;
    fs::remove(path);
    switch (stand) {
      case Stand::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
      case Stand::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;  // as /dev/null
      case Stand::LinkOut:
        fs::create_symlink(dir + "/outside/HIVE", path);
        return true;
      case Stand::LinkInside:
        fs::copy_file(dir + "/outside/HIVE",
                      root + "/elsewhere-" + fs::path(path).filename().string(),
                      fs::copy_options::overwrite_existing);
        fs::create_symlink(root + "/elsewhere-" + fs::path(path).filename().string(), path);
        return true;
    }
    return false;
  }
  installation::Settings settings() const {
    return {root, std::string("Tester"), std::nullopt, std::nullopt};
  }

  static constexpr const char* kSoftware = "Windows/System32/config/SOFTWARE";
  static constexpr const char* kSystem = "Windows/System32/config/SYSTEM";
  static constexpr const char* kNtuser = "Users/Tester/NTUSER.DAT";
  static constexpr const char* kUsrclass =
      "Users/Tester/AppData/Local/Microsoft/Windows/UsrClass.dat";
  std::string dir, root;
};

TEST_F(InstallationFilesSafety, APipeADeviceOrALinkOutInAHivesPlaceIsRefusedAtOnce) {
  for (const char* file : {kSoftware, kNtuser, kUsrclass, kSystem}) {
    for (Stand stand : {Stand::Fifo, Stand::Device, Stand::LinkOut, Stand::LinkInside}) {
      SCOPED_TRACE(std::string(file) + " as a " + nameOf(stand));
      if (!replace(file, stand)) {
        std::cout << "skipped: cannot make a " << nameOf(stand) << " here (needs root)\n";
        continue;
      }
      const std::string path = root + "/" + file;
      const auto started = std::chrono::steady_clock::now();
      std::string message = "<no error>";
      {
        PipeRelease release({path}, std::chrono::seconds(5));
        try {
          installation::activate(installation::locate(settings()));
        } catch (const InstallationError& e) {
          message = e.what();
        }
      }
      const auto waited = std::chrono::steady_clock::now() - started;
      EXPECT_LT(waited, std::chrono::seconds(4)) << "waited on " << path;
      if (stand == Stand::LinkInside) {
        // A link that stays inside the installation is the installation's file.
        EXPECT_EQ(message, "<no error>");
      } else {
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(stand == Stand::LinkOut ? "leads out of the Windows installation"
                                                       : "is not a regular file"),
                  std::string::npos)
            << message;
      }
      reg::setActiveBackend(nullptr);
      fs::remove(path);
      hive(path);
    }
  }
  // Nothing was written outside.
  EXPECT_EQ(fs::file_size(dir + "/outside/HIVE"), 8192u);
}

TEST_F(InstallationFilesSafety, TheCodePageReaderNeverWaitsOnSystemNorFollowsItOut) {
  for (Stand stand : {Stand::Fifo, Stand::Device, Stand::LinkOut}) {
    SCOPED_TRACE(nameOf(stand));
    if (!replace(kSystem, stand)) continue;
    const auto started = std::chrono::steady_clock::now();
    unsigned codePage = 0;
    {
      PipeRelease release({root + "/" + kSystem}, std::chrono::seconds(5));
      codePage = sysinfo::installationAnsiCodePage(root);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(codePage, 1252u);
  }
}

TEST_F(InstallationFilesSafety, AProfileFolderThatLeadsOutIsRefused) {
  // The whole profile a link to a folder outside that holds a hive.
  fs::create_directories(dir + "/outside/profile");
  hive(dir + "/outside/profile/NTUSER.DAT");
  fs::remove_all(root + "/Users/Tester");
  fs::create_symlink(dir + "/outside/profile", root + "/Users/Tester");
  std::string message;
  try {
    installation::locate(settings());
  } catch (const InstallationError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("leads out of the Windows installation"), std::string::npos) << message;
}

}  // namespace
