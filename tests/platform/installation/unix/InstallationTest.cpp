// Choosing, creating and opening the Windows installation on Linux.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "tests/support/LanguageFile.h"
#include "tests/support/unix/Privileges.h"

namespace {

namespace fs = std::filesystem;
using installation::InstallationError;
using installation::Settings;

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ferrowick-installation-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    installation::deactivate();
    fs::remove_all(dir);
  }
  void hive(const std::string& relative) {
    fs::create_directories(fs::path(dir + "/" + relative).parent_path());
    reg::HiveRegistry::createEmptyHive(dir + "/" + relative);
  }
  // The message of the error `f` raises, or "<no error>".
  template <class F>
  std::string errorOf(F f) {
    try {
      f();
    } catch (const InstallationError& e) {
      return e.what();
    }
    return "<no error>";
  }
  std::string dir;
};

TEST_F(InstallationTest, EmbeddedFolderFromTheDataHome) {
  struct Case {
    Settings s;
    const char* expected;
  };
  const Case cases[] = {
      {{std::nullopt, std::nullopt, "/data", "/home/u"}, "/data/ferrowick/windows"},
      {{std::nullopt, std::nullopt, std::nullopt, "/home/u"},
       "/home/u/.local/share/ferrowick/windows"},
      {{std::nullopt, std::nullopt, "relative/data", "/home/u"},  // must be absolute
       "/home/u/.local/share/ferrowick/windows"},
  };
  for (const auto& c : cases) EXPECT_EQ(installation::embeddedFolder(c.s), c.expected);
  EXPECT_NE(errorOf([] { installation::embeddedFolder({}); }), "<no error>");
}

TEST_F(InstallationTest, EmbeddedDefaultIsCreatedOnceAndOpens) {
  Settings s{std::nullopt, std::nullopt, dir, std::nullopt};
  installation::Installation inst = installation::locate(s);
  EXPECT_TRUE(inst.embedded);
  EXPECT_EQ(inst.root, dir + "/ferrowick/windows");
  EXPECT_EQ(inst.userName, installation::kEmbeddedUser);
  EXPECT_EQ(inst.hives.software, inst.root + "/Windows/System32/config/SOFTWARE");
  EXPECT_EQ(inst.hives.ntuser, inst.root + "/Users/User/NTUSER.DAT");
  EXPECT_FALSE(inst.hives.usrclass.empty());
  EXPECT_TRUE(fs::is_directory(inst.root + "/Users/User/AppData/Roaming"));

  installation::activate(inst);
  EXPECT_EQ(files::installationRoot(), inst.root);
  EXPECT_EQ(sysinfo::active().environment("APPDATA"), inst.root + "/Users/User/AppData/Roaming");
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Harwenn\\Tollery", true));
    r.WriteString("Language", "english.lng");
  }
  reg::setActiveBackend(nullptr);

  // A second start keeps what the first wrote.
  installation::activate(installation::locate(s));
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\SOFTWARE\\Harwenn\\Tollery"));
  EXPECT_EQ(r.ReadString("Language"), "english.lng");
}

TEST_F(InstallationTest, MountedInstallationFindsItsHivesWithoutRegardToCase) {
  hive("win/WINDOWS/system32/CONFIG/software");
  hive("win/users/Ann/ntuser.dat");
  fs::create_directories(dir + "/win/users/Public");
  fs::create_directories(dir + "/win/users/Default");
  hive("win/users/Default/NTUSER.DAT");  // never the user's
  Settings s{dir + "/win/", std::nullopt, std::nullopt, std::nullopt};
  installation::Installation inst = installation::locate(s);
  EXPECT_FALSE(inst.embedded);
  EXPECT_EQ(inst.root, dir + "/win");
  EXPECT_EQ(inst.userName, "Ann");
  EXPECT_EQ(inst.hives.software, dir + "/win/WINDOWS/system32/CONFIG/software");
  EXPECT_EQ(inst.hives.ntuser, dir + "/win/users/Ann/ntuser.dat");
  EXPECT_TRUE(inst.hives.usrclass.empty());  // optional
  EXPECT_NO_THROW(installation::activate(inst));
  EXPECT_FALSE(fs::exists(dir + "/ferrowick"));  // nothing embedded made

  s.windowsUser = "ann";
  EXPECT_EQ(installation::locate(s).userName, "Ann");  // the tree's spelling
}

