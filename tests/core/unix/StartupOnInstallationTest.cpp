// Start-up on a mounted-style Windows installation with real hive files: what the suite's
// settings become in the user's hive (read back with parsers we did not write), the language
// file found as Windows finds it, and the code page the installation records.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/globals.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/RegistryWrites.h"
#include "tests/support/unix/HiveValues.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HiveValue;

const char* const kSuite = "SOFTWARE\\Harwenn\\Tollery";

class StartupOnInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ferrowick-mounted-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    root = dir + "/win";
    ntuser = root + "/Users/Ann/NTUSER.DAT";
    testsupport::writeHiveValues(root + "/Windows/System32/config/SOFTWARE", {});
    testsupport::writeHiveValues(ntuser, {});
    write("app/languages/english.lng", "10004=Help\r\n23001=Title\r\n");
  }
  void TearDown() override {
    stop();
    fs::remove_all(dir);
  }

  void write(const std::string& relative, const std::string& content) {
    fs::create_directories(fs::path(dir + "/" + relative).parent_path());
    std::ofstream(dir + "/" + relative, std::ios::binary) << content;
  }
  // Starts as the program does, with the program folder outside the installation.
  void start() {
    installation::Installation inst =
        installation::locate({root, std::nullopt, std::nullopt, std::nullopt});
    installation::activate(inst);
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}), dir + "/app/"));
    InitGlobalVars();
  }
  // Ends the run, so that the hives are closed before other programs read them.
  void stop() {
    FreeGlobalVars();
    installation::deactivate();
  }
  std::string suiteValue(const std::string& name) {
    return testsupport::stringValueByOutsideParsers(ntuser, kSuite, name);
  }

  std::string dir, root, ntuser;
};

TEST_F(StartupOnInstallation, ASkinPathOfTheInstallationIsKept) {
  const std::string skin = "C:\\Program Files\\Tollery\\Skins\\Blue\\skin.ini";
  write("win/program files/tollery/skins/blue/Skin.ini", "[skin]\r\n");  // the tree's spelling
  testsupport::writeHiveValues(ntuser, {{kSuite, "Skin", reg::stringValue(REG_SZ, skin)}});
  start();
  EXPECT_EQ(GlobalVars.SkinFile, skin);
  stop();
  testsupport::expectReadableByOutsideParsers(ntuser);
  EXPECT_EQ(suiteValue("Skin"), skin);
}

TEST_F(StartupOnInstallation, NoHostPathIsWrittenIntoTheInstallation) {
  // A first run, and a run over a skin path that names no file: nothing is replaced by a path of
  // the host.
  for (const char* stored : {static_cast<const char*>(nullptr), "C:\\Tollery\\gone\\skin.ini"}) {
    if (stored)
      testsupport::writeHiveValues(ntuser, {{kSuite, "Skin", reg::stringValue(REG_SZ, stored)}});
    start();
    testsupport::makeFirstChange();  // which stores the settings start-up settled
    stop();
    testsupport::expectReadableByOutsideParsers(ntuser);
    EXPECT_EQ(suiteValue("Skin"), stored ? stored : "<missing>");
    EXPECT_EQ(suiteValue("Language"), "english.lng");
    // Nothing in the whole hive names a place of the host.
    for (const auto& reading : testsupport::readWithOutsideParsers(ntuser))
      EXPECT_EQ(reading.output.find(dir), std::string::npos) << reading.parser << reading.output;
  }
}

// The languages folder is this program's own, not the suite's on the installation: a language it
// has no file for is spoken in English for the run and stays the suite's choice; the suite's other
// entries stay as they are too.
TEST_F(StartupOnInstallation, ALanguageThisProgramLacksStaysTheSuitesChoice) {
  const char* const targets = "SOFTWARE\\Harwenn\\Tollery\\Ferrowick\\Restoreto";
  testsupport::writeHiveValues(ntuser,
                               {{kSuite, "Language", reg::stringValue(REG_SZ, "german.lng")},
                                {targets, "Startseite", reg::dwordValue(7)},
                                {targets, "Suchseite", reg::stringValue(REG_SZ, "")}});
  start();
  EXPECT_EQ(GlobalVars.LanguageFile, "english.lng");
  EXPECT_EQ(LangText("23001"), "Title");
  testsupport::makeFirstChange();  // which stores what start-up settled, and nothing over this
  stop();
  testsupport::expectReadableByOutsideParsers(ntuser);
  EXPECT_EQ(suiteValue("Language"), "german.lng");
  EXPECT_EQ(testsupport::stringValueByOutsideParsers(ntuser, targets, "Suchseite"), "");
  const auto listing = testsupport::valueListingsByOutsideParsers(ntuser);
  EXPECT_NE(std::find(listing.hivex.begin(), listing.hivex.end(),
                      std::string(targets) + "|Startseite|4|07000000"),
            listing.hivex.end())
      << ::testing::PrintToString(listing.hivex);
  // A missing choice is still settled as English.
  fs::remove(ntuser);
  testsupport::writeHiveValues(ntuser, {});
  start();
  testsupport::makeFirstChange();  // stored with the first change
  stop();
  EXPECT_EQ(suiteValue("Language"), "english.lng");
}

