// The restore tab of the Windows program at the window's designed size, on a 32-bit and on a
// 64-bit installation (the registry in memory, without and with the 32-bit view's key): every
// setting name is shown whole, its view marker included, and both value columns are in sight.
#include <memory>
#include <string>

#include "pages/AddonPage.h"
#include "tests/winui-display/FrontEnd.h"
#include "winui/hijackrestore.h"
#include "winui/main.h"

// After the front end's Win32 header, which settles the registry names of <windows.h>.
#include "platform/registry/Registry.h"

namespace {

using testsupport::Pump;

class RestoreColumns : public testsupport::FrontEndTest {};

TEST_F(RestoreColumns, AtTheDesignedSizeEverySettingNameIsShownWhole) {
  for (const bool twoViews : {false, true}) {
    const std::string where = twoViews ? "64-bit" : "32-bit";
    if (twoViews) {  // a 64-bit installation: its machine settings stand once per view
      TRegistry r;
      r.RootKey = HKEY_LOCAL_MACHINE;
      ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\Main", true));
      r.WriteString("Start Page", "http://hijack32.example/");
    }
    Tfrmmain form;
    form.Show();
    Pump();
    RECT window{};
    ::GetClientRect(form.Handle(), &window);
    ASSERT_EQ(window.right, Tfrmmain::DesignWidth) << where;
    ASSERT_EQ(window.bottom, Tfrmmain::DesignHeight) << where;
    testsupport::ClickTab(*form.PageControl1, 6);
    Pump();
    auto* page = dynamic_cast<Tfrmrestore*>(form.Page(6));
    ASSERT_NE(page, nullptr) << where;
    ASSERT_EQ(page->rows().size(), twoViews ? 37u : 22u) << where;
    bool marked = false;
    for (const auto& row : page->rows())
      marked = marked || !TAddonPage::ViewMarkerText(row.Item.View).empty();
    EXPECT_EQ(marked, twoViews) << where;
    winui::TListView& list = *page->vtree1;
    RECT shown{};
    ::GetClientRect(list.Handle(), &shown);
    // The widest name as drawn fits; beside it both value columns are in sight, each wide
    // enough to start its value.
    EXPECT_GE(list.ColumnWidth(0), page->FittedColumnWidth(0)) << where;
    EXPECT_LE(list.ColumnWidth(0) + list.ColumnWidth(1) + list.ColumnWidth(2), shown.right)
        << where;
    EXPECT_GE(list.ColumnWidth(1), TRestorePage::LeastValueWidth) << where;
    EXPECT_GE(list.ColumnWidth(2), TRestorePage::LeastValueWidth) << where;
  }
}

}  // namespace
