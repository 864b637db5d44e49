#include "qtui/hijackrestore.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QTreeView>

#include "core/globals.h"
#include "pages/AddonPage.h"
#include "program/ErrorGuard.h"
#include "program/RestoreFormDesign.h"
#include "qtui/AddonForm.h"
#include "qtui/ListCells.h"
#include "qtui/PageTable.h"
#include "qtui/RememberedWindow.h"
#include "qtui/RestoreModel.h"
#include "qtui/TreeColors.h"
#include "report/WindowReport.h"
#include "restore/RestoreCommands.h"

namespace {

using Design = program::RestoreFormDesign;

QString qtext(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

Tfrmrestore::Tfrmrestore(QWidget* owner) : QWidget(owner) {
  setObjectName("frmrestore");
  resize(ClientSize);
  setFont(listcells::PageFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorToQColor(clMenu));
  setPalette(pal);

  vtree1 = new QTreeView(this);
  vtree1->setObjectName(Design::List.Name);
  anchors_.Place(vtree1, Design::List);
  listcells::InstallListHeader(*vtree1);
  model_ = new TRestoreModel(page_.rows(), this);
  vtree1->setModel(model_);
  vtree1->setItemDelegate(new TRestoreDelegate(
      *model_,
      [this](QPainter& p, const RestoreRow& row, int column, const QRect& r) {
        if (column != TRestorePage::WrittenColumn) return vtree1DrawNode(p, row.Item, column, r);
        listcells::PrepareCanvas(p, vtree1->font(), ColorToQColor(clWindowText, vtree1->palette()));
        listcells::DrawRuns(p, r, TRestorePage::WrittenMarker(row), vtree1->palette());
      },
      colors_, vtree1));
  QHeaderView* header = vtree1->header();
  sizingColumns_ = true;
  for (int i = 0; i < TRestorePage::ColumnCount; ++i)
    header->resizeSection(i, TRestorePage::ColumnWidths[i]);
  // The mark of a written row stands right after the setting's name, once there is one.
  header->resizeSection(TRestorePage::WrittenColumn, TRestorePage::WrittenColumnWidth);
  header->moveSection(TRestorePage::WrittenColumn, 1);
  header->setSectionHidden(TRestorePage::WrittenColumn, true);
  sizingColumns_ = false;
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (sizingColumns_ || !vtree1) return;
    rememberedwindow::Layout().SetUserWidth("restore", column, width);
  });
  disconnect(header, &QHeaderView::sectionHandleDoubleClicked, vtree1, nullptr);
  connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
    vtree1->header()->resizeSection(column, FittedColumnWidth(column));
  });
  connect(header, &QHeaderView::sectionClicked, this,
          [this](int column) { program::Guarded([this, column] { vtree1HeaderClick(column); }); });
  actcopy = new QAction(qtext(LangText("23417")), vtree1);
  actcopy->setObjectName("actcopy");
  actcopy->setShortcut(QKeySequence::Copy);
  actcopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  vtree1->addAction(actcopy);
  vtree1->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(actcopy, &QAction::triggered, this,
          [this] { program::Guarded([this] { actcopyExecute(); }); });

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(Design::GroupBox.Name);
  anchors_.Place(GroupBox1, Design::GroupBox);
  Memo1 = new QPlainTextEdit(GroupBox1);
  Memo1->setObjectName(Design::Memo.Name);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memo = Memo1->palette();
  memo.setColor(QPalette::Base, ColorToQColor(clMenu));
  Memo1->setPalette(memo);
  groupAnchors_.Place(Memo1, Design::Memo);
  lbchange = new QLabel(GroupBox1);
  lbchange->setObjectName(Design::ChangeLink.Name);
  lbchange->setCursor(Qt::PointingHandCursor);
  QFont link = font();
  link.setUnderline(true);
  lbchange->setFont(link);
  QPalette linkColours = lbchange->palette();
  linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Highlight));
  lbchange->setPalette(linkColours);
  groupAnchors_.Place(lbchange, Design::ChangeLink);

  btnrestore = new QPushButton(this);
  btnrestore->setObjectName(Design::RestoreButton.Name);
  anchors_.Place(btnrestore, Design::RestoreButton);
  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName(Design::CheckAll.Name);
  anchors_.Place(CheckBox1, Design::CheckAll);

  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(btnrestore, &QPushButton::clicked, this,
          [this] { program::Guarded([this] { btnrestoreClick(); }); });
  connect(vtree1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { vtree1Change(SelectedRow()); });
  connect(vtree1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { vtree1Scroll(); });
  connect(vtree1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { vtree1Scroll(); });
  vtree1->installEventFilter(this);
  vtree1->viewport()->installEventFilter(this);
  vtree1->verticalScrollBar()->installEventFilter(this);
  GroupBox1->installEventFilter(this);
  lbchange->installEventFilter(this);
  WhenIdle(this, [this] { UpdateControls(); });

  page_.SetView(this);
  FormCreate();
}

