// The main window of the Windows program, with demonstration pages, driven through its messages.
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/globaltypes.h"
#include "platform/help/Help.h"
#include "platform/registry/Registry.h"
#include "platform/sysinfo/SystemInfo.h"
#include "tests/winui-display/DemoPage.h"
#include "tests/winui-display/FrontEnd.h"
#include "winui/Application.h"
#include "winui/FocusOrder.h"
#include "winui/main.h"

namespace {

using testsupport::ClickTab;
using testsupport::TDemoPage;
using testsupport::WindowText;

// Each test builds a Tfrmmain from table(). Its factories write to created and ownerVisible, so a
// test can tell when the window asked for a page and how often. The factories capture this, so a
// form must not outlive the fixture; the tests keep theirs as locals of the test body.
class MainWindow : public testsupport::FrontEndTest {
 protected:
  // Every tab gets a demonstration page; created[i] counts the pages made for tab i.
  std::vector<TPageFactory> table() {
    std::vector<TPageFactory> t(7);
    // The lambda takes i by value because it runs long after this loop has ended; a reference
    // would dangle.
    for (int i = 0; i < 7; ++i)
      t[i] = [this, i](winui::TForm& owner, winui::TTabSheet& sheet) {
        ++created[i];
        ownerVisible[i] = owner.Visible();
        return std::unique_ptr<winui::TForm>(std::make_unique<TDemoPage>(owner, sheet));
      };
    return t;
  }
  static RECT clientRect(const winui::TControl& c) {
    RECT r{};
    ::GetClientRect(c.Handle(), &r);
    return r;
  }
  std::vector<int> created = std::vector<int>(7, 0);
  // Starts as true, so a false entry proves that the factory ran, and ran while the window was
  // still hidden.
  std::vector<bool> ownerVisible = std::vector<bool>(7, true);
};

// Takes a width and a height, not a right and bottom edge. The checks are EXPECTs, so a wrong
// rectangle reports every differing value and the test goes on.
void expectRect(const RECT& r, LONG left, LONG top, LONG width, LONG height) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
}

TEST_F(MainWindow, CaptionsComeFromTheLanguageFile) {
  Tfrmmain form(table());
  EXPECT_EQ(WindowText(form.Handle()), fileText("23001"));
  EXPECT_EQ(winui::Application().Title, fileText("23001"));
  EXPECT_EQ(form.btnhelp->Caption(), fileText("10004"));
  EXPECT_EQ(form.btnclose->Caption(), fileText("10014"));
  ASSERT_EQ(form.PageControl1->PageCount(), 7);
  EXPECT_EQ(::SendMessageA(form.PageControl1->Handle(), TCM_GETITEMCOUNT, 0, 0), 7);
  // The tab captions have consecutive ids: tab 0 reads 23002 and tab 6 reads 23008.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(form.PageControl1->TabCaption(i), fileText(std::to_string(23002 + i))) << i;
  EXPECT_EQ(::SendMessageA(form.PageControl1->Handle(), TCM_GETIMAGELIST, 0, 0), 0);  // no icons
}

TEST_F(MainWindow, MissingIdsGiveEmptyCaptions) {
  // The ids cover different cases: 23003 stands only in the english lines and still reaches its
  // tab, 10004 only in the chosen ones, 23001 is present with no text, and 10014 and 23002 are in
  // neither. The lines are set before the form is built, since its constructor fills the captions.
  english = {"23003=Toolbars & more"};
  chosen = {"23001=", "10004=Hilfe"};
  Tfrmmain form(table());
  EXPECT_EQ(WindowText(form.Handle()), "");
  EXPECT_EQ(winui::Application().Title, "");
  EXPECT_EQ(form.btnhelp->Caption(), "Hilfe");
  EXPECT_EQ(form.btnclose->Caption(), "");
  EXPECT_EQ(form.PageControl1->TabCaption(0), "");                  // not "IE BHOs"
  EXPECT_EQ(form.PageControl1->TabCaption(1), "Toolbars && more");  // shown as one "&"
}

