// Hives that Windows did not finish writing, opened with their transaction logs: the pages list
// what the logs recovered, a change writes the recovered hive plus the change as a clean file
// that outside parsers read, the logs are left as they were, and a commit killed at any moment
// leaves either the old primary (still recoverable) or the new clean hive.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveFormat.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/HiveLogWriter.h"

namespace fs = std::filesystem;
using reg::HiveRegistry;
using testsupport::Bytes;

namespace {

Bytes bytesOf(const std::string& path) {
  const std::string s = testsupport::readFile(path);
  return Bytes(s.begin(), s.end());
}
void put(const std::string& path, const Bytes& b) {
  testsupport::writeFile(path, std::string(b.begin(), b.end()));
}
std::uint32_t sequenceOf(const Bytes& hive) {
  return reg::hive::get32(hive.data() + reg::hive::base::Sequence1);
}
std::uint32_t length(const Bytes& hive) {
  return reg::hive::get32(hive.data() + reg::hive::base::Length);
}

class HiveRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "hive-recovery-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    files = {dir + "/SOFTWARE", dir + "/NTUSER.DAT", ""};
    HiveRegistry::createEmptyHive(files.software);
    HiveRegistry::createEmptyHive(files.ntuser);
    // Three versions of the user hive as Windows would have written them one after the other.
    write("\\Software\\Vendor", "kept", "as the primary holds it");
    v1 = bytesOf(files.ntuser);
    write("\\Software\\Adware", "Added", "by the first logged change");
    v2 = bytesOf(files.ntuser);
    write("\\Software\\Vendor", "kept", "changed by the second logged change");
    v3 = bytesOf(files.ntuser);
    // The primary as the hard switch-off left it: the first version, a write begun.
    s = sequenceOf(v1);
    primary = testsupport::dirtyPrimary(v1, s + 1, s);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& key, const std::string& name, const std::string& value) {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteString(name, value);
  }
  // The newer-format log of the two logged changes.
  Bytes newerLog() const {
    return testsupport::newFormatLog(
        v1, s + 1,
        {testsupport::logEntry(s + 1, length(v2), testsupport::changedPages(v1, v2)),
         testsupport::logEntry(s + 2, length(v3), testsupport::changedPages(v2, v3))});
  }
  std::string read(HiveRegistry& b, const std::string& key, const std::string& name) {
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    if (!r.OpenKeyReadOnly(key)) return "<no key>";
    return r.ValueExists(name) ? r.ReadString(name) : "<no value>";
  }

  std::string dir;
  reg::HiveFiles files;
  Bytes v1, v2, v3, primary;
  std::uint32_t s = 0;
};

