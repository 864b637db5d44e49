// Our regf writer: the base block and one hive bin holding every key, one security cell that
// all keys share, and the free rest of the bin.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/export/Utf16.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/unix/HiveFile.h"
#include "platform/registry/unix/HiveImage.h"
#include "platform/text/CaseFold.h"

namespace reg {

namespace hive {

namespace {

constexpr std::size_t kBlock = 0x1000;

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void put64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void putBytes(std::vector<std::uint8_t>& b, std::size_t at, const std::vector<std::uint8_t>& v) {
  std::memcpy(b.data() + at, v.data(), v.size());
}

// Now as a Windows FILETIME: 100 ns units since 1601-01-01.
std::uint64_t fileTimeNow() {
  return (static_cast<std::uint64_t>(std::time(nullptr)) + 11644473600ull) * 10000000ull;
}

// A self-relative security descriptor: owner Administrators, group SYSTEM, and a DACL that
// gives Administrators and SYSTEM full access and Users read access, inherited by subkeys.
std::vector<std::uint8_t> securityDescriptor() {
  const std::vector<std::uint8_t> admins = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
  const std::vector<std::uint8_t> system = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  const std::vector<std::uint8_t> users = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 2, 0, 0};
  struct Ace {
    std::uint32_t mask;
    const std::vector<std::uint8_t>* sid;
  };
  const Ace aces[] = {{0xF003F, &admins}, {0xF003F, &system}, {0x20019, &users}};
  std::vector<std::uint8_t> acl(8);
  for (const auto& ace : aces) {
    std::vector<std::uint8_t> a(8);
    a[0] = 0;     // ACCESS_ALLOWED_ACE_TYPE
    a[1] = 0x02;  // CONTAINER_INHERIT_ACE
    put16(a, 2, static_cast<std::uint16_t>(8 + ace.sid->size()));
    put32(a, 4, ace.mask);
    a.insert(a.end(), ace.sid->begin(), ace.sid->end());
    acl.insert(acl.end(), a.begin(), a.end());
  }
  acl[0] = 2;  // ACL_REVISION
  put16(acl, 2, static_cast<std::uint16_t>(acl.size()));
  put16(acl, 4, 3);

