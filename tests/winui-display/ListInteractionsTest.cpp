// What the user does with a list on the Windows program's pages, through window messages as the
// mouse and keyboard send them: the tooltip of a cut cell, a header click that sorts (the add-on
// pages and the restore tab), a double-click on a column's border that fits it, the context menu's
// entries and Copy, F5 that reads every open page again, the restore tab's mark of written rows,
// and the window's layout kept between runs.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/ListOrder.h"
#include "platform/prefs/UserPrefs.h"
#include "report/WindowReport.h"
#include "tests/winui-display/ProgramPages.h"
#include "winui/Clipboard.h"
#include "winui/Dpi.h"
#include "winui/PopupMenu.h"
#include "winui/RememberedWindow.h"
#include "winui/bho.h"
#include "winui/hijackrestore.h"
#include "winui/toolbar.h"

namespace {

using testsupport::A;
using testsupport::B;
using testsupport::BHO;
using testsupport::PressKeys;
using testsupport::Pump;
using testsupport::Toolbar;
using testsupport::UserMain;

const std::string C = "{CCCCCCCC-0000-4000-8000-000000000003}";
const std::string Classes = "\\SOFTWARE\\Classes\\CLSID\\";

LPARAM point(POINT p) {
  return MAKELPARAM(p.x, p.y);
}

class ListInteractions : public testsupport::ProgramPages {
 protected:
  // Three helper objects, listed Zulu, Alpha, Mike; Alpha's file has a long path.
  void threeHelpers() {
    for (const auto& [clsid, name] :
         {std::pair{A, std::string("Zulu")}, std::pair{B, std::string("Alpha")},
          std::pair{C, std::string("Mike")}}) {
      put(HKEY_LOCAL_MACHINE, BHO + "\\" + clsid, "NoExplorer", "1");
      put(HKEY_LOCAL_MACHINE, Classes + clsid, "", name);
    }
    put(HKEY_LOCAL_MACHINE, Classes + B + "\\InprocServer32", "", LongPath);
  }
  Tfrmbho* bho() { return dynamic_cast<Tfrmbho*>(form->Page(0)); }
  static std::vector<std::string> names(const TAddonForm& page) {
    std::vector<std::string> out;
    for (int i = 0; i < page.rows().count(); ++i) out.push_back(page.rows().node(i).DisplayName);
    return out;
  }
  static std::string selectedName(const TAddonForm& page) {
    const int row = page.SelectedRow();
    return row >= 0 ? page.rows().node(row).DisplayName : "<none>";
  }
  // A left click on the title of `column`'s header.
  static void clickHeader(winui::TListView& list, int column) {
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list.Handle(), LVM_GETHEADER, 0, 0));
    RECT r{};
    ::SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&r));
    testsupport::LeftClick(header, {r.left + 8, (r.top + r.bottom) / 2});
  }
  // The mouse moved to the middle of a cell.
  static void hover(winui::TListView& list, int row, int column) {
    const RECT r = list.CellRect(row, column);
    ::SendMessageA(list.Handle(), WM_MOUSEMOVE, 0, point(testsupport::Centre(r)));
  }
  // The entries of a menu as the tracker sees them: names, "-" for a line.
  static std::vector<std::string> entries(winui::TPopupMenu& menu) {
    std::vector<std::string> out;
    int item = 0;
    for (int i = 0; i < ::GetMenuItemCount(menu.Handle()); ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE;
      ::GetMenuItemInfoA(menu.Handle(), static_cast<UINT>(i), TRUE, &info);
      out.push_back(info.fType & MFT_SEPARATOR ? std::string("-") : menu.Item(item++)->Name());
    }
    return out;
  }
  const std::string LongPath =
      "C:\\Program Files\\A Vendor With A Long Name\\Its Browser Helper Of Some Length\\bin\\"
      "helper-with-a-long-file-name.dll";
};

