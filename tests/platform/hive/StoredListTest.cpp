// Searching a subkey list where it lies in a hive image: every name is found as the key of that
// name, in a list of one leaf and in one split under an ri list, lookups after the first (which
// keep the leaves' last names) answer alike, a name not there is not found, a leaf that does not
// read says so; and the hashes a list holds: every entry's hash is held, few others seem to be,
// and a list that is not all lh leaves or does not add up to its key's count gets none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/hive/HiveCells.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImage.h"
#include "platform/registry/hive/StoredList.h"
#include "platform/text/CaseFold.h"

namespace {

using namespace reg::hive;

std::vector<std::string> namesOf(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(i % 2 ? "{Class-" + std::to_string(i) + "}"
                          : "\xC3\x84pfel-" + std::to_string(i));
  return names;
}

// A hive whose root holds "List" with the named subkeys; `list` is set to List's key cell.
struct ListHive {
  std::vector<std::uint8_t> bytes;
  std::uint32_t list = kNoCell;
  Image image() const {
    return Image{bytes.data(), kBaseBlockSize + get32(bytes.data() + base::Length)};
  }
  std::uint32_t leafCell(std::size_t i) const {
    const std::uint8_t* key = usedRecord(image(), list, nk::Name, "nk");
    const std::uint32_t top = get32(key + nk::SubkeyList);
    const std::uint8_t* r = usedRecord(image(), top, 4);
    return r[0] == 'r' ? get32(r + 4 + 4 * i) : top;
  }
  std::uint8_t* record(std::uint32_t cell) { return bytes.data() + kBaseBlockSize + cell + 4; }
};

ListHive listHive(const std::vector<std::string>& names) {
  ImageKey list{"List", {}};
  for (const auto& n : names) list.subkeys.push_back({n, {}});
  ListHive h;
  h.bytes = hiveImage(ImageKey{"ROOT", {std::move(list)}});
  std::vector<std::uint32_t> top;
  EXPECT_TRUE(keySubkeys(h.image(), get32(h.bytes.data() + base::Root), top));
  if (!top.empty()) h.list = top.front();
  return h;
}

TEST(StoredList, FindsEveryNameWhereTheOrderPutsItAndNoOther) {
  for (int count : {1, 40, 1500}) {  // above 512 the writer splits the list under an ri list
    SCOPED_TRACE(count);
    const auto names = namesOf(count);
    const ListHive h = listHive(names);
    StoredList list;
    ASSERT_TRUE(list.open(h.image(), h.list));
    EXPECT_EQ(list.count(), static_cast<std::uint32_t>(count));
    EXPECT_EQ(list.leafCount() > 1, count > 512);
    StoredList::Memo memo;
    std::string scratch, found;
    for (int round = 0; round < 2; ++round) {  // the second with the leaves' last names known
      for (const auto& n : names) {
        const std::string folded = text::upperCase(n);
        std::uint32_t cell = kNoCell;
        ASSERT_EQ(list.search(folded, nameHash(folded), cell, scratch, memo),
                  StoredList::Search::Found)
            << n;
        ASSERT_TRUE(foldedKeyRecordName(h.image(), cell, found));
        EXPECT_EQ(found, folded);
      }
      for (const std::string missing : {"{CLASS-99999}", "", "\xC3\x84PFEL-", "ZZZ", "{"}) {
        std::uint32_t cell = kNoCell;
        EXPECT_EQ(list.search(missing, nameHash(missing), cell, scratch, memo),
                  StoredList::Search::NotOnItsPath)
            << missing;
      }
    }
  }
}

TEST(StoredList, ALeafThatDoesNotReadIsUnreadableNotAbsent) {
  const auto names = namesOf(1500);
  ListHive h = listHive(names);
  StoredList list;
  ASSERT_TRUE(list.open(h.image(), h.list));
  for (std::size_t i = 0; i < list.leafCount(); ++i) h.record(h.leafCell(i))[0] = 'x';
  StoredList::Memo memo;
  std::string scratch;
  std::uint32_t cell = kNoCell;
  const std::string folded = text::upperCase(names[700]);
  EXPECT_EQ(list.search(folded, nameHash(folded), cell, scratch, memo),
            StoredList::Search::Unreadable);
  StoredHashes hashes;
  EXPECT_FALSE(hashes.build(list));
  EXPECT_FALSE(hashes.built());
}

TEST(StoredHashes, EveryEntrysHashIsHeldAndFewOthersSeemToBe) {
  for (int count : {1, 40, 1500}) {
    SCOPED_TRACE(count);
    const auto names = namesOf(count);
    const ListHive h = listHive(names);
    StoredList list;
    ASSERT_TRUE(list.open(h.image(), h.list));
    StoredHashes hashes;
    ASSERT_TRUE(hashes.build(list));
    for (const auto& n : names) EXPECT_TRUE(hashes.mayHold(nameHash(n))) << n;
    int seeming = 0;
    const int others = 10000;
    for (int i = 0; i < others; ++i)
      seeming += hashes.mayHold(nameHash("{Other-" + std::to_string(i) + "}"));
    EXPECT_LT(seeming, others / 10);
  }
}

TEST(StoredHashes, NoneForAListThatIsNotAllLhLeavesOrDoesNotAddUp) {
  const auto names = namesOf(1500);
  {
    ListHive h = listHive(names);
    h.record(h.leafCell(1))[1] = 'f';  // one leaf holds hints, not hashes
    StoredList list;
    ASSERT_TRUE(list.open(h.image(), h.list));
    StoredHashes hashes;
    EXPECT_FALSE(hashes.build(list));
  }
  for (std::uint32_t count : {1499u, 1501u}) {
    ListHive h = listHive(names);
    put32(h.record(h.list) + nk::Subkeys, count);
    StoredList list;
    ASSERT_TRUE(list.open(h.image(), h.list));
    StoredHashes hashes;
    EXPECT_FALSE(hashes.build(list)) << count;
  }
}

}  // namespace
