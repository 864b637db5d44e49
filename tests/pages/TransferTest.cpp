// The transfer's behaviour on sound trees: what arrives, in which order, and what it reports.

#include <gtest/gtest.h>

#include <map>

#include "pages/transfer.h"
#include "tests/pages/TransferTestTree.h"

using namespace transfertest;

namespace {

const std::string kSource = "\\Software\\Browser\\Helpers\\{A1}";
const std::string kDestination = "\\Software\\Quarantine\\bhos\\{A1}";

// ---- Key trees: the cases a block or unblock meets ---------------------------------------------

struct TreeCase {
  const char* name;
  std::vector<Entry> source;       // empty: the source key does not exist
  std::vector<Entry> destination;  // what the destination holds before the copy
  bool complete;
  std::vector<Entry> expected;  // empty: the destination must not exist afterwards
};
void PrintTo(const TreeCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<TreeCase> kTreeCases = {
    {"EmptyKeyGivesEmptyKey", {{"", "", {}}}, {}, true, {{"", "", {}}}},
    {"MissingSourceCreatesNothing", {}, {}, false, {}},
    {"DefaultValueIsCarried",
     {{"", "", sz(REG_SZ, "Helper")}},
     {},
     true,
     {{"", "", sz(REG_SZ, "Helper")}}},
    {"BinaryByteForByteAndEmptyBinary",
     {{"", "blob", raw(REG_BINARY, {0, 0xFF, 0x7F, 0x80, 0, 1})},
      {"", "none", raw(REG_BINARY, {})}},
     {},
     true,
     {{"", "blob", raw(REG_BINARY, {0, 0xFF, 0x7F, 0x80, 0, 1})},
      {"", "none", raw(REG_BINARY, {})}}},
    {"DeepTreeKeepsItsStructure",
     {{"", "top", reg::dwordValue(1)},
      {"A\\B\\C\\D", "leaf", sz(REG_SZ, "d")},
      {"A\\B", "mid", sz(REG_SZ, "b")},
      {"A\\Empty", "", {}},
      {"Z", "", reg::dwordValue(26)}},
     {},
     true,
     {{"", "top", reg::dwordValue(1)},
      {"A\\B\\C\\D", "leaf", sz(REG_SZ, "d")},
      {"A\\B", "mid", sz(REG_SZ, "b")},
      {"A\\Empty", "", {}},
      {"Z", "", reg::dwordValue(26)}}},
    {"MergeOverwritesSameNamesAndKeepsTheRest",
     {{"", "same", sz(REG_SZ, "new")}, {"", "only-source", reg::dwordValue(2)}, {"Sub", "", {}}},
     {{"", "SAME", sz(REG_SZ, "old")},
      {"", "only-destination", reg::dwordValue(3)},
      {"Kept", "k", sz(REG_SZ, "kept")}},
     true,
     {{"", "SAME", sz(REG_SZ, "new")},
      {"", "only-destination", reg::dwordValue(3)},
      {"Kept", "k", sz(REG_SZ, "kept")},
      {"", "only-source", reg::dwordValue(2)},
      {"Sub", "", {}}}},
};

class TransferTreeCase : public TransferOnMemory, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TransferTreeCase, ArrivesAsExpected) {
  const auto& c = GetParam();
  build(*memory, HKEY_LOCAL_MACHINE, kSource, c.source);
  build(*memory, HKEY_CURRENT_USER, kDestination, c.destination);
  auto sourceBefore = dump(HKEY_LOCAL_MACHINE, kSource);

  EXPECT_EQ(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                            kDestination),
            c.complete);

  if (c.expected.empty()) {
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "\\Software\\Quarantine"));
  } else {
    EXPECT_EQ(dump(HKEY_CURRENT_USER, kDestination), expectedDump(c.expected));
  }
  EXPECT_EQ(dump(HKEY_LOCAL_MACHINE, kSource), sourceBefore);
}

