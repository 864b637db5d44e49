// A minimal regf file: the base block, one hive bin holding the root key, its security cell and
// the free rest of the bin.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/unix/HiveFile.h"

namespace reg {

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

std::vector<std::uint8_t> emptyHiveImage() {
  std::vector<std::uint8_t> f(2 * kBlock, 0);
  const std::uint64_t now = fileTimeNow();

  // Hive bin at file offset 0x1000; cell offsets are relative to it.
  const std::size_t bin = kBlock;
  std::memcpy(&f[bin], "hbin", 4);
  put32(f, bin + 4, 0);       // offset of this bin
  put32(f, bin + 8, kBlock);  // size of this bin
  put64(f, bin + 0x14, now);

  const char rootName[] = "ROOT";
  const std::size_t nameLen = sizeof rootName - 1;
  const std::size_t nkCell = 0x20;
  const std::size_t nkSize = align8(4 + 0x4C + nameLen);
  const std::size_t skCell = nkCell + nkSize;
  const auto sd = securityDescriptor();
  const std::size_t skSize = align8(4 + 0x14 + sd.size());
  const std::size_t freeCell = skCell + skSize;

  std::size_t nk = bin + nkCell;
  put32(f, nk, static_cast<std::uint32_t>(-static_cast<std::int32_t>(nkSize)));
  nk += 4;
  std::memcpy(&f[nk], "nk", 2);
  put16(f, nk + 0x02, 0x2C);  // KEY_HIVE_ENTRY | KEY_NO_DELETE | KEY_COMP_NAME
  put64(f, nk + 0x04, now);
  put32(f, nk + 0x10, 0xFFFFFFFF);  // parent: none
  put32(f, nk + 0x1C, 0xFFFFFFFF);  // subkey list: none
  put32(f, nk + 0x20, 0xFFFFFFFF);  // volatile subkey list: none
  put32(f, nk + 0x28, 0xFFFFFFFF);  // value list: none
  put32(f, nk + 0x2C, static_cast<std::uint32_t>(skCell));
  put32(f, nk + 0x30, 0xFFFFFFFF);  // class name: none
  put16(f, nk + 0x48, static_cast<std::uint16_t>(nameLen));
  std::memcpy(&f[nk + 0x4C], rootName, nameLen);

  std::size_t sk = bin + skCell;
  put32(f, sk, static_cast<std::uint32_t>(-static_cast<std::int32_t>(skSize)));
  sk += 4;
  std::memcpy(&f[sk], "sk", 2);
  put32(f, sk + 0x04, static_cast<std::uint32_t>(skCell));  // the only sk: links to itself
  put32(f, sk + 0x08, static_cast<std::uint32_t>(skCell));
  put32(f, sk + 0x0C, 1);  // used by the root key
  put32(f, sk + 0x10, static_cast<std::uint32_t>(sd.size()));
  putBytes(f, sk + 0x14, sd);

  put32(f, bin + freeCell, static_cast<std::uint32_t>(kBlock - freeCell));  // free cell

  // Base block.
  std::memcpy(&f[0], "regf", 4);
  put32(f, 0x04, 1);  // primary sequence number
  put32(f, 0x08, 1);  // secondary sequence number: equal, so the hive is consistent
  put64(f, 0x0C, now);
  put32(f, 0x14, 1);  // major version
  put32(f, 0x18, 3);  // minor version
  put32(f, 0x1C, 0);  // primary file
  put32(f, 0x20, 1);  // direct memory load
  put32(f, 0x24, static_cast<std::uint32_t>(nkCell));
  put32(f, 0x28, kBlock);  // size of the hive bins
  put32(f, 0x2C, 1);       // clustering factor
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 0x1FC; i += 4)
    sum ^= f[i] | (f[i + 1] << 8) | (f[i + 2] << 16) | (static_cast<std::uint32_t>(f[i + 3]) << 24);
  if (sum == 0xFFFFFFFF) sum = 0xFFFFFFFE;
  if (sum == 0) sum = 1;
  put32(f, 0x1FC, sum);
  return f;
}

}  // namespace

void HiveRegistry::createEmptyHive(const std::string& path) {
  const auto image = emptyHiveImage();
  hive::replaceFile(path, [&](const std::string& temp) {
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

}  // namespace reg
