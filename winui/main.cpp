#include "winui/main.h"

#include <string>

#include "core/globals.h"
#include "core/globaltypes.h"
#include "pages/AddonPage.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/help/Help.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "program/ErrorGuard.h"
#include "program/HelpTopics.h"
#include "program/Tabs.h"
#include "report/ProviderFileFacts.h"
#include "report/WindowReport.h"
#include "winui/AddonForm.h"
#include "winui/Anchors.h"
#include "winui/Application.h"
#include "winui/Clipboard.h"
#include "winui/FocusOrder.h"
#include "winui/OpenInstallationDialog.h"
#include "winui/RememberedWindow.h"
#include "winui/hijackrestore.h"

using namespace winui;
using Design = program::MainWindowDesign;

Tfrmmain::Tfrmmain(std::vector<TPageFactory> pageTable)
    : TForm(Design::Name, "Tfrmmain", {DesignWidth, DesignHeight}),
      pageTable_(std::move(pageTable)) {
  if (!Application().MainForm) Application().MainForm = this;
  // The order of making is the keyboard order: tab control, Help, Close.
  PageControl1 = Add<TPageControl>(Design::PageControl.Name, ToRect(Design::PageControl.Bounds),
                                   Design::PageControl.Anchors);
  for (const program::TabDescription& tab : program::kTabs)
    TabSheets.push_back(PageControl1->AddSheet(tab.SheetName, tab.DesignCaption));
  btnhelp = Add<TButton>(Design::HelpButton.Name, ToRect(Design::HelpButton.Bounds),
                         Design::HelpButton.Anchors, Design::HelpButton.DesignCaption);
  btnclose = Add<TButton>(Design::CloseButton.Name, ToRect(Design::CloseButton.Bounds),
                          Design::CloseButton.Anchors, Design::CloseButton.DesignCaption);
  btnopen = Add<TButton>(Design::OpenButton.Name, ToRect(Design::OpenButton.Bounds),
                         Design::OpenButton.Anchors, Design::OpenButton.DesignCaption);
  pages_.resize(TabSheets.size());
  // Started on a folder installation (FERROWICK_WINDOWS_ROOT); one without a root is this
  // computer's.
  if (const installation::Installation* inst = installation::current(); inst && !inst->root.empty())
    shown_ = *inst;
  if (const auto backend = reg::activeBackendShared()) shownReadOnly_ = backend->openedReadOnly();
  ChooseInstallation = [this](HWND owner) {
    return ::ChooseInstallation(owner, shown_ ? shown_->root : "", shown_ ? shown_->userName : "",
                                shownReadOnly_);
  };
  ActivateLiveRegistry = ::ActivateLiveRegistry;

  FormCreate();

  // Bound after creation: the first page is made by FormCreate itself.
  PageControl1->OnChange = [this] {
    PageControl1Change(PageControl1);
    FocusShownPage();
  };
  btnhelp->OnClick = [this] { btnhelpClick(); };
  btnclose->OnClick = [this] { btncloseClick(); };
  btnopen->OnClick = [this] { btnopenClick(); };
  // The place the window had when it was last closed; the first start keeps the designed one.
  rememberedwindow::RestorePlace(Handle());
}

Tfrmmain::~Tfrmmain() {
  pages_.clear();
  if (Application().MainForm == this) Application().MainForm = nullptr;
}

void Tfrmmain::FormCreate() {
  Application().Title = LangText(Design::TitleId);
  // Opened read-only: the title says so.
  const auto backend = reg::activeBackendShared();
  // Another installation than this computer's: the title says which.
  const std::string where =
      shown_ ? " - " + LangPlainText("23191", shown_->root, shown_->userName) : std::string();
  SetCaption(
      LangText(Design::TitleId) + where +
      (backend && backend->openedReadOnly() ? " - " + LangPlainText("23241") : std::string()));
  btnclose->SetCaption(LangText(Design::CloseButton.CaptionId));
  btnopen->SetCaption(LangText(Design::OpenButton.CaptionId));
  btnhelp->SetCaption(LangText(Design::HelpButton.CaptionId));
  for (int i = 0; i < program::kTabCount; ++i)
    PageControl1->SetTabCaption(i, LangText(program::kTabs[i].CaptionId));
  PageControl1->SetActivePageIndex(0);  // raises no change event
  PageControl1Change(PageControl1);
  BackupPending = IsModuleAvailable("Ferrowick");
  for (const std::string& notice : TakeStartupNotices()) dialogs::service().showError(notice);
}

