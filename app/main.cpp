#include "app/main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/globaltypes.h"
#include "pages/AddonPage.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/help/Help.h"
#include "platform/installation/Installation.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/sysinfo/SystemInfo.h"
#include "program/ErrorGuard.h"
#include "program/HelpTopics.h"
#include "program/Tabs.h"
#include "qtui/AddonForm.h"
#include "qtui/OpenInstallationDialog.h"
#include "qtui/RememberedWindow.h"
#include "qtui/hijackrestore.h"
#include "report/ProviderFileFacts.h"
#include "report/WindowReport.h"

namespace {

using Design = program::MainWindowDesign;

// Save report..., right of Open... on the Linux window (the Windows window saves on Ctrl+S).
constexpr layout::ControlDesign ReportButton{
    "btnreport", {94, 494, 110, 24}, layout::akLeft | layout::akBottom, "Save report...", "23416"};

// The window title: the program's name and, on Linux, the Windows installation it works on, so
// that the sample is never taken for the user's own system.
std::string mainWindowTitle() {
  std::string title = LangText(Design::TitleId);
  if (const installation::Installation* inst = installation::current()) {
    std::string where = inst->embedded ? LangPlainText("23190", inst->root)
                                       : LangPlainText("23191", inst->root, inst->userName);
    if (!where.empty()) title += " - " + where;
    // A hive Windows left dirty is shown as Windows would load it: the user is told.
    std::string recovered;
    for (const std::string& hive : inst->recoveredHives)
      recovered += (recovered.empty() ? "" : ", ") + hive;
    if (!recovered.empty()) title += " - " + LangPlainText("23381", recovered);
  }
  // Read-only at the user's request, or because the installation cannot be written: said at
  // once, not only when a change is refused.
  if (reg::RegistryBackend* backend = reg::activeBackendShared().get()) {
    std::string readOnly;
    if (backend->openedReadOnly())
      readOnly = LangPlainText("23241", "");
    else if (const msg::Message why = backend->knownRefusal(); !why.empty())
      readOnly = LangPlainText("23242", LangMessage(why));
    if (!readOnly.empty()) title += " - " + readOnly;
  }
  return title;
}

}  // namespace

Tfrmmain::Tfrmmain(std::vector<TPageFactory> pageTable, QWidget* parent)
    : QWidget(parent), pageTable_(std::move(pageTable)) {
  setObjectName(Design::Name);
  QFont font("Tahoma");
  font.setPointSize(8);
  setFont(font);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(Design::PageControl.Name);
  for (const program::TabDescription& tab : program::kTabs) {
    QWidget* sheet = new QWidget;
    sheet->setObjectName(tab.SheetName);
    PageControl1->addTab(sheet, tab.DesignCaption);
    TabSheets.push_back(sheet);
  }
  btnclose = new QPushButton(Design::CloseButton.DesignCaption, this);
  btnclose->setObjectName(Design::CloseButton.Name);
  btnhelp = new QPushButton(Design::HelpButton.DesignCaption, this);
  btnhelp->setObjectName(Design::HelpButton.Name);
  btnopen = new QPushButton(Design::OpenButton.DesignCaption, this);
  btnopen->setObjectName(Design::OpenButton.Name);
  setTabOrder(PageControl1, btnhelp);
  setTabOrder(btnhelp, btnclose);
  setTabOrder(btnclose, btnopen);
  btnreport = new QPushButton(ReportButton.DesignCaption, this);
  btnreport->setObjectName(ReportButton.Name);
  auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
  connect(saveShortcut, &QShortcut::activated, this, [this] { btnreportClick(); });
  setTabOrder(btnopen, btnreport);
  anchors_.Place(btnreport, ReportButton);
  ChooseInstallation = [](QWidget* owner) { return ::ChooseInstallation(owner); };
  anchors_.Place(PageControl1, Design::PageControl);
  anchors_.Place(btnhelp, Design::HelpButton);
  anchors_.Place(btnclose, Design::CloseButton);
  anchors_.Place(btnopen, Design::OpenButton);

  resize(DesignWidth, DesignHeight);
  anchors_.Apply(size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(DesignWidth / 2, DesignHeight / 2));
  }
  // Where the user left it last time; the first start keeps the designed size.
  rememberedwindow::RestorePlace(*this, QSize(DesignWidth, DesignHeight));
  auto* refresh = new QAction(this);
  refresh->setObjectName("actrefresh");
  refresh->setShortcut(QKeySequence::Refresh);
  refresh->setShortcutContext(Qt::WindowShortcut);
  addAction(refresh);
  connect(refresh, &QAction::triggered, this, [this] { RefreshPages(); });

  FormCreate();

  // Connected after creation: the first page is created by FormCreate itself.
  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this](int) { PageControl1Change(PageControl1); });
  connect(btnhelp, &QPushButton::clicked, this, [this] { btnhelpClick(); });
  connect(btnclose, &QPushButton::clicked, this, [this] { btncloseClick(); });
  connect(btnreport, &QPushButton::clicked, this, [this] { btnreportClick(); });
  connect(btnopen, &QPushButton::clicked, this, [this] { btnopenClick(); });
}

