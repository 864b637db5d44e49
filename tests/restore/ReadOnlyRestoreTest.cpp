// The restore tab on an installation that must not be changed: opened read-only, every change is
// refused before its question with the one message that says so; a setting that cannot be
// written is refused before the question too, as a block is.
#include "platform/registry/MemoryRegistry.h"
#include "tests/restore/RestoreLogicFixture.h"
#include "tests/support/RegistryDump.h"

namespace {

using restoretest::HeadlessRestoreForm;

const std::string UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";

class ReadOnlyRestore : public restoretest::RestoreFixture {
 protected:
  std::string browserKeysAndTargets() {
    std::string all;
    for (const auto& k : restoretest::catalogueKeys()) all += testsupport::dumpTree(k.root, k.path);
    return all + testsupport::dumpTree(HKEY_CURRENT_USER, RestoreTargetsKey);
  }
};

TEST_P(ReadOnlyRestore, EveryChangeIsRefusedBeforeItsQuestionWithOneMessage) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://hijack.example/");
  memory()->setOpenedReadOnly(true);
  BackupPending = true;
  HeadlessRestoreForm page;
  page.SelectRow(0);
  const std::string before = browserKeysAndTargets();
  box->answerNext(dialogs::IdOk);
  page.ClickRestore();
  box->answerNext(dialogs::IdOk);
  page.ClickChange();
  ASSERT_EQ(box->questions.size(), 2u);
  for (const auto& q : box->questions) {
    EXPECT_EQ(q.text, LangText("23240"));
    EXPECT_NE(q.text.find("opened read-only"), std::string::npos);
    EXPECT_EQ(q.flags, dialogs::MbOk | dialogs::MbIconWarning);
  }
  EXPECT_TRUE(box->inputQuestions.empty()) << "no new restore value was asked for";
  EXPECT_TRUE(box->errors.empty());
  EXPECT_EQ(browserKeysAndTargets(), before);
  EXPECT_EQ(snapshots(), 0);
  // The restore value the row shows stays the one it had.
  EXPECT_EQ(page.rows()[0].Item.RestoreValue, page.rows()[0].Item.DefaultValue);
  BackupPending = false;
}

TEST_P(ReadOnlyRestore, ASettingThatCannotBeWrittenIsRefusedBeforeTheQuestion) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://hijack.example/");
  BackupPending = true;
  HeadlessRestoreForm page;
  const std::string before = browserKeysAndTargets();
  // A registry that knows it cannot write the user's keys: every restore pass is refused at once,
  // with the reason, and nothing is asked.
  class Refusing : public reg::MemoryRegistry {
   public:
    msg::Message changeRefusal(std::uint32_t root, const std::string&) override {
      return root == HKEY_CURRENT_USER
                 ? msg::Message::value("The user's hive lies on a read-only file system.")
                 : msg::Message();
    }
  };
  auto refusing = std::make_shared<Refusing>();
  reg::setActiveBackend(refusing);
  box->answerNext(dialogs::IdOk);
  page.ClickRestore();
  ASSERT_EQ(box->questions.size(), 1u);
  EXPECT_EQ(box->questions[0].text,
            LangText("23243") + " The user's hive lies on a read-only file system.");
  EXPECT_EQ(box->questions[0].flags, dialogs::MbOk | dialogs::MbIconWarning);
  EXPECT_EQ(snapshots(), 0);
  // With the machine's settings alone ticked, the pass goes on to its question.
  for (auto& row : page.rows()) row.Checked = row.Item.RootKey == HKEY_LOCAL_MACHINE;
  box->answerNext(dialogs::IdCancel);
  page.ClickRestore();
  ASSERT_EQ(box->questions.size(), 2u);
  EXPECT_EQ(box->questions[1].text, LangText("23034"));
  reg::setActiveBackend(memory());
  EXPECT_EQ(browserKeysAndTargets(), before);
  BackupPending = false;
}

INSTANTIATE_TEST_SUITE_P(Memory, ReadOnlyRestore, ::testing::Values(testsupport::Backend::Memory),
                         testsupport::BackendName);

}  // namespace
