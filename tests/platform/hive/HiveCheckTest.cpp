// The check every cell of a hive passes before it is written, walked by one thread and by
// several: the same verdict on sound hives, on crafted ones and on randomly damaged ones, on
// hives of many bins and on keys with many subkeys.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImage.h"
#include "tests/support/FileBytes.h"

using reg::hive::ImageKey;

namespace {

// A hive of a few thousand keys with values of every size class, under lists split by ri.
std::vector<std::uint8_t> sampleHive() {
  ImageKey clsid{"CLSID", {}};
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    const std::string file = "C:\\x" + n + ".dll";
    clsid.subkeys.push_back(
        {"{Class-" + n + "}",
         {{"InprocServer32",
           {},
           {{"", reg::RegValue{REG_SZ, std::vector<std::uint8_t>(file.begin(), file.end())}}}}},
         {{"n", reg::dwordValue(static_cast<std::uint32_t>(i))},
          {"blob", reg::RegValue{REG_BINARY, std::vector<std::uint8_t>(i % 40 == 0 ? 20000 : 9,
                                                                       std::uint8_t(i))}}}});
  }
  return reg::hive::hiveImage(ImageKey{"ROOT", {{"Classes", {std::move(clsid)}}}});
}

std::uint32_t rootOf(const std::vector<std::uint8_t>& hive) {
  return reg::hive::get32(hive.data() + reg::hive::base::Root);
}

std::optional<std::string> check(const std::vector<std::uint8_t>& hive, unsigned threads) {
  const auto problem =
      reg::hive::checkCells(reg::hive::Image{hive.data(), hive.size()}, rootOf(hive), threads);
  if (!problem) return std::nullopt;
  return problem->english();
}

std::string hexOf(std::size_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%zX", v);
  return buf;
}

// The hive with `count` bins of 4 KB after its last, each holding one free cell, as Windows
// leaves a hive it has grown; returns where each new bin begins (from the start of the bins).
std::vector<std::size_t> addBins(std::vector<std::uint8_t>& hive, int count) {
  using namespace reg::hive;
  std::vector<std::size_t> offsets;
  for (int i = 0; i < count; ++i) {
    const std::size_t offset = hive.size() - kBaseBlockSize;
    const std::string b = testsupport::hiveBin(static_cast<std::uint32_t>(offset));
    hive.insert(hive.end(), b.begin(), b.end());
    offsets.push_back(offset);
  }
  put32(hive.data() + base::Length, static_cast<std::uint32_t>(hive.size() - kBaseBlockSize));
  return offsets;
}

// Our writer lays a hive out as Windows grows one: bins of 4 KB, one of a few blocks only where a
// cell needs it, every cell inside its bin.
TEST(HiveCheck, TheWriterLaysCellsOutInBinsOf4KB) {
  using namespace reg::hive;
  const auto hive = sampleHive();
  std::size_t bins = 0, larger = 0;
  for (std::size_t at = kBaseBlockSize; at < hive.size();) {
    SCOPED_TRACE("bin at " + hexOf(at));
    ASSERT_EQ(std::memcmp(&hive[at], "hbin", 4), 0);
    const std::uint32_t size = get32(&hive[at + bin::Size]);
    ASSERT_EQ(get32(&hive[at + bin::Offset]), at - kBaseBlockSize);
    ASSERT_TRUE(size != 0 && size % kBinAlignment == 0);
    std::size_t biggest = 0;
    for (std::size_t cell = at + kBinHeaderSize; cell < at + size;) {
      const auto raw = static_cast<std::int32_t>(get32(&hive[cell]));
      const std::size_t length = static_cast<std::size_t>(raw < 0 ? -raw : raw);
      ASSERT_TRUE(length >= 8 && cell + length <= at + size) << "cell at " << hexOf(cell);
      if (raw < 0) biggest = std::max(biggest, length);
      cell += length;
    }
    if (size > kBinAlignment) {
      ++larger;
      EXPECT_GT(biggest + kBinHeaderSize, size - kBinAlignment)
          << "a larger bin than its cells need";
    }
    ++bins;
    at += size;
  }
  EXPECT_GT(bins, 50u);
  EXPECT_GT(larger, 0u) << "the 20000-byte values need bins of 24 KB";
  EXPECT_LT(larger * 4, bins);
}

