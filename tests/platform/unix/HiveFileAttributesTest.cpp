// What the file system keeps beside a hive's bytes survives a commit, which replaces the file by a
// new one: extended attributes of every namespace and the POSIX access list (set with setfattr
// and setfacl, read back with getfattr and getfacl), and on a real NTFS file system mounted
// through ntfs-3g the file's attributes, its security descriptor, its named streams and its
// creation time. What cannot be kept leaves the hive unchanged, and the hive says why.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/unix/Privileges.h"

namespace fs = std::filesystem;
using reg::HiveRegistry;
using testsupport::runCommand;
using testsupport::shellQuoted;

namespace {

// Every extended attribute of the file, as getfattr dumps them in hex.
std::string attributesOf(const std::string& file) {
  const auto r = runCommand("getfattr --absolute-names -d -m - -e hex " + shellQuoted(file));
  const auto header = r.output.find('\n');  // "# file: ..."
  return r.status != 0                 ? "<getfattr failed: " + r.errors + ">"
         : header == std::string::npos ? ""
                                       : r.output.substr(header + 1);
}

// One attribute that the file system keeps without listing it, in hex, or what getfattr said.
std::string attributeOf(const std::string& file, const std::string& name) {
  const auto r =
      runCommand("getfattr --absolute-names -e hex -n " + name + " " + shellQuoted(file));
  const auto at = r.output.find(name + "=");
  if (r.status != 0 || at == std::string::npos) return "<" + r.errors + ">";
  const auto value = at + name.size() + 1;
  return r.output.substr(value, r.output.find('\n', value) - value);
}

std::string accessListOf(const std::string& file) {
  return runCommand("getfacl -c --absolute-names " + shellQuoted(file)).output;
}

ino_t inodeOf(const std::string& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The hive's file as it is before a change, held open so that its inode number cannot be given
// to a later file: a change that commits twice (a new key, then its value) frees the first new
// version, and the file system may give the second one the number the hive had at first.
class HeldFile {
 public:
  explicit HeldFile(const std::string& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)), inode_(inodeOf(file)) {}
  ~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return fd_ >= 0; }
  ino_t inode() const { return inode_; }

 private:
  int fd_;
  ino_t inode_;
};

// Writes one value into the user hive through a registry of its own, as a block does.
void change(const reg::HiveFiles& files, const std::string& value) {
  HiveRegistry b(files);
  ASSERT_EQ(b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english(), "");
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Kept", true));
  r.WriteString("v", value);
}

std::string valueOf(const reg::HiveFiles& files) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  return r.OpenKeyReadOnly("\\Software\\Kept") ? r.ReadString("v") : "<no key>";
}

class HiveFileAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (fs::temp_directory_path() / "hive-attributes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  }
  void TearDown() override {
    mount.reset();
    fs::remove_all(dir);
  }
  // Why the tools or the file system here cannot show extended attributes; empty when they can.
  std::string whyNoAttributes(const std::string& folder) {
    for (const char* tool : {"setfattr", "getfattr", "setfacl", "getfacl"})
      if (runCommand(std::string("command -v ") + tool).status != 0)
        return std::string(tool) + " is not installed (packages attr, acl)";
    const std::string probe = folder + "/probe";
    testsupport::writeFile(probe, "x");
    const auto r = runCommand("setfattr -n user.probe -v 1 " + shellQuoted(probe));
    fs::remove(probe);
    return r.status == 0 ? "" : "the file system here keeps no user attributes: " + r.errors;
  }
  reg::HiveFiles hivesIn(const std::string& folder) {
    reg::HiveFiles files{folder + "/SOFTWARE", folder + "/NTUSER.DAT", ""};
    HiveRegistry::createEmptyHive(files.software);
    HiveRegistry::createEmptyHive(files.ntuser);
    return files;
  }
  void set(const std::string& command) {
    const auto r = runCommand(command);
    ASSERT_EQ(r.status, 0) << command << ": " << r.errors;
  }

  std::string dir;
  std::unique_ptr<testsupport::TestMount> mount;
};

