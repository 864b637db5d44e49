// What keeps the user's only copy of a hive whole where it needs POSIX or parsers we did not
// write: a second writer (a second process), damaged cells as hivex reads them, names with a
// backslash, big data and many values read back by outside parsers, failed commits, a file written
// over in place while it is read (which Windows refuses for a file that is mapped), temporary files
// of a killed run, and the file's owner, mode and links. The rest runs everywhere
// (tests/platform/hive/HiveSafetyTest.cpp).
#include <fcntl.h>
#include <hivex.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "tests/platform/hive/HiveSafetyFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"

namespace {

using namespace hivesafety;

// ---- A second writer ---------------------------------------------------------------------------

// Runs `check` in a child process, as a second run of the program; true when it returned true.
bool inAnotherProcess(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    bool ok = false;
    try {
      ok = check();
    } catch (...) {
      ok = false;
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(HiveSafety, ASecondCopyOfTheProgramOnTheSameHivesOnlyReads) {
  HiveRegistry first(files);
  TRegistry r(first);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\First", true));
  r.WriteString("v", "first");

  // Another process, as a second run of the program would be, finds the hives locked: it lists
  // them, and writes nothing.
  EXPECT_TRUE(inAnotherProcess([&] {
    HiveRegistry second(files);
    const std::string why = second.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
    TRegistry s(second);
    s.RootKey = HKEY_CURRENT_USER;
    bool refused = false;
    try {
      if (s.OpenKey("\\Software\\First", false)) s.WriteString("v", "second");
    } catch (const reg::RegistryError& e) {
      refused = std::string(e.what()) == why;
    }
    const bool listed = s.ReadString("v") == "first";
    s.RootKey = HKEY_LOCAL_MACHINE;
    return why.find("another copy of Ferrowick") != std::string::npos &&
           why.find(files.ntuser) != std::string::npos && refused && listed &&
           !s.OpenKey("\\SOFTWARE\\FromTheOther", true);
  }));
  const std::string after = readFile(files.ntuser);

  // A second registry of the same process shares the lock; the check before each commit keeps
  // it from writing over what the first wrote after it had read the file.
  HiveRegistry sameProcess(files);
  EXPECT_EQ(sameProcess.changeRefusal(HKEY_CURRENT_USER, "\\Software").english(), "");
  TRegistry o(sameProcess);
  o.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(o.OpenKey("\\Software\\First", false));
  EXPECT_EQ(o.ReadString("v"), "first");
  r.WriteString("v", "first, again");
  EXPECT_THROW(o.WriteString("v", "second"), reg::RegistryError);
  HiveRegistry reader(files);
  TRegistry c(reader);
  c.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(c.OpenKeyReadOnly("\\Software\\First"));
  EXPECT_EQ(c.ReadString("v"), "first, again");
  EXPECT_NE(readFile(files.ntuser), after);
}

TEST_F(HiveSafety, AFileChangedByAnotherProgramIsNotOverwrittenAndIsReadAgain) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\Ours", true));

  // Another program writes its own version of the file: in place, as hivex does, and in a new
  // file renamed over it.
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "changed in place" : "replaced");
    const std::string ours = inPlace ? "ours 1" : "ours 2";
    {
      // Their version: ours with a key of theirs, written by a registry of its own.
      const std::string scratch = dir + "/theirs";
      fs::create_directory(scratch);
      reg::HiveFiles other{scratch + "/SOFTWARE", scratch + "/NTUSER.DAT", ""};
      fs::copy_file(files.software, other.software, fs::copy_options::overwrite_existing);
      fs::copy_file(files.ntuser, other.ntuser, fs::copy_options::overwrite_existing);
      {
        HiveRegistry w(other);
        TRegistry t(w);
        t.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(t.OpenKey(std::string("\\Software\\Theirs") + (inPlace ? "1" : "2"), true));
        t.WriteString("v", "theirs");
      }
      const std::string bytes = readFile(other.ntuser);
      if (inPlace) {
        writeFile(files.ntuser, bytes);
      } else {
        writeFile(dir + "/new", bytes);
        fs::rename(dir + "/new", files.ntuser);
      }
      fs::remove_all(scratch);
    }
    const std::string after = readFile(files.ntuser);
    try {
      ASSERT_TRUE(r.OpenKey("\\Software\\Ours", true));
      r.WriteString("v", ours);
      ADD_FAILURE() << "wrote over the other program's version";
    } catch (const reg::RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find("changed by another program"), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(files.ntuser), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(files.ntuser), after);
    // Read again: their key is seen, and the next change is written over their version.
    TRegistry again(b);
    again.RootKey = HKEY_CURRENT_USER;
    EXPECT_TRUE(again.KeyExists(std::string("\\Software\\Theirs") + (inPlace ? "1" : "2")));
    ASSERT_TRUE(again.OpenKey("\\Software\\Ours", true));
    again.WriteString("v", ours);
    HiveRegistry check(files);
    TRegistry c(check);
    c.RootKey = HKEY_CURRENT_USER;
    EXPECT_TRUE(c.KeyExists(std::string("\\Software\\Theirs") + (inPlace ? "1" : "2")));
    ASSERT_TRUE(c.OpenKeyReadOnly("\\Software\\Ours"));
    EXPECT_EQ(c.ReadString("v"), ours);
  }
}

