// The transfer under failure and against hostile trees: a refused or failing write at any point
// leaves the source as it was and reports the copy incomplete; deep trees and huge values neither
// crash nor hang.

#include <gtest/gtest.h>

#include <map>

#include "pages/transfer.h"
#include "platform/text/CaseFold.h"
#include "tests/pages/TransferTestTree.h"

using namespace transfertest;

namespace {

const std::string kClsid = "{1E2B3C4D-0000-4A5B-9C8D-112233445566}";
const std::string kBrowserKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\" + kClsid;
const std::string kQuarantine = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos";
const std::string kBlockedKey = kQuarantine + "\\HKEY_LOCAL_MACHINE\\" + kClsid;

// A helper object's registration with keys on three levels and values of every common kind.
const std::vector<Entry> kRegistration = {
    {"", "", sz(REG_SZ, "Example Helper")},
    {"", "NoExplorer", reg::dwordValue(1)},
    {"", "Flags", raw(REG_BINARY, {1, 0, 0, 0, 0xFF})},
    {"Settings", "Path", sz(REG_EXPAND_SZ, "%ProgramFiles%\\Example\\helper.dll")},
    {"Settings", "Sites", multi({"a.example", "b.example"})},
    {"Settings", "Installed", raw(REG_QWORD, {0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0x9D, 0x01})},
    {"Settings", "Empty", raw(REG_BINARY, {})},
    {"Settings\\Cache", "", raw(REG_NONE, {})},
    {"Settings\\Cache", "Blob", raw(0x4001u, std::vector<std::uint8_t>(64, 0x5A))},
    {"Implemented Categories\\{00021493-0000-0000-C000-000000000046}", "", {}},
    {"Empty", "", {}},
    {"", "Version", sz(REG_SZ, "1.2.3")},
};

// Keys and values without regard to their enumeration order.
using Contents = std::map<std::string, std::map<std::string, reg::RegValue>>;
Contents contents(const std::optional<TreeDump>& dump) {
  Contents c;
  if (!dump) return c;
  for (const auto& k : *dump) {
    auto& values = c[text::upperCase(k.path)];
    for (const auto& [name, v] : k.values) values[text::upperCase(name)] = v;
  }
  return c;
}

enum class Failure { RefuseOnce, RefuseFromThen, ThrowOnce };
enum class Destination { Fresh, QuarantineHoldsOthers, OlderCopy };

struct FailureCase {
  const char* name;
  Failure failure;
  Destination destination;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class TransferFailure : public TransferOnMemory, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void prepare() {
    SetUp();
    build(*memory, HKEY_LOCAL_MACHINE, kBrowserKey, kRegistration);
    switch (GetParam().destination) {
      case Destination::Fresh:
        break;
      case Destination::QuarantineHoldsOthers:
        build(*memory, HKEY_CURRENT_USER, kQuarantine + "\\HKEY_LOCAL_MACHINE\\{OTHER}",
              {{"", "", sz(REG_SZ, "Other")}});
        break;
      case Destination::OlderCopy:
        build(*memory, HKEY_CURRENT_USER, kBlockedKey,
              {{"", "NoExplorer", reg::dwordValue(0)},
               {"Settings", "Path", sz(REG_SZ, "old.dll")},
               {"Empty", "", {}}});
        break;
    }
  }
  bool block() {
    return CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                           kBrowserKey, kBlockedKey);
  }
};

TEST_P(TransferFailure, AFailureAtAnyChangeLeavesTheSourceAndIsReported) {
  prepare();
  const auto source = dump(HKEY_LOCAL_MACHINE, kBrowserKey);
  ASSERT_TRUE(source);

  int changes = 0;
  memory->setChangeHook([&] { return ++changes > 0; });
  ASSERT_TRUE(block()) << "without a failure the copy is complete";
  ASSERT_GT(changes, 0);
  const int total = changes;

  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("failing change " + std::to_string(k) + " of " + std::to_string(total));
    prepare();
    int seen = 0;
    Failure failure = GetParam().failure;
    memory->setChangeHook([&, k, failure] {
      ++seen;
      if (failure == Failure::RefuseFromThen) return seen < k;
      if (seen != k) return true;
      if (failure == Failure::ThrowOnce)
        throw reg::RegistryError(msg::Message::value("injected failure"));
      return false;
    });
    EXPECT_FALSE(block());
    EXPECT_EQ(dump(HKEY_LOCAL_MACHINE, kBrowserKey), source);

    // Acting on the row again carries the registration over the partial copy.
    memory->setChangeHook(nullptr);
    EXPECT_TRUE(block());
    auto arrived = contents(dump(HKEY_CURRENT_USER, kBlockedKey));
    for (const auto& [path, values] : contents(source)) {
      ASSERT_TRUE(arrived.count(path)) << path;
      for (const auto& [name, v] : values) EXPECT_EQ(arrived[path][name], v) << path << "|" << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TransferFailure,
    ::testing::Values(
        FailureCase{"RefuseOnce", Failure::RefuseOnce, Destination::Fresh},
        FailureCase{"RefuseFromThen", Failure::RefuseFromThen, Destination::Fresh},
        FailureCase{"ThrowOnce", Failure::ThrowOnce, Destination::Fresh},
        FailureCase{"RefuseOnceBesideOthers", Failure::RefuseOnce,
                    Destination::QuarantineHoldsOthers},
        FailureCase{"RefuseOnceOverOlderCopy", Failure::RefuseOnce, Destination::OlderCopy},
        FailureCase{"ThrowOnceOverOlderCopy", Failure::ThrowOnce, Destination::OlderCopy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferOnMemory, AFailedSingleValueCopyIsReported) {
  auto prepare = [&] {
    SetUp();
    build(*memory, HKEY_CURRENT_USER, "\\Software\\Toolbar", {{"", kClsid, sz(REG_SZ, "Bar")}});
  };
  // Five keys of the destination path to create, then the value to write.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    prepare();
    memory->setChangeHook([k, seen = 0]() mutable { return ++seen != k; });
    EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_CURRENT_USER,
                                         HKEY_CURRENT_USER, "\\Software\\Toolbar", kQuarantine,
                                         kClsid));
    EXPECT_EQ(memory->openKey(HKEY_CURRENT_USER, "\\Software\\Toolbar", false)->readValue(kClsid),
              sz(REG_SZ, "Bar"));
  }
  prepare();
  EXPECT_TRUE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                                      "\\Software\\Toolbar", kQuarantine, kClsid));
}

