// Recovering a dirty hive from its transaction logs: both log formats, the order of .LOG1 and
// .LOG2, and every way a log can fail to apply (damaged, cut off, of another hive, stale).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImage.h"
#include "platform/registry/hive/HiveLogs.h"
#include "platform/registry/hive/Marvin32.h"
#include "tests/support/HiveLogWriter.h"

namespace {

using namespace reg::hive;
using testsupport::Bytes;

TEST(Marvin32, MatchesThePublishedTestVectors) {
  const std::uint64_t seed = 0x004FB61A001BDBCCULL;
  const struct {
    Bytes data;
    std::uint64_t hash;
  } cases[] = {
      {{}, 0x30ED35C100CD3C7DULL},
      {{0xAF}, 0x48E73FC77D75DDC1ULL},
      {{0xE7, 0x0F}, 0xB5F6E1FC485DBFF8ULL},
      {{0x37, 0xF4, 0x95}, 0xF0B07C789B8CF7E8ULL},
      {{0x86, 0x42, 0xDC, 0x59}, 0x7008F2E87E9CF556ULL},
      {{0x15, 0x3F, 0xB7, 0x98, 0x26}, 0xE6C08C6DA2AFA997ULL},
      {{0x09, 0x32, 0xE6, 0x24, 0x6C, 0x47}, 0x6F04BF1A5EA24060ULL},
      {{0xAB, 0x42, 0x7E, 0xA8, 0xD1, 0x0F, 0xC7}, 0xE11847E4F0678C41ULL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(marvin32(seed, c.data.data(), c.data.size()), c.hash) << c.data.size() << " bytes";
}

reg::RegValue text(const std::string& s) {
  Bytes b;
  for (char c : s) {
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
  }
  b.push_back(0);
  b.push_back(0);
  return {1, b};
}

// Three versions of one hive, each the one before with more in it (the third also larger).
struct Versions {
  Bytes a, b, c;
  Versions() {
    ImageKey software{"Software", {}, {{"Old", text("one")}}};
    a = hiveImage(ImageKey{"ROOT", {software}});
    software.subkeys.push_back({"Added", {}, {{"First", text("two")}}});
    b = hiveImage(ImageKey{"ROOT", {software}});
    for (int i = 0; i < 300; ++i)
      software.subkeys.push_back(
          {"Grown" + std::to_string(i), {}, {{"V", text(std::string(64, 'x'))}}});
    c = hiveImage(ImageKey{"ROOT", {software}});
  }
};

// The hive bins data of an image, which is what recovery must give back byte for byte.
Bytes bins(const Bytes& image) {
  return Bytes(image.begin() + kBaseBlockSize, image.end());
}

Recovery recover(const Bytes& primary, const std::vector<LogFile>& logs) {
  return recoverHive(primary.data(), primary.size(), logs);
}

// A dirty primary at sequence 10 (its write of 11 never finished).
Bytes dirty(const Bytes& hive) {
  return testsupport::dirtyPrimary(hive, 11, 10);
}

TEST(HiveLogs, ACleanHiveIgnoresItsLogs) {
  Versions v;
  const Bytes log =
      testsupport::newFormatLog(v.a, 10,
                                {testsupport::logEntry(10, v.c.size() - kBaseBlockSize,
                                                       testsupport::changedPages(v.a, v.c))});
  const Recovery r = recover(testsupport::dirtyPrimary(v.a, 10, 10), {{"H.LOG1", log}});
  EXPECT_EQ(r.outcome, Recovery::Clean);
  EXPECT_TRUE(r.image.empty());
}

TEST(HiveLogs, NewerFormatAppliesItsEntriesInSequence) {
  Versions v;
  const auto length = [](const Bytes& h) {
    return static_cast<std::uint32_t>(h.size() - kBaseBlockSize);
  };
  const Bytes e1 = testsupport::logEntry(10, length(v.b), testsupport::changedPages(v.a, v.b));
  const Bytes e2 = testsupport::logEntry(11, length(v.c), testsupport::changedPages(v.b, v.c), 1);
  const Bytes primary = dirty(v.a);
  const Recovery r =
      recover(primary, {{"H.LOG1", testsupport::newFormatLog(v.a, 10, {e1, e2})}, {"H.LOG2", {}}});
  ASSERT_EQ(r.outcome, Recovery::Recovered) << r.reason;
  EXPECT_EQ(r.from, "H.LOG1");
  EXPECT_EQ(r.applied, 2u);
  EXPECT_TRUE(r.stoppedAt.empty());
  EXPECT_EQ(bins(r.image), bins(v.c));
  // A clean hive of the last entry's sequence number, with a sound header and sound cells.
  EXPECT_EQ(get32(r.image.data() + base::Sequence1), 11u);
  EXPECT_EQ(get32(r.image.data() + base::Sequence2), 11u);
  EXPECT_EQ(get32(r.image.data() + base::Length), length(v.c));
  EXPECT_EQ(baseBlockChecksum(r.image.data()), get32(r.image.data() + base::Checksum));
  EXPECT_EQ(get32(r.image.data() + 0x90) & 1u, 1u);  // the flag of the last entry
  EXPECT_EQ(checkCells(Image{r.image.data(), r.image.size()}, get32(r.image.data() + base::Root)),
            std::nullopt);
}

TEST(HiveLogs, EntriesSplitOverBothLogsAreAppliedInEitherPlacement) {
  Versions v;
  const auto length = [](const Bytes& h) {
    return static_cast<std::uint32_t>(h.size() - kBaseBlockSize);
  };
  const Bytes first = testsupport::newFormatLog(
      v.a, 10, {testsupport::logEntry(10, length(v.b), testsupport::changedPages(v.a, v.b))});
  const Bytes second = testsupport::newFormatLog(
      v.a, 11, {testsupport::logEntry(11, length(v.c), testsupport::changedPages(v.b, v.c))});
  for (bool firstIsLog1 : {true, false}) {
    const std::vector<LogFile> logs =
        firstIsLog1 ? std::vector<LogFile>{{"H.LOG1", first}, {"H.LOG2", second}}
                    : std::vector<LogFile>{{"H.LOG1", second}, {"H.LOG2", first}};
    const Recovery r = recover(dirty(v.a), logs);
    ASSERT_EQ(r.outcome, Recovery::Recovered) << r.reason;
    EXPECT_EQ(r.applied, 2u);
    EXPECT_EQ(bins(r.image), bins(v.c));
    EXPECT_EQ(r.from, firstIsLog1 ? "H.LOG1, H.LOG2" : "H.LOG2, H.LOG1");
  }
}

TEST(HiveLogs, RecoveryStopsAtTheFirstEntryThatDoesNotCheckOut) {
  Versions v;
  const auto length = [](const Bytes& h) {
    return static_cast<std::uint32_t>(h.size() - kBaseBlockSize);
  };
  const Bytes e1 = testsupport::logEntry(10, length(v.b), testsupport::changedPages(v.a, v.b));
  Bytes e2 = testsupport::logEntry(11, length(v.c), testsupport::changedPages(v.b, v.c));
  Bytes e3 = testsupport::logEntry(12, length(v.c), testsupport::changedPages(v.c, v.c));
  struct Case {
    const char* what;
    Bytes log;
    const char* says;
  };
  Bytes changedPage = e2;
  changedPage[e2.size() - 100] ^= 0x01;  // a byte of a page
  Bytes badHeader = e2;
  badHeader[16] ^= 0x10;  // the hive length: the second hash no longer matches
  Bytes cut = testsupport::newFormatLog(v.a, 10, {e1, e2});
  cut.resize(cut.size() - 512);  // the second entry's last sector never reached the disk
  Bytes gap = testsupport::newFormatLog(v.a, 10, {e1, e3});  // 11 is missing
  const Case cases[] = {
      {"a page changed", testsupport::newFormatLog(v.a, 10, {e1, changedPage}), "hash"},
      {"its header changed", testsupport::newFormatLog(v.a, 10, {e1, badHeader}), "hash"},
      {"cut off", cut, "cut off"},
      {"out of sequence", gap, ""},
  };
  for (const Case& c : cases) {
    const Recovery r = recover(dirty(v.a), {{"H.LOG1", c.log}});
    ASSERT_EQ(r.outcome, Recovery::Recovered) << c.what << ": " << r.reason;
    EXPECT_EQ(r.applied, 1u) << c.what;
    EXPECT_EQ(bins(r.image), bins(v.b)) << c.what;
    EXPECT_EQ(get32(r.image.data() + base::Sequence1), 10u) << c.what;
    if (*c.says) {
      EXPECT_NE(r.stoppedAt.english().find(c.says), std::string::npos)
          << c.what << ": " << r.stoppedAt.english();
    }
  }
}

TEST(HiveLogs, ALogThatDoesNotApplyLeavesTheHiveUnrecovered) {
  Versions v;
  const auto length = [](const Bytes& h) {
    return static_cast<std::uint32_t>(h.size() - kBaseBlockSize);
  };
  const Bytes entry = testsupport::logEntry(10, length(v.c), testsupport::changedPages(v.a, v.c));
  Bytes otherHive = v.a;
  const char name[] = {'O', 0, 'T', 0, 'H', 0, 'E', 0, 'R', 0};
  std::memcpy(otherHive.data() + 0x30, name, sizeof name);
  Bytes damagedHeader = testsupport::newFormatLog(v.a, 10, {entry});
  damagedHeader[0x40] ^= 1;  // checksum no longer matches
  Bytes firstCut = testsupport::newFormatLog(v.a, 10, {entry});
  firstCut.resize(512 + 1024);
  struct Case {
    const char* what;
    Bytes log;
    const char* says;
  };
  const Case cases[] = {
      {"another hive's", testsupport::newFormatLog(otherHive, 10, {entry}), "another hive"},
      {"damaged header", damagedHeader, "checksum"},
      {"stale", testsupport::newFormatLog(v.a, 9, {testsupport::logEntry(9, length(v.c), {})}),
       "older than the hive"},
      {"first entry cut off", firstCut, "cut off"},
      {"not a log", Bytes(4096, 0x41), "not a transaction log"},
  };
  for (const Case& c : cases) {
    const Recovery r = recover(dirty(v.a), {{"H.LOG1", c.log}});
    EXPECT_EQ(r.outcome, Recovery::NotApplied) << c.what;
    EXPECT_NE(r.reason.english().find(c.says), std::string::npos)
        << c.what << ": " << r.reason.english();
    EXPECT_NE(r.reason.english().find("H.LOG1"), std::string::npos)
        << c.what << ": " << r.reason.english();
  }
  EXPECT_EQ(recover(dirty(v.a), {}).outcome, Recovery::NotApplied);
}

TEST(HiveLogs, OlderFormatAppliesTheNewerOfTwoMatchingLogs) {
  Versions v;
  const Bytes primary = dirty(v.a);
  const Bytes toB = testsupport::oldFormatLog(v.a, v.b, 10, primary);
  const Bytes toC = testsupport::oldFormatLog(v.a, v.c, 11, primary);
  for (bool newerFirst : {true, false}) {
    const std::vector<LogFile> logs = newerFirst
                                          ? std::vector<LogFile>{{"H.LOG1", toC}, {"H.LOG2", toB}}
                                          : std::vector<LogFile>{{"H.LOG1", toB}, {"H.LOG2", toC}};
    const Recovery r = recover(primary, logs);
    ASSERT_EQ(r.outcome, Recovery::Recovered) << r.reason;
    EXPECT_EQ(r.from, newerFirst ? "H.LOG1" : "H.LOG2");
    EXPECT_EQ(bins(r.image), bins(v.c));
    EXPECT_EQ(get32(r.image.data() + base::Sequence1), get32(r.image.data() + base::Sequence2));
  }
}

TEST(HiveLogs, OlderFormatLogsOfAnotherTimeOrCutOffDoNotApply) {
  Versions v;
  const Bytes primary = dirty(v.a);
  Bytes otherTime = testsupport::oldFormatLog(v.a, v.c, 11, v.c);  // stamped as another write
  put32(otherTime.data() + base::Stamp, get32(primary.data() + base::Stamp) + 1);
  put32(otherTime.data() + base::Checksum, baseBlockChecksum(otherTime.data()));
  Bytes cut = testsupport::oldFormatLog(v.a, v.c, 11, primary);
  cut.resize(cut.size() - 512);
  Bytes halfWritten = testsupport::logBaseBlock(v.a, 1, 12, 11);
  for (const auto& [what, log, says] : std::vector<std::tuple<std::string, Bytes, std::string>>{
           {"another time", otherTime, "another time"},
           {"cut off", cut, "cut off"},
           {"half written", halfWritten, "sequence numbers differ"}}) {
    const Recovery r = recover(primary, {{"H.LOG", log}});
    EXPECT_EQ(r.outcome, Recovery::NotApplied) << what;
    EXPECT_NE(r.reason.english().find(says), std::string::npos)
        << what << ": " << r.reason.english();
  }
}

}  // namespace