void Tfrmmain::FormCreate() {
  // The application title, kept on the application object (the error box shows it). Not Qt's
  // display name, which Qt would append to the title of every other window, message boxes too.
  qApp->setProperty("Title", QString::fromStdString(LangText(Design::TitleId)));
  setWindowTitle(QString::fromStdString(mainWindowTitle()));
  btnclose->setText(QString::fromStdString(LangText(Design::CloseButton.CaptionId)));
  btnhelp->setText(QString::fromStdString(LangText(Design::HelpButton.CaptionId)));
  btnreport->setText(QString::fromStdString(LangText(ReportButton.CaptionId)));
  btnopen->setText(QString::fromStdString(LangText(Design::OpenButton.CaptionId)));
  for (int i = 0; i < program::kTabCount; ++i)
    PageControl1->setTabText(i, QString::fromStdString(LangText(program::kTabs[i].CaptionId)));
  PageControl1->blockSignals(true);
  PageControl1->setCurrentIndex(0);
  PageControl1->blockSignals(false);
  PageControl1Change(PageControl1);
  BackupPending = IsModuleAvailable("Ferrowick");
  for (const std::string& notice : TakeStartupNotices()) dialogs::service().showError(notice);
}

void Tfrmmain::PageControl1Change(QObject*) {
  const int index = PageControl1->currentIndex();
  QWidget* sheet = PageControl1->currentWidget();
  if (!sheet || index < 0 || index >= static_cast<int>(pageTable_.size()) || !pageTable_[index])
    return;
  if (!sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) return;
  QWidget* page = nullptr;
  program::Guarded([&] { page = pageTable_[index](this); });
  if (!page) return;
  page->hide();
  page->setWindowFlags(Qt::Widget);  // borderless, as a child
  page->setParent(sheet);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  page->show();
}

void Tfrmmain::btnhelpClick() {
  help::showTopic(reinterpret_cast<void*>(winId()), help::helpLocation(),
                  TabHelpTopic(PageControl1->currentIndex()));
}

void Tfrmmain::btncloseClick() {
  close();
}

void Tfrmmain::btnopenClick() {
  if (!ChooseInstallation) return;
  if (const auto chosen = ChooseInstallation(this)) OpenInstallation(*chosen);
}

namespace {

// The pages of every tab gone, as before their tabs were first shown.
void closePages(QTabWidget* tabs) {
  for (int i = 0; i < tabs->count(); ++i) {
    QWidget* sheet = tabs->widget(i);
    for (QWidget* page : sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      delete page;
    delete sheet->layout();
  }
}

std::string messageOf(const installation::InstallationError& e) {
  return LangMessage(e.message());
}

}  // namespace

bool Tfrmmain::OpenInstallation(const installation::Settings& settings) {
  installation::Installation next;
  try {
    next = installation::locate(settings);
  } catch (const installation::InstallationError& e) {
    dialogs::service().showError(messageOf(e));
    return false;
  }
  const std::optional<installation::Installation> previous =
      installation::current() ? std::optional(*installation::current()) : std::nullopt;
  closePages(PageControl1);
  reg::setActiveBackend(nullptr);  // the old hives closed, their folders unlocked
  try {
    ActivateInstallation(next);
    InitGlobalVars();
  } catch (const std::exception& e) {
    const std::string why = LangError(e);
    if (previous) {
      try {
        ActivateInstallation(*previous);
        InitGlobalVars();
      } catch (const std::exception&) {
      }
    }
    FormCreate();
    dialogs::service().showError(why);
    return false;
  }
  FormCreate();
  return true;
}

void Tfrmmain::RefreshPages() {
  for (TAddonForm* form : findChildren<TAddonForm*>()) form->RefreshPage();
  for (Tfrmrestore* form : findChildren<Tfrmrestore*>()) form->RefreshPage();
}

void Tfrmmain::closeEvent(QCloseEvent* event) {
  rememberedwindow::RememberPlace(*this);
  rememberedwindow::Store();
  QWidget::closeEvent(event);
}

void Tfrmmain::btnreportClick() {
  program::Guarded([this] {
    std::string file = report::suggestedFileName();
    if (!dialogs::service().saveFileName(this, TAddonPage::ShownText(LangText("23418")),
                                         LangText("23419"), "txt", file))
      return;
    const std::string why = report::saveReport(file, report::providerFileFacts);
    if (why.empty()) return;
    dialogs::service().messageBox(this, LangPlainText("23420", file, why), LangText("23001"),
                                  dialogs::MbOk | dialogs::MbIconWarning);
  });
}

void Tfrmmain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  anchors_.Apply(size());
}
