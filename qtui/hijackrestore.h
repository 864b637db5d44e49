#pragma once
// The Qt form of unit hijackrestore, the seventh tab: the list of browser settings with their
// check boxes, the detail text, the change link, the check-all box and Restore, over the page
// logic (restore/hijackrestore.h), which holds the rows and every rule. The list is filled once,
// while the page is created.

#include <QWidget>

#include "core/functions.h"
#include "program/RestoreFormDesign.h"
#include "qtui/FormLayout.h"
#include "restore/hijackrestore.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class TRestoreModel;

class Tfrmrestore : public QWidget, public TRestorePageView {
  Q_OBJECT
 public:
  explicit Tfrmrestore(QWidget* owner);
  ~Tfrmrestore() override;

  // The form's controls, under their form names.
  QTreeView* vtree1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* lbchange = nullptr;
  QPushButton* btnrestore = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  // Copies the selected row's line of the report's text form (Ctrl+C on the list, and the entry
  // of the list's popup menu).
  QAction* actcopy = nullptr;

  static constexpr QSize ClientSize{program::RestoreFormDesign::ClientSize.Width,
                                    program::RestoreFormDesign::ClientSize.Height};

  TRestorePage& page() { return page_; }
  std::vector<RestoreRow>& rows() { return page_.rows(); }
  TRestoreModel& model() { return *model_; }
  const TVTColors& TreeColors() const { return colors_; }
  // The first selected row, or -1.
  int SelectedRow() const override;
  void SelectRow(int row) override;

  // Event handlers, as the form binds them; each hands over to the page's handler of the same
  // name. Each user command runs inside program::Guarded.
  void vtree1DrawNode(QPainter& canvas, const RestoreItem& item, int column, const QRect& cellRect);
  void vtree1Change(int row) { page_.vtree1Change(row); }  // -1: no row
  void CheckBox1Click();
  void btnrestoreClick() { page_.btnrestoreClick(); }
  void lbchangeClick() { page_.lbchangeClick(); }
  void actcopyExecute();
  void vtree1Resize();
  void vtree1Scroll();
  // The change link is enabled while a row is selected; run whenever the event loop falls idle.
  void UpdateControls();

  int CountCheckedRows() const { return page_.CountCheckedRows(); }

  // A click on a column's header sorts the rows by it (TRestorePage::SortBy) and shows the
  // order in the header.
  void vtree1HeaderClick(int column);
  // F5: the current values are read again; the marks of written rows go.
  void RefreshPage() {
    page_.Refresh();
    vtree1Resize();
  }
  // The whole text of a cell when the cell cannot show all of it, else empty (the tooltip).
  QString CellToolTip(int row, int column) const;
  // The width column `column` needs to show every row's cell and its title whole.
  int FittedColumnWidth(int column) const;
  // The column that marks written rows is shown once a row was written.
  bool WrittenColumnShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // What the page tells its form.
  void BeginFill() override;
  void EndFill() override;
  void RowChanged(int row) override;
  void ChecksChanged() override;
  void CheckAllChanged() override;
  void DetailsChanged() override;
  void RepaintList() override;
  void* DialogOwner() const override;

 private:
  void FormCreate();
  cells::TCellDrawing CellDrawing(int row, int column) const;
  // Room the check box takes at the left of a cell of column 0.
  int CheckBoxWidth() const;
  // Shows the written rows' column while a row is marked.
  void ShowWrittenColumn();
  bool sizingColumns_ = false;

  TRestorePage page_;
  TVTColors colors_;
  TRestoreModel* model_ = nullptr;
  TAnchors anchors_{ClientSize};
  TAnchors groupAnchors_{QtSize(program::RestoreFormDesign::GroupClientSize)};
};