// ---- Damaged cells -----------------------------------------------------------------------------

TEST_F(HiveSafety, CellsUsedTwiceMakeTheHiveReadOnly) {
  using reg::hive::ImageKey;
  reg::hive::writeHiveImage(
      files.ntuser,
      ImageKey{
          "ROOT",
          {{"Software",
            {{"Victim", {}, {{"data", RegValue{REG_BINARY, std::vector<std::uint8_t>(64, 7)}}}},
             {"Helper",
              {},
              {{"data", RegValue{REG_BINARY, std::vector<std::uint8_t>(64, 9)}}}}}}}});
  // Point Helper's value at Victim's data: deleting Helper would free Victim's data.
  std::string s = readFile(files.ntuser);
  hive_h* h = hivex_open(files.ntuser.c_str(), 0);
  ASSERT_NE(h, nullptr);
  const hive_node_h software = hivex_node_get_child(h, hivex_root(h), "Software");
  const hive_value_h victim =
      hivex_node_get_value(h, hivex_node_get_child(h, software, "Victim"), "data");
  const hive_value_h helper =
      hivex_node_get_value(h, hivex_node_get_child(h, software, "Helper"), "data");
  hivex_close(h);
  ASSERT_TRUE(victim && helper);
  setLe32(s, helper + 4 + 8, le32(s, victim + 4 + 8));
  writeFile(files.ntuser, s);

  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
  EXPECT_NE(why.find("damaged cells"), std::string::npos) << why;
  EXPECT_NE(why.find("used twice"), std::string::npos) << why;
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software", false));
  EXPECT_THROW(r.DeleteSubKey("Helper"), reg::RegistryError);
  EXPECT_EQ(readFile(files.ntuser), s);
}

// ---- Names that hold a backslash ---------------------------------------------------------------

TEST_F(HiveSafety, KeysWhoseNamesHoldABackslashAreAddressedByTheirOneName) {
  using reg::hive::ImageKey;
  const RegValue real = reg::stringValue(REG_SZ, "the real key");
  reg::hive::writeHiveImage(
      files.ntuser,
      ImageKey{"ROOT",
               {{"Software",
                 {{"BHO",
                   {{"{id}", {{"Settings", {}, {{"v", real}}}}},
                    {"{id}\\Settings", {}, {{"v", reg::stringValue(REG_SZ, "decoy")}}},
                    {"\\Software\\Winlogon", {}}}},
                  {"Winlogon", {}, {{"v", real}}}}}}});
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKey("\\Software\\BHO", false));
  EXPECT_EQ(r.GetKeyNames(),
            (std::vector<std::string>{"\\Software\\Winlogon", "{id}", "{id}\\Settings"}));
  ASSERT_TRUE(r.OpenSubKey("{ID}\\settings", false));
  EXPECT_EQ(r.ReadString("v"), "decoy");
  EXPECT_TRUE(r.GetKeyNames().empty());
  EXPECT_FALSE(r.OpenKey("Deeper", false)) << "no path leads on from a key no path names";

  ASSERT_TRUE(r.OpenKey("\\Software\\BHO", false));
  EXPECT_TRUE(r.DeleteSubKey("{id}\\Settings"));
  EXPECT_TRUE(r.DeleteSubKey("\\Software\\Winlogon"));
  EXPECT_EQ(r.GetKeyNames(), std::vector<std::string>{"{id}"});
  TRegistry check(b);
  check.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(check.OpenKeyReadOnly("\\Software\\BHO\\{id}\\Settings"));
  EXPECT_EQ(check.ReadString("v"), "the real key");
  ASSERT_TRUE(check.OpenKeyReadOnly("\\Software\\Winlogon"));
  EXPECT_EQ(check.ReadString("v"), "the real key");
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