TEST_F(MainWindow, FirstPageExistsBeforeTheWindowIsShown) {
  Tfrmmain form(table());
  EXPECT_FALSE(form.Visible());
  // The constructor alone has made page 0, before any Show or tab change; the other six factories
  // have not run.
  EXPECT_EQ(created, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ownerVisible[0]);
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
  ASSERT_NE(form.Page(0), nullptr);
  EXPECT_EQ(form.TabSheets[0]->Content(), form.Page(0));
  EXPECT_EQ(::GetParent(form.Page(0)->Handle()), form.TabSheets[0]->Handle());
  for (auto* sheet : {form.TabSheets[1], form.TabSheets[2], form.TabSheets[3], form.TabSheets[4],
                      form.TabSheets[5], form.TabSheets[6]})
    EXPECT_EQ(sheet->Content(), nullptr);
  form.Show();
  EXPECT_TRUE(::IsWindowVisible(form.Page(0)->Handle()));
  const RECT sheet = clientRect(*form.TabSheets[0]);
  expectRect(form.Page(0)->BoundsRect(), 0, 0, sheet.right, sheet.bottom);  // fills the tab
}

TEST_F(MainWindow, ClickingTabsMakesEachPageOnce) {
  Tfrmmain form(table());
  form.Show();
  // The sequence returns to tabs 0 and 2 after leaving them, so a page rebuilt on a later visit
  // would push its count above 1. It ends on tab 0, which the direct PageControl1Change call below
  // relies on.
  for (int index : {2, 0, 2, 6, 2, 0}) {
    ClickTab(*form.PageControl1, index);
    EXPECT_EQ(form.PageControl1->ActivePageIndex(), index);
    EXPECT_TRUE(form.PageControl1->Page(index)->Visible()) << index;
  }
  EXPECT_EQ(created, (std::vector<int>{1, 0, 1, 0, 0, 0, 1}));
  for (int i : {1, 3, 4, 5}) EXPECT_FALSE(form.PageControl1->Page(i)->Visible()) << i;
  form.PageControl1Change(form.PageControl1);  // a direct call for the active tab
  EXPECT_EQ(created[0], 1);
  ASSERT_NE(form.Page(6), nullptr);
  EXPECT_EQ(form.TabSheets[6]->Content(), form.Page(6));
}

TEST_F(MainWindow, TabsWithoutAPageStayEmpty) {
  std::vector<TPageFactory> t = table();
  t[3] = nullptr;
  // Two kinds of missing page are left: tab 3 has an entry with an empty factory, while tabs 5 and
  // 6 have no entry at all, as the table now ends at index 4. The window still has all its tabs.
  t.resize(5);  // indexes past the table select nothing
  Tfrmmain form(t);
  form.Show();
  for (int index : {3, 5, 6}) {
    ClickTab(*form.PageControl1, index);
    EXPECT_EQ(form.PageControl1->Page(index)->Content(), nullptr) << index;
    EXPECT_EQ(form.Page(index), nullptr) << index;
  }
}

TEST_F(MainWindow, PageErrorIsShownAndTheTabStaysEmpty) {
  std::vector<TPageFactory> t = table();
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // does not fit a factory that returns a page.
  t[1] = [](winui::TForm&, winui::TTabSheet&) -> std::unique_ptr<winui::TForm> {
    throw std::runtime_error("cannot read the toolbars");
  };
  Tfrmmain form(t);
  form.Show();
  ClickTab(*form.PageControl1, 1);
  // The exception's text arrives unchanged and exactly once. The failed page does not undo the tab
  // change: tab 1 stays active with no content.
  EXPECT_EQ(dialogs->errors, (std::vector<std::string>{"cannot read the toolbars"}));
  EXPECT_EQ(form.TabSheets[1]->Content(), nullptr);
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 1);
}

