// The program's pages used with the keyboard alone, keys pressed as the user's keyboard sends
// them: the focus follows the shown tab and comes back to the list after a change, Delete removes
// with its question, the menu key and Shift+F10 open the page's menu (or its list menu), Escape
// cancels a question, Tab reaches the restore page's link; the lists give their texts to
// type-to-find and to screen readers.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/win32/Win32Dialogs.h"
#include "tests/winui-display/ProgramPages.h"
#include "winui/FocusOrder.h"
#include "winui/PopupMenu.h"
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

const std::string C = "{CCCCCCCC-0000-4000-8000-000000000003}";
const std::string D = "{DDDDDDDD-0000-4000-8000-000000000004}";  // a toolbar without a class

class Keyboard : public testsupport::ProgramPages {
 protected:
  // Three helper objects, listed in this order.
  void threeHelpers() {
    for (const auto& [clsid, name] :
         {std::pair{A, std::string("Alpha Helper")}, std::pair{B, std::string("Bravo Helper")},
          std::pair{C, std::string("Charlie Helper")}}) {
      put(HKEY_LOCAL_MACHINE, BHO + "\\" + clsid, "NoExplorer", "1");
      put(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Classes\\CLSID\\" + clsid, "", name);
    }
  }
  Tfrmbho* bho() { return dynamic_cast<Tfrmbho*>(form->Page(0)); }
  HWND focus() const { return ::GetFocus(); }
};

TEST_F(Keyboard, AfterCtrlTabNoKeyReachesTheHiddenPage) {
  threeHelpers();
  put(HKEY_LOCAL_MACHINE, Toolbar, D, "");
  start();
  Tfrmbho* helpers = bho();
  ASSERT_NE(helpers, nullptr);
  // The focus on the helper page's Remove button, then to the next tab with the keyboard.
  clickRow(*helpers->vtree1, 0);
  helpers->BitBtn2->SetFocus();
  ASSERT_EQ(focus(), helpers->BitBtn2->Handle());
  PressKeys(form->Handle(), {VK_CONTROL, VK_TAB});
  ASSERT_EQ(form->PageControl1->ActivePageIndex(), 1);
  auto* toolbars = dynamic_cast<Tfrmtoolbar*>(form->Page(1));
  ASSERT_NE(toolbars, nullptr);
  EXPECT_EQ(focus(), toolbars->vtree1->Handle());
  // Space and Enter act where the user looks: no question about a helper object.
  dialogs->answerNext(dialogs::IdNo);  // the toolbar's removal, asked and refused
  PressKeys(form->Handle(), {VK_SPACE});
  PressKeys(form->Handle(), {VK_RETURN});
  PressKeys(form->Handle(), {VK_DELETE});
  EXPECT_EQ(dialogs->questions.size(), 1u);
  if (!dialogs->questions.empty())
    EXPECT_EQ(dialogs->questions[0].text.find("Helper"), std::string::npos);
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  // A click on a tab takes the focus into that page too; back on the first tab it is in its list.
  testsupport::ClickTab(*form->PageControl1, 0);
  EXPECT_EQ(focus(), helpers->vtree1->Handle());
}

TEST_F(Keyboard, TheArrowKeysOfTheTabStripStayOnTheTabStrip) {
  threeHelpers();
  start();
  form->PageControl1->SetFocus();
  PressKeys(form->Handle(), {VK_RIGHT});
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(focus(), form->PageControl1->Handle());
  PressKeys(form->Handle(), {VK_RIGHT});
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 2);
}