void Tfrmmain::PageControl1Change(TControl*) {
  const int index = PageControl1->ActivePageIndex();
  TTabSheet* sheet = PageControl1->ActivePage();
  if (!sheet || index < 0 || index >= static_cast<int>(pageTable_.size()) || !pageTable_[index])
    return;
  // A page is made once per tab: a sheet that holds a control has its page.
  if (::GetWindow(sheet->Handle(), GW_CHILD)) return;
  std::unique_ptr<TForm> page;
  program::Guarded([&] { page = pageTable_[index](*this, *sheet); });
  if (!page) return;
  page->SetVisible(false);
  page->SetAlignClient(true);  // fills the sheet and follows its size
  page->SetVisible(true);
  pages_[static_cast<std::size_t>(index)] = std::move(page);
}

void Tfrmmain::FocusShownPage() {
  HWND tabs = PageControl1->Handle();
  // The arrow keys of the focused tab strip go on from tab to tab.
  if (::GetFocus() == tabs && PageControl1->ChangingFromItsKeys()) return;
  TTabSheet* sheet = PageControl1->ActivePage();
  HWND first = sheet ? NextTabStop(sheet->Handle(), nullptr, false) : nullptr;
  ::SetFocus(first ? first : tabs);
}

TForm* Tfrmmain::Page(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(index)].get();
}

void Tfrmmain::btnhelpClick() {
  help::showTopic(Handle(), help::helpLocation(), TabHelpTopic(PageControl1->ActivePageIndex()));
}

void Tfrmmain::btncloseClick() {
  Close();
}

void Tfrmmain::SaveReport() {
  std::string file = report::suggestedFileName();
  if (!dialogs::service().saveFileName(Handle(), TAddonPage::ShownText(LangText("23418")),
                                       LangText("23419"), "txt", file))
    return;
  const std::string why = report::saveReport(file, report::providerFileFacts);
  if (why.empty()) return;
  std::string text = TAddonPage::ShownText(LangText("23420", "\x01", "\x02"));
  std::string out;
  for (char c : text) out += c == '\x01' ? file : c == '\x02' ? why : std::string(1, c);
  dialogs::service().messageBox(Handle(), out, LangText("23001"),
                                dialogs::MbOk | dialogs::MbIconWarning);
}

bool Tfrmmain::CopyRow() {
  HWND focus = ::GetFocus();
  TForm* page = Page(PageControl1->ActivePageIndex());
  if (!focus || !page) return false;
  std::string line;
  if (auto* addons = dynamic_cast<TAddonForm*>(page)) {
    if (focus != addons->vtree1->Handle()) return false;
    const int row = addons->SelectedRow();
    if (row < 0) return true;
    line = report::rowLine(addons->page(), addons->page().rows().node(row),
                           &report::sharedFileFacts());
  } else if (auto* restore = dynamic_cast<Tfrmrestore*>(page)) {
    if (focus != restore->vtree1->Handle()) return false;
    const int row = restore->SelectedRow();
    if (row < 0) return true;
    line = report::restoreRowLine(restore->rows()[static_cast<std::size_t>(row)].Item);
  } else {
    return false;
  }
  SetClipboardText(Handle(), line);
  return true;
}

void Tfrmmain::RefreshPages() {
  for (const auto& page : pages_) {
    if (auto* addons = dynamic_cast<TAddonForm*>(page.get()))
      addons->RefreshPage();
    else if (auto* restore = dynamic_cast<Tfrmrestore*>(page.get()))
      restore->RefreshPage();
  }
}

LRESULT Tfrmmain::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE && rememberedwindow::Enabled()) {
    rememberedwindow::RememberPlace(Handle());
    rememberedwindow::Store();
  }
  return TForm::WndProc(message, wParam, lParam);
}

bool Tfrmmain::DialogKey(WPARAM key, bool ctrl, bool shift) {
  HWND focus = ::GetFocus();
  HWND tabs = PageControl1->Handle();
  if (key == VK_TAB && ctrl && focus && (focus == tabs || ::IsChild(tabs, focus))) {
    PageControl1->SelectNextPage(!shift);
    return true;
  }
  if (ctrl && !shift && key == 'S') {
    SaveReport();
    return true;
  }
  if (ctrl && !shift && key == 'C' && CopyRow()) return true;
  if (!ctrl && !shift && key == VK_F5) {
    RefreshPages();
    return true;
  }
  return TForm::DialogKey(key, ctrl, shift);
}
