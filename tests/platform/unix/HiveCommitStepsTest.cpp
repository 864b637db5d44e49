// Each step of a commit failing on its own: the change is refused with an error naming the file,
// the file keeps its bytes, another reader sees the old value, nothing is left beside it, and
// once the step works again the next change is written. Where the new version cannot trade names
// with the old one, a folder that cannot be flushed is reported over a change that was made.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveReplace.h"
#include "platform/registry/unix/HiveReadBack.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/unix/Privileges.h"

namespace fs = std::filesystem;
using files::WriteStep;
using reg::HiveRegistry;
using testsupport::readFile;

namespace {

class CommitSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "commit-steps-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", ""};
    HiveRegistry::createEmptyHive(files.software);
    HiveRegistry::createEmptyHive(files.ntuser);
    user = reg::hive::realPath(files.ntuser);
  }
  void TearDown() override {
    files::setStepFault({});
    fs::remove_all(dir);
  }

  // Fails these steps of the user hive's commits with their errors, `times` times (0: always).
  void plant(std::map<WriteStep, int> faults, int times = 0) {
    auto left = std::make_shared<std::atomic<int>>(times);
    files::setStepFault([=, target = user](WriteStep at, const std::string& path) {
      const auto it = faults.find(at);
      if (it == faults.end() || path != target) return 0;
      if (times == 0) return it->second;
      return (*left)-- > 0 ? it->second : 0;
    });
  }
  std::string valueSeenAfresh(const std::string& name) {
    HiveRegistry other(files);
    TRegistry o(other);
    o.RootKey = HKEY_CURRENT_USER;
    if (!o.OpenKeyReadOnly("\\Software\\Keep")) return "<no key>";
    return o.ValueExists(name) ? o.ReadString(name) : "<none>";
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The value "v" under Software\Keep written through `b`.
  static void writeValue(HiveRegistry& b, const std::string& value) {
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
    r.WriteString("v", value);
  }
  // A change through `b` fails with an error naming the user hive and saying `says`.
  void expectChangeFails(HiveRegistry& b, const std::string& says) {
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Keep", false));
    try {
      r.WriteString("v", "new");
      ADD_FAILURE() << "the failed commit was reported as success";
    } catch (const reg::RegistryError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(files.ntuser), std::string::npos) << message;
      EXPECT_NE(message.find(says), std::string::npos) << message;
    }
  }
  // The user hive holds `before`, is read so elsewhere, and nothing lies beside the hives.
  void expectHiveKept(const std::string& before, const std::vector<std::string>& entries) {
    EXPECT_EQ(readFile(files.ntuser), before);
    EXPECT_EQ(valueSeenAfresh("v"), "old");
    EXPECT_EQ(folderEntries(), entries) << "something was left beside the hive";
  }

  std::string dir;
  std::string user;
  reg::HiveFiles files;
};

struct StepCase {
  const char* name;
  std::map<WriteStep, int> faults;
  int error;                   // the one the message gives
  const char* says = nullptr;  // or what it says instead
};

const StepCase kSteps[] = {
    {"creating the new version", {{WriteStep::Create, ENOSPC}}, ENOSPC},
    {"copying the old version into it", {{WriteStep::Copy, ENOSPC}}, ENOSPC},
    {"writing the changes into it", {{WriteStep::Write, ENOSPC}}, ENOSPC},
    {"reading it back with hivex", {{WriteStep::Verify, EIO}}, 0, "did not read back as a hive"},
    {"flushing it to the disk", {{WriteStep::Flush, EIO}}, EIO},
    {"putting it in the file's place", {{WriteStep::Place, EBUSY}}, EBUSY},
    {"putting it in place, the temporary file gone", {{WriteStep::Place, ENOENT}}, ENOENT},
    {"renaming it over the file, where names cannot be traded",
     {{WriteStep::Trade, EINVAL}, {WriteStep::Place, EXDEV}},
     EXDEV},
    {"flushing the folder after it took the file's place", {{WriteStep::FlushFolder, EIO}}, EIO},
};

