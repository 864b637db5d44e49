// Start-up on a scripted system: the record's fields, the drive list, the data paths, the module
// switch.
#include "tests/core/unix/GlobalsTestFixture.h"

#include "core/functions.h"
#include "tests/support/RegistryWrites.h"

namespace {

using testsupport::GlobalsTest;

struct OsCase {
  std::uint32_t major, minor, platform;
  const char* name;
};

TEST_F(GlobalsTest, OsNameTable) {
  const OsCase cases[] = {
      {3, 51, 2, "nt3.51"}, {3, 10, 2, "nt3.51"}, {4, 0, 1, "95"},    {4, 0, 2, "nt4.0"},
      {4, 10, 1, "98"},     {4, 90, 1, "me"},     {4, 3, 1, ""},      {5, 0, 2, "2000"},
      {5, 1, 2, "xp"},      {5, 2, 2, ""},        {6, 0, 2, "vista"}, {6, 1, 2, "vista"},
      {6, 3, 2, "vista"},   {10, 0, 2, ""},       {2, 0, 2, ""},
  };
  for (const auto& c : cases) {
    sys->osVersion = sysinfo::OsVersion{c.major, c.minor, 0, c.platform};
    InitGlobalVars();
    EXPECT_EQ(GlobalVars.OSName, c.name) << c.major << "." << c.minor;
    EXPECT_EQ(GlobalVars.OSMajorVersion, static_cast<int>(c.major));
  }
}

TEST_F(GlobalsTest, FoldersFromTheEnvironment) {
  sys->env = {{"APPDATA", "/win/Users/u/AppData/Roaming"},  // the program writes there: a host path
              {"ProgramFiles", "C:\\Program Files\\"},
              {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
              {"windir", "C:\\Windows"},
              {"ALLUSERSPROFILE", "C:\\ProgramData"},
              {"USERPROFILE", "C:\\PROGRA~1\\u"}};
  sys->longPaths = {{"C:\\PROGRA~1\\u", "C:\\Program Files\\u"}};
  InitGlobalVars();
  EXPECT_EQ(GlobalVars.AppData, "/win/Users/u/AppData/Roaming/");
  EXPECT_EQ(GlobalVars.ProgramFiles, "C:\\Program Files\\");
  EXPECT_EQ(GlobalVars.CommonProgramFiles, "C:\\Program Files\\Common Files\\");
  EXPECT_EQ(GlobalVars.WinDir, "C:\\Windows\\");
  EXPECT_EQ(GlobalVars.Temp, "\\");  // not set
  EXPECT_EQ(GlobalVars.SystemDir, "C:\\Windows\\system32\\");
  EXPECT_EQ(GlobalVars.UserProfile, "C:\\Program Files\\u\\");  // long form
  // No Shell Folders keys: the start menu folders come from the profiles.
  EXPECT_EQ(GlobalVars.Startup, "C:\\Program Files\\u\\Start Menu\\Programs\\Startup\\");
  EXPECT_EQ(GlobalVars.StartMenu, "C:\\Program Files\\u\\Start Menu\\");
  EXPECT_EQ(GlobalVars.Programs, "C:\\Program Files\\u\\Start Menu\\Programs\\");
  EXPECT_EQ(GlobalVars.CommonStartup, "C:\\ProgramData\\Start Menu\\Programs\\Startup\\");
  EXPECT_EQ(GlobalVars.CommonStartMenu, "C:\\ProgramData\\Start Menu\\");
  EXPECT_EQ(GlobalVars.CommonPrograms, "C:\\ProgramData\\Start Menu\\Programs\\");
  ASSERT_NE(GlobalVars.AuxList, nullptr);
  EXPECT_TRUE(GlobalVars.AuxList->empty());
}

TEST_F(GlobalsTest, MissingEverythingGivesSingleDelimiters) {
  sys->env.clear();
  sys->systemDir.clear();  // the call returns 0
  InitGlobalVars();
  for (const std::string* f : {&GlobalVars.ProgramFiles, &GlobalVars.CommonProgramFiles,
                               &GlobalVars.WinDir, &GlobalVars.Temp, &GlobalVars.SystemDir,
                               &GlobalVars.AllUsersProfile, &GlobalVars.UserProfile})
    EXPECT_EQ(*f, "\\");
  EXPECT_EQ(GlobalVars.AppData, "/");  // a host path: the host's delimiter
  EXPECT_EQ(GlobalVars.StartMenu, "\\Start Menu\\");
}

TEST_F(GlobalsTest, Windows98Fallbacks) {
  struct Case {
    std::uint32_t minor;
    bool applies;
  };
  for (const Case c : {Case{10, true}, Case{90, true}, Case{0, false}}) {
    sys->osVersion = sysinfo::OsVersion{4, c.minor, 0, 1};
    sys->env = {{"windir", "C:\\WINDOWS"}};
    InitGlobalVars();
    if (c.applies) {
      EXPECT_EQ(GlobalVars.ProgramFiles, "C:\\program files\\");
      EXPECT_EQ(GlobalVars.CommonProgramFiles, "C:\\program files\\Common Files\\");
      EXPECT_EQ(GlobalVars.AllUsersProfile, "C:\\WINDOWS\\All Users\\");
      EXPECT_EQ(GlobalVars.UserProfile, "C:\\WINDOWS\\");
      // The data folder is a host path, ended with the host's delimiter.
      EXPECT_EQ(GlobalVars.AppData, "C:\\WINDOWS\\Application Data/");
    } else {
      EXPECT_EQ(GlobalVars.ProgramFiles, "\\");
      EXPECT_EQ(GlobalVars.AppData, "/");
    }
  }
  // Values that are set are kept.
  sys->osVersion = sysinfo::OsVersion{4, 10, 0, 1};
  sys->env = {{"windir", "D:\\WIN98"}, {"ProgramFiles", "E:\\Apps"}};
  InitGlobalVars();
  EXPECT_EQ(GlobalVars.ProgramFiles, "E:\\Apps\\");
  EXPECT_EQ(GlobalVars.CommonProgramFiles, "D:\\program files\\Common Files\\");
}

TEST_F(GlobalsTest, ShellFoldersKeysWithAndWithoutValues) {
  const std::string key = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  sys->env = {{"USERPROFILE", "C:\\Users\\u"}, {"ALLUSERSPROFILE", "C:\\ProgramData"}};
  writeString(HKEY_CURRENT_USER, key, "Start Menu", "C:\\Users\\u\\Menu");
  writeString(HKEY_CURRENT_USER, key, "Programs", "C:\\Users\\u\\Menu\\Progs\\");
  writeString(HKEY_LOCAL_MACHINE, key, "Common Startup", "C:\\All\\Startup");
  InitGlobalVars();
  EXPECT_EQ(GlobalVars.Startup, "\\");  // key opened, value missing: no fallback
  EXPECT_EQ(GlobalVars.StartMenu, "C:\\Users\\u\\Menu\\");
  EXPECT_EQ(GlobalVars.Programs, "C:\\Users\\u\\Menu\\Progs\\");
  EXPECT_EQ(GlobalVars.CommonStartup, "C:\\All\\Startup\\");
  EXPECT_EQ(GlobalVars.CommonStartMenu, "\\");
  EXPECT_EQ(GlobalVars.CommonPrograms, "\\");
  // The key is only read.
  EXPECT_FALSE(readRaw(HKEY_CURRENT_USER, key, "Startup"));
}

TEST_F(GlobalsTest, SearchPathsSplitThePathVariable) {
  struct Case {
    const char* path;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"C:\\a;C:\\b", {"C:\\a", "C:\\b"}},
      {"C:\\a;C:\\b;", {"C:\\a", "C:\\b", ""}},
      {"C:\\a;;C:\\b", {"C:\\a", "", "C:\\b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    sys->env = {{"Path", c.path}, {"windir", "C:\\Windows"}, {"ProgramFiles", "C:\\PF"}};
    InitGlobalVars();
    std::vector<std::string> expected = c.entries;
    expected.push_back("C:\\Windows\\");
    expected.push_back("C:\\Windows\\system32\\");
    expected.push_back("C:\\PF\\Internet Explorer");
    ASSERT_NE(GlobalVars.SearchPaths, nullptr);
    EXPECT_EQ(*GlobalVars.SearchPaths, expected) << c.path;
  }
}

TEST_F(GlobalsTest, ExpandLongPathLeavesWhatItCannotResolve) {
  sys->longPaths = {{"C:\\PROGRA~1", "C:\\Program Files"}, {"C:\\LONG~1", std::string(300, 'x')}};
  EXPECT_EQ(ExpandLongPath("C:\\PROGRA~1"), "C:\\Program Files");  // no delimiter added
  EXPECT_EQ(ExpandLongPath(""), "");
  EXPECT_EQ(ExpandLongPath("C:\\missing"), "C:\\missing");
  EXPECT_EQ(ExpandLongPath("C:\\LONG~1"), "C:\\LONG~1");  // does not fit
  sys->longPathCall = false;
  EXPECT_EQ(ExpandLongPath("C:\\PROGRA~1"), "C:\\PROGRA~1");
}

TEST_F(GlobalsTest, TheDelimiterFollowsWhatThePathIsNotWhatItHolds) {
  struct Case {
    const char* path;
    const char* host;     // as a host path
    const char* windows;  // as a Windows path
  };
  const Case cases[] = {
      {"/home/u/data", "/home/u/data/", "/home/u/data\\"},
      {"/home/u/data/", "/home/u/data/", "/home/u/data/\\"},
      {"/", "/", "/\\"},
      {"relative", "relative/", "relative\\"},
      {"D:\\x", "D:\\x/", "D:\\x\\"},
      {"C:\\x\\", "C:\\x\\/", "C:\\x\\"},
      {"", "/", "\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithTrailingHostDelimiter(c.path), c.host) << c.path;
    EXPECT_EQ(WithTrailingDelimiter(c.path), c.windows) << c.path;
  }
}

TEST_F(GlobalsTest, FixedDrives) {
  struct Case {
    std::vector<std::pair<std::string, std::uint32_t>> drives;
    const char* expected;
  };
  const Case cases[] = {
      {{{"C:\\", 3}}, ";C:\\:"},
      {{{"a:\\", 2}, {"c:\\", 3}, {"d:\\", 5}, {"e:\\", 3}}, ";C:\\:;E:\\:"},
      {{{"Z:\\", 4}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    sys->drives = c.drives;
    EXPECT_EQ(GetFixedDrives(), c.expected);
  }
  sys->drives.clear();
  for (char l = 'A'; l <= 'Z'; ++l) sys->drives.push_back({std::string(1, l) + ":\\", 3});
  EXPECT_EQ(GetFixedDrives().size(), 26u * 5);  // all 26 fit in the buffer
  sys->drivesResult = 130;                      // more than the buffer holds
  try {
    GetFixedDrives();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), sysinfo::systemErrorMessage(14));
  }
  EXPECT_THROW(InitGlobalVars(), std::runtime_error);
}

TEST_F(GlobalsTest, DefaultDataPathIsBesideTheProgramFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/suite/bin/", "/opt/suite/data/common/Administrator/"},
      {"/opt/suite/bin", "/opt/suite/data/common/Administrator/"},
      {"/bin/", "/data/common/Administrator/"},
  };
  for (const auto& [folder, expected] : cases) {
    sys->folder = folder;
    EXPECT_EQ(DefaultDataPath(), expected) << folder;
  }
}

TEST_F(GlobalsTest, BackupSettingsDefaultsAreWrittenOnce) {
  sys->env = {{"APPDATA", dir + "/roaming"}};
  InitGlobalVars();
  EXPECT_FALSE(GlobalVars.Portable);
  EXPECT_EQ(GlobalVars.BackupsFolder, dir + "/roaming/Harwenn/Tollery/Backups/");
  EXPECT_EQ(GlobalVars.DataFolder, dir + "/roaming/Harwenn/");
  EXPECT_EQ(GlobalVars.BackupsMax, 60);
  EXPECT_EQ(GlobalVars.BackupsDelete, 1);
  const std::string key = "\\Software\\Harwenn\\Tollery\\Settings";
  // Held until the first change, then stored with it.
  EXPECT_EQ(readRaw(HKEY_CURRENT_USER, key, "BackupsMax"), std::nullopt);
  testsupport::makeFirstChange();
  EXPECT_EQ(readRaw(HKEY_CURRENT_USER, key, "BackupsMax"), reg::dwordValue(60));
  EXPECT_EQ(readRaw(HKEY_CURRENT_USER, key, "BackupsDelete"), reg::dwordValue(1));

  writeInteger(HKEY_CURRENT_USER, key, "BackupsMax", 5);
  writeInteger(HKEY_CURRENT_USER, key, "BackupsDelete", 0);
  InitGlobalVars();
  EXPECT_EQ(GlobalVars.BackupsMax, 5);
  EXPECT_EQ(GlobalVars.BackupsDelete, 0);
  testsupport::makeFirstChange();
  EXPECT_EQ(readRaw(HKEY_CURRENT_USER, key, "BackupsMax"), reg::dwordValue(5));
}

TEST_F(GlobalsTest, RefusedWritesLeaveDefaultsUnwritten) {
  // The suite key exists; nothing can be created or written.
  writeString(HKEY_CURRENT_USER, "\\SOFTWARE\\Harwenn\\Tollery", "Language", "english.lng");
  registry->setChangeHook([] { return false; });
  InitGlobalVars();
  EXPECT_EQ(GlobalVars.LanguageFile, "english.lng");
  EXPECT_EQ(GlobalVars.SkinFile, "");  // the default could not be stored
  // The defaults hold for the run; the first change cannot store them, and goes on without.
  EXPECT_EQ(GlobalVars.BackupsMax, 60);
  EXPECT_EQ(GlobalVars.BackupsDelete, 1);
  TRegistry r;
  EXPECT_FALSE(r.OpenKey(testsupport::kFirstChangeKey, true));
  EXPECT_EQ(readRaw(HKEY_CURRENT_USER, "\\Software\\Harwenn\\Tollery\\Settings", "BackupsMax"),
            std::nullopt);
}

TEST_F(GlobalsTest, SettingsKeyThatCannotBeStoredLeavesTheDefaultsAndStartUpGoesOn) {
  // A hive on a read-only mount: the suite key is there, but creating the Settings key fails
  // when the hive file is written, and the backend raises that.
  writeString(HKEY_CURRENT_USER, "\\SOFTWARE\\Harwenn\\Tollery", "Language", "english.lng");
  registry->setChangeHook([]() -> bool {
    throw reg::RegistryError(msg::Message::value("the hive cannot be written"));
  });
  ASSERT_NO_THROW(InitGlobalVars());
  EXPECT_EQ(GlobalVars.BackupsMax, 60);
  EXPECT_EQ(GlobalVars.BackupsDelete, 1);
  EXPECT_EQ(LangText("10004"), "Help");
}

TEST_F(GlobalsTest, PortableSettingsFile) {
  struct Case {
    const char* ini;
    bool portable;
    const char* base;  // relative to the test folder; empty: not portable
  };
  const Case cases[] = {
      {"[Portable]\r\nType=1\r\nDataPath=%D/portable\r\n", true, "/portable/"},
      {"[Portable]\r\nType=1\r\nDataPath=%D/portable/\r\n", true, "/portable/"},
      {"[portable]\r\ntype=2\r\n", true, "/data/common/Administrator/"},
      {"[Portable]\r\nType=1\r\nDataPath=\r\n", true, "/data/common/Administrator/"},
      {"[Portable]\r\nType=0\r\nDataPath=%D/portable\r\n", false, ""},
      {"[Portable]\r\nType=yes\r\n", false, ""},
      {"[Other]\r\nType=1\r\n", false, ""},
  };
  sys->env = {{"APPDATA", dir + "/roaming"}};
  for (const auto& c : cases) {
    std::string ini = c.ini;
    if (auto at = ini.find("%D"); at != std::string::npos) ini.replace(at, 2, dir);
    writeFile("app/settings.ini", ini);
    InitGlobalVars();
    EXPECT_EQ(GlobalVars.Portable, c.portable) << c.ini;
    const std::string base = c.portable ? dir + c.base : dir + "/roaming/";
    EXPECT_EQ(GlobalVars.BackupsFolder, base + "Harwenn/Tollery/Backups/") << c.ini;
    EXPECT_EQ(GlobalVars.DataFolder, base + "Harwenn/") << c.ini;
  }
}

TEST_F(GlobalsTest, PortableDataPathIsAHostPathWhateverItHolds) {
  // Relative, or in Windows form: the host's delimiter follows it, never a "\\" that would put
  // the backups in a folder named "relative\\Harwenn".
  const std::pair<const char*, const char*> cases[] = {
      {"relative", "relative/"},
      {"D:\\x", "D:\\x/"},
      {"rel/sub", "rel/sub/"},
  };
  sys->env = {{"APPDATA", dir + "/roaming"}};
  for (const auto& [dataPath, base] : cases) {
    writeFile("app/settings.ini", std::string("[Portable]\r\nType=1\r\nDataPath=") + dataPath);
    InitGlobalVars();
    EXPECT_EQ(GlobalVars.BackupsFolder, std::string(base) + "Harwenn/Tollery/Backups/");
    EXPECT_EQ(GlobalVars.DataFolder, std::string(base) + "Harwenn/");
  }
}

TEST_F(GlobalsTest, ModuleSwitch) {
  const std::string key = "\\Software\\Harwenn\\Tollery\\Settings\\AvailableModules";
  EXPECT_TRUE(IsModuleAvailable("Ferrowick"));  // no key
  EXPECT_FALSE(readRaw(HKEY_CURRENT_USER, key, ""));
  writeInteger(HKEY_CURRENT_USER, key, "Other", 0);
  EXPECT_TRUE(IsModuleAvailable("Ferrowick"));  // key without the value
  struct Case {
    int value;
    bool available;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{-1, true}, Case{7, true}}) {
    writeInteger(HKEY_CURRENT_USER, key, "Ferrowick", c.value);
    EXPECT_EQ(IsModuleAvailable("Ferrowick"), c.available) << c.value;
    EXPECT_EQ(IsModuleAvailable("FERROWICK"), c.available) << "names compare without case";
  }
  writeString(HKEY_CURRENT_USER, key, "Ferrowick", "0");
  EXPECT_TRUE(IsModuleAvailable("Ferrowick"));  // a switch stored as text does not count
}

}  // namespace
