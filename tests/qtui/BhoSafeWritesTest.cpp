// The browser helper object page on hive files that must not come to harm: crafted names that
// would lead a block or a removal to another key, a hive the program must not write, and
// registrations with long data. Every hive the page wrote is read back by outside parsers.

#include <QAction>
#include <fstream>
#include <iterator>

#include "platform/registry/HiveRegistry.h"
#include "platform/registry/hive/HiveFormat.h"
#include "platform/registry/hive/HiveImageFile.h"
#include "qtui/bho.h"
#include "tests/qtui/PageTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HiveCheckers.h"
#include "tests/support/RegistryWrites.h"

namespace {

using reg::hive::ImageKey;

const std::string BHO =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::string Quarantine = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked\\bhos";
const std::string Id = "{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}";
const std::string Winlogon = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

using testsupport::readFile;

class BhoSafeWrites : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    texts.push_back("23083=%s cannot be changed.");
    texts.push_back("23087=%s was not changed.");
    files = pagetest::makeInstallationHives(temp.path() / "C");
  }
  void restart() {
    reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
    reg::setActiveBackend(std::make_shared<reg::HiveRegistry>(files));
  }
  // The row of the page whose registration is named `name`.
  static int rowNamed(Tfrmbho& page, const std::string& name) {
    for (int i = 0; i < page.rows().count(); ++i)
      if (page.rows().node(i).KeyName == name) return i;
    return -1;
  }
  // Selects the row and answers Yes to the command's confirmation (when it asks one).
  void act(Tfrmbho& page, const std::string& name, QAction* action) {
    const int row = rowNamed(page, name);
    ASSERT_GE(row, 0) << name;
    page.SelectRow(row);
    page.UpdateActions();
    box->answerNext(dialogs::IdYes);
    trigger(action);
  }
  std::string lastMessage() const {
    return box->questions.empty() ? "" : box->questions.back().text;
  }

  reg::HiveFiles files;
};

TEST_F(BhoSafeWrites, NamesThatReadAsPathsNeverLeadACommandToAnotherKey) {
  const reg::RegValue real = reg::stringValue(REG_SZ, "the real key");
  const reg::RegValue shell = reg::stringValue(REG_SZ, "explorer.exe");
  // The helper objects: a real one with a Settings subkey, a decoy named like that subkey, and
  // one named like the path of the machine's Winlogon key.
  ImageKey helpers{"Browser Helper Objects",
                   {{Id, {{"Settings", {}, {{"v", real}}}}, {{"NoExplorer", reg::dwordValue(1)}}},
                    {Id + "\\Settings", {}, {{"v", reg::stringValue(REG_SZ, "decoy")}}},
                    {Winlogon, {}}}};
  reg::hive::writeHiveImage(
      files.software,
      ImageKey{"ROOT",
               {{"Microsoft",
                 {{"Windows", {{"CurrentVersion", {{"Explorer", {std::move(helpers)}}}}}},
                  {"Windows NT", {{"CurrentVersion", {{"Winlogon", {}, {{"Shell", shell}}}}}}}}}}});
  restart();
  const std::string before = readFile(files.software);
  {
    Tfrmbho page(nullptr);
    ASSERT_EQ(page.rows().count(), 3);
    for (const std::string& name : {Id + "\\Settings", Winlogon}) {
      SCOPED_TRACE(name);
      const std::size_t asked = box->questions.size();
      page.SelectRow(rowNamed(page, name));
      page.UpdateActions();
      box->answerNext(dialogs::IdOk);
      trigger(page.actblock);
      box->answerNext(dialogs::IdOk);
      trigger(page.actdelete);
      ASSERT_EQ(box->questions.size(), asked + 2) << "only the two refusals, no confirmation";
      EXPECT_NE(lastMessage().find("cannot be changed"), std::string::npos) << lastMessage();
    }
    EXPECT_EQ(readFile(files.software), before) << "nothing was written";
    // The real helper object moves whole, its Settings subkey with it.
    act(page, Id, page.actblock);
    EXPECT_TRUE(page.rows().node(rowNamed(page, Id)).Blocked);
  }
  restart();
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, Winlogon, "Shell"), "explorer.exe");
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, BHO + "\\" + Id + "\\Settings", "v"), "<no key>");
  EXPECT_EQ(read(HKEY_CURRENT_USER, Quarantine + "\\HKEY_LOCAL_MACHINE\\" + Id + "\\Settings", "v"),
            "the real key");
  TRegistry r;
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKeyReadOnly(BHO));
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{Winlogon, Id + "\\Settings"}));
  ASSERT_TRUE(r.OpenSubKey(Id + "\\Settings", false));
  EXPECT_EQ(r.ReadString("v"), "decoy");
  testsupport::expectReadableByOutsideParsers(files.software);
  testsupport::expectReadableByOutsideParsers(files.ntuser);
}