TEST_F(MainWindow, LayoutOfTheDesignAndAfterResizing) {
  Tfrmmain form(table());
  form.Show();
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  // These numbers fix the margins used below: the tab control ends 9 short of the right edge (497
  // - 6 - 482) and 46 short of the bottom, and Help ends 9 short of both edges.
  expectRect(client, 0, 0, 497, 527);
  expectRect(form.PageControl1->BoundsRect(), 6, 6, 482, 475);
  expectRect(form.btnhelp->BoundsRect(), 406, 494, 82, 24);
  expectRect(form.btnclose->BoundsRect(), 317, 494, 82, 24);
  // The last size is the design again, so the controls must also find their way back after
  // growing.
  for (const SIZE s : {SIZE{800, 600}, SIZE{520, 700}, SIZE{497, 527}}) {
    // SetWindowPos takes the outer size, so the wanted client size is first widened by the frame.
    // AdjustWindowRectEx moves left and top below zero, hence the subtractions in the call.
    RECT frame{0, 0, s.cx, s.cy};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(form.Handle(), GWL_STYLE)),
                         FALSE, static_cast<DWORD>(::GetWindowLongA(form.Handle(), GWL_EXSTYLE)));
    ::SetWindowPos(form.Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    testsupport::Pump();
    ::GetClientRect(form.Handle(), &client);
    // A fatal check, because the rectangles below are computed from s and would all mislead if the
    // client area had another size.
    ASSERT_EQ(client.right, s.cx);
    ASSERT_EQ(client.bottom, s.cy);
    // For 800 by 600 this gives a tab control of 785 by 548, Help at 709, 567 and Close at 620,
    // 567. For 497 by 527 it gives the design's own numbers.
    expectRect(form.PageControl1->BoundsRect(), 6, 6, s.cx - 15, s.cy - 52);
    expectRect(form.btnhelp->BoundsRect(), s.cx - 91, s.cy - 33, 82, 24);
    expectRect(form.btnclose->BoundsRect(), s.cx - 180, s.cy - 33, 82, 24);
    // The sheet fills the tab control's display area, the page fills the sheet.
    const RECT display = form.PageControl1->DisplayRect();
    expectRect(form.TabSheets[0]->BoundsRect(), display.left, display.top,
               display.right - display.left, display.bottom - display.top);
    const RECT sheet = clientRect(*form.TabSheets[0]);
    expectRect(form.Page(0)->BoundsRect(), 0, 0, sheet.right, sheet.bottom);
  }
}

TEST_F(MainWindow, MovedControlsPaintAfreshAndTheWindowKeepsItsDesignSizeAtLeast) {
  Tfrmmain form(table());
  form.Show();
  // Paints everything once, so that an update region found later comes from the resize and not
  // from the first showing.
  testsupport::Pump();
  RECT window{};
  ::GetWindowRect(form.Handle(), &window);
  const LONG width = window.right - window.left, height = window.bottom - window.top;
  // Larger: Help and Close move with the corner and are to be painted at their new place.
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, width + 120, height + 80, SWP_NOMOVE | SWP_NOZORDER);
  // There must be no Pump between the resize and this loop: painting would validate the buttons
  // and leave no update region to find.
  for (const winui::TButton* button : {form.btnhelp, form.btnclose}) {
    RECT update{};
    EXPECT_TRUE(::GetUpdateRect(button->Handle(), &update, FALSE)) << button->Name();
    RECT client{};
    ::GetClientRect(button->Handle(), &client);
    // The whole button has to be invalid, not just a strip of it, or pixels copied from the old
    // place could remain.
    EXPECT_TRUE(::EqualRect(&update, &client)) << button->Name();
  }
  testsupport::Pump();
  // Smaller than the design: the window stops at it, and nothing overlaps.
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, width - 100, height - 100,
                 SWP_NOMOVE | SWP_NOZORDER);
  // The request was 100 less each way than the starting size, yet the client area is back at
  // exactly the design size.
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 497);
  EXPECT_EQ(client.bottom, 527);
  expectRect(form.btnclose->BoundsRect(), 317, 494, 82, 24);
}

TEST_F(MainWindow, KeyboardOrderIsTabsThePageHelpCloseOpen) {
  std::vector<TPageFactory> t = table();
  // Gives tab 1 an empty sheet, so the order can be checked both with a page's controls in it and
  // without.
  t[1] = nullptr;
  Tfrmmain form(t);
  form.Show();
  // The cast holds because tab 0 keeps its factory from table(), which makes a TDemoPage.
  auto* page = static_cast<TDemoPage*>(form.Page(0));
  EXPECT_EQ(winui::TabStops(form.Handle()),
            (std::vector<HWND>{form.PageControl1->Handle(), page->vtree1->Handle(),
                               page->btnblock->Handle(), form.btnhelp->Handle(),
                               form.btnclose->Handle(), form.btnopen->Handle()}));
  ClickTab(*form.PageControl1, 1);  // an empty sheet
  EXPECT_EQ(winui::TabStops(form.Handle()),
            (std::vector<HWND>{form.PageControl1->Handle(), form.btnhelp->Handle(),
                               form.btnclose->Handle(), form.btnopen->Handle()}));
  // Tab and Shift+Tab walk that order round.
  form.PageControl1->SetFocus();
  // DialogKey takes the key, then Ctrl, then Shift. With the empty sheet shown, Tab goes from the
  // tab control straight to Help.
  EXPECT_TRUE(form.DialogKey(VK_TAB, false, false));
  EXPECT_EQ(::GetFocus(), form.btnhelp->Handle());
  // Three more steps: Close, Open, then round to the tab control. Shift+Tab from there goes back
  // to Open, the last stop.
  form.DialogKey(VK_TAB, false, false);
  form.DialogKey(VK_TAB, false, false);
  form.DialogKey(VK_TAB, false, false);
  EXPECT_EQ(::GetFocus(), form.PageControl1->Handle());
  form.DialogKey(VK_TAB, false, true);
  EXPECT_EQ(::GetFocus(), form.btnopen->Handle());
}