INSTANTIATE_TEST_SUITE_P(Trees, TransferTreeCase, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Value kinds: every kind arrives byte for byte through each of the three operations --------

struct KindCase {
  const char* label;
  std::string name;
  reg::RegValue value;
};

const std::vector<KindCase> kKinds = {
    {"string", "s", sz(REG_SZ, "C:\\Program Files\\x.dll")},
    {"expandable string stays expandable", "e", sz(REG_EXPAND_SZ, "%SystemRoot%\\x.dll")},
    {"integer", "d", reg::dwordValue(0xDEADBEEF)},
    {"binary", "b", raw(REG_BINARY, {1, 0, 2, 0, 0xFE})},
    {"empty binary", "b0", raw(REG_BINARY, {})},
    {"multi-string", "m", multi({"one", "", "three"})},
    {"64-bit number", "q", raw(REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8})},
    {"none, empty", "n0", raw(REG_NONE, {})},
    {"none with bytes", "n", raw(REG_NONE, {9, 8, 7})},
    {"big-endian integer", "be", raw(REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1})},
    {"link", "l", raw(REG_LINK, {'a', 0, 'b', 0})},
    {"resource list", "r", raw(REG_RESOURCE_LIST, {1, 2})},
    {"unknown type", "u", raw(0x00020001u, {0xAA, 0xBB})},
    {"string without its zero", "s-raw", raw(REG_SZ, {'a', 'b'})},
    {"integer of three bytes", "d-raw", raw(REG_DWORD, {1, 2, 3})},
    {"default value", "", sz(REG_SZ, "Default")},
};

enum class Operation { Value, Key, ValueByPath };

class TransferKinds : public TransferOnMemory, public ::testing::WithParamInterface<Operation> {
 protected:
  bool copy(const std::string& name) {
    switch (GetParam()) {
      case Operation::Value: {
        TRegistry source, destination;
        source.RootKey = HKEY_LOCAL_MACHINE;
        destination.RootKey = HKEY_CURRENT_USER;
        if (!source.OpenKey(kSource, false) || !destination.OpenKey(kDestination, true))
          return false;
        return CopyRegistryValue(source, destination, name);
      }
      case Operation::Key:
        return CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                               kSource, kDestination);
      case Operation::ValueByPath:
        return CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       kSource, kDestination, name);
    }
    return false;
  }
};

TEST_P(TransferKinds, EveryKindArrivesByteForByte) {
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.label);
    SetUp();
    build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", k.name, k.value}});
    ASSERT_TRUE(copy(k.name));
    auto destination = memory->openKey(HKEY_CURRENT_USER, kDestination, false);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->readValue(k.name), k.value);
    EXPECT_EQ(destination->valueNames(), std::vector<std::string>{k.name});
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, TransferKinds,
                         ::testing::Values(Operation::Value, Operation::Key,
                                           Operation::ValueByPath),
                         [](const auto& info) {
                           switch (info.param) {
                             case Operation::Value:
                               return "CopyRegistryValue";
                             case Operation::Key:
                               return "CopyRegistryKey";
                             default:
                               return "CopyRegistryValueByPath";
                           }
                         });

TEST_F(TransferOnMemory, AllKindsTogetherKeepTheirOrder) {
  std::vector<Entry> entries;
  for (const auto& k : kKinds) entries.push_back({"Sub", k.name, k.value});
  build(*memory, HKEY_LOCAL_MACHINE, kSource, entries);
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  EXPECT_EQ(dump(HKEY_CURRENT_USER, kDestination), dump(HKEY_LOCAL_MACHINE, kSource));
}

// ---- Single values by path
// ------------------------------------------------------------------------

TEST_F(TransferOnMemory, ValueByPathCopiesOnlyTheNamedValue) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource,
        {{"", "{T1}", sz(REG_SZ, "bar")}, {"", "{T2}", sz(REG_SZ, "other")}});
  ASSERT_TRUE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                      kSource, kDestination, "{t1}"));
  auto destination = memory->openKey(HKEY_CURRENT_USER, kDestination, false);
  ASSERT_TRUE(destination);
  EXPECT_EQ(destination->valueNames(), std::vector<std::string>{"{T1}"});
}

TEST_F(TransferOnMemory, ValueByPathReportsWhatDidNotArrive) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", "present", reg::dwordValue(1)}});
  // A missing value is no copy: the caller must not delete anything on its account. The
  // destination key is still created, once the source key has opened.
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       kSource, kDestination, "absent"));
  EXPECT_TRUE(exists(HKEY_CURRENT_USER, kDestination));
  // A missing source key creates nothing.
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       "\\Software\\None", "\\Software\\Target", "present"));
  EXPECT_FALSE(exists(HKEY_CURRENT_USER, "\\Software\\Target"));
  // A destination that cannot be created.
  memory->setChangeHook([] { return false; });
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       kSource, "\\Software\\Elsewhere", "present"));
}