TEST_F(ListInteractions, ACutCellShowsItsWholeTextAsATooltipAndACellThatFitsNone) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->rows().node(1).DisplayName, "Alpha");
  // The file column is narrower than Alpha's path: the tooltip holds all of it.
  hover(*page->vtree1, 1, 2);
  ASSERT_NE(page->vtree1->ToolTipHandle(), nullptr);
  EXPECT_EQ(page->vtree1->ToolTipText(), page->CellToolTip(1, 2));
  EXPECT_EQ(page->vtree1->ToolTipText().rfind(LongPath, 0), 0u);
  // The tooltip control holds it (Wine hands back its first 80 characters at most).
  char held[1024] = {};
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = page->vtree1->Handle();
  tool.uId = 1;
  tool.lpszText = held;
  ::SendMessageA(page->vtree1->ToolTipHandle(), TTM_GETTEXTA, sizeof held,
                 reinterpret_cast<LPARAM>(&tool));
  EXPECT_GT(std::string(held).size(), 40u);
  EXPECT_EQ(LongPath.rfind(held, 0), 0u) << held;
  EXPECT_NE(page->vtree1->ToolTipText().find("helper-with-a-long-file-name.dll"),
            std::string::npos);
  // Mike's name fits its column: no tooltip.
  hover(*page->vtree1, 2, 0);
  EXPECT_EQ(page->vtree1->ToolTipText(), "");
  EXPECT_EQ(page->CellToolTip(2, 0), "");
  // Back on the cut cell, and the cell widened to its text: none there either.
  hover(*page->vtree1, 1, 2);
  EXPECT_FALSE(page->vtree1->ToolTipText().empty());
  page->vtree1->SetColumnWidth(2, page->FittedColumnWidth(2));
  EXPECT_EQ(page->CellToolTip(1, 2), "");
}

TEST_F(ListInteractions, AHeaderClickSortsShowsTheArrowAndTheBlockActsOnTheSelectedRow) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  using Names = std::vector<std::string>;
  ASSERT_EQ(names(*page), (Names{"Zulu", "Alpha", "Mike"}));
  clickRow(*page->vtree1, 2);  // Mike
  clickHeader(*page->vtree1, 0);
  EXPECT_EQ(names(*page), (Names{"Alpha", "Mike", "Zulu"}));
  EXPECT_EQ(page->vtree1->SortIndicatorColumn(), 0);
  EXPECT_FALSE(page->vtree1->SortIndicatorDescending());
  EXPECT_EQ(selectedName(*page), "Mike");
  // The list shows the page's rows in their order.
  EXPECT_EQ(page->vtree1->OnCellText(0, 0).rfind("Alpha", 0), 0u);
  clickHeader(*page->vtree1, 0);
  EXPECT_EQ(names(*page), (Names{"Zulu", "Mike", "Alpha"}));
  EXPECT_TRUE(page->vtree1->SortIndicatorDescending());
  clickRow(*page->vtree1, 0);  // Zulu
  dialogs->answerNext(dialogs::IdYes);
  press(*page->btnblock);
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_NE(dialogs->questions[0].text.find("Zulu"), std::string::npos);
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  clickHeader(*page->vtree1, 0);
  EXPECT_EQ(page->vtree1->SortIndicatorColumn(), -1);
  EXPECT_TRUE(page->page().Order().IsDesigned());
}

