#include "bench/support/FloorRuns.h"

#include <fcntl.h>
#include <hivex.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bench/hive/HiveReader.h"
#include "bench/installation/LargeInstallation.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/SnapshotKeys.h"
#include "platform/files/FileBytes.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/text/CaseFold.h"

namespace benchrun {

namespace {

enum Hive { Software = 0, User = 1, UserClasses = 2 };

struct KeyRef {
  int hive = -1;
  std::uint64_t key = 0;
  explicit operator bool() const { return hive >= 0; }
};

// The reader cannot do the work asked of it.
struct Unsupported : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> hivePaths(const std::string& root) {
  const auto hives = benchinstall::hivesBelow(root);
  return {hives.software, hives.ntuser, hives.usrclass};
}

class Reader {
 public:
  virtual ~Reader() = default;
  // The key at `path` below the root of `hive`.
  virtual KeyRef open(int hive, std::string_view path) = 0;
  // The subkeys by name, each with its handle.
  virtual std::vector<std::pair<std::string, KeyRef>> subkeys(KeyRef key) = 0;
  virtual std::vector<std::string> valueNames(KeyRef key) = 0;
  virtual std::optional<std::vector<std::uint8_t>> value(KeyRef key, const std::string& name) = 0;
};

template <typename T>
struct Freed {
  T* p;
  ~Freed() { std::free(p); }
};

class HivexReader : public Reader {
 public:
  explicit HivexReader(const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
      h_.push_back(p.empty() ? nullptr : hivex_open(p.c_str(), 0));
      if (!p.empty() && !h_.back()) throw std::runtime_error("hivex cannot open " + p);
    }
  }
  ~HivexReader() override {
    for (hive_h* h : h_)
      if (h) hivex_close(h);
  }

  KeyRef open(int hive, std::string_view path) override {
    hive_h* h = h_[hive];
    if (!h) return {};
    hive_node_h node = hivex_root(h);
    while (!path.empty()) {
      const auto slash = path.find('\\');
      const std::string part(path.substr(0, slash));
      path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
      errno = 0;
      node = hivex_node_get_child(h, node, part.c_str());
      if (!node && errno == ERANGE)
        throw Unsupported("hivex lists at most 70,000 subkeys of a key");
      if (!node) return {};
    }
    return {hive, node};
  }
  std::vector<std::pair<std::string, KeyRef>> subkeys(KeyRef key) override {
    std::vector<std::pair<std::string, KeyRef>> out;
    errno = 0;
    Freed<hive_node_h> list{hivex_node_children(h_[key.hive], key.key)};
    if (!list.p && errno == ERANGE)
      throw Unsupported("hivex lists at most 70,000 subkeys of a key");
    for (hive_node_h* c = list.p; c && *c; ++c) {
      Freed<char> name{hivex_node_name(h_[key.hive], *c)};
      if (name.p) out.emplace_back(name.p, KeyRef{key.hive, *c});
    }
    return out;
  }
  std::vector<std::string> valueNames(KeyRef key) override {
    std::vector<std::string> out;
    Freed<hive_value_h> list{hivex_node_values(h_[key.hive], key.key)};
    for (hive_value_h* v = list.p; v && *v; ++v) {
      Freed<char> name{hivex_value_key(h_[key.hive], *v)};
      if (name.p) out.emplace_back(name.p);
    }
    return out;
  }
  std::optional<std::vector<std::uint8_t>> value(KeyRef key, const std::string& name) override {
    const hive_value_h v = hivex_node_get_value(h_[key.hive], key.key, name.c_str());
    if (!v) return std::nullopt;
    hive_type type;
    std::size_t len = 0;
    Freed<char> data{hivex_value_value(h_[key.hive], v, &type, &len)};
    if (!data.p) return std::nullopt;
    return std::vector<std::uint8_t>(data.p, data.p + len);
  }

