#pragma once
// One hive file held open by hivex, with our own index of its keys: names are looked up by
// their upper-case form, so a lookup costs a map search instead of hivex's linear scan and
// compares names as Windows does (non-ASCII letters too).

#include <hivex.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/RegistryBackend.h"

namespace reg::hive {

// Called with the temporary file and the file it will replace, after the new contents are
// written and before they are made durable and renamed; false fails the commit as a full disk
// would. A seam for tests.
using CommitHook = std::function<bool(const std::string& tempPath, const std::string& path)>;

// Replaces `path` atomically: `write` fills a new temporary file beside it, which is flushed
// to the disk and renamed over `path`, and the folder is flushed. On failure the temporary file
// is removed, `path` is left as it was, and RegistryError naming `path` is raised.
void replaceFile(const std::string& path, const std::function<bool(const std::string&)>& write,
                 const CommitHook& hook = {});

class HiveFile;

// Puts the subkey lists of the given keys (nk cell offsets) of a written hive file in Windows'
// order. Lists that do not check out are left as they are. False when the file cannot be updated.
bool sortSubkeyLists(const std::string& file, const std::set<hive_node_h>& keys);

// A key of the hive. Handles of deleted keys are marked, so a key object that outlives the
// deletion of its key fails instead of touching cells that hivex may reuse.
struct Node {
  struct Child {
    std::string name;  // as stored
    hive_node_h handle = 0;
    std::shared_ptr<Node> node;  // made when the child is first opened
  };

  HiveFile* file = nullptr;
  hive_node_h handle = 0;
  bool deleted = false;
  bool indexed = false;
  // Keyed by the upper-case name: the order Windows keeps subkey lists in.
  std::multimap<std::string, Child> children;
};

class HiveFile {
 public:
  // Opens the hive for reading and writing (changes stay in memory until commit). Raises
  // RegistryError naming the file when it is missing, unreadable or not a valid hive.
  explicit HiveFile(std::string path);
  ~HiveFile();
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  const std::string& path() const { return path_; }
  hive_h* handle() const { return h_; }
  const std::shared_ptr<Node>& root() const { return root_; }

  // Subkeys and values.
  std::shared_ptr<Node> child(Node& parent, const std::string& name);
  std::shared_ptr<Node> addChild(Node& parent, const std::string& name);
  bool deleteChild(Node& parent, const std::string& name);
  std::vector<std::string> childNames(Node& parent);
  // The subkeys by upper-case name; empty for a deleted key.
  const std::multimap<std::string, Node::Child>& children(Node& parent);
  std::vector<std::string> valueNames(const Node& node) const;
  std::optional<RegValue> readValue(const Node& node, const std::string& name) const;
  bool writeValue(Node& node, const std::string& name, const RegValue& value);
  bool deleteValue(Node& node, const std::string& name);

  bool dirty() const { return dirty_; }
  // Writes the hive through replaceFile; raises RegistryError on failure (the hive stays dirty).
  void commit(const CommitHook& hook);

 private:
  void buildIndex(Node& node);
  std::vector<hive_node_h> childrenFromImage(hive_node_h node) const;
  std::string path_;
  // The file as it was opened, mapped read-only: hivex refuses to list keys with more than
  // 70,000 subkeys, whose lists we then read from here. hivex cannot change such a list either,
  // so the image stays true for it; every other key is read through hivex.
  const std::uint8_t* image_ = nullptr;
  std::size_t imageSize_ = 0;
  hive_h* h_ = nullptr;
  std::shared_ptr<Node> root_;
  bool dirty_ = false;
  // Keys that got new subkeys since the hive was opened; their lists are sorted on commit.
  std::set<hive_node_h> grown_;
};

// Conversions between the program's text and what hives store.
bool isStringType(std::uint32_t type);
std::vector<std::uint8_t> toHiveData(const RegValue& value);
RegValue fromHiveData(std::uint32_t type, const char* data, std::size_t len);

}  // namespace reg::hive