TEST_F(ListInteractions, ADoubleClickOnAColumnBorderFitsTheColumnToItsWidestText) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  winui::TListView& list = *page->vtree1;
  const int before = list.ColumnWidth(2);
  const int fitted = page->FittedColumnWidth(2);
  ASSERT_GT(fitted, before);  // the long path is cut
  // The last column's border lies past the list's right edge (column 0 takes the outer width):
  // the user scrolls to it first.
  ::SendMessageA(list.Handle(), LVM_SCROLL, 2000, 0);
  Pump();
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list.Handle(), LVM_GETHEADER, 0, 0));
  RECT r{};
  ::SendMessageA(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  const POINT border{r.right - 1, (r.top + r.bottom) / 2};
  HDHITTESTINFO hit{};
  hit.pt = border;
  ::SendMessageA(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  ASSERT_EQ(hit.flags, static_cast<UINT>(HHT_ONDIVIDER));  // in sight, not scrolled away
  ::SendMessageA(header, WM_LBUTTONDBLCLK, MK_LBUTTON, point(border));
  ::SendMessageA(header, WM_LBUTTONUP, 0, point(border));
  Pump();
  EXPECT_EQ(list.ColumnWidth(2), fitted);
  // What the path needs, measured as it is drawn.
  const RECT cell = list.CellRect(1, 2);
  EXPECT_GE(cell.right - cell.left,
            list.NeededWidth(page->page().vtree1DrawNode(page->rows().node(1), 2)));
  EXPECT_EQ(page->CellToolTip(1, 2), "");
}

TEST_F(ListInteractions, EveryAddonPageHasAMenuWithItsActionsAndCopy) {
  threeHelpers();
  put(HKEY_LOCAL_MACHINE, Toolbar, C, "");
  start();
  std::vector<std::vector<std::string>> shown;
  std::vector<std::string> captions;
  int choose = -1;
  winui::TPopupMenu::SetTracker([&](winui::TPopupMenu& menu, POINT) {
    shown.push_back(entries(menu));
    captions.clear();
    for (int i = 0; i < menu.Count(); ++i) captions.push_back(menu.Item(i)->Caption());
    return choose;
  });
  // The toolbar page: its list menu with Block, Remove permanently, a line and Copy.
  auto* toolbars = showTab<Tfrmtoolbar>(1);
  ASSERT_NE(toolbars, nullptr);
  ASSERT_EQ(toolbars->vtree1->RowCount(), 1);
  const RECT r = toolbars->vtree1->CellRect(0, 0);
  testsupport::RightClick(toolbars->vtree1->Handle(), {r.left + 10, (r.top + r.bottom) / 2});
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::string> expected{"actblock", "actdelete"};
  if (toolbars->kind().HasProperties) expected.push_back("actproperties");
  expected.insert(expected.end(), {"-", "actcopy"});
  EXPECT_EQ(shown[0], expected);
  EXPECT_EQ(captions.back(), LangText("23417"));
  EXPECT_EQ(captions[0], toolbars->actblock->Caption());
  // Copy puts the row's line of the report's text form on the clipboard.
  winui::SetClipboardText(form->Handle(), "before");
  choose = static_cast<int>(captions.size()) - 1;
  testsupport::RightClick(toolbars->vtree1->Handle(), {r.left + 10, (r.top + r.bottom) / 2});
  EXPECT_EQ(winui::ClipboardText(form->Handle()),
            report::rowLine(toolbars->page(), toolbars->rows().node(0)));
  // The helper page's own menu: its entry first, then the same entries.
  choose = -1;
  shown.clear();
  Tfrmbho* page = showTab<Tfrmbho>(0);
  ASSERT_NE(page, nullptr);
  clickRow(*page->vtree1, 1);
  PressKeys(form->Handle(), {VK_APPS});
  ASSERT_EQ(shown.size(), 1u);
  std::vector<std::string> own{"BlockthisBHO1", "actdelete"};
  if (page->kind().HasProperties) own.push_back("actproperties");
  own.insert(own.end(), {"-", "actcopy"});
  EXPECT_EQ(shown[0], own);
  // Remove permanently from the menu asks first.
  choose = 1;
  dialogs->answerNext(dialogs::IdNo);
  PressKeys(form->Handle(), {VK_APPS});
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_NE(dialogs->questions[0].text.find("Alpha"), std::string::npos);
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
}

TEST_F(ListInteractions, F5ReadsEveryOpenPageAgainAndKeepsTheSelectedRegistration) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  auto* restore = showTab<Tfrmrestore>(6);
  ASSERT_NE(restore, nullptr);
  page = showTab<Tfrmbho>(0);
  clickRow(*page->vtree1, 2);  // Mike
  ASSERT_EQ(selectedName(*page), "Mike");
  // Another program changes the registry: Zulu goes, a fourth comes, the start page changes.
  TRegistry r;
  r.RootKey = HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(r.DeleteKey(BHO + "\\" + A));
  const std::string D = "{DDDDDDDD-0000-4000-8000-000000000004}";
  put(HKEY_LOCAL_MACHINE, BHO + "\\" + D, "NoExplorer", "1");
  put(HKEY_LOCAL_MACHINE, Classes + D, "", "Delta");
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://changed.example/");
  PressKeys(form->Handle(), {VK_F5});
  EXPECT_EQ(names(*page), (std::vector<std::string>{"Alpha", "Mike", "Delta"}));
  EXPECT_EQ(page->vtree1->RowCount(), 3);
  EXPECT_EQ(selectedName(*page), "Mike");
  bool seen = false;
  for (const RestoreRow& row : restore->rows())
    seen = seen || row.Item.CurrentValue == "http://changed.example/";
  EXPECT_TRUE(seen);
}