TEST_F(MainWindow, CtrlTabMovesBetweenTheTabs) {
  Tfrmmain form(table());
  form.Show();
  form.PageControl1->SetFocus();
  EXPECT_TRUE(form.DialogKey(VK_TAB, true, false));
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(created[1], 1);  // the user's change makes the page
  // Ctrl+Shift+Tab twice from tab 1 goes to 0 and then wraps to 6. Page 0 already existed, so only
  // created[6] rises.
  form.DialogKey(VK_TAB, true, true);
  form.DialogKey(VK_TAB, true, true);
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 6);
  EXPECT_EQ(created, (std::vector<int>{1, 1, 0, 0, 0, 0, 1}));
  form.btnhelp->SetFocus();  // elsewhere Ctrl+Tab is not the tab control's
  // False means the key was not handled, and the active tab stays at 6.
  EXPECT_FALSE(form.DialogKey(VK_TAB, true, false));
  EXPECT_EQ(form.PageControl1->ActivePageIndex(), 6);
}

TEST_F(MainWindow, BackupPendingFollowsTheModuleSwitch) {
  const std::string key = "\\Software\\Harwenn\\Tollery\\Settings\\AvailableModules";
  {
    // The form lives in its own block, so it is gone before the switch is written and the second
    // form is built.
    Tfrmmain form(table());
    EXPECT_TRUE(BackupPending);  // no switch: available
  }
  {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteInteger("Ferrowick", 0);
  }
  // Set by hand so that the false below can only come from the second form's constructor.
  BackupPending = true;
  Tfrmmain form(table());
  EXPECT_FALSE(BackupPending);
}

TEST_F(MainWindow, HelpOpensTheShownTabsTopicBesideTheProgram) {
  std::vector<std::tuple<void*, std::string, std::string>> calls;
  help::setOpener([&](void* window, const std::string& file, const std::string& topic) {
    calls.emplace_back(window, file, topic);
    // The opener reports failure on each call, so the empty dialog lists and the still visible
    // window below show how Help behaves when the file cannot be opened.
    return false;  // a failure shows nothing
  });
  Tfrmmain form(table());
  form.Show();
  form.btnhelp->Click();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<0>(calls[0]), form.Handle());
  EXPECT_EQ(std::get<1>(calls[0]), sysinfo::active().programFolder() + "help.chm");
  EXPECT_EQ(std::get<2>(calls[0]), "/bho.htm");
  EXPECT_TRUE(dialogs->errors.empty());
  EXPECT_TRUE(dialogs->questions.empty());
  EXPECT_TRUE(form.Visible());
  // Enter presses the focused button.
  form.btnhelp->SetFocus();
  EXPECT_TRUE(form.DialogKey(VK_RETURN, false, false));
  EXPECT_EQ(calls.size(), 2u);
  form.PageControl1->SetFocus();
  // With the tab control focused, Enter is not handled and presses no button, so the count stays
  // at 2.
  EXPECT_FALSE(form.DialogKey(VK_RETURN, false, false));
  EXPECT_EQ(calls.size(), 2u);
  // Each tab opens its own topic.
  form.PageControl1->SetActivePageIndex(6);
  // The tab was changed by code this time, not by a click; the topic still follows the active tab.
  form.btnhelp->Click();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(std::get<2>(calls[2]), "/hijackrestore.htm");
}

TEST_F(MainWindow, CloseEndsTheMessageLoop) {
  Tfrmmain form(table());
  EXPECT_EQ(winui::Application().MainForm, &form);
  form.Show();
  ASSERT_TRUE(form.Visible());
  form.btnclose->Click();
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(winui::Application().Terminated());
  // Run is called after the close has already ended the loop. Without that, it would wait here for
  // messages and the test would hang.
  EXPECT_EQ(winui::Application().Run(), 0);  // returns at once
}

}  // namespace