TEST_F(TransferOnMemory, CopyRegistryValueOfAMissingValueWritesNothing) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", "", {}}});
  TRegistry source, destination;
  source.RootKey = HKEY_LOCAL_MACHINE;
  destination.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(source.OpenKey(kSource, false));
  ASSERT_TRUE(destination.OpenKey(kDestination, true));
  EXPECT_TRUE(CopyRegistryValue(source, destination, "absent"));
  EXPECT_TRUE(destination.GetValueNames().empty());
  // A refused write is reported, not thrown.
  build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", "v", reg::dwordValue(5)}});
  memory->setChangeHook([] { return false; });
  EXPECT_FALSE(CopyRegistryValue(source, destination, "v"));
}

// ---- Overlapping places
// ---------------------------------------------------------------------------

struct OverlapCase {
  const char* name;
  RegRoot sourceRoot;
  std::string source;
  RegRoot destinationRoot;
  std::string destination;
  bool refused;
};
void PrintTo(const OverlapCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<OverlapCase> kOverlaps = {
    {"SameKey", HKEY_CURRENT_USER, "\\Software\\A", HKEY_CURRENT_USER, "\\Software\\A", true},
    {"SameKeyOtherCase", HKEY_CURRENT_USER, "\\Software\\A", HKEY_CURRENT_USER, "\\SOFTWARE\\a",
     true},
    {"IntoItsOwnSubkey", HKEY_CURRENT_USER, "\\Software\\A", HKEY_CURRENT_USER,
     "\\Software\\A\\Sub", true},
    {"IntoANewKeyBelowItself", HKEY_CURRENT_USER, "\\Software\\A", HKEY_CURRENT_USER,
     "\\Software\\A\\New\\Deeper", true},
    {"OverItsOwnParent", HKEY_CURRENT_USER, "\\Software\\A\\Sub", HKEY_CURRENT_USER,
     "\\Software\\A", true},
    {"ClassesRootAliasesTheMachineClasses", HKEY_CLASSES_ROOT, "\\CLSID", HKEY_LOCAL_MACHINE,
     "\\SOFTWARE\\Classes\\CLSID\\Copy", true},
    {"SiblingWithACommonPrefix", HKEY_CURRENT_USER, "\\Software\\A", HKEY_CURRENT_USER,
     "\\Software\\AB", false},
    {"SamePathOtherRoot", HKEY_CURRENT_USER, "\\Software\\A", HKEY_LOCAL_MACHINE, "\\Software\\A",
     false},
};

class TransferOverlap : public TransferOnMemory,
                        public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(TransferOverlap, ACopyIntoItselfIsRefusedAndChangesNothing) {
  const auto& c = GetParam();
  build(*memory, c.sourceRoot, c.source,
        {{"", "v", reg::dwordValue(1)}, {"Sub", "w", sz(REG_SZ, "x")}, {"Sub\\Sub", "", {}}});
  auto sourceBefore = dump(c.sourceRoot, c.source);
  auto destinationBefore = dump(c.destinationRoot, c.destination);

  bool complete = CopyRegistryKey(reg::RegView::Default, c.sourceRoot, c.destinationRoot, c.source,
                                  c.destination);

  EXPECT_EQ(complete, !c.refused);
  if (c.refused) {
    EXPECT_EQ(dump(c.sourceRoot, c.source), sourceBefore);
    EXPECT_EQ(dump(c.destinationRoot, c.destination), destinationBefore);
  } else {
    EXPECT_EQ(dump(c.destinationRoot, c.destination), sourceBefore);
  }
  if (c.refused && std::string(c.name).starts_with("SameKey")) {
    EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, c.sourceRoot, c.destinationRoot,
                                         c.source, c.destination, "v"));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, TransferOverlap, ::testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Order of the walk and the one batch
// ----------------------------------------------------------

class RecordedTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = std::make_shared<RecordingBackend>(memory);
    reg::setActiveBackend(recorder);
  }
  void TearDown() override { reg::setActiveBackend(nullptr); }

  std::shared_ptr<reg::MemoryRegistry> memory = std::make_shared<reg::MemoryRegistry>();
  std::shared_ptr<RecordingBackend> recorder;
};