  std::vector<std::uint8_t> sd(20);
  sd[0] = 1;                                                  // revision
  put16(sd, 2, 0x8004);                                       // SE_SELF_RELATIVE | SE_DACL_PRESENT
  put32(sd, 4, 20 + static_cast<std::uint32_t>(acl.size()));  // owner
  put32(sd, 8, 20 + static_cast<std::uint32_t>(acl.size() + admins.size()));  // group
  put32(sd, 12, 0);                                                           // no SACL
  put32(sd, 16, 20);                                                          // DACL
  sd.insert(sd.end(), acl.begin(), acl.end());
  sd.insert(sd.end(), admins.begin(), admins.end());
  sd.insert(sd.end(), system.begin(), system.end());
  return sd;
}

std::size_t align8(std::size_t n) {
  return (n + 7) & ~std::size_t(7);
}

// A stored key name: Latin-1 bytes when every letter fits (flagged as compressed), else UTF-16LE.
struct StoredName {
  std::vector<std::uint8_t> bytes;
  bool compressed = true;
};

StoredName storedName(const std::string& name) {
  StoredName out;
  const auto units = regexport::toUtf16(name);
  for (char16_t u : units) out.compressed = out.compressed && u < 0x100;
  for (char16_t u : units) {
    out.bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    if (!out.compressed) out.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

// The hash of a subkey list entry: the upper-case UTF-16 units, each step times 37.
std::uint32_t nameHash(const std::string& name) {
  std::uint32_t hash = 0;
  for (char16_t u : regexport::toUtf16(text::upperCase(name))) hash = hash * 37 + u;
  return hash;
}

// Cells of one hive bin; offsets are relative to the bin's start, as regf counts them.
class HiveBuilder {
 public:
  explicit HiveBuilder(std::uint64_t now) : now_(now), bin_(kBinHeader, 0) {}

  std::vector<std::uint8_t> image(const ImageKey& root) {
    const std::size_t rootCell = allocate(0x4C + storedName(root.name).bytes.size());
    const auto sd = securityDescriptor();
    sk_ = allocate(0x14 + sd.size());
    std::memcpy(&bin_[sk_ + 4], "sk", 2);
    put32(bin_, sk_ + 4 + 0x04, static_cast<std::uint32_t>(sk_));  // the only sk: its own list
    put32(bin_, sk_ + 4 + 0x08, static_cast<std::uint32_t>(sk_));
    put32(bin_, sk_ + 4 + 0x10, static_cast<std::uint32_t>(sd.size()));
    putBytes(bin_, sk_ + 4 + 0x14, sd);
    fillKey(rootCell, root, 0xFFFFFFFF, true);
    put32(bin_, sk_ + 4 + 0x0C, static_cast<std::uint32_t>(keys_));  // every key uses it

    // The bin fills whole blocks; its unused rest is one free cell.
    const std::size_t used = bin_.size();
    bin_.resize((used + kBlock - 1) / kBlock * kBlock, 0);
    if (bin_.size() > used) put32(bin_, used, static_cast<std::uint32_t>(bin_.size() - used));
    std::memcpy(&bin_[0], "hbin", 4);
    put32(bin_, 4, 0);
    put32(bin_, 8, static_cast<std::uint32_t>(bin_.size()));
    put64(bin_, 0x14, now_);

    std::vector<std::uint8_t> f(kBlock, 0);
    std::memcpy(&f[0], "regf", 4);
    put32(f, 0x04, 1);  // primary sequence number
    put32(f, 0x08, 1);  // secondary sequence number: equal, so the hive is consistent
    put64(f, 0x0C, now_);
    put32(f, 0x14, 1);  // major version
    put32(f, 0x18, 3);  // minor version
    put32(f, 0x1C, 0);  // primary file
    put32(f, 0x20, 1);  // direct memory load
    put32(f, 0x24, static_cast<std::uint32_t>(rootCell));
    put32(f, 0x28, static_cast<std::uint32_t>(bin_.size()));
    put32(f, 0x2C, 1);  // clustering factor
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 0x1FC; i += 4)
      sum ^=
          f[i] | (f[i + 1] << 8) | (f[i + 2] << 16) | (static_cast<std::uint32_t>(f[i + 3]) << 24);
    if (sum == 0xFFFFFFFF) sum = 0xFFFFFFFE;
    if (sum == 0) sum = 1;
    put32(f, 0x1FC, sum);
    f.insert(f.end(), bin_.begin(), bin_.end());
    return f;
  }

 private:
  static constexpr std::size_t kBinHeader = 0x20;
  static constexpr std::size_t kListMax = 512;  // entries per lh list; more go through an ri

  // A used cell for `payload` bytes; returns its offset.
  std::size_t allocate(std::size_t payload) {
    const std::size_t size = align8(4 + payload);
    const std::size_t at = bin_.size();
    bin_.resize(at + size, 0);
    put32(bin_, at, static_cast<std::uint32_t>(-static_cast<std::int32_t>(size)));
    return at;
  }

  std::size_t addKey(const ImageKey& key, std::size_t parent) {
    const std::size_t cell = allocate(0x4C + storedName(key.name).bytes.size());
    fillKey(cell, key, static_cast<std::uint32_t>(parent), false);
    return cell;
  }

  void fillKey(std::size_t cell, const ImageKey& key, std::uint32_t parent, bool root) {
    ++keys_;
    const StoredName name = storedName(key.name);
    // Subkeys in the order Windows keeps them: by upper-case name.
    std::vector<std::pair<std::string, const ImageKey*>> sorted;
    std::size_t longest = 0;
    for (const auto& k : key.subkeys) {
      sorted.emplace_back(text::upperCase(k.name), &k);
      longest = std::max(longest, regexport::toUtf16(k.name).size() * 2);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::size_t, std::uint32_t>> entries;  // nk cell, hash
    for (const auto& [_, k] : sorted) entries.emplace_back(addKey(*k, cell), nameHash(k->name));
    const std::uint32_t list = entries.empty() ? 0xFFFFFFFF : subkeyList(entries);

    const std::size_t nk = cell + 4;
    std::memcpy(&bin_[nk], "nk", 2);
    std::uint16_t flags = name.compressed ? 0x20 : 0;  // KEY_COMP_NAME
    if (root) flags |= 0x0C;                           // KEY_HIVE_ENTRY | KEY_NO_DELETE
    put16(bin_, nk + 0x02, flags);
    put64(bin_, nk + 0x04, now_);
    put32(bin_, nk + 0x10, parent);
    put32(bin_, nk + 0x14, static_cast<std::uint32_t>(entries.size()));
    put32(bin_, nk + 0x1C, list);
    put32(bin_, nk + 0x20, 0xFFFFFFFF);  // volatile subkeys: none
    put32(bin_, nk + 0x28, 0xFFFFFFFF);  // values: none
    put32(bin_, nk + 0x2C, static_cast<std::uint32_t>(sk_));
    put32(bin_, nk + 0x30, 0xFFFFFFFF);  // class name: none
    put32(bin_, nk + 0x34, static_cast<std::uint32_t>(longest));
    put16(bin_, nk + 0x48, static_cast<std::uint16_t>(name.bytes.size()));
    putBytes(bin_, nk + 0x4C, name.bytes);
  }

  std::size_t lhList(const std::pair<std::size_t, std::uint32_t>* first, std::size_t count) {
    const std::size_t cell = allocate(4 + 8 * count);
    std::memcpy(&bin_[cell + 4], "lh", 2);
    put16(bin_, cell + 6, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      put32(bin_, cell + 8 + 8 * i, static_cast<std::uint32_t>(first[i].first));
      put32(bin_, cell + 12 + 8 * i, first[i].second);
    }
    return cell;
  }

  std::uint32_t subkeyList(const std::vector<std::pair<std::size_t, std::uint32_t>>& entries) {
    if (entries.size() <= kListMax)
      return static_cast<std::uint32_t>(lhList(entries.data(), entries.size()));
    std::vector<std::size_t> parts;
    for (std::size_t i = 0; i < entries.size(); i += kListMax)
      parts.push_back(lhList(entries.data() + i, std::min(kListMax, entries.size() - i)));
    const std::size_t cell = allocate(4 + 4 * parts.size());
    std::memcpy(&bin_[cell + 4], "ri", 2);
    put16(bin_, cell + 6, static_cast<std::uint16_t>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i)
      put32(bin_, cell + 8 + 4 * i, static_cast<std::uint32_t>(parts[i]));
    return static_cast<std::uint32_t>(cell);
  }

  std::uint64_t now_;
  std::vector<std::uint8_t> bin_;
  std::size_t sk_ = 0;
  std::size_t keys_ = 0;
};

}  // namespace

void writeHiveImage(const std::string& path, const ImageKey& root) {
  const auto image = HiveBuilder(fileTimeNow()).image(root);
  replaceFile(path, [&](const std::string& temp) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < image.size()) {
      const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int e = n < 0 ? errno : ENOSPC;
        ::close(fd);
        errno = e;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
  });
}

}  // namespace hive

void HiveRegistry::createEmptyHive(const std::string& path) {
  hive::writeHiveImage(path, hive::ImageKey{"ROOT", {}});
}

}  // namespace reg