Tfrmrestore::~Tfrmrestore() {
  page_.SetView(nullptr);
  vtree1->viewport()->removeEventFilter(this);
  vtree1->removeEventFilter(this);
}

void Tfrmrestore::FormCreate() {
  ApplyTreeColorsTo(*vtree1, colors_);
  // One RestoreItem per row, in the model; a flat list with a check box in every row.
  listcells::SetUpFlatList(*vtree1, font());
  page_.FormCreate();
  for (int i = 0; i < TRestoreModel::ColumnCount; ++i)
    model_->setHeaderTitle(i, TAddonForm::Shown(TRestorePage::ColumnTitle(i)));
  // Check box and button captions take "&&" as a plain "&", as the language texts give it; the
  // label shows its text as it is.
  lbchange->setText(TAddonForm::Shown(LangText(Design::ChangeLink.CaptionId)));
  // The link sizes itself to its text, from its design place.
  lbchange->adjustSize();
  groupAnchors_.SetDesignSize(lbchange, lbchange->size());
  CheckBox1->setText(qtext(LangText(Design::CheckAll.CaptionId)));
  btnrestore->setText(qtext(LangText(Design::RestoreButton.CaptionId)));
  vtree1Resize();
  UpdateControls();
}

int Tfrmrestore::SelectedRow() const {
  int first = -1;
  for (const auto& index : vtree1->selectionModel()->selectedRows())
    if (first < 0 || index.row() < first) first = index.row();
  return first;
}