TEST_F(HiveFileAttributes, EveryNamespaceAndTheAccessListAreKept) {
  if (const std::string why = whyNoAttributes(dir); !why.empty()) GTEST_SKIP() << why;
  const auto files = hivesIn(dir);
  const std::string hive = shellQuoted(files.ntuser);
  set("setfattr -n user.origin -v 'copied from the old machine' " + hive);
  set("setfattr -n user.binary -v 0x00ff10fe " + hive);
  set("setfattr -n user.empty " + hive);
  if (::geteuid() == 0) {  // namespaces only root may write
    set("setfattr -n trusted.case -v 'case 4711' " + hive);
    set("setfattr -n security.label -v evidence " + hive);
  }
  // An access list that lets only the owner and one other user in.
  set("chmod 0600 " + hive);
  set("setfacl -m u:65534:r,g:65534:-,m:r " + hive);
  const std::string attributes = attributesOf(files.ntuser);
  const std::string access = accessListOf(files.ntuser);
  ASSERT_NE(attributes.find("system.posix_acl_access"), std::string::npos) << attributes;
  const HeldFile before(files.ntuser);
  ASSERT_TRUE(before.held());

  change(files, "new");
  EXPECT_NE(inodeOf(files.ntuser), before.inode()) << "a new file took the hive's place";
  EXPECT_EQ(attributesOf(files.ntuser), attributes);
  EXPECT_EQ(accessListOf(files.ntuser), access);
  EXPECT_EQ(valueOf(files), "new");
  testsupport::expectReadableByOutsideParsers(files.ntuser);
  EXPECT_EQ(testsupport::stringValueByOutsideParsers(files.ntuser, "Software\\Kept", "v"), "new");
}

TEST_F(HiveFileAttributes, AnAccessListTheFolderWouldGiveTheNewVersionIsNotAdded) {
  if (const std::string why = whyNoAttributes(dir); !why.empty()) GTEST_SKIP() << why;
  const auto files = hivesIn(dir);
  // Set on the folder after the hive was made: a new file there would get it.
  set("setfacl -d -m u:65534:rw " + shellQuoted(dir));
  const std::string access = accessListOf(files.ntuser);
  const std::string attributes = attributesOf(files.ntuser);
  change(files, "new");
  EXPECT_EQ(accessListOf(files.ntuser), access);
  EXPECT_EQ(attributesOf(files.ntuser), attributes);
  EXPECT_EQ(valueOf(files), "new");
}

TEST_F(HiveFileAttributes, AnAttributeThatCannotBeKeptLeavesTheHiveReadOnlyAndSaysWhy) {
  if (const std::string why = whyNoAttributes(dir); !why.empty()) GTEST_SKIP() << why;
  if (::geteuid() != 0) GTEST_SKIP() << "only root can set a security. attribute to keep";
  const auto files = hivesIn(dir);
  set("setfattr -n security.label -v evidence " + shellQuoted(files.ntuser));
  const std::string bytes = testsupport::readFile(files.ntuser);
  const std::string attributes = attributesOf(files.ntuser);
  // Without CAP_SYS_ADMIN the label can be read but not given to a new file.
  EXPECT_TRUE(testsupport::inProcessWithout({CAP_SYS_ADMIN}, [&] {
    HiveRegistry b(files);
    const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
    bool ok = why.find(files.ntuser) != std::string::npos &&
              why.find("security.label") != std::string::npos;
    if (!ok) std::fprintf(stderr, "the refusal: %s\n", why.c_str());
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ok = ok && !r.OpenKey("\\Software\\Kept", true);
    // The machine's hive has no such attribute: it can be changed.
    ok = ok && b.changeRefusal(HKEY_LOCAL_MACHINE, "\\SOFTWARE").empty();
    return ok;
  }));
  EXPECT_EQ(testsupport::readFile(files.ntuser), bytes);
  EXPECT_EQ(attributesOf(files.ntuser), attributes);
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
}

// A security descriptor that grants the hive to SYSTEM and one user only, S-1-5-21-1-2-3-1001,
// who owns it; the folder would give a new file one that grants Everyone full access.
constexpr const char* kRestrictedDescriptor =
    "0x01000490540000007000000000000000140000000200400002000000"
    "00001400ff011f00010100000000000512000000"
    "00002400ff011f00010500000000000515000000010000000200000003000000e9030000"
    "010500000000000515000000010000000200000003000000e9030000"
    "010100000000000512000000";