TEST_F(StartupOnInstallation, TheLanguageFileIsFoundWithoutRegardToCase) {
  write("app/languages/German.lng", "10004=Hilfe\r\n");
  testsupport::writeHiveValues(ntuser,
                               {{kSuite, "Language", reg::stringValue(REG_SZ, "german.lng")}});
  start();
  EXPECT_EQ(GlobalVars.LanguageFile, "german.lng");
  EXPECT_EQ(LangText("10004"), "Hilfe");
  stop();
  testsupport::expectReadableByOutsideParsers(ntuser);
  EXPECT_EQ(suiteValue("Language"), "german.lng");
}

TEST_F(StartupOnInstallation, LanguageFilesAreReadInTheCodePageOfTheSystemHive) {
  // Code page 1251: "\xCF\xEE\xEC\xEE\xF9\xFC" is the Russian word for help; in code page 1252
  // the same bytes are Latin letters with accents.
  write("app/languages/english.lng", "10004=\xCF\xEE\xEC\xEE\xF9\xFC\r\n");
  const std::string russian = "\xD0\x9F\xD0\xBE\xD0\xBC\xD0\xBE\xD1\x89\xD1\x8C";
  const std::string western = "\xC3\x8F\xC3\xAE\xC3\xAC\xC3\xAE\xC3\xB9\xC3\xBC";
  const std::string system = root + "/Windows/System32/config/SYSTEM";
  const std::string nls = "\\Control\\Nls\\CodePage";

  start();  // no SYSTEM hive: code page 1252
  EXPECT_EQ(LangText("10004"), western);
  stop();

  // The current control set is the one "Select" names, not the first.
  testsupport::writeHiveValues(system,
                               {{"Select", "Current", reg::dwordValue(2)},
                                {"ControlSet001" + nls, "ACP", reg::stringValue(REG_SZ, "1252")},
                                {"ControlSet002" + nls, "ACP", reg::stringValue(REG_SZ, "1251")}});
  start();
  EXPECT_EQ(sysinfo::active().ansiCodePage(), 1251u);
  EXPECT_EQ(LangText("10004"), russian);
  stop();

  // Values that are not what Windows writes leave the default.
  struct Case {
    const char* what;
    HiveValue value;
  };
  const Case cases[] = {
      {"a code page stored as a number", {"ControlSet002" + nls, "ACP", reg::dwordValue(1251)}},
      {"not a number", {"ControlSet002" + nls, "ACP", reg::stringValue(REG_SZ, "12x1")}},
      {"no code page of this system",
       {"ControlSet002" + nls, "ACP", reg::stringValue(REG_SZ, "99")}},
      {"a control set out of range", {"Select", "Current", reg::dwordValue(1000)}},
  };
  for (const auto& c : cases) {
    fs::remove(system);
    testsupport::writeHiveValues(system,
                                 {{"Select", "Current", reg::dwordValue(2)},
                                  {"ControlSet002" + nls, "ACP", reg::stringValue(REG_SZ, "1251")},
                                  c.value});
    start();
    EXPECT_EQ(sysinfo::active().ansiCodePage(), 1252u) << c.what;
    EXPECT_EQ(LangText("10004"), western) << c.what;
    stop();
  }

  // A SYSTEM hive that is no hive at all does not stop start-up either.
  fs::remove(system);
  write("win/Windows/System32/config/SYSTEM", "not a hive");
  ASSERT_NO_THROW(start());
  EXPECT_EQ(LangText("10004"), western);
}

}  // namespace
