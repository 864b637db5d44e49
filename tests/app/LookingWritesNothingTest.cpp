// Opening an installation and looking at it writes nothing: starting, showing every tab,
// selecting rows and closing leave every file of the installation as it was and make none; the
// settings start-up settles are stored with the first change.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QTabWidget>
#include <QTreeView>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "app/main.h"
#include "core/globals.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/InstallationFiles.h"
#include "platform/installation/Installation.h"
#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "qtui/AddonForm.h"
#include "tests/support/ProgramFolderSystemInfo.h"
#include "tests/support/RegistryWrites.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `root`: a file by its bytes, a folder as "<folder>", a link by its target.
std::map<std::string, std::string> contentsOf(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink())
      out[name] = "<link " + fs::read_symlink(e.path()).string() + ">";
    else if (e.is_directory())
      out[name] = "<folder>";
    else {
      std::ifstream in(e.path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// The names of the entries that differ between two listings.
std::string differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end())
      out += "gone: " + name + "\n";
    else if (it->second != bytes)
      out += "changed: " + name + "\n";
  }
  for (const auto& [name, _] : b)
    if (!a.count(name)) out += "made: " + name + "\n";
  return out;
}

class LookingWritesNothing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qApp) GTEST_SKIP() << "needs the application object";
    char tmpl[] = "/tmp/ferrowick-looking-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    dialogs_ = std::make_shared<testsupport::ScriptedDialogs>();
    dialogs::setService(dialogs_);
  }
  void TearDown() override {
    Stop();
    dialogs::setService(nullptr);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void UseProgramFolderOf(const std::string& root, const std::string& user) {
    sysinfo::setActive(std::make_shared<testsupport::ProgramFolderSystemInfo>(
        sysinfo::makeInstallationSystemInfo({root, user}),
        std::string(FERROWICK_SOURCE_DIR) + "/"));
  }
  void Stop() {
    FreeGlobalVars();
    installation::deactivate();
  }

  // The main window on the active registry: every tab shown, the first rows of each list
  // selected one after the other, then closed.
  static void LookAtEveryTab() {
    Tfrmmain form;
    form.show();
    for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
      form.PageControl1->setCurrentIndex(tab);
      QApplication::processEvents();
      for (QTreeView* list : form.PageControl1->widget(tab)->findChildren<QTreeView*>()) {
        QAbstractItemModel* model = list->model();
        for (int row = 0; model && row < std::min(model->rowCount(), 3); ++row) {
          list->setCurrentIndex(model->index(row, 0));
          QApplication::processEvents();
        }
      }
    }
    form.close();
    QApplication::processEvents();
  }

  std::string dir_;
  std::shared_ptr<testsupport::ScriptedDialogs> dialogs_;
};

TEST_F(LookingWritesNothing, OnTheMemoryRegistryNothingIsWrittenUntilTheFirstChange) {
  auto memory = std::make_shared<reg::MemoryRegistry>();
  int writes = 0;
  memory->setChangeHook([&] {
    ++writes;
    return true;
  });
  reg::setActiveBackend(memory);
  UseProgramFolderOf(dir_, "User");
  InitGlobalVars();
  LookAtEveryTab();
  EXPECT_EQ(writes, 0);
  // The first change stores what start-up and the restore tab settled, with it.
  testsupport::makeFirstChange();
  EXPECT_GT(writes, 2);
  TRegistry r;
  r.RootKey = HKEY_CURRENT_USER;
  ASSERT_TRUE(r.OpenKeyReadOnly("\\SOFTWARE\\Harwenn\\Tollery"));
  EXPECT_EQ(r.ReadString("Language"), "english.lng");
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Harwenn\\Tollery\\Ferrowick\\Restoreto"));
  EXPECT_EQ(r.GetValueNames().size(), 22u);
}

#ifdef FERROWICK_SAMPLE_DIR

TEST_F(LookingWritesNothing, OnHiveFilesEveryFileStaysAsItWasAndNoneIsMade) {
  const std::string root = dir_ + "/win";
  fs::copy(FERROWICK_SAMPLE_DIR, root, fs::copy_options::recursive);
  const auto before = contentsOf(root);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    installation::Installation inst =
        installation::locate({root, std::nullopt, std::nullopt, std::nullopt});
    installation::activate(inst);
    UseProgramFolderOf(inst.root, inst.userName);
    InitGlobalVars();
    LookAtEveryTab();
    Stop();
    EXPECT_EQ(differences(before, contentsOf(root)), "");
  }
  EXPECT_TRUE(dialogs_->questions.empty());
}

TEST_F(LookingWritesNothing, OpenedReadOnlyABlockIsRefusedBeforeItsQuestionAndNothingIsWritten) {
  const std::string root = dir_ + "/win";
  fs::copy(FERROWICK_SAMPLE_DIR, root, fs::copy_options::recursive);
  const auto before = contentsOf(root);
  installation::Settings settings{root, std::nullopt, std::nullopt, std::nullopt};
  settings.readOnly = true;
  installation::Installation inst = installation::locate(settings);
  installation::activate(inst);
  UseProgramFolderOf(inst.root, inst.userName);
  InitGlobalVars();
  LookAtEveryTab();
  {
    Tfrmmain form;
    EXPECT_NE(form.windowTitle().toStdString().find(" - " + LangText("23241")), std::string::npos)
        << form.windowTitle().toStdString();
    auto* page = form.TabSheets[0]->findChild<TAddonForm*>();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->rows().count(), 0);
    page->SelectRow(0);
    page->UpdateActions();
    dialogs_->answerNext(dialogs::IdOk);
    page->actblock->trigger();
    ASSERT_EQ(dialogs_->questions.size(), 1u);
    EXPECT_EQ(dialogs_->questions[0].text, LangText("23240"));
  }
  Stop();
  EXPECT_EQ(differences(before, contentsOf(root)), "");
}

TEST_F(LookingWritesNothing, OnAReadOnlyMountTheTitleSaysWhyAndNothingIsWritten) {
  const std::string copy = dir_ + "/copy";
  const std::string root = dir_ + "/mounted";
  fs::copy(FERROWICK_SAMPLE_DIR, copy, fs::copy_options::recursive);
  fs::create_directory(root);
  if (::mount(copy.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount a folder here (needs root): " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{root};
  if (::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make the mount read-only: " << std::strerror(errno);
  const auto before = contentsOf(root);
  installation::Installation inst =
      installation::locate({root, std::nullopt, std::nullopt, std::nullopt});
  installation::activate(inst);
  UseProgramFolderOf(inst.root, inst.userName);
  InitGlobalVars();
  {
    Tfrmmain form;
    const std::string title = form.windowTitle().toStdString();
    EXPECT_NE(title.find("read-only file system"), std::string::npos) << title;
  }
  LookAtEveryTab();
  Stop();
  EXPECT_EQ(differences(before, contentsOf(root)), "");
  EXPECT_EQ(differences(before, contentsOf(copy)), "");
}

#endif

}  // namespace