TEST_F(Keyboard, AfterARemovalTheNeighbourIsSelectedAndTheFocusIsInTheList) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->vtree1->RowCount(), 3);
  // The middle row, removed with the button: the row after it takes its place.
  clickRow(*page->vtree1, 1);
  page->BitBtn2->SetFocus();
  dialogs->answerNext(dialogs::IdYes);
  PressKeys(form->Handle(), {VK_SPACE});
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_NE(dialogs->questions[0].text.find("Bravo Helper"), std::string::npos);
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + B));
  ASSERT_EQ(page->vtree1->RowCount(), 2);
  EXPECT_EQ(page->vtree1->Selected(), 1);
  EXPECT_EQ(page->rows().node(1).DisplayName, "Charlie Helper");
  EXPECT_EQ(focus(), page->vtree1->Handle());
  EXPECT_TRUE(page->BitBtn2->Enabled());
  // The last row, removed with Delete in the list: the row before it.
  dialogs->answerNext(dialogs::IdYes);
  PressKeys(form->Handle(), {VK_DELETE});
  ASSERT_EQ(dialogs->questions.size(), 2u);
  EXPECT_NE(dialogs->questions[1].text.find("Charlie Helper"), std::string::npos);
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + C));
  ASSERT_EQ(page->vtree1->RowCount(), 1);
  EXPECT_EQ(page->vtree1->Selected(), 0);
  EXPECT_EQ(focus(), page->vtree1->Handle());
  // The keyboard goes on: Tab from the list reaches the block button.
  PressKeys(form->Handle(), {VK_TAB});
  EXPECT_EQ(focus(), page->btnblock->Handle());
  // The last row: nothing is left to select; the disabled buttons keep no focus.
  page->vtree1->SetFocus();
  dialogs->answerNext(dialogs::IdYes);
  PressKeys(form->Handle(), {VK_DELETE});
  ASSERT_EQ(page->vtree1->RowCount(), 0);
  EXPECT_EQ(page->vtree1->Selected(), -1);
  EXPECT_FALSE(page->BitBtn2->Enabled());
  EXPECT_EQ(focus(), page->vtree1->Handle());
}

TEST_F(Keyboard, DeleteAsksFirstAndNoKeepsTheRegistration) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  clickRow(*page->vtree1, 0);
  dialogs->answerNext(dialogs::IdNo);
  PressKeys(form->Handle(), {VK_DELETE});
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_EQ(dialogs->questions[0].text, LangText("23018", "Alpha Helper"));
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  EXPECT_EQ(page->vtree1->RowCount(), 3);
  EXPECT_EQ(focus(), page->vtree1->Handle());
}

TEST_F(Keyboard, TheMenuKeyAndShiftF10OpenTheMenuBelowTheSelectedRow) {
  threeHelpers();
  put(HKEY_LOCAL_MACHINE, Toolbar, D, "");
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  std::vector<POINT> shown;
  winui::TPopupMenu::SetTracker([&](winui::TPopupMenu& menu, POINT at) {
    EXPECT_EQ(&menu, page->PopupMenu1.get());
    shown.push_back(at);
    return -1;
  });
  clickRow(*page->vtree1, 2);
  ASSERT_EQ(focus(), page->vtree1->Handle());
  PressKeys(form->Handle(), {VK_SHIFT, VK_F10});
  EXPECT_EQ(shown.size(), 1u);
  PressKeys(form->Handle(), {VK_APPS});
  ASSERT_EQ(shown.size(), 2u);
  const RECT cell = page->vtree1->CellRect(2, 0);
  POINT below{cell.left, cell.bottom};
  ::ClientToScreen(page->vtree1->Handle(), &below);
  for (const POINT& p : shown) {
    EXPECT_EQ(p.x, below.x);
    EXPECT_EQ(p.y, below.y);
  }
  // The entry chosen from the keyboard runs the block action on the selected row.
  winui::TPopupMenu::SetTracker([](winui::TPopupMenu&, POINT) { return 0; });
  dialogs->answerNext(dialogs::IdYes);
  PressKeys(form->Handle(), {VK_APPS});
  EXPECT_TRUE(page->rows().node(2).Blocked);
  // A right click opens it once, not once more through the list's own request.
  shown.clear();
  winui::TPopupMenu::SetTracker([&](winui::TPopupMenu&, POINT at) {
    shown.push_back(at);
    return -1;
  });
  const RECT r = page->vtree1->CellRect(0, 1);
  testsupport::RightClick(page->vtree1->Handle(), {r.left + 10, (r.top + r.bottom) / 2});
  EXPECT_EQ(shown.size(), 1u);
  // The toolbar page has no menu of its own: the keys open its list menu there, once each.
  auto* toolbars = showTab<Tfrmtoolbar>(1);
  ASSERT_NE(toolbars, nullptr);
  shown.clear();
  std::vector<const winui::TPopupMenu*> menus;
  winui::TPopupMenu::SetTracker([&](winui::TPopupMenu& menu, POINT at) {
    shown.push_back(at);
    menus.push_back(&menu);
    return -1;
  });
  PressKeys(form->Handle(), {VK_APPS});
  PressKeys(form->Handle(), {VK_SHIFT, VK_F10});
  EXPECT_EQ(shown.size(), 2u);
  for (const auto* menu : menus) EXPECT_EQ(menu, toolbars->ListMenu.get());
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
}

