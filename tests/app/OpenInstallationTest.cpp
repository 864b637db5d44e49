// Opening another installation from the window: the open dialog lists what it finds and gives
// the settings of the choice; switching closes every page and shows the other installation's
// rows, and lets go of the first one's hives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/HiveRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "qtui/AddonForm.h"
#include "qtui/OpenInstallationDialog.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;

const char* const kBho =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";

class OpenInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qApp) GTEST_SKIP() << "needs the application object";
    char tmpl[] = "/tmp/ferrowick-open-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    dialogs_ = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs_);
    // The program's language texts, for the dialog's captions.
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makePlatformSystemInfo(), std::string(FERROWICK_SOURCE_DIR) + "/"));
    LoadDefaultLanguage();
  }
  void TearDown() override {
    FreeGlobalVars();
    installation::deactivate();
    dialogs::setService(nullptr);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // An installation at `root` with a profile for each of `users` and one helper object per
  // user, named after the installation.
  static void MakeInstallation(const std::string& root, const std::vector<std::string>& users,
                               const std::string& clsid) {
    fs::create_directories(root + "/Windows/System32/config");
    const std::string software = root + "/Windows/System32/config/SOFTWARE";
    reg::HiveRegistry::createEmptyHive(software);
    for (const auto& user : users) {
      fs::create_directories(root + "/Users/" + user);
      reg::HiveRegistry::createEmptyHive(root + "/Users/" + user + "/NTUSER.DAT");
    }
    reg::HiveRegistry hives({software, root + "/Users/" + users.front() + "/NTUSER.DAT", ""});
    TRegistry r(hives);
    r.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r.OpenKey(std::string(kBho) + clsid, true));
  }
  installation::Settings Base() const {
    return {std::nullopt, std::nullopt, dir_ + "/data", std::nullopt};
  }
  // Makes the installation active as the program does, with the program folder at the source
  // tree (its languages/).
  static void Activate(const installation::Installation& inst) {
    installation::activate(inst);
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makeInstallationSystemInfo({inst.root, inst.userName}),
        std::string(FERROWICK_SOURCE_DIR) + "/"));
  }
  void Start(const installation::Settings& s) {
    Activate(installation::locate(s));
    InitGlobalVars();
  }
  static std::vector<std::string> FirstTabKeys(Tfrmmain& form) {
    form.PageControl1->setCurrentIndex(0);
    auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
    std::vector<std::string> keys;
    if (!page) return keys;
    for (int row = 0; row < page->rows().count(); ++row)
      keys.push_back(page->rows().node(row).KeyName);
    return keys;
  }

  std::string dir_;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs_;
};

TEST_F(OpenInstallation, TheDialogListsWhatItFindsAndGivesTheSettingsOfTheChoice) {
  MakeInstallation(dir_ + "/vol/Win7", {"Ann"}, "{A0000000-0000-0000-0000-00000000000A}");
  MakeInstallation(dir_ + "/vol/Win10", {"Bob", "Cy"}, "{B0000000-0000-0000-0000-00000000000B}");
  fs::create_directories(dir_ + "/vol/Win10/Users/Public");
  reg::HiveRegistry::createEmptyHive(dir_ + "/vol/Win10/Users/Public/NTUSER.DAT");
  TOpenInstallationDialog dialog(Base(), nullptr);
  dialog.SetVolumes({dir_ + "/vol"});
  // The two installations, then the embedded one.
  ASSERT_EQ(dialog.lbinstallations->count(), 3);
  EXPECT_EQ(dialog.lbinstallations->item(0)->text().toStdString(), dir_ + "/vol/Win10");
  EXPECT_EQ(dialog.lbinstallations->item(1)->text().toStdString(), dir_ + "/vol/Win7");
  EXPECT_NE(dialog.lbinstallations->item(2)->text().toStdString().find(dir_ + "/data"),
            std::string::npos);
  EXPECT_FALSE(dialog.Chosen());

  // Two profiles (Public left out): none chosen until the user picks one.
  dialog.lbinstallations->setCurrentRow(0);
  ASSERT_EQ(dialog.lbprofiles->count(), 2);
  EXPECT_EQ(dialog.lbprofiles->item(0)->text().left(4).toStdString(), "Bob ");
  EXPECT_NE(dialog.lbprofiles->item(0)->text().toStdString().find("hive last written 20"),
            std::string::npos);
  EXPECT_FALSE(dialog.btnok->isEnabled());
  dialog.lbprofiles->setCurrentRow(1);
  EXPECT_TRUE(dialog.btnok->isEnabled());
  dialog.cbreadonly->setChecked(true);
  auto chosen = dialog.Chosen();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->windowsRoot, dir_ + "/vol/Win10");
  EXPECT_EQ(chosen->windowsUser, "Cy");
  EXPECT_TRUE(chosen->readOnly);
  EXPECT_EQ(chosen->dataHome, dir_ + "/data");

  // One profile: chosen at once.
  dialog.lbinstallations->setCurrentRow(1);
  ASSERT_EQ(dialog.lbprofiles->count(), 1);
  EXPECT_EQ(dialog.lbprofiles->currentRow(), 0);
  EXPECT_EQ(dialog.Chosen()->windowsUser, "Ann");

  // A folder that holds no installation says which file was looked for and what to choose.
  fs::create_directories(dir_ + "/Documents");
  EXPECT_FALSE(dialog.AddFolder(dir_ + "/Documents"));
  EXPECT_FALSE(dialog.lbreason->isHidden());
  EXPECT_NE(dialog.lbreason->text().toStdString().find(
                dir_ + "/Documents/Windows/System32/config/SOFTWARE"),
            std::string::npos);
  EXPECT_NE(dialog.lbreason->text().toStdString().find("Windows and Users"), std::string::npos);
  // Any folder that holds one is added and chosen.
  MakeInstallation(dir_ + "/elsewhere", {"Dee"}, "{D0000000-0000-0000-0000-00000000000D}");
  EXPECT_TRUE(dialog.AddFolder(dir_ + "/elsewhere/"));
  EXPECT_EQ(dialog.Chosen()->windowsRoot, dir_ + "/elsewhere");
  EXPECT_EQ(dialog.Chosen()->windowsUser, "Dee");

  // The installation open now is chosen when the dialog opens, with its profile.
  installation::Installation current;
  current.root = dir_ + "/vol/Win10";
  current.userName = "Bob";
  TOpenInstallationDialog again(Base(), &current);
  ASSERT_TRUE(again.Chosen());
  EXPECT_EQ(again.Chosen()->windowsRoot, dir_ + "/vol/Win10");
  EXPECT_EQ(again.Chosen()->windowsUser, "Bob");

  // The embedded installation: no root, no user.
  installation::createEmbedded(dir_ + "/data/ferrowick/windows");
  dialog.SetVolumes({});
  ASSERT_EQ(dialog.lbinstallations->count(), 1);
  dialog.lbinstallations->setCurrentRow(0);
  ASSERT_TRUE(dialog.Chosen());
  EXPECT_FALSE(dialog.Chosen()->windowsRoot);
}