// A check that is no longer wanted ends without a verdict on the hive.
TEST(HiveCheck, ACheckStoppedFromOutsideSaysSo) {
  const auto sound = sampleHive();
  const std::atomic<bool> stop = true;
  const auto verdict = reg::hive::checkCells(reg::hive::Image{sound.data(), sound.size()},
                                             rootOf(sound), 2, {&stop});
  ASSERT_TRUE(verdict.has_value());
  EXPECT_NE(verdict->english().find("stopped"), std::string::npos) << verdict->english();
}

TEST(HiveCheck, OneThreadAndSeveralGiveTheSameVerdict) {
  const auto sound = sampleHive();
  EXPECT_EQ(check(sound, 1), std::nullopt);
  EXPECT_EQ(check(sound, 4), std::nullopt);

  std::mt19937 random(20261231);
  int damaged = 0;
  for (int round = 0; round < 120; ++round) {
    auto hive = sound;
    for (int k = 0; k < 1 + round % 4; ++k)
      hive[0x1000 + random() % (hive.size() - 0x1000)] = static_cast<std::uint8_t>(random());
    const auto one = check(hive, 1);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + one.value_or("sound"));
    for (unsigned threads : {2u, 4u, 8u}) EXPECT_EQ(check(hive, threads).has_value(), bool(one));
    damaged += bool(one);
  }
  EXPECT_GT(damaged, 10) << "the damage reaches cells the check reads";
}

TEST(HiveCheck, ACellTwoKeysShareIsFoundByEveryWalk) {
  auto hive = sampleHive();
  // Give the first two class keys one value list: the second key's list field takes the first's.
  const reg::hive::Image image{hive.data(), hive.size()};
  const auto subkeys = [&](std::uint32_t key) {
    std::vector<std::uint32_t> out;
    EXPECT_TRUE(reg::hive::keySubkeys(image, key, out));
    return out;
  };
  const auto classes = subkeys(rootOf(hive));
  ASSERT_EQ(classes.size(), 1u);
  const auto clsid = subkeys(classes[0]);
  ASSERT_EQ(clsid.size(), 1u);
  const auto keys = subkeys(clsid[0]);
  ASSERT_EQ(keys.size(), 1500u);
  auto* first = hive.data() + 0x1000 + keys[0] + 4;
  auto* second = hive.data() + 0x1000 + keys[1] + 4;
  std::memcpy(second + reg::hive::nk::ValueList, first + reg::hive::nk::ValueList, 4);
  std::memcpy(second + reg::hive::nk::Values, first + reg::hive::nk::Values, 4);
  for (unsigned threads : {1u, 4u}) {
    const auto verdict = check(hive, threads);
    ASSERT_TRUE(verdict) << threads;
    EXPECT_NE(verdict->find("used twice"), std::string::npos) << *verdict;
  }
}