TEST_F(Keyboard, EscapeClosesTheQuestionAsCancel) {
  threeHelpers();
  dialogs::setService(std::make_shared<dialogs::Win32DialogService>([] { return "Ferrowick"; }));
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  clickRow(*page->vtree1, 0);
  bool owned = false;
  {
    testsupport::WhenDialogShows escape([&](HWND box) {
      owned = ::GetWindow(box, GW_OWNER) == form->Handle();
      testsupport::SendKeys({VK_ESCAPE});
    });
    PressKeys(form->Handle(), {VK_DELETE});
    EXPECT_TRUE(escape.handled());
  }
  EXPECT_TRUE(owned);  // the box belongs to the main window
  EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, BHO + "\\" + A));
  EXPECT_EQ(page->vtree1->RowCount(), 3);
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
}

TEST_F(Keyboard, TabReachesTheChangeLinkAndEnterOpensItsInputBox) {
  start();
  auto* page = showTab<Tfrmrestore>(6);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->lbchange->Enabled());
  const std::vector<HWND> stops = winui::TabStops(page->Handle());
  EXPECT_NE(std::find(stops.begin(), stops.end(), page->lbchange->Handle()), stops.end());
  // From the list, Tab goes through the details to the link.
  page->vtree1->SetFocus();
  for (int i = 0; i < 4 && focus() != page->lbchange->Handle(); ++i)
    PressKeys(form->Handle(), {VK_TAB});
  ASSERT_EQ(focus(), page->lbchange->Handle());
  dialogs->inputNext(true, "http://keyboard.example/");
  PressKeys(form->Handle(), {VK_RETURN});
  EXPECT_EQ(page->rows()[0].Item.RestoreValue, "http://keyboard.example/");
  // Space ticks and clears the selected row's box, as a click on it does.
  page->vtree1->SetFocus();
  ASSERT_EQ(page->vtree1->Selected(), 0);
  ASSERT_TRUE(page->rows()[0].Checked);
  PressKeys(form->Handle(), {VK_SPACE});
  EXPECT_FALSE(page->rows()[0].Checked);
  EXPECT_FALSE(page->vtree1->Checked(0));
  PressKeys(form->Handle(), {VK_SPACE});
  EXPECT_TRUE(page->rows()[0].Checked);
}

TEST_F(Keyboard, TheListGivesItsTextsAndFindsARowByItsFirstLetters) {
  threeHelpers();
  start();
  Tfrmbho* page = bho();
  ASSERT_NE(page, nullptr);
  HWND list = page->vtree1->Handle();
  EXPECT_TRUE(::GetWindowLongA(list, GWL_STYLE) & LVS_OWNERDATA);
  // What a screen reader asks for.
  char text[128] = {};
  LVITEMA item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(list, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Bravo Helper");
  // Typing the first letters selects the row, as the selection rule then sees it.
  page->vtree1->SetFocus();
  PressKeys(form->Handle(), {'C'});
  EXPECT_EQ(page->vtree1->Selected(), 2);
  ::Sleep(1000);  // a new search, not the second letter of this one
  PressKeys(form->Handle(), {'A'});
  EXPECT_EQ(page->vtree1->Selected(), 0);
}

}  // namespace
