#pragma once
// Reading the cells of a hive image ourselves: its keys and values as hivex reads them, but
// touching only the cells asked for (hivex walks every cell of the file when it opens it), the
// check a hive must pass before we write it, and finding the cells a change frees. Every read is
// bounds-checked against the image: the cells are hostile input.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

namespace reg::hive {

// A hive image: the file's bytes up to the end of its hive bins data.
struct Image {
  const std::uint8_t* data = nullptr;
  std::size_t binsEnd = 0;
};

// The record (after the size field) of the used cell at `cell` that holds at least `payload`
// bytes and, when `id` is given, begins with that two-letter id; null when there is none.
const std::uint8_t* usedRecord(const Image& image, std::uint32_t cell, std::size_t payload,
                               const char* id = nullptr);
// The payload bytes of the used cell at `cell` (0 when there is none).
std::size_t cellPayload(const Image& image, std::uint32_t cell);

// The key nodes a subkey list (lf, lh, li, or ri over those) refers to, in its order, the list
// cells themselves, and the hashes of the entries when every part of the list is an lh list (the
// kind that holds hashes; otherwise none). False when the list is not sound or does not hold
// `count` entries.
bool subkeyListEntries(const Image& image, std::uint32_t list, std::uint32_t count,
                       std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>* cells,
                       std::vector<std::uint32_t>* hashes = nullptr);

// The name of the key record (as returned by usedRecord for an "nk" cell), decoded; nullopt when
// it does not lie within the cell or does not decode.
std::optional<std::string> keyRecordName(const Image& image, std::uint32_t cell);

// The name of the key record at `cell` upper-cased as text::upperCase does it, into `out` (whose
// storage is reused: a search compares many names); false when it does not decode.
bool foldedKeyRecordName(const Image& image, std::uint32_t cell, std::string& out);

// The subkeys (key node cells) the key at `key` lists, in their stored order, and their hashes
// as subkeyListEntries gives them. False when the key or its list is not sound.
bool keySubkeys(const Image& image, std::uint32_t key, std::vector<std::uint32_t>& out,
                std::vector<std::uint32_t>* hashes = nullptr);
// The value cells the key at `key` lists, in their stored order. False when the key or its value
// list is not sound or an entry is not a value, as hivex then reads none of them.
bool keyValues(const Image& image, std::uint32_t key, std::vector<std::uint32_t>& out);
// The name of the value at `value`, decoded ("" for the default value); nullopt when it does not
// lie within the cell or does not decode.
std::optional<std::string> valueRecordName(const Image& image, std::uint32_t value);
// The type and data of the value at `value`: inline, in one cell, or in the segments of a
// big-data record. False when the data does not read whole.
bool valueRecordData(const Image& image, std::uint32_t value, std::uint32_t& type,
                     std::vector<std::uint8_t>& data);

// The cells a hive must have free for the changes of one commit.
struct FreedCells {
  std::vector<std::uint32_t> cells;
  // Security cell -> how many of the freed key nodes referred to it.
  std::map<std::uint32_t, std::uint32_t> security;
};
// The cells of the key at `node` and of everything below it. False when some part is not sound.
bool subtreeCells(const Image& image, std::uint32_t node, FreedCells& out);
// The cells of the key's values: their list, the values, their data.
bool valueCells(const Image& image, std::uint32_t node, FreedCells& out);
// The cells of the key's subkey list (not of the subkeys).
bool subkeyListCells(const Image& image, std::uint32_t node, FreedCells& out);

// Checks every cell the tree from `root` refers to: each lies in a hive bin and is a used cell
// of the right kind and size, referred to once (security cells excepted, which may not be
// referred to more often than they count); each key's parent is the key that lists it, subkey
// counts match their lists, no two subkeys of a key share a name, names decode, and value data
// is whole. The first problem found, as a message, or nullopt for a sound hive. `threads`: how many
// walk the tree (0: one for a small hive, a few for a large one).
struct CheckControl {
  // Once set, the check ends soon with a problem saying so.
  const std::atomic<bool>* stop = nullptr;
  // Called every few megabytes of the passes over the bins, after them, and every few thousand
  // keys walked (from any of the check's threads, one at a time): where the image is a mapping of
  // the file, its pages can be let go of there, so that the check does not keep the whole hive
  // resident.
  std::function<void()> release;
};
std::optional<msg::Message> checkCells(const Image& image, std::uint32_t root, unsigned threads = 0,
                                       const CheckControl& control = {});

}  // namespace reg::hive