TEST_F(InstallationTest, ClearMessagesForUnusableInstallations) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::optional<std::string> user;
    const char* mustName;  // part of the message
  };
  const Case cases[] = {
      {"no root", [] {}, std::nullopt, "does not exist"},
      {"no software hive", [this] { hive("win/Users/Ann/NTUSER.DAT"); }, std::nullopt,
       "Windows/System32/config/SOFTWARE"},
      {"no user hive",
       [this] {
         hive("win/Windows/System32/config/SOFTWARE");
         fs::create_directories(dir + "/win/Users/Ann");
       },
       "Ann", "Users/Ann/NTUSER.DAT"},
      {"several users",
       [this] {
         hive("win/Windows/System32/config/SOFTWARE");
         hive("win/Users/Ann/NTUSER.DAT");
         hive("win/Users/Bob/NTUSER.DAT");
       },
       std::nullopt, "Ann, Bob"},
      {"no users", [this] { hive("win/Windows/System32/config/SOFTWARE"); }, std::nullopt,
       "no user profile with a hive"},
      {"user with a path", [this] { hive("win/Windows/System32/config/SOFTWARE"); }, "../etc",
       "profile name"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir + "/win");
    c.prepare();
    Settings s{dir + "/win", c.user, std::nullopt, std::nullopt};
    std::string message = errorOf([&] { installation::locate(s); });
    EXPECT_NE(message.find(c.mustName), std::string::npos) << c.name << ": " << message;
  }
}