bool isBelow(const std::string& path, const std::string& ancestor) {
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == '\\';
}

TEST_F(RecordedTransfer, SubkeysArriveBeforeTheValuesOfTheirParent) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource,
        {{"", "top", reg::dwordValue(1)},
         {"B", "b", reg::dwordValue(2)},
         {"B\\Inner", "i", reg::dwordValue(3)},
         {"A", "a", reg::dwordValue(4)},
         {"A\\X\\Y", "", {}},
         {"C\\Leaf", "l", reg::dwordValue(5)}});
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));

  const std::string top = normalPath(kDestination);
  auto keys = dumpTree(*memory, HKEY_CURRENT_USER, kDestination);
  ASSERT_TRUE(keys);
  // When each destination key came into being: its own creation or that of a key below it.
  auto createdAt = [&](const std::string& path) {
    for (std::size_t i = 0; i < recorder->events.size(); ++i) {
      const auto& e = recorder->events[i];
      if (e.kind == RecordingBackend::Event::Create && (e.path == path || isBelow(e.path, path)))
        return i;
    }
    return recorder->events.size();
  };
  std::vector<std::string> writeOrder;
  for (std::size_t i = 0; i < recorder->events.size(); ++i) {
    const auto& e = recorder->events[i];
    if (e.kind != RecordingBackend::Event::Write) continue;
    writeOrder.push_back(e.name);
    for (const auto& k : *keys) {
      std::string path = k.path.empty() ? top : top + "\\" + k.path;
      if (isBelow(path, e.path)) EXPECT_LT(createdAt(path), i) << path << " before " << e.name;
    }
  }
  // Depth first in enumeration order, each key's subkeys before its own values.
  EXPECT_EQ(writeOrder, (std::vector<std::string>{"a", "i", "b", "l", "top"}));
}

TEST_F(RecordedTransfer, TheWholeCopyIsOneBatch) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource,
        {{"", "v", reg::dwordValue(1)}, {"S\\T", "w", reg::dwordValue(2)}});
  ASSERT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  ASSERT_TRUE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                      kSource, "\\Software\\One", "v"));
  std::string kinds;
  for (const auto& e : recorder->events) kinds += "CWBE"[e.kind];
  // Each destination key is made by its name from its parent, the values written after.
  EXPECT_EQ(kinds, "BCCCWWEBCWE");
}

TEST_F(RecordedTransfer, AFailedCommitIsAnIncompleteTransfer) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", "v", reg::dwordValue(1)}});
  recorder->onCommit = [] { throw reg::RegistryError(msg::Message::value("disk full")); };
  EXPECT_FALSE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                               kSource, kDestination));
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                       kSource, kDestination, "v"));
}

TEST_F(RecordedTransfer, ATransferInsideAnOpenBatchIsRefusedAndWritesNothing) {
  // Its copy would be committed only with the batch: the caller would delete the source on a
  // word that does not hold yet.
  build(*memory, HKEY_LOCAL_MACHINE, kSource, {{"", "v", reg::dwordValue(1)}, {"S", "w", {}}});
  const std::size_t before = recorder->events.size();
  {
    reg::BatchScope open(*recorder);
    std::string whyKey, whySubKey, whyValue;
    EXPECT_FALSE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                 kSource, kDestination, &whyKey));
    EXPECT_FALSE(CopyRegistrySubKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                    kSource, kDestination, "S", &whySubKey));
    EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_LOCAL_MACHINE,
                                         HKEY_CURRENT_USER, kSource, kDestination, "v", &whyValue));
    for (const std::string& why : {whyKey, whySubKey, whyValue})
      EXPECT_NE(why.find("still open"), std::string::npos) << why;
  }
  std::string kinds;
  for (std::size_t i = before; i < recorder->events.size(); ++i)
    kinds += "CWBE"[recorder->events[i].kind];
  EXPECT_EQ(kinds, "BE");  // the caller's batch and nothing in it
  EXPECT_FALSE(memory->openKey(HKEY_CURRENT_USER, kDestination, false));
  // Once the batch is closed the same transfer runs.
  EXPECT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
}