TEST_F(CommitSteps, EachFailingStepRefusesTheChangeAndKeepsTheFile) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    HiveRegistry b(files);
    writeValue(b, "old");
    const std::string before = readFile(files.ntuser);
    const auto entries = folderEntries();

    plant(c.faults);
    expectChangeFails(b, c.says ? c.says : std::strerror(c.error));
    expectHiveKept(before, entries);
    // This registry reads what the file holds.
    TRegistry now(b);
    now.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(now.OpenKeyReadOnly("\\Software\\Keep"));
    EXPECT_EQ(now.ReadString("v"), "old");

    // The step works again: the next change is written, and reads elsewhere.
    files::setStepFault({});
    ASSERT_TRUE(now.OpenKey("\\Software\\Keep", false));
    now.WriteString("v", "later");
    EXPECT_EQ(valueSeenAfresh("v"), "later");
    testsupport::expectReadableByOutsideParsers(files.ntuser);
    now.WriteString("v", "old");
  }
}

// Ways the new version can be damaged so that hivex does not open it: each at its file offset.
struct Damage {
  const char* what;
  std::size_t at;
  std::string bytes;
};
const Damage kDamages[] = {
    {"the base block's signature", 0, "rekf"},
    {"the first hive bin's signature", 0x1000, "hbim"},
    {"the root key's offset, beyond the bins", 0x24, std::string("\xF0\xFF\xFF\x7F", 4)},
};

// The new version damaged after it is written, just before hivex reads it back (in its own
// process): the change is refused, and the old version stays in place whole.
TEST_F(CommitSteps, ANewVersionThatHivexCannotOpenNeverTakesTheOldOnesPlace) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
    r.WriteString("v", "old");
    const std::string before = readFile(files.ntuser);
    const auto entries = folderEntries();

    auto damaged = std::make_shared<std::vector<std::string>>();
    files::setStepFault([=, folder = dir, target = user](WriteStep at, const std::string& path) {
      if (at != WriteStep::Verify || path != target) return 0;
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename();
        if (name.rfind(".NTUSER.DAT", 0) != 0) continue;
        std::string bytes = readFile(e.path());
        bytes.replace(d.at, d.bytes.size(), d.bytes);
        testsupport::writeFile(e.path(), bytes);  // in place: the same file the commit holds
        damaged->push_back(name);
      }
      return 0;
    });
    try {
      r.WriteString("v", "new");
      ADD_FAILURE() << "a new version hivex cannot open was taken";
    } catch (const reg::RegistryError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(files.ntuser), std::string::npos) << message;
      EXPECT_NE(message.find("did not read back as a hive"), std::string::npos) << message;
    }
    files::setStepFault({});
    EXPECT_EQ(damaged->size(), 1u) << "the new version was not found beside the hive";
    EXPECT_EQ(readFile(files.ntuser), before);
    EXPECT_EQ(valueSeenAfresh("v"), "old");
    EXPECT_EQ(folderEntries(), entries) << "something was left beside the hive";
    testsupport::expectReadableByOutsideParsers(files.ntuser);

    TRegistry now(b);
    now.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(now.OpenKey("\\Software\\Keep", false));
    now.WriteString("v", "later");
    EXPECT_EQ(valueSeenAfresh("v"), "later");
    now.WriteString("v", "old");
  }
}

// The read-back gives hivex's own verdict, whether it reads in a child process or here.
TEST_F(CommitSteps, TheReadBackIsHivexsVerdict) {
  const std::string sound = readFile(files.ntuser);
  EXPECT_TRUE(reg::hive::readsBackWithHivex(files.ntuser));
  EXPECT_TRUE(reg::hive::readsWithHivexHere(files.ntuser));
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    std::string bytes = sound;
    bytes.replace(d.at, d.bytes.size(), d.bytes);
    const std::string copy = dir + "/damaged";
    testsupport::writeFile(copy, bytes);
    EXPECT_FALSE(reg::hive::readsBackWithHivex(copy));
    EXPECT_FALSE(reg::hive::readsWithHivexHere(copy));
  }
  EXPECT_FALSE(reg::hive::readsBackWithHivex(dir + "/missing"));
}