TEST_F(HiveFileAttributes, OnNtfsTheAttributesSecurityDescriptorStreamsAndCreationTimeAreKept) {
  const fs::path at = fs::path(dir) / "ntfs";
  fs::create_directories(at);
  mount = std::make_unique<testsupport::TestMount>();
  if (const std::string why = mount->ntfs(fs::path(dir) / "ntfs.img", at); !why.empty())
    GTEST_SKIP() << "no NTFS file system to test on: " << why;
  if (const std::string why = whyNoAttributes(at.string()); !why.empty()) GTEST_SKIP() << why;
  const auto files = hivesIn(at.string());
  const std::string hive = shellQuoted(files.ntuser);
  // Hidden, system and archive, as Windows keeps its hives.
  set("setfattr -n system.ntfs_attrib_be -v 0x00000026 " + hive);
  set("setfattr -n system.ntfs_acl -v " + std::string(kRestrictedDescriptor) + " " + hive);
  // Named streams, which ntfs-3g shows as user. attributes.
  set("setfattr -n user.Zone.Identifier -v '[ZoneTransfer]' " + hive);
  set("setfattr -n user.evidence -v 0x0102030405 " + hive);
  const char* const kept[] = {"system.ntfs_attrib_be", "system.ntfs_acl", "system.ntfs_crtime_be"};
  std::map<std::string, std::string> before;
  for (const char* name : kept) {
    before[name] = attributeOf(files.ntuser, name);
    ASSERT_EQ(before[name].rfind("0x", 0), 0u) << name << ": " << before[name];
  }
  ASSERT_EQ(before["system.ntfs_attrib_be"], "0x00000026");
  const std::string streams = attributesOf(files.ntuser);
  ASSERT_NE(streams.find("user.Zone.Identifier"), std::string::npos) << streams;
  std::optional<HeldFile> old(std::in_place, files.ntuser);
  ASSERT_TRUE(old->held());

  change(files, "new");
  // What ntfs-3g shows now, and after the file system is mounted again.
  EXPECT_NE(inodeOf(files.ntuser), old->inode()) << "a new file took the hive's place";
  old.reset();  // the file system is unmounted below
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as written" : "mounted again");
    for (const char* name : kept) EXPECT_EQ(attributeOf(files.ntuser, name), before[name]) << name;
    EXPECT_EQ(attributesOf(files.ntuser), streams);
    EXPECT_EQ(valueOf(files), "new");
    testsupport::expectReadableByOutsideParsers(files.ntuser);
    if (round == 0) {
      ASSERT_EQ(mount->unmount(), "");
      ASSERT_EQ(mount->ntfs(fs::path(dir) / "ntfs.img", at, 0), "");
    }
  }
  // Nothing left beside the hives.
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(at)) entries.push_back(e.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"NTUSER.DAT", "SOFTWARE"}));
}

TEST_F(HiveFileAttributes, OnNtfsANamedStreamTooLargeToCarryLeavesTheHiveReadOnlyAndSaysWhy) {
  const fs::path at = fs::path(dir) / "ntfs";
  const fs::path image = fs::path(dir) / "ntfs.img";
  fs::create_directories(at);
  mount = std::make_unique<testsupport::TestMount>();
  // Written through ntfs-3g's other interface, which opens a stream as "file:stream".
  if (const std::string why = mount->ntfs(image, at, 16, "windows"); !why.empty())
    GTEST_SKIP() << "no NTFS file system to test on: " << why;
  const auto files = hivesIn(at.string());
  testsupport::writeFile(files.ntuser + ":payload", std::string(100000, 'p'));
  ASSERT_EQ(mount->unmount(), "");
  ASSERT_EQ(mount->ntfs(image, at, 0), "");
  const std::string bytes = testsupport::readFile(files.ntuser);
  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
  EXPECT_NE(why.find(files.ntuser), std::string::npos) << why;
  EXPECT_NE(why.find("user.payload"), std::string::npos) << why;
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  EXPECT_FALSE(r.OpenKey("\\Software\\Kept", true));
  EXPECT_EQ(b.changeRefusal(HKEY_LOCAL_MACHINE, "\\SOFTWARE").english(), "");
  EXPECT_TRUE(testsupport::readFile(files.ntuser) == bytes);
}

}  // namespace