TEST_F(ListInteractions, WrittenRowsAreMarkedRightAfterTheNameUntilF5) {
  put(HKEY_CURRENT_USER, UserMain, "Start Page", "http://hijack.example/");
  start();
  auto* page = showTab<Tfrmrestore>(6);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->WrittenColumnShown());
  const int firstBefore = page->vtree1->ColumnWidth(0);
  for (std::size_t i = 1; i < page->rows().size(); ++i) page->rows()[i].Checked = false;
  dialogs->answerNext(dialogs::IdOk);
  dialogs->answerNext(dialogs::IdOk);
  press(*page->btnrestore);
  ASSERT_TRUE(page->rows()[0].Written);
  EXPECT_FALSE(page->rows()[1].Written);
  EXPECT_TRUE(page->WrittenColumnShown());
  const std::vector<int> order = page->vtree1->ColumnOrder();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[1], TRestorePage::WrittenColumn);
  EXPECT_EQ(page->vtree1->OnCellText(0, TRestorePage::WrittenColumn), "restored");
  EXPECT_EQ(page->vtree1->OnCellText(1, TRestorePage::WrittenColumn), "");
  // The current value still shows what was read; the mark is in sight at the designed size.
  EXPECT_EQ(page->vtree1->OnCellText(0, 1), "http://hijack.example/");
  RECT list{};
  ::GetClientRect(page->vtree1->Handle(), &list);
  const RECT mark = page->vtree1->CellRect(0, TRestorePage::WrittenColumn);
  EXPECT_LE(mark.right, list.right);
  EXPECT_LE(page->vtree1->ColumnWidth(0), firstBefore);
  // F5: what the registry now holds, no marks; the ticks stay.
  PressKeys(form->Handle(), {VK_F5});
  EXPECT_FALSE(page->rows()[0].Written);
  EXPECT_FALSE(page->WrittenColumnShown());
  EXPECT_EQ(page->rows()[0].Item.CurrentValue, page->rows()[0].Item.RestoreValue);
  EXPECT_TRUE(page->rows()[0].Checked);
  EXPECT_FALSE(page->rows()[1].Checked);
  EXPECT_EQ(page->vtree1->ColumnWidth(0), firstBefore);
}