// The read-back's process keeps none of the program's descriptors: a lock the program holds is
// not held on by it (were the program killed during a read-back, the installation would stay
// locked until hivex was done). Its file here is a pipe, so that it waits in hivex until the
// test opens its other end.
TEST_F(CommitSteps, TheReadBackProcessHoldsNoLockOfTheProgram) {
  const std::string lockFile = dir + "/lock", pipe = dir + "/pipe";
  const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> answered{false}, reads{true};
  std::thread readBack([&] {
    reads = reg::hive::readsBackWithHivex(pipe);
    answered = true;
  });
  // Once the child is there, the lock goes with the program's only descriptor, unless the child
  // kept one.
  const auto childThere = [] {
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
      std::ifstream children(task.path() / "children");
      pid_t pid = 0;
      if (children >> pid) return true;
    }
    return false;
  };
  for (int i = 0; i < 200 && !childThere(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(childThere()) << "no read-back process";
  ::close(lock);
  bool lockable = false;
  for (int i = 0; i < 200 && !lockable; ++i) {
    const int again = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    lockable = again >= 0 && ::flock(again, LOCK_EX | LOCK_NB) == 0;
    if (again >= 0) ::close(again);
    if (!lockable) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(lockable) << "the read-back's process holds the lock";
  EXPECT_FALSE(answered) << "the read-back did not wait on the pipe";
  // Opening the other end lets the child's open return; closing it gives the child an empty file.
  // Nothing is written: the child may read the pipe's size as 0 and close it before any write,
  // which would end the test with SIGPIPE.
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ::close(writer);
  readBack.join();
  EXPECT_FALSE(reads);
}

TEST_F(CommitSteps, AStepThatFailsOnceFailsOnlyThatCommit) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
  plant({{WriteStep::Place, EBUSY}}, 1);
  EXPECT_THROW(r.WriteString("v", "first"), reg::RegistryError);
  writeValue(b, "second");
  EXPECT_EQ(valueSeenAfresh("v"), "second");
}

TEST_F(CommitSteps, WithoutTradingNamesAFolderThatCannotBeFlushedIsReportedOverAChangeMade) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Keep", true));
  r.WriteString("v", "old");

  // The file system cannot trade names: the new version is renamed over the old one.
  files::setStepFault(
      [&](WriteStep at, const std::string&) { return at == WriteStep::Trade ? EINVAL : 0; });
  r.WriteString("v", "renamed");
  EXPECT_EQ(valueSeenAfresh("v"), "renamed");

  // Then a folder that cannot be flushed can no longer be undone: said, not hidden.
  files::setStepFault([&](WriteStep at, const std::string&) {
    return at == WriteStep::Trade ? EINVAL : at == WriteStep::FlushFolder ? EIO : 0;
  });
  try {
    r.WriteString("v", "new");
    ADD_FAILURE() << "a folder that was not flushed went unsaid";
  } catch (const reg::RegistryError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(files.ntuser), std::string::npos) << message;
    EXPECT_NE(message.find("was written, but its folder could not be flushed"), std::string::npos)
        << message;
  }
  files::setStepFault({});
  EXPECT_EQ(valueSeenAfresh("v"), "new");
  EXPECT_EQ(r.ReadString("v"), "new");
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

TEST_F(CommitSteps, AFolderThatCannotBeFlushedAtAllIsNoFailure) {
  // EINVAL: the file system keeps no folders to flush; the rename is all there is.
  files::setStepFault(
      [&](WriteStep at, const std::string&) { return at == WriteStep::FlushFolder ? EINVAL : 0; });
  HiveRegistry b(files);
  writeValue(b, "made");
  EXPECT_EQ(valueSeenAfresh("v"), "made");
}