// ---- Big data ----------------------------------------------------------------------------------

TEST_F(HiveSafety, LongDataIsStoredAsWindowsStoresItAndReadsBackEverywhere) {
  const std::vector<std::size_t> sizes = {4,     5,     16343, 16344,   16345,
                                          16348, 32688, 40000, 1048572, 1048576};
  std::vector<std::string> expected;
  {
    HiveRegistry b(files);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    reg::BatchScope batch(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\Big", true));
    for (std::size_t n : sizes) {
      std::vector<std::uint8_t> d(n);
      for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(i * 131 + n);
      r.WriteRawValue("v" + std::to_string(n), RegValue{REG_BINARY, d});
      expected.push_back("Software\\Big|v" + std::to_string(n) + "|3|" + hex(d));
    }
    // Over 1 MiB one of the readers cuts data off: such data is not written at all.
    EXPECT_THROW(
        r.WriteRawValue("too long", RegValue{REG_BINARY, std::vector<std::uint8_t>(1048577, 1)}),
        reg::RegistryError);
  }
  std::sort(expected.begin(), expected.end());
  testsupport::expectReadableByOutsideParsers(files.ntuser);
  const auto listings = testsupport::valueListingsByOutsideParsers(files.ntuser);
  EXPECT_EQ(listings.errors, "");
  EXPECT_TRUE(listings.parseWin32Registry == expected) << "Parse::Win32Registry read otherwise";
  EXPECT_TRUE(listings.hivex == expected) << "hivex read otherwise";

  // Data over one segment lies in a big-data record, in segments of 16344 bytes.
  const std::string s = readFile(files.ntuser);
  hive_h* h = hivex_open(files.ntuser.c_str(), 0);
  ASSERT_NE(h, nullptr);
  const hive_node_h big =
      hivex_node_get_child(h, hivex_node_get_child(h, hivex_root(h), "Software"), "Big");
  for (std::size_t n : sizes) {
    SCOPED_TRACE(n);
    std::size_t len = 0;
    const hive_value_h v = hivex_node_get_value(h, big, ("v" + std::to_string(n)).c_str());
    const hive_value_h data = hivex_value_data_cell_offset(h, v, &len);
    if (n <= 4) {
      EXPECT_EQ(data, 0u) << "inline";
    } else if (n <= 16344) {
      EXPECT_NE(s.compare(data + 4, 2, "db"), 0);
    } else {
      ASSERT_EQ(s.compare(data + 4, 2, "db"), 0);
      EXPECT_EQ(reg::hive::get16(reinterpret_cast<const std::uint8_t*>(s.data() + data + 6)),
                (n + 16343) / 16344);
    }
  }
  hivex_close(h);
}

// ---- Many values -------------------------------------------------------------------------------

TEST_F(HiveSafety, ManyValuesCostTheirOwnSizeNotTheirCountSquared) {
  HiveRegistry b(files);
  const auto before = fs::file_size(files.ntuser);
  constexpr int kValues = 4000;
  std::size_t bytes = 0;
  {
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    reg::BatchScope batch(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\Many", true));
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "value " + std::to_string(i);
      const std::string text = "C:\\Program Files\\Vendor\\file" + std::to_string(i) + ".dll";
      r.WriteString(name, text);
      bytes += 24 + name.size() + 2 * (text.size() + 1) + 8 + 4;  // value, data and list cells
    }
  }
  const auto grown = fs::file_size(files.ntuser) - before;
  EXPECT_LT(grown, 2 * bytes + 8192) << "the values took " << bytes << " bytes";
  // Writing them over once more, as a block over an older copy would, costs the same again.
  {
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    reg::BatchScope batch(b);
    ASSERT_TRUE(r.OpenKey("\\Software\\Many", false));
    for (int i = 0; i < kValues; ++i) r.WriteString("value " + std::to_string(i), "changed");
  }
  EXPECT_LT(fs::file_size(files.ntuser) - before, 4 * bytes + 16384);
  HiveRegistry again(files);
  TRegistry o(again);
  o.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(o.OpenKeyReadOnly("\\Software\\Many"));
  EXPECT_EQ(o.GetValueNames().size(), static_cast<std::size_t>(kValues));
  EXPECT_EQ(o.ReadString("VALUE 3999"), "changed");
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

// ---- Failed commits ----------------------------------------------------------------------------

TEST_F(HiveSafety, AFailedCommitLeavesTheRegistryAsTheFileIs) {
  HiveRegistry b(files);
  TRegistry r(b);
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Keep\\Inner", true));
  r.WriteString("v", "kept");
  const std::string onDisk = readFile(files.software);

  b.setCommitHook([](const std::string&, const std::string&) { return false; });
  ASSERT_TRUE(r.OpenKey("\\SOFTWARE", false));
  EXPECT_THROW(r.DeleteKey("Keep"), reg::RegistryError);
  EXPECT_EQ(readFile(files.software), onDisk);
  TRegistry now(b);
  now.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(now.OpenKeyReadOnly("\\SOFTWARE\\Keep\\Inner")) << "the deletion is not pending";
  EXPECT_EQ(now.ReadString("v"), "kept");

  // A later commit that succeeds writes only its own change.
  b.setCommitHook({});
  ASSERT_TRUE(now.OpenKey("\\SOFTWARE\\Other", true));
  now.WriteInteger("n", 1);
  HiveRegistry reopened(files);
  TRegistry o(reopened);
  o.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(o.OpenKeyReadOnly("\\SOFTWARE\\Keep\\Inner"));
  EXPECT_EQ(o.ReadString("v"), "kept");
  EXPECT_TRUE(o.KeyExists("\\SOFTWARE\\Other"));

  // A cancelled batch writes nothing and drops its changes.
  {
    reg::BatchScope batch(b);
    ASSERT_TRUE(now.OpenKey("\\SOFTWARE\\Cancelled", true));
    now.WriteString("v", "x");
    batch.cancel();
  }
  EXPECT_FALSE(now.KeyExists("\\SOFTWARE\\Cancelled"));
  HiveRegistry after(files);
  EXPECT_FALSE(after.openKey(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Cancelled", false));
  testsupport::expectReadableByOutsideParsers(files.software);
}

TEST_F(HiveSafety, AFileChangedWhileItsNewVersionIsWrittenIsNotReplaced) {
  // Theirs: a hive of their own, written over ours in place while our new version is flushed.
  const std::string scratch = dir + "/theirs";
  fs::create_directory(scratch);
  HiveRegistry::createEmptyHive(scratch + "/NTUSER.DAT");
  const std::string theirs = readFile(scratch + "/NTUSER.DAT");
  fs::remove_all(scratch);
  HiveRegistry b(files);
  b.setCommitHook([&](const std::string&, const std::string& path) {
    writeFile(path, theirs);
    return true;
  });
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  try {
    ASSERT_TRUE(r.OpenKey("\\Software\\Ours", true));
    r.WriteString("v", "ours");
    ADD_FAILURE() << "wrote over the other program's version";
  } catch (const reg::RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("changed by another program"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(readFile(files.ntuser), theirs);
  EXPECT_EQ(othersIn(dir), std::vector<std::string>{});
}

// ---- Leftovers ---------------------------------------------------------------------------------

TEST_F(HiveSafety, TemporaryFilesOfAKilledRunAreRemovedAtTheNextStart) {
  const std::string hiveStart = "regf" + std::string(60, '\0');
  writeFile(dir + "/.NTUSER.DAT.ferrowick-aB3xYz", hiveStart);  // a commit cut off half-way
  writeFile(dir + "/.NTUSER.DAT.ferrowick-000000", "");         // one cut off at once
  writeFile(dir + "/.SOFTWARE.ferrowick-Qq9Zz1", hiveStart);
  // Not ours: other names, other contents, a link; copies a user made, beginning like a hive.
  writeFile(dir + "/.NTUSER.DAT.ferrowick-notes1", "the user's own notes");
  writeFile(dir + "/.NTUSER.DAT.ferrowick-toolong1", hiveStart);
  writeFile(dir + "/NTUSER.DAT.LOG1", hiveStart);
  writeFile(dir + "/.NTUSER.DAT.before", hiveStart);
  writeFile(dir + "/.SOFTWARE.backup", hiveStart);
  writeFile(dir + "/.NTUSER.DAT.aB3xYz", hiveStart);
  fs::create_symlink(files.ntuser, dir + "/.NTUSER.DAT.ferrowick-link12");
  {
    HiveRegistry b(files);
    EXPECT_EQ(b.leftoversRemoved(), 3u);
  }
  for (const char* gone : {".NTUSER.DAT.ferrowick-aB3xYz", ".NTUSER.DAT.ferrowick-000000",
                           ".SOFTWARE.ferrowick-Qq9Zz1"})
    EXPECT_FALSE(fs::exists(dir + "/" + gone)) << gone;
  for (const char* kept : {".NTUSER.DAT.ferrowick-notes1", ".NTUSER.DAT.ferrowick-toolong1",
                           "NTUSER.DAT.LOG1", ".NTUSER.DAT.ferrowick-link12", ".NTUSER.DAT.before",
                           ".SOFTWARE.backup", ".NTUSER.DAT.aB3xYz"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(dir + "/" + kept))) << kept;

  // Another run that finds the hives locked leaves them: they may be the first run's, still
  // being written.
  HiveRegistry first(files);
  writeFile(dir + "/.NTUSER.DAT.ferrowick-cCcCcC", hiveStart);
  EXPECT_TRUE(inAnotherProcess([&] {
    HiveRegistry second(files);
    return second.leftoversRemoved() == 0 && fs::exists(dir + "/.NTUSER.DAT.ferrowick-cCcCcC");
  }));
  EXPECT_TRUE(fs::exists(dir + "/.NTUSER.DAT.ferrowick-cCcCcC"));
}

TEST_F(HiveSafety, OpenedReadOnlyNothingIsLockedRemovedOrWritten) {
  const std::string hiveStart = "regf" + std::string(60, '\0');
  writeFile(dir + "/.NTUSER.DAT.aB3xYz", hiveStart);
  const std::string before = readFile(files.ntuser);
  reg::HiveFiles readOnly = files;
  readOnly.readOnly = true;
  {
    HiveRegistry b(readOnly);
    EXPECT_TRUE(b.openedReadOnly());
    EXPECT_EQ(b.leftoversRemoved(), 0u);
    const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english();
    EXPECT_NE(why.find("opened read-only"), std::string::npos) << why;
    EXPECT_NE(b.knownRefusal().english().find("opened read-only"), std::string::npos);
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    EXPECT_FALSE(r.OpenKey("\\Software\\Ours", true));
    EXPECT_EQ(othersIn(dir), std::vector<std::string>{".NTUSER.DAT.aB3xYz"});
    // Another copy of the program, not read-only, finds the hives free to write.
    EXPECT_TRUE(inAnotherProcess([&] {
      HiveRegistry other(files);
      return other.changeRefusal(HKEY_CURRENT_USER, "\\Software").english().empty();
    }));
  }
  EXPECT_EQ(readFile(files.ntuser), before);
}

// ---- Owner, mode and links ---------------------------------------------------------------------

TEST_F(HiveSafety, ACommitKeepsTheFilesModeAndOwner) {
  ASSERT_EQ(::chmod(files.ntuser.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(files.ntuser.c_str(), 65534, 65534), 0);
  struct stat before {};
  ASSERT_EQ(::stat(files.ntuser.c_str(), &before), 0);
  // Held open, so that its inode number cannot be given to the new file.
  const int old = ::open(files.ntuser.c_str(), O_RDONLY);
  {
    HiveRegistry b(files);
    ASSERT_EQ(b.changeRefusal(HKEY_CURRENT_USER, "\\Software").english(), "");
    TRegistry r(b);
    r.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey("\\Software\\Owned", true));
    r.WriteString("v", "x");
  }
  struct stat after {};
  ASSERT_EQ(::stat(files.ntuser.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took its place";
  ::close(old);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(HiveSafety, AHiveWithHardLinksOpensReadOnlyRatherThanPartingThem) {
  ASSERT_EQ(::link(files.ntuser.c_str(), (dir + "/NTUSER.backup").c_str()), 0);
  HiveRegistry b(files);
  const std::string why = b.changeRefusal(HKEY_CURRENT_USER, "").english();
  EXPECT_NE(why.find("hard links"), std::string::npos) << why;
  TRegistry r(b);
  r.RootKey = HKEY_CURRENT_USER;
  EXPECT_FALSE(r.OpenKey("\\Software\\New", true));
  EXPECT_EQ(readFile(files.ntuser), readFile(dir + "/NTUSER.backup"));
}

}  // namespace