TEST_F(HiveRecovery, EitherLogFormatIsReadAsWindowsWouldAndTheHiveCanBeChanged) {
  const struct {
    const char* format;
    Bytes log;
  } cases[] = {{"newer", newerLog()}, {"older", testsupport::oldFormatLog(v1, v3, s + 2, primary)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    put(files.ntuser, primary);
    put(files.ntuser + ".LOG1", c.log);
    put(files.ntuser + ".LOG2", {});
    {
      HiveRegistry b(files);
      EXPECT_EQ(b.recoveredHives(), std::vector<std::string>{"NTUSER.DAT (NTUSER.DAT.LOG1)"});
      EXPECT_EQ(read(b, "\\Software\\Vendor", "kept"), "changed by the second logged change");
      EXPECT_EQ(read(b, "\\Software\\Adware", "Added"), "by the first logged change");
      EXPECT_EQ(bytesOf(files.ntuser), primary) << "reading wrote the primary";
      EXPECT_EQ(b.changeRefusal(HKEY_CURRENT_USER, "\\Software\\Vendor").english(), "");
      TRegistry r(b);
      r.RootKey = HKEY_CURRENT_USER;
      ASSERT_TRUE(r.OpenKey("\\Software\\Vendor", true));
      r.WriteString("blocked", "by the user");
      EXPECT_TRUE(b.recoveredHives().empty()) << "after the commit the file holds it all";
    }
    // A clean hive: equal sequence numbers past every logged entry, so that Windows' loader
    // finds it not dirty and ignores the logs, which are left as they were.
    const Bytes written = bytesOf(files.ntuser);
    EXPECT_EQ(reg::hive::get32(written.data() + reg::hive::base::Sequence1),
              reg::hive::get32(written.data() + reg::hive::base::Sequence2));
    EXPECT_GT(sequenceOf(written), s + 2);
    EXPECT_EQ(bytesOf(files.ntuser + ".LOG1"), c.log);
    testsupport::expectReadableByOutsideParsers(files.ntuser);
    EXPECT_EQ(testsupport::stringValueByOutsideParsers(files.ntuser, "Software\\Vendor", "kept"),
              "changed by the second logged change");
    EXPECT_EQ(testsupport::stringValueByOutsideParsers(files.ntuser, "Software\\Vendor", "blocked"),
              "by the user");
    EXPECT_EQ(testsupport::stringValueByOutsideParsers(files.ntuser, "Software\\Adware", "Added"),
              "by the first logged change");
    HiveRegistry again(files);
    EXPECT_TRUE(again.recoveredHives().empty());
    EXPECT_EQ(read(again, "\\Software\\Vendor", "blocked"), "by the user");
  }
}

TEST_F(HiveRecovery, ALogThatDoesNotApplyLeavesTheHiveReadOnlyWithTheReason) {
  Bytes otherHive = v1;
  otherHive[0x30] = 'X';  // another file name in the header
  Bytes cut = newerLog();
  cut.resize(512 + 256);
  const struct {
    const char* what;
    Bytes log;
    const char* says;
  } cases[] = {
      {"another hive's", testsupport::newFormatLog(otherHive, s + 1, {}), "another hive"},
      {"cut off", cut, "cut off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(files.ntuser, primary);
    put(files.ntuser + ".LOG1", c.log);
    HiveRegistry b(files);
    EXPECT_TRUE(b.recoveredHives().empty());
    EXPECT_EQ(read(b, "\\Software\\Vendor", "kept"), "as the primary holds it");
    const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software\\Vendor").english();
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(bytesOf(files.ntuser), primary);
  }
}

TEST_F(HiveRecovery, ALinkedLogIsNotFollowed) {
  put(files.ntuser, primary);
  put(dir + "/elsewhere.LOG1", newerLog());
  fs::create_symlink(dir + "/elsewhere.LOG1", files.ntuser + ".LOG1");
  HiveRegistry b(files);
  EXPECT_TRUE(b.recoveredHives().empty());
  EXPECT_NE(b.changeRefusal(HKEY_CURRENT_USER, "\\Software")
                .english()
                .find("NTUSER.DAT.LOG1 is not a regular file"),
            std::string::npos);
}

TEST_F(HiveRecovery, ACommitKilledAtAnyMomentLeavesTheOldPrimaryOrTheNewCleanHive) {
  const Bytes log = newerLog();
  // How long a whole run of the child takes here, so that the kills fall all across it.
  const auto runChild = [&] {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    if (r.OpenKey("\\Software\\Vendor", true)) r.WriteString("blocked", "by the user");
    ::_exit(0);
  };
  put(files.ntuser, primary);
  put(files.ntuser + ".LOG1", log);
  timespec begin{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &begin);
  const pid_t timed = ::fork();
  ASSERT_GE(timed, 0);
  if (timed == 0) runChild();
  int timedStatus = 0;
  ::waitpid(timed, &timedStatus, 0);
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  const long whole = (end.tv_sec - begin.tv_sec) * 1000000000L + (end.tv_nsec - begin.tv_nsec);
  int old = 0, fresh = 0;
  for (int round = 0; round < 24; ++round) {
    put(files.ntuser, primary);
    put(files.ntuser + ".LOG1", log);
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(".NTUSER", 0) == 0) fs::remove(e.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) runChild();
    const long at = whole * round / 20;  // from the start to a little past the end
    const timespec pause{at / 1000000000L, at % 1000000000L};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const Bytes now = bytesOf(files.ntuser);
    if (now == primary) {
      ++old;
      HiveRegistry b(files);  // still recoverable from its logs
      EXPECT_EQ(b.recoveredHives().size(), 1u) << "round " << round;
      EXPECT_EQ(read(b, "\\Software\\Vendor", "kept"), "changed by the second logged change");
    } else {
      ++fresh;
      EXPECT_EQ(reg::hive::get32(now.data() + reg::hive::base::Sequence1),
                reg::hive::get32(now.data() + reg::hive::base::Sequence2))
          << "round " << round;
      HiveRegistry b(files);
      EXPECT_TRUE(b.recoveredHives().empty());
      EXPECT_EQ(read(b, "\\Software\\Vendor", "blocked"), "by the user") << "round " << round;
      EXPECT_EQ(read(b, "\\Software\\Adware", "Added"), "by the first logged change");
    }
  }
  EXPECT_EQ(old + fresh, 24);
  std::printf("killed commits: %d left the old primary, %d the new hive\n", old, fresh);
}

}  // namespace