TEST_F(CommitSteps, ANewHiveThatCannotBePutInPlaceIsNotMade) {
  const std::string path = dir + "/UsrClass.dat";
  files::setStepFault(
      [&](WriteStep at, const std::string&) { return at == WriteStep::Place ? EROFS : 0; });
  try {
    HiveRegistry::createEmptyHive(path);
    ADD_FAILURE() << "created " << path;
  } catch (const reg::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
}

// ---- The same failures, for real ---------------------------------------------------------------

// What really stops the new version from taking the file's place: set up on the registry about to
// commit (empty when done, else why it cannot be here), and undone.
struct RenameStop {
  const char* name;
  int error;  // the one the message gives
  bool mounts;
  std::function<std::string(HiveRegistry&, const reg::HiveFiles&, testsupport::TestMount&)> stop;
  std::function<std::string(HiveRegistry&, testsupport::TestMount&)> undo;
};

const RenameStop kRenameStops[] = {
    // Another program removes the new version just before it would take the file's place.
    {"the new version removed before the rename", ENOENT, false,
     [](HiveRegistry& b, const reg::HiveFiles&, testsupport::TestMount&) {
       b.setCommitHook(
           [](const std::string& temp, const std::string&) { return ::unlink(temp.c_str()) == 0; });
       return std::string();
     },
     [](HiveRegistry& b, testsupport::TestMount&) {
       b.setCommitHook({});
       return std::string();
     }},
    // The file bound over itself: the same file at the same place, which nothing may be renamed
    // over while it is mounted.
    {"the hive a busy mount point", EBUSY, true,
     [](HiveRegistry&, const reg::HiveFiles& files, testsupport::TestMount& mount) {
       return mount.bind(files.ntuser, files.ntuser);
     },
     [](HiveRegistry&, testsupport::TestMount& mount) { return mount.unmount(); }},
};

TEST_F(CommitSteps, WhatReallyStopsTheRenameFailsTheCommitAndKeepsTheFile) {
  const std::string noMounts = testsupport::whyNoMounts();
  for (const RenameStop& c : kRenameStops) {
    SCOPED_TRACE(c.name);
    if (c.mounts && !noMounts.empty()) {
      std::printf("not tried here (%s): no mounts: %s\n", c.name, noMounts.c_str());
      continue;
    }
    HiveRegistry b(files);
    writeValue(b, "old");
    const std::string before = readFile(files.ntuser);
    testsupport::TestMount mount;
    ASSERT_EQ(c.stop(b, files, mount), "");
    expectChangeFails(b, std::strerror(c.error));
    expectHiveKept(before, {"NTUSER.DAT", "SOFTWARE"});
    ASSERT_EQ(c.undo(b, mount), "");
    EXPECT_EQ(readFile(files.ntuser), before);
    // This registry reads what the file holds, and writes the next change.
    TRegistry now(b);
    now.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(now.OpenKey("\\Software\\Keep", false));
    EXPECT_EQ(now.ReadString("v"), "old");
    now.WriteString("v", "later");
    EXPECT_EQ(valueSeenAfresh("v"), "later");
  }
}

// As root: real mounts that stop a step a test cannot stop otherwise.
class CommitOnMounts : public CommitSteps {
 protected:
  void SetUp() override {
    CommitSteps::SetUp();
    if (const std::string why = testsupport::whyNoMounts(); !why.empty())
      GTEST_SKIP() << "no mounts here: " << why;
  }
};

// What leaves a hive read-only, checked where it holds (in this process or in a child that
// dropped a capability): the refusal names the file and `reason`, no change can begin, and the
// machine's hive (when it is writable) is not concerned. Empty when so, else what was found.
std::string refusedFor(const reg::HiveFiles& files, const std::string& reason,
                       bool machineWritable = true) {
  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
  if (why.find(files.ntuser) == std::string::npos || why.find(reason) == std::string::npos)
    return "the refusal: " + why;
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  if (r.OpenKey("\\Software\\Keep", true)) return "a change began";
  if (const std::string other = b.changeRefusal(HKEY_LOCAL_MACHINE, "\\SOFTWARE").english();
      machineWritable && !other.empty())
    return "the machine's hive was refused too: " + other;
  return {};
}

TEST_F(CommitSteps, ANewVersionThatCannotKeepTheOwnerLeavesTheHiveReadOnlyAndSaysWhy) {
  plant({{WriteStep::Keep, EPERM}});
  const std::string before = readFile(files.ntuser);
  EXPECT_EQ(refusedFor(files, "owner and group could not be kept"), "");
  EXPECT_EQ(readFile(files.ntuser), before);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
}

TEST_F(CommitSteps, AnOwnerThatCannotBeKeptForRealLeavesTheHiveReadOnlyAndSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the hive another owner";
  ASSERT_EQ(::chown(files.ntuser.c_str(), 65534, 65534), 0);
  const std::string before = readFile(files.ntuser);
  // Root without CAP_CHOWN can write the file but cannot give a new one its owner.
  EXPECT_TRUE(testsupport::inProcessWithout({CAP_CHOWN}, [&] {
    const std::string wrong = refusedFor(files, "owner and group could not be kept");
    if (!wrong.empty()) std::fprintf(stderr, "%s\n", wrong.c_str());
    return wrong.empty();
  }));
  EXPECT_EQ(readFile(files.ntuser), before);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
  struct stat st {};
  ASSERT_EQ(::stat(files.ntuser.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
}

TEST_F(CommitOnMounts, HivesOnAReadOnlyVolumeOpenReadOnlyAndSayWhy) {
  fs::create_directories(dir + "/view");
  testsupport::TestMount mount;
  ASSERT_EQ(mount.bind(dir, dir + "/view"), "");
  ASSERT_EQ(mount.setReadOnly(true), "");
  const reg::HiveFiles seen{dir + "/view/SOFTWARE", dir + "/view/NTUSER.DAT", ""};
  const std::string before = readFile(files.ntuser);
  EXPECT_EQ(refusedFor(seen, "read-only file system", false), "");
  EXPECT_EQ(readFile(files.ntuser), before);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE", "view"}));
}

}  // namespace