// ---- Depth --------------------------------------------------------------------------------------

// A chain of `levels` keys named "k" below Software\Deep (which is the first of them), with a
// value at the top, at the 100th level and at the bottom.
void buildChain(reg::RegistryBackend& backend, int levels) {
  std::string path = "Software\\Deep";
  for (int i = 1; i <= levels; ++i) {
    if (i > 1) path += "\\k";
    if (i == 1 || i == 100 || i == levels) {
      auto key = backend.openKey(HKEY_CURRENT_USER, path, true);
      ASSERT_TRUE(key);
      ASSERT_TRUE(key->writeValue("level", reg::dwordValue(static_cast<std::uint32_t>(i))));
    }
  }
}

std::string chainPath(const std::string& top, int levels) {
  std::string path = top;
  for (int i = 1; i < levels; ++i) path += "\\k";
  return path;
}

struct DepthCase {
  const char* name;
  int levels;
  bool complete;  // the copy goes below Software\Copy, two keys deep
};
void PrintTo(const DepthCase& c, std::ostream* os) {
  *os << c.name;
}

class TransferDepth : public TransferOnMemory, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(TransferDepth, CopiesWholeTreesWithinTheRegistryDepthLimitAndNothingBeyond) {
  const auto& c = GetParam();
  buildChain(*memory, c.levels);
  EXPECT_EQ(CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                            "\\Software\\Deep", "\\Software\\Copy"),
            c.complete);

  if (c.complete) {
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, chainPath("Software\\Copy", c.levels)));
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, chainPath("Software\\Copy", c.levels + 1)));
    auto top = memory->openKey(HKEY_CURRENT_USER, "Software\\Copy", false);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->readValue("level"), reg::dwordValue(1));
    auto bottom = memory->openKey(HKEY_CURRENT_USER, chainPath("Software\\Copy", c.levels), false);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->readValue("level"), reg::dwordValue(static_cast<std::uint32_t>(c.levels)));
  } else {
    // A tree the destination cannot hold whole is not copied at all.
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Copy"));
  }
  // The source is untouched, down to its last level.
  auto last = memory->openKey(HKEY_CURRENT_USER, chainPath("Software\\Deep", c.levels), false);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->readValue("level"), reg::dwordValue(static_cast<std::uint32_t>(c.levels)));
  EXPECT_TRUE(last->subkeyNames().empty());
}

INSTANTIATE_TEST_SUITE_P(Depths, TransferDepth,
                         ::testing::Values(DepthCase{"WellWithin", 300, true},
                                           DepthCase{"ReachingTheLimit", 511, true},
                                           DepthCase{"OneBeyond", 512, false},
                                           DepthCase{"FiveThousandLevels", 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferOnMemory, ADestinationBeyondTheDepthLimitIsNotCreated) {
  build(*memory, HKEY_CURRENT_USER, "\\Software\\Src", {{"", "v", reg::dwordValue(1)}});
  const std::string tooDeep = chainPath("\\Software\\Far", kMaxRegistryKeyDepth);
  EXPECT_FALSE(CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                               "\\Software\\Src", tooDeep));
  EXPECT_FALSE(exists(HKEY_CURRENT_USER, "\\Software\\Far"));
}

// ---- Size
// -----------------------------------------------------------------------------------------

TEST_F(TransferOnMemory, HugeValuesArriveWhole) {
  std::vector<std::uint8_t> big(16u << 20);
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  std::vector<std::string> many(100000, "entry");
  const std::vector<Entry> tree = {{"", "big", raw(REG_BINARY, big)},
                                   {"Sub", "list", multi(many)},
                                   {"Sub", "text", sz(REG_SZ, std::string(1u << 20, 'x'))}};
  build(*memory, HKEY_LOCAL_MACHINE, kBrowserKey, tree);

  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                              kBrowserKey, kBlockedKey));
  EXPECT_EQ(dump(HKEY_CURRENT_USER, kBlockedKey), dump(HKEY_LOCAL_MACHINE, kBrowserKey));
  ASSERT_TRUE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                      kBrowserKey, "\\Software\\One", "big"));
  EXPECT_EQ(memory->openKey(HKEY_CURRENT_USER, "\\Software\\One", false)->readValue("big"),
            raw(REG_BINARY, big));
}

}  // namespace