TEST(HiveCheck, ThePassOverManyBinsReportsTheFirstProblemInTheFile) {
  using namespace reg::hive;
  auto sound = hiveImage(ImageKey{"ROOT", {{"Software", {}}}});
  const auto bins = addBins(sound, 40);  // spread over the threads' parts of the pass
  ASSERT_EQ(check(sound, 1), std::nullopt);
  ASSERT_EQ(check(sound, 4), std::nullopt);
  const auto cellAt = [&](int b) { return bins[b] + kBinHeaderSize; };
  const std::string badCell = "has a damaged size", noBin = "there is no hive bin where";
  struct Case {
    int cellIn, signatureIn, sizeIn;  // bins spoilt that way, -1 for none
    std::string expected;
    std::vector<int> moreCellsIn = {};
  };
  const Case cases[] = {
      {35, -1, -1, "the cell at " + hexOf(cellAt(35)) + " has a damaged size"},
      {2, -1, -1, "the cell at " + hexOf(cellAt(2)) + " has a damaged size"},
      {-1, 30, -1, "there is no hive bin where one must begin (" + hexOf(bins[30]) + ")"},
      {-1, -1, 12, "the hive bin at " + hexOf(bins[12]) + " has a damaged header"},
      // Two problems: the one nearer the start of the file is the one reported.
      {5, 33, -1, "the cell at " + hexOf(cellAt(5)) + " has a damaged size"},
      {38, 20, -1, "there is no hive bin where one must begin (" + hexOf(bins[20]) + ")"},
      {25, -1, 11, "the hive bin at " + hexOf(bins[11]) + " has a damaged header"},
      {11, -1, 25, "the cell at " + hexOf(cellAt(11)) + " has a damaged size"},
      {-1, -1, -1, "the cell at " + hexOf(cellAt(4)) + " has a damaged size", {4, 37}},
      {-1, -1, -1, "the cell at " + hexOf(cellAt(21)) + " has a damaged size", {39, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto hive = sound;
    const auto at = [&](std::size_t offset) { return hive.data() + kBaseBlockSize + offset; };
    if (c.cellIn >= 0) put32(at(cellAt(c.cellIn)), 0x1001);  // runs past its bin
    for (int b : c.moreCellsIn) put32(at(cellAt(b)), 0x1001);
    if (c.signatureIn >= 0) std::memcpy(at(bins[c.signatureIn]), "hbix", 4);
    if (c.sizeIn >= 0) put32(at(bins[c.sizeIn]) + bin::Size, 0x1004);
    for (unsigned threads : {1u, 3u, 4u, 8u})
      EXPECT_EQ(check(hive, threads), c.expected) << threads;
  }
}

TEST(HiveCheck, AKeyWithManySubkeysIsCheckedWhileItsSubkeysAreWalked) {
  using namespace reg::hive;
  // More subkeys than one thread reads before it hands them to the others.
  const auto hiveWith = [](const std::vector<std::string>& names) {
    ImageKey many{"Many", {}};
    for (const auto& n : names)
      many.subkeys.push_back({n, {{"Sub", {}}}, {{"v", reg::dwordValue(1)}}});
    return hiveImage(ImageKey{"ROOT", {std::move(many)}});
  };
  std::vector<std::string> names;
  for (int i = 0; i < 12000; ++i) names.push_back("K" + std::to_string(100000 + i));
  const auto sound = hiveWith(names);
  for (unsigned threads : {1u, 4u}) EXPECT_EQ(check(sound, threads), std::nullopt) << threads;

  // The same name twice near the end of the list.
  auto twice = names;
  twice.push_back(names[11990]);
  for (unsigned threads : {1u, 4u}) {
    const auto verdict = check(hiveWith(twice), threads);
    ASSERT_TRUE(verdict) << threads;
    EXPECT_NE(verdict->find("have the same name"), std::string::npos) << *verdict;
  }

  // A subkey far down the list that claims another parent, and one whose value list is a cell
  // another key uses: found whichever thread walks them.
  const Image image{sound.data(), sound.size()};
  std::vector<std::uint32_t> top, keys;
  ASSERT_TRUE(keySubkeys(image, rootOf(sound), top));
  ASSERT_EQ(top.size(), 1u);
  ASSERT_TRUE(keySubkeys(image, top[0], keys));
  ASSERT_EQ(keys.size(), names.size());
  const auto record = [](std::vector<std::uint8_t>& hive, std::uint32_t cell) {
    return hive.data() + kBaseBlockSize + cell + 4;
  };
  // Keys at the ends of the parts handed over, too.
  for (std::size_t k : {std::size_t(0), std::size_t(4095), std::size_t(4096), std::size_t(8191),
                        std::size_t(9000), names.size() - 1}) {
    SCOPED_TRACE(k);
    auto orphan = sound;
    put32(record(orphan, keys[k]) + nk::Parent, keys[k == 1 ? 2 : 1]);
    auto shared = sound;
    std::memcpy(record(shared, keys[k]) + nk::ValueList,
                record(shared, keys[k == 10 ? 11 : 10]) + nk::ValueList, 4);
    for (unsigned threads : {1u, 4u}) {
      const auto o = check(orphan, threads);
      ASSERT_TRUE(o) << threads;
      EXPECT_NE(o->find("not its parent"), std::string::npos) << *o;
      const auto s = check(shared, threads);
      ASSERT_TRUE(s) << threads;
      EXPECT_NE(s->find("used twice"), std::string::npos) << *s;
    }
  }
}

}  // namespace