TEST_F(BhoSafeWrites, AHiveThatMustNotBeWrittenListsAndRefusesEveryChangeSayingWhy) {
  restart();
  put(HKEY_LOCAL_MACHINE, BHO + "\\" + Id, "NoExplorer", "1");
  put(HKEY_CURRENT_USER, Quarantine + "\\HKEY_LOCAL_MACHINE\\{B}", "", "blocked");
  reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
  // Windows left the user's hive dirty.
  std::string s = readFile(files.ntuser);
  auto* bytes = reinterpret_cast<std::uint8_t*>(s.data());
  reg::hive::put32(bytes + 4, reg::hive::get32(bytes + 8) + 1);
  reg::hive::put32(bytes + 0x1FC, reg::hive::baseBlockChecksum(bytes));
  std::ofstream(files.ntuser, std::ios::binary | std::ios::trunc) << s;
  restart();
  const std::string software = readFile(files.software);
  {
    Tfrmbho page(nullptr);
    ASSERT_EQ(page.rows().count(), 2) << "the page lists what both hives hold";
    for (const std::string& name : {Id, std::string("{B}")}) {
      SCOPED_TRACE(name);
      page.SelectRow(rowNamed(page, name));
      page.UpdateActions();
      box->answerNext(dialogs::IdOk);
      trigger(page.actblock);
      for (const std::string& part : {std::string("was not changed"), files.ntuser,
                                      std::string("sequence numbers"), std::string("read-only")})
        EXPECT_NE(lastMessage().find(part), std::string::npos) << part << " in " << lastMessage();
    }
    // Removing the quarantined copy would change the user's hive too.
    page.SelectRow(rowNamed(page, "{B}"));
    page.UpdateActions();
    box->answerNext(dialogs::IdOk);
    trigger(page.actdelete);
    EXPECT_NE(lastMessage().find("read-only"), std::string::npos) << lastMessage();
    EXPECT_EQ(page.rows().count(), 2);
  }
  EXPECT_EQ(readFile(files.ntuser), s);
  EXPECT_EQ(readFile(files.software), software);
}

TEST_F(BhoSafeWrites, LongDataMovesWholeAndTooLongDataDoesNotMoveAtAll) {
  restart();
  std::vector<std::uint8_t> segments(40000), megabyte(1048576), over(1048577);
  for (auto* v : {&segments, &megabyte, &over})
    for (std::size_t i = 0; i < v->size(); ++i) (*v)[i] = static_cast<std::uint8_t>(i * 7 + 1);
  testsupport::writeValue(HKEY_LOCAL_MACHINE, BHO + "\\" + Id, "segments",
                          reg::RegValue{REG_BINARY, segments});
  testsupport::writeValue(HKEY_LOCAL_MACHINE, BHO + "\\" + Id + "\\Inner", "megabyte",
                          reg::RegValue{REG_BINARY, megabyte});
  {
    Tfrmbho page(nullptr);
    act(page, Id, page.actblock);
    ASSERT_TRUE(page.rows().node(0).Blocked);
    act(page, Id, page.actblock);
    ASSERT_FALSE(page.rows().node(0).Blocked);
  }
  restart();
  TRegistry r;
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.OpenKeyReadOnly(BHO + "\\" + Id));
  EXPECT_TRUE(r.ReadRawValue("segments")->data == segments);
  ASSERT_TRUE(r.OpenKeyReadOnly(BHO + "\\" + Id + "\\Inner"));
  EXPECT_TRUE(r.ReadRawValue("megabyte")->data == megabyte);
  for (const auto& hive : {files.software, files.ntuser})
    testsupport::expectReadableByOutsideParsers(hive);

  // Over 1 MiB the move is refused before anything is written, and the message says why. The
  // program does not write such data, so the source is a hive as another tool could leave it.
  r.CloseKey();
  reg::setActiveBackend(std::make_shared<reg::MemoryRegistry>());
  reg::hive::writeHiveImage(
      files.software,
      ImageKey{"ROOT",
               {{"Microsoft",
                 {{"Windows",
                   {{"CurrentVersion",
                     {{"Explorer",
                       {{"Browser Helper Objects",
                         {{Id, {}, {{"over", reg::RegValue{REG_BINARY, over}}}}}}}}}}}}}}}});
  restart();
  const std::string software = readFile(files.software), ntuser = readFile(files.ntuser);
  {
    Tfrmbho page(nullptr);
    act(page, Id, page.actblock);
    EXPECT_FALSE(page.rows().node(0).Blocked);
    EXPECT_NE(lastMessage().find("could not be moved"), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("1048577 bytes"), std::string::npos) << lastMessage();
  }
  EXPECT_EQ(readFile(files.software), software);
  EXPECT_EQ(readFile(files.ntuser), ntuser);
}

}  // namespace