 private:
  std::vector<hive_h*> h_;
};

class OwnReader : public Reader {
 public:
  OwnReader(const std::vector<std::string>& paths, benchhive::HiveReader::Access access) {
    for (const auto& p : paths)
      hives_.push_back(p.empty() ? nullptr : std::make_unique<benchhive::HiveReader>(p, access));
  }
  KeyRef open(int hive, std::string_view path) override {
    if (!hives_[hive]) return {};
    const std::uint32_t key = hives_[hive]->open(hives_[hive]->root(), path);
    if (key == reg::hive::kNoCell) return {};
    return {hive, key};
  }
  std::vector<std::pair<std::string, KeyRef>> subkeys(KeyRef key) override {
    std::vector<std::pair<std::string, KeyRef>> out;
    for (auto& [name, cell] : hives_[key.hive]->subkeys(static_cast<std::uint32_t>(key.key)))
      out.emplace_back(std::move(name), KeyRef{key.hive, cell});
    return out;
  }
  std::vector<std::string> valueNames(KeyRef key) override {
    return hives_[key.hive]->valueNames(static_cast<std::uint32_t>(key.key));
  }
  std::optional<std::vector<std::uint8_t>> value(KeyRef key, const std::string& name) override {
    auto v = hives_[key.hive]->value(static_cast<std::uint32_t>(key.key), name);
    if (!v) return std::nullopt;
    return std::move(v->data);
  }