// What the messages say to do, each the language file's text of its ID with the names filled in.
TEST_F(InstallationTest, MessagesSayWhatToDoInTheLanguageFilesWords) {
  const TStringList english =
      testsupport::languageFileLines(std::string(FERROWICK_SOURCE_DIR) + "/languages/english.lng");
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string root;
    std::optional<std::string> user;
    const char* id;
    std::vector<std::string> mustName;
  };
  const std::string win = dir + "/win";
  const Case cases[] = {
      {"missing folder", [] {}, win, std::nullopt, "23252", {win, "does not exist"}},
      {"a file", [&] { std::ofstream(win) << "x"; }, win, std::nullopt, "23253", {win}},
      {"not an installation",
       [&] { fs::create_directories(win + "/Documents"); },
       win,
       std::nullopt,
       "23254",
       {win + "/Windows/System32/config/SOFTWARE", "Windows and Users", "drive C:"}},
      {"profile that is not there",
       [this] {
         hive("win/Windows/System32/config/SOFTWARE");
         hive("win/Users/Ann/NTUSER.DAT");
         hive("win/Users/Bob/NTUSER.DAT");
         fs::create_directories(dir + "/win/Users/Cy");  // a profile folder without a hive
       },
       win,
       "Zed",
       "23256",
       {win + "/Users/Zed/NTUSER.DAT", "Ann, Bob"}},
      {"several profiles",
       [this] {
         hive("win/Windows/System32/config/SOFTWARE");
         hive("win/Users/Ann/NTUSER.DAT");
         hive("win/Users/Bob/NTUSER.DAT");
       },
       win,
       std::nullopt,
       "23263",
       {"Ann, Bob"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(win);
    c.prepare();
    try {
      installation::locate({c.root, c.user, std::nullopt, std::nullopt});
      ADD_FAILURE() << "no error";
    } catch (const InstallationError& e) {
      EXPECT_EQ(e.id, c.id);
      std::string text = testsupport::languageFileText(english, e.id);
      for (const auto& [mark, with] : {std::pair{"%s2", e.s2}, std::pair{"%s", e.s1}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, std::string(mark).size(), with);
      EXPECT_EQ(text, e.what()) << "the language file's words";
      for (const auto& part : c.mustName)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << part << ": " << e.what();
    }
  }
  // Several profiles, and none: the choice is left to the user, with the profiles that have a
  // hive.
  try {
    installation::locate({win, std::nullopt, std::nullopt, std::nullopt});
    ADD_FAILURE() << "no error";
  } catch (const installation::AmbiguousProfile& e) {
    EXPECT_EQ(e.profiles, (std::vector<std::string>{"Ann", "Bob"}));
  }
}

TEST_F(InstallationTest, CorruptHiveIsReportedWhenOpened) {
  hive("win/Windows/System32/config/SOFTWARE");
  fs::create_directories(dir + "/win/Users/Ann");
  std::ofstream(dir + "/win/Users/Ann/NTUSER.DAT") << "not a hive";
  installation::Installation inst =
      installation::locate({dir + "/win", std::nullopt, std::nullopt, std::nullopt});
  std::string message = errorOf([&] { installation::activate(inst); });
  EXPECT_NE(message.find("registry"), std::string::npos) << message;
  EXPECT_EQ(reg::activeBackendShared(), nullptr);  // nothing half-activated
}

TEST_F(InstallationTest, UnreadableHiveIsNamed) {
  hive("win/Windows/System32/config/SOFTWARE");
  hive("win/Users/Ann/NTUSER.DAT");
  ::chmod((dir + "/win/Users/Ann/NTUSER.DAT").c_str(), 0);
  // Root reads every file: as root, tried without the capabilities that let it.
  EXPECT_TRUE(testsupport::withFilePermissions([&] {
    std::string message = errorOf([&] {
      installation::locate({dir + "/win", std::nullopt, std::nullopt, std::nullopt});
    });
    EXPECT_NE(message.find("cannot be read"), std::string::npos) << message;
  }));
}

TEST_F(InstallationTest, ReadOnlyIsAskedForWithFerrowickReadOnlyOne) {
  const char* saved = std::getenv("FERROWICK_READ_ONLY");
  const std::optional<std::string> previous =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
  for (const auto& [value, readOnly] : cases) {
    if (value)
      ::setenv("FERROWICK_READ_ONLY", value, 1);
    else
      ::unsetenv("FERROWICK_READ_ONLY");
    EXPECT_EQ(installation::settingsFromEnvironment().readOnly, readOnly)
        << (value ? value : "<unset>");
  }
  if (previous)
    ::setenv("FERROWICK_READ_ONLY", previous->c_str(), 1);
  else
    ::unsetenv("FERROWICK_READ_ONLY");
  // The hives of an installation located so are opened read-only.
  hive("win/Windows/System32/config/SOFTWARE");
  hive("win/Users/Ann/NTUSER.DAT");
  Settings settings{dir + "/win", std::nullopt, std::nullopt, std::nullopt};
  settings.readOnly = true;
  EXPECT_TRUE(installation::locate(settings).hives.readOnly);
}

TEST_F(InstallationTest, AnEmptySettingIsAMistakeAndSaysSo) {
  // An empty FERROWICK_WINDOWS_ROOT is kept as set, not taken for an unset one.
  const char* saved = std::getenv("FERROWICK_WINDOWS_ROOT");
  const std::optional<std::string> previous =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("FERROWICK_WINDOWS_ROOT", "", 1);
  const Settings fromEnvironment = installation::settingsFromEnvironment();
  if (previous)
    ::setenv("FERROWICK_WINDOWS_ROOT", previous->c_str(), 1);
  else
    ::unsetenv("FERROWICK_WINDOWS_ROOT");
  EXPECT_EQ(fromEnvironment.windowsRoot, std::optional<std::string>(""));

  // Neither falls back to the embedded installation.
  std::string message = errorOf([&] {
    installation::locate({"", std::nullopt, dir, std::nullopt});
  });
  EXPECT_NE(message.find("FERROWICK_WINDOWS_ROOT is set but empty"), std::string::npos) << message;
  hive("win/Windows/System32/config/SOFTWARE");
  hive("win/Users/Ann/NTUSER.DAT");
  message = errorOf([&] { installation::locate({dir + "/win", "", dir, std::nullopt}); });
  EXPECT_NE(message.find("FERROWICK_WINDOWS_USER is set but empty"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(dir + "/ferrowick")) << "no embedded installation was made";
}

}  // namespace