TEST_F(RecordedTransfer, WhatTheSourceWithholdsMakesTheCopyIncomplete) {
  const std::string src = normalPath(kSource);
  struct Case {
    const char* label;
    std::function<bool(const std::string&)> refuseOpen;
    std::function<bool(const std::string&, const std::string&)> refuseRead;
    bool complete;
  };
  std::vector<Case> cases = {
      {"a subkey that will not open", [&](const std::string& p) { return p == src + "\\Locked"; },
       nullptr, false},
      {"a subkey deleted since the listing",
       [&](const std::string& p) {
         if (p != src + "\\Locked") return false;
         memory->openKey(HKEY_LOCAL_MACHINE, kSource, false)->deleteSubKey("Locked");
         return true;
       },
       nullptr, true},
      {"a value that will not read", nullptr,
       [&](const std::string& p, const std::string& n) { return p == src && n == "gone"; }, false},
      {"a value deleted since the listing", nullptr,
       [&](const std::string& p, const std::string& n) {
         if (p != src || n != "gone") return false;
         memory->openKey(HKEY_LOCAL_MACHINE, kSource, false)->deleteValue("gone");
         return true;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    memory = std::make_shared<reg::MemoryRegistry>();
    SetUp();
    build(*memory, HKEY_LOCAL_MACHINE, kSource,
          {{"", "gone", reg::dwordValue(1)},
           {"", "kept", reg::dwordValue(2)},
           {"Locked", "x", reg::dwordValue(3)},
           {"Open", "y", reg::dwordValue(4)}});
    recorder->refuseOpen = c.refuseOpen;
    recorder->refuseRead = c.refuseRead;
    EXPECT_EQ(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination),
              c.complete);
    if (!c.complete) {
      // The source is read whole first: a copy that cannot be whole writes nothing at all.
      EXPECT_FALSE(memory->openKey(HKEY_CURRENT_USER, "\\Software\\Quarantine", false));
      int writes = 0;
      for (const auto& e : recorder->events) writes += e.kind != RecordingBackend::Event::Begin;
      EXPECT_EQ(writes, 0);
      continue;
    }
    auto destination = memory->openKey(HKEY_CURRENT_USER, kDestination + "\\Open", false);
    ASSERT_TRUE(destination);
    EXPECT_TRUE(destination->readValue("y"));
    EXPECT_TRUE(memory->openKey(HKEY_CURRENT_USER, kDestination, false)->readValue("kept"));
  }
}

TEST_F(RecordedTransfer, NamesNoPathCanAddressAreNotFollowed) {
  build(*memory, HKEY_LOCAL_MACHINE, kSource,
        {{"", "v", reg::dwordValue(1)}, {"A\\B", "deep", reg::dwordValue(2)}});
  const std::string src = normalPath(kSource);
  // A damaged hive can list an empty name or one with a backslash; followed as paths they
  // would name the key itself (again and again) or a different key.
  recorder->listSubkeys = [&](const std::string& path, std::vector<std::string>& names) {
    if (path == src) names.insert(names.begin(), {"", "A\\B"});
  };
  EXPECT_FALSE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                               kSource, kDestination));
  // No key can have such a name at the destination, so the tree is not copied at all.
  EXPECT_EQ(dumpTree(*memory, HKEY_CURRENT_USER, kDestination), std::nullopt);
  int changes = 0;
  for (const auto& e : recorder->events)
    changes +=
        e.kind == RecordingBackend::Event::Write || e.kind == RecordingBackend::Event::Create;
  EXPECT_EQ(changes, 0);
  recorder->listSubkeys = nullptr;
  EXPECT_TRUE(CopyRegistryKey(reg::RegView::Default, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kSource,
                              kDestination));
  EXPECT_EQ(dumpTree(*memory, HKEY_CURRENT_USER, kDestination),
            dumpTree(*memory, HKEY_LOCAL_MACHINE, kSource));
}

TEST(TransferWithoutBackend, ReportsIncompleteInsteadOfThrowing) {
  reg::setActiveBackend(nullptr);
  EXPECT_FALSE(
      CopyRegistryKey(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER, "\\A", "\\B"));
  EXPECT_FALSE(CopyRegistryValueByPath(reg::RegView::Default, HKEY_CURRENT_USER, HKEY_CURRENT_USER,
                                       "\\A", "\\B", "v"));
}

}  // namespace