TEST_F(ListInteractions, AHeaderClickSortsTheRestoreListAndTheSelectionStaysOnItsSetting) {
  start();
  auto* page = showTab<Tfrmrestore>(6);
  ASSERT_NE(page, nullptr);
  clickRow(*page->vtree1, 4);
  ASSERT_EQ(page->SelectedRow(), 4);
  const std::string selected = page->rows()[4].Item.SettingName;
  auto shown = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < page->vtree1->RowCount(); ++i)
      out.push_back(page->vtree1->OnCellText(i, 0));
    return out;
  };
  const std::vector<std::string> designed = shown();
  auto byText = [](const std::string& a, const std::string& b) {
    return TListOrder::CompareText(a, b) < 0;
  };
  clickHeader(*page->vtree1, 0);
  const std::vector<std::string> rising = shown();
  EXPECT_NE(rising, designed);
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end(), byText));
  EXPECT_EQ(page->vtree1->SortIndicatorColumn(), 0);
  ASSERT_GE(page->SelectedRow(), 0);
  EXPECT_EQ(page->rows()[static_cast<std::size_t>(page->SelectedRow())].Item.SettingName, selected);
  // The check boxes show the rows' own ticks after the move.
  page->rows()[0].Checked = false;
  clickHeader(*page->vtree1, 0);
  EXPECT_TRUE(page->vtree1->SortIndicatorDescending());
  for (int i = 0; i < page->vtree1->RowCount(); ++i)
    EXPECT_EQ(page->vtree1->Checked(i), page->rows()[static_cast<std::size_t>(i)].Checked) << i;
  clickHeader(*page->vtree1, 0);
  EXPECT_EQ(page->vtree1->SortIndicatorColumn(), -1);
  EXPECT_EQ(shown(), designed);
}

TEST_F(ListInteractions, TheRestoreListsMenuCopiesTheSelectedRowsLine) {
  start();
  auto* page = showTab<Tfrmrestore>(6);
  ASSERT_NE(page, nullptr);
  std::vector<std::vector<std::string>> shown;
  winui::TPopupMenu::SetTracker([&](winui::TPopupMenu& menu, POINT) {
    shown.push_back(entries(menu));
    return 0;
  });
  winui::SetClipboardText(form->Handle(), "before");
  const RECT r = page->vtree1->CellRect(3, 1);
  testsupport::RightClick(page->vtree1->Handle(), {r.left + 10, (r.top + r.bottom) / 2});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"actcopy"}));
  EXPECT_EQ(page->actcopy->Caption(), LangText("23417"));
  ASSERT_EQ(page->SelectedRow(), 3);  // the right click selects the row
  EXPECT_EQ(winui::ClipboardText(form->Handle()), report::restoreRowLine(page->rows()[3].Item));
}

class RememberedLayout : public ListInteractions {
 protected:
  void SetUp() override {
    ListInteractions::SetUp();
    saved = userprefs::Read();
    ASSERT_TRUE(userprefs::Write({}));
    winui::rememberedwindow::Enable(true);
  }
  void TearDown() override {
    winui::rememberedwindow::Enable(false);
    userprefs::Write(saved);
    ListInteractions::TearDown();
  }
  static RECT windowRect(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r;
  }
  std::map<std::string, std::string> saved;
};

TEST_F(RememberedLayout, TheWindowComesBackAtItsPlaceWithTheColumnWidthsTheUserGave) {
  threeHelpers();
  // The first start: the designed size.
  start();
  RECT client{};
  ::GetClientRect(form->Handle(), &client);
  const SIZE design =
      winui::dpi::Scale(SIZE{Tfrmmain::DesignWidth, Tfrmmain::DesignHeight}, form->Dpi());
  EXPECT_EQ(client.right, design.cx);
  EXPECT_EQ(client.bottom, design.cy);
  // The user moves and widens the window and fits the file column.
  ::SetWindowPos(form->Handle(), nullptr, 40, 30, 1150, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  const int fitted = page->FittedColumnWidth(2);
  page->vtree1->OnColumnFit(2);
  form->Close();
  Pump();
  const std::map<std::string, std::string> stored = userprefs::Read();
  EXPECT_FALSE(stored.empty());
  form.reset();

  // The next start reads them again.
  winui::rememberedwindow::Forget();
  start();
  const RECT r = windowRect(form->Handle());
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right - r.left, 1150);
  EXPECT_EQ(r.bottom - r.top, 700);
  page = bho();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->vtree1->ColumnWidth(2), fitted);
  // Column 0 still takes what the others leave, within the list.
  const int sum =
      page->vtree1->ColumnWidth(0) + page->vtree1->ColumnWidth(1) + page->vtree1->ColumnWidth(2);
  EXPECT_LE(sum, page->vtree1->Width());
  EXPECT_GT(page->vtree1->ColumnWidth(0), 200);
}

}  // namespace