 private:
  std::vector<std::unique_ptr<benchhive::HiveReader>> hives_;
};

std::unique_ptr<Reader> makeReader(FloorReader which, const std::string& root) {
  const auto paths = hivePaths(root);
  if (which == FloorReader::Hivex) return std::make_unique<HivexReader>(paths);
  using Access = benchhive::HiveReader::Access;
  return std::make_unique<OwnReader>(
      paths, which == FloorReader::Mapped ? Access::Map : Access::ReadPages);
}

// The reads of the browser helper object page: its three sources, and for every name the
// default values of the class key and its InprocServer32 key, the user's classes first.
std::size_t listHelperObjects(Reader& r) {
  const std::pair<int, const char*> sources[] = {
      {Software, "Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects"},
      {User, "Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\hkey_current_user"},
      {User, "Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos\\hkey_local_machine"},
  };
  std::size_t rows = 0, bytes = 0;
  for (const auto& [hive, path] : sources) {
    const KeyRef source = r.open(hive, path);
    if (!source) continue;
    for (const auto& [name, _] : r.subkeys(source)) {
      for (const std::string suffix : {"\\InprocServer32", ""}) {
        const KeyRef user = r.open(UserClasses, "CLSID\\" + name + suffix);
        const KeyRef machine = r.open(Software, "Classes\\CLSID\\" + name + suffix);
        std::optional<std::vector<std::uint8_t>> v;
        if (user) v = r.value(user, "");
        if (!v && machine) v = r.value(machine, "");
        if (v) bytes += v->size();
      }
      ++rows;
    }
  }
  std::printf("rows %zu\nbytes %zu\n", rows, bytes);
  return rows;
}

// The class key of a registration and its InprocServer32 key, the user's classes first, and
// the default value of each: what a page reads for each class it lists.
std::size_t readClass(Reader& r, const std::string& name) {
  std::size_t bytes = 0;
  for (const std::string suffix : {"\\InprocServer32", ""}) {
    const KeyRef user = r.open(UserClasses, "CLSID\\" + name + suffix);
    const KeyRef machine = r.open(Software, "Classes\\CLSID\\" + name + suffix);
    std::optional<std::vector<std::uint8_t>> v;
    if (user) v = r.value(user, "");
    if (!v && machine) v = r.value(machine, "");
    if (v) bytes += v->size();
  }
  return bytes;
}

// The reads of any add-on page over the keys it lists from (`sources`: "L" or "U" for the machine
// or the user, then the key's path): each key's subkeys and values, every value's data, and the
// class of every name that is a class id.
void listPageKeys(Reader& r, const std::vector<std::string>& sources) {
  std::size_t rows = 0, bytes = 0;
  for (const std::string& source : sources) {
    std::string path = source.substr(1);
    while (!path.empty() && path.front() == '\\') path.erase(0, 1);
    int hive = User;
    if (source[0] == 'L') {
      hive = Software;
      path = path.substr(path.find('\\') + 1);  // below SOFTWARE, the hive's root
    }
    const std::string classes = "SOFTWARE\\CLASSES\\";
    if (hive == User && text::upperCase(path.substr(0, classes.size())) == classes) {
      hive = UserClasses;
      path = path.substr(classes.size());
    }
    const KeyRef key = r.open(hive, path);
    if (!key) continue;
    const auto isClass = [](const std::string& n) { return n.size() == 38 && n.front() == '{'; };
    for (const auto& [name, sub] : r.subkeys(key)) {
      for (const std::string& value : r.valueNames(sub))
        if (auto v = r.value(sub, value)) bytes += v->size();
      if (isClass(name)) bytes += readClass(r, name);
      ++rows;
    }
    for (const std::string& name : r.valueNames(key)) {
      if (auto v = r.value(key, name)) bytes += v->size();
      if (isClass(name)) bytes += readClass(r, name);
      ++rows;
    }
  }
  std::printf("rows %zu\nbytes %zu\n", rows, bytes);
}

// Every value of the snapshot's 13 keys and their subtrees, written to one file.
void readSnapshotKeys(Reader& r, const std::string& root) {
  std::string out;
  for (const auto& key : kSnapshotKeys) {
    std::string path = key.path + 1;  // without the leading backslash
    int hive = User;
    if (key.root == HKEY_LOCAL_MACHINE) {
      hive = Software;
      path = path.substr(path.find('\\') + 1);  // below SOFTWARE, the hive's root
    }
    const KeyRef top = r.open(hive, path);
    if (!top) continue;
    std::vector<std::pair<std::string, KeyRef>> pending{{path, top}};
    while (!pending.empty()) {
      const auto [p, k] = std::move(pending.back());
      pending.pop_back();
      out += p;
      for (const std::string& name : r.valueNames(k)) {
        out += name;
        if (auto v = r.value(k, name)) out.append(v->begin(), v->end());
      }
      for (auto& [name, sub] : r.subkeys(k)) pending.emplace_back(p + "\\" + name, sub);
    }
  }
  const std::string file = root + "/.bench-snapshot";
  const msg::Message failed = files::writeFileBytes(file, out);
  ::unlink(file.c_str());
  if (!failed.empty()) throw msg::Error(failed);
  std::printf("bytes %zu\n", out.size());
}

template <typename Work>
int timed(const char* phase, Work work) {
  try {
    const auto start = std::chrono::steady_clock::now();
    work();
    reportPhase(phase,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
  } catch (const Unsupported& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

bool copyFlushed(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buf(1 << 20);
  while (ok) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n == 0) break;
    ok = n > 0 && ::write(out, buf.data(), static_cast<std::size_t>(n)) == n;
  }
  ok = ok && ::fsync(out) == 0;
  if (in >= 0) ::close(in);
  if (out >= 0) ok = ::close(out) == 0 && ok;
  return ok;
}

}  // namespace

int runFloorListing(FloorReader reader, const std::string& root) {
  return timed("list", [&] {
    auto r = makeReader(reader, root);
    listHelperObjects(*r);
  });
}

int runFloorPage(FloorReader reader, const std::string& root,
                 const std::vector<std::string>& sources) {
  return timed("list", [&] {
    auto r = makeReader(reader, root);
    listPageKeys(*r, sources);
  });
}

int runFloorSnapshot(FloorReader reader, const std::string& root) {
  return timed("snapshot", [&] {
    auto r = makeReader(reader, root);
    readSnapshotKeys(*r, root);
  });
}

std::string hiveCopyPath(const std::string& hive) {
  return hive + ".bench-copy";
}

int runHiveCopy(const std::string& root) {
  return timed("copy", [&] {
    const auto paths = hivePaths(root);
    for (const std::string& hive : {paths[Software], paths[User]})
      if (!copyFlushed(hive, hiveCopyPath(hive))) throw std::runtime_error("cannot copy " + hive);
  });
}

}  // namespace benchrun