TEST_F(OpenInstallation, SwitchingShowsTheOtherInstallationsRowsAndLetsGoOfTheFirst) {
  const std::string first = dir_ + "/vol/First", second = dir_ + "/vol/Second";
  const std::string a = "{A0000000-0000-0000-0000-00000000000A}";
  const std::string b = "{B0000000-0000-0000-0000-00000000000B}";
  MakeInstallation(first, {"Ann"}, a);
  MakeInstallation(second, {"Bob", "Cy"}, b);
  installation::Settings s = Base();
  s.windowsRoot = first;
  Start(s);
  Tfrmmain form;
  form.ActivateInstallation = Activate;
  EXPECT_EQ(FirstTabKeys(form), std::vector<std::string>{a});
  form.PageControl1->setCurrentIndex(6);  // a page of every kind made before the switch
  form.PageControl1->setCurrentIndex(1);

  form.ChooseInstallation = [&](QWidget*) {
    installation::Settings other = Base();
    other.windowsRoot = second;
    other.windowsUser = "Cy";
    return std::optional(other);
  };
  form.btnopen->click();
  EXPECT_EQ(installation::current()->root, second);
  EXPECT_EQ(installation::current()->userName, "Cy");
  EXPECT_NE(form.windowTitle().toStdString().find(second), std::string::npos);
  EXPECT_EQ(form.PageControl1->currentIndex(), 0);
  EXPECT_EQ(FirstTabKeys(form), std::vector<std::string>{b});
  // The pages of the first installation are gone: the other tabs are made afresh when shown.
  EXPECT_TRUE(
      form.TabSheets[6]->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_TRUE(dialogs_->errors.empty()) << dialogs_->errors.front();

  // The first installation's hives are free for another copy of the program to change.
  const pid_t child = ::fork();
  if (child == 0) {
    reg::HiveRegistry other(
        {first + "/Windows/System32/config/SOFTWARE", first + "/Users/Ann/NTUSER.DAT", ""});
    ::_exit(other.changeRefusal(HKEY_CURRENT_USER, "\\Software").empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first hives are still locked";

  // One that cannot be opened leaves the window on the installation it shows.
  form.ChooseInstallation = [&](QWidget*) {
    installation::Settings gone = Base();
    gone.windowsRoot = dir_ + "/gone";
    return std::optional(gone);
  };
  form.btnopen->click();
  ASSERT_EQ(dialogs_->errors.size(), 1u);
  EXPECT_NE(dialogs_->errors[0].find("does not exist"), std::string::npos) << dialogs_->errors[0];
  EXPECT_EQ(installation::current()->root, second);
  EXPECT_EQ(FirstTabKeys(form), std::vector<std::string>{b});
}

TEST_F(OpenInstallation, AStartOnSeveralProfilesAsksInsteadOfEnding) {
  MakeInstallation(dir_ + "/win", {"Bob", "Cy"}, "{B0000000-0000-0000-0000-00000000000B}");
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FERROWICK_WINDOWS_ROOT", QString::fromStdString(dir_ + "/win"));
  env.remove("FERROWICK_WINDOWS_USER");
  env.insert("XDG_DATA_HOME", QString::fromStdString(dir_ + "/data"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(QString(FERROWICK_BINARY_DIR) + "/app/ferrowick", {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // It waits for the user's choice instead of ending with an error (which it would print
  // before its error box).
  EXPECT_FALSE(program.waitForFinished(3000));
  const std::string printed = program.readAllStandardError().toStdString();
  EXPECT_EQ(printed.find("ferrowick:"), std::string::npos) << printed;
  program.kill();
  program.waitForFinished(10000);
}

}  // namespace