void Tfrmrestore::SelectRow(int row) {
  if (row < 0 || row >= model_->count()) {
    vtree1->selectionModel()->clearSelection();
    return;
  }
  vtree1->selectionModel()->setCurrentIndex(
      model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Tfrmrestore::vtree1DrawNode(QPainter& canvas, const RestoreItem& item, int column,
                                 const QRect& cellRect) {
  listcells::PrepareCanvas(canvas, vtree1->font(), ColorToQColor(clWindowText, vtree1->palette()));
  listcells::DrawRuns(canvas, cellRect, page_.vtree1DrawNode(item, column), vtree1->palette());
}

void Tfrmrestore::CheckBox1Click() {
  page_.CheckBox1Click(CheckBox1->isChecked());
}

void Tfrmrestore::BeginFill() {
  model_->beginFill();
}

void Tfrmrestore::EndFill() {
  model_->endFill();
  ShowWrittenColumn();
}

void Tfrmrestore::RowChanged(int row) {
  model_->rowChanged(row);
  ShowWrittenColumn();
}

bool Tfrmrestore::WrittenColumnShown() const {
  return !vtree1->header()->isSectionHidden(TRestorePage::WrittenColumn);
}

void Tfrmrestore::ShowWrittenColumn() {
  bool any = false;
  for (const RestoreRow& row : page_.rows()) any = any || row.Written;
  if (any == WrittenColumnShown()) return;
  sizingColumns_ = true;
  vtree1->header()->setSectionHidden(TRestorePage::WrittenColumn, !any);
  sizingColumns_ = false;
  vtree1Resize();
}

cells::TCellDrawing Tfrmrestore::CellDrawing(int row, int column) const {
  if (row < 0 || row >= model_->count()) return {};
  const RestoreRow& r = model_->row(row);
  return column == TRestorePage::WrittenColumn ? TRestorePage::WrittenMarker(r)
                                               : page_.vtree1DrawNode(r.Item, column);
}

int Tfrmrestore::CheckBoxWidth() const {
  if (model_->count() == 0) return 0;
  QStyleOptionViewItem option;
  option.initFrom(vtree1);
  option.rect = QRect(0, 0, 200, listcells::RowHeight);
  option.widget = vtree1;
  const auto* delegate = static_cast<const TRestoreDelegate*>(vtree1->itemDelegate());
  return delegate->checkBoxRect(option, model_->index(0, 0)).right() + 1;
}

QString Tfrmrestore::CellToolTip(int row, int column) const {
  if (row < 0 || row >= model_->count() || column < 0 || column >= TRestoreModel::ColumnCount)
    return {};
  const int width = vtree1->header()->sectionSize(column) - (column == 0 ? CheckBoxWidth() : 0);
  return listcells::CutCellToolTip(vtree1->font(), CellDrawing(row, column), width);
}

int Tfrmrestore::FittedColumnWidth(int column) const {
  int width = vtree1->header()->sectionSizeHint(column);
  const int check = column == 0 ? CheckBoxWidth() : 0;
  for (int row = 0; row < model_->count(); ++row)
    width =
        std::max(width, check + listcells::NeededWidth(vtree1->font(), CellDrawing(row, column)));
  return width;
}

void Tfrmrestore::ChecksChanged() {
  model_->checksChanged();
  vtree1->viewport()->update();
}

void Tfrmrestore::CheckAllChanged() {
  const QSignalBlocker quiet(CheckBox1);
  CheckBox1->setChecked(page_.CheckAll());
}

void Tfrmrestore::DetailsChanged() {
  // Group box captions take "&&" as a plain "&"; the memo breaks lines at line feeds.
  GroupBox1->setTitle(qtext(page_.GroupCaption()));
  Memo1->setPlainText(
      qtext(page_.DetailText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Tfrmrestore::RepaintList() {
  vtree1->viewport()->update();
}

void* Tfrmrestore::DialogOwner() const {
  return const_cast<Tfrmrestore*>(this);
}

void Tfrmrestore::vtree1Resize() {
  QHeaderView* header = vtree1->header();
  const std::vector<int>& user = rememberedwindow::Layout().UserWidths("restore");
  const std::vector<int> design(TRestorePage::ColumnWidths,
                                TRestorePage::ColumnWidths + TRestorePage::ColumnCount);
  std::vector<int> needed;
  for (int i = 0; i < TRestorePage::ColumnCount; ++i) needed.push_back(FittedColumnWidth(i));
  // The mark of written rows keeps its width; the others share what is left of the list.
  const int marks = WrittenColumnShown() ? header->sectionSize(TRestorePage::WrittenColumn) : 0;
  std::vector<int> widths = TRememberedLayout::ColumnWidths(
      design, user, vtree1->width() - marks,
      [](int listWidth, int others) { return restorepage::FirstColumnWidth(listWidth, others, 0); },
      needed, listcells::ShownWidth(*vtree1) - marks);
  // Every setting name is shown whole, view marker included: the names alone tell the two
  // views and the two roots of a setting apart.
  widths = restorepage::NamesShownWhole(widths, user, listcells::ShownWidth(*vtree1) - marks,
                                        needed[0], TRestorePage::LeastValueWidth);
  sizingColumns_ = true;
  for (int i = 0; i < TRestorePage::ColumnCount; ++i)
    if (header->sectionSize(i) != widths[static_cast<std::size_t>(i)])
      header->resizeSection(i, widths[static_cast<std::size_t>(i)]);
  sizingColumns_ = false;
}

void Tfrmrestore::vtree1HeaderClick(int column) {
  page_.SortBy(column);
  QHeaderView* header = vtree1->header();
  const TListOrder& order = page_.Order();
  header->setSortIndicatorShown(!order.IsDesigned());
  if (!order.IsDesigned())
    header->setSortIndicator(order.Column(),
                             order.Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void Tfrmrestore::vtree1Scroll() {
  vtree1->viewport()->update();
}

void Tfrmrestore::UpdateControls() {
  lbchange->setEnabled(page_.ChangeLinkEnabled());
}

void Tfrmrestore::actcopyExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(
      report::restoreRowLine(page_.rows()[static_cast<std::size_t>(row)].Item)));
}

void Tfrmrestore::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  anchors_.Apply(size());
}

bool Tfrmrestore::eventFilter(QObject* watched, QEvent* event) {
  if (watched == vtree1->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex at = vtree1->indexAt(help->pos());
    const QString tip = at.isValid() ? CellToolTip(at.row(), at.column()) : QString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, vtree1->viewport(), vtree1->visualRect(at));
    return true;
  }
  // The list shows less when its scroll bar shows: the columns are fitted to what is shown.
  if ((watched == vtree1 && event->type() == QEvent::Resize) ||
      (watched == vtree1->verticalScrollBar() &&
       (event->type() == QEvent::Show || event->type() == QEvent::Hide))) {
    vtree1Resize();
  } else if (watched == GroupBox1 && event->type() == QEvent::Resize) {
    groupAnchors_.Apply(GroupBox1->size());
  } else if (watched == lbchange && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::LeftButton && lbchange->isEnabled() &&
        lbchange->rect().contains(me->position().toPoint()))
      program::Guarded([this] { lbchangeClick(); });
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* CreateTfrmrestore(QWidget* owner) {
  return new Tfrmrestore(owner);
}
