#pragma once
// Unit hijackrestore, without a widget: the page of the seventh tab. It lists the browser
// settings of the catalogue with their current values and the values they would be restored to,
// keeps which rows are ticked, the detail text of the selected row and the check-all state, and
// runs the restore and the change of a restore value. A front end's form shows a page through
// TRestorePageView.

#include <string>
#include <vector>

#include "pages/CellDrawing.h"
#include "pages/ListOrder.h"
#include "restore/SettingsCatalogue.h"

// What the restore page asks of the form that shows it, and what it tells that form. A page
// without a form answers as an empty selection and is told nothing.
class TRestorePageView {
 public:
  virtual ~TRestorePageView() = default;

  // The first selected row of the list, or -1.
  virtual int SelectedRow() const { return -1; }
  // Selects `row`; -1 clears the selection. The form then calls TRestorePage::vtree1Change, as
  // it does whenever the selection changes.
  virtual void SelectRow(int) {}

  // The page replaces all its rows between the two calls.
  virtual void BeginFill() {}
  virtual void EndFill() {}
  // The restore value of row `row` changed.
  virtual void RowChanged(int) {}
  // The check state of every row changed; the list is repainted.
  virtual void ChecksChanged() {}
  // CheckBox1 is to show TRestorePage::CheckAll() (without running its click handler again).
  virtual void CheckAllChanged() {}
  // The group box caption or the detail text changed.
  virtual void DetailsChanged() {}
  // Repaints the whole list.
  virtual void RepaintList() {}

  // The owner of the page's message boxes (the front end's window object; may be null).
  virtual void* DialogOwner() const { return nullptr; }
};

class TRestorePage {
 public:
  static constexpr int ColumnCount = 3;
  // The design widths of the three columns.
  static constexpr int ColumnWidths[ColumnCount] = {120, 250, 250};
  // The least width a value column keeps when it gives room to the setting names.
  static constexpr int LeastValueWidth = 80;

  TRestorePage();
  TRestorePage(const TRestorePage&) = delete;
  TRestorePage& operator=(const TRestorePage&) = delete;

  // The form that shows the page; null: none.
  void SetView(TRestorePageView* view);

  std::vector<RestoreRow>& rows() { return catalogue_.Rows; }
  const std::vector<RestoreRow>& rows() const { return catalogue_.Rows; }
  // The first selected row, or -1 (as the form's list has it).
  int SelectedRow() const;

  // Fills the list, selects the first row and sets the group box caption; the form calls it
  // once it has set up its list.
  void FormCreate();
  void FillRestoreList();
  // F5: reads the current values again. Every row keeps its tick and the selection its setting;
  // the list keeps its order; the marks of written rows go, since the current values now show
  // what the registry holds.
  void Refresh();
  int CountCheckedRows() const;

  // The order the list shows: the catalogue's at start. A click on the header of `column`
  // (0 .. WrittenColumn) sorts the rows by it, a second reverses, a third gives the catalogue's
  // order back (TListOrder). The rows themselves move, so that every row index the page and
  // its commands use is the row shown; the selection stays on its row.
  const TListOrder& Order() const { return order_; }
  void SortBy(int column);
  // The text a row is sorted by in `column`: the name as drawn with its view marker, the
  // values, or the written mark.
  static std::string SortText(const RestoreRow& row, int column);

  // Texts as the language gives them (a control that shows "&&" as "&" takes them as they are).
  static std::string ColumnTitle(int column);
  // The caption of GroupBox1 and the text of Memo1 (lines joined by CR LF).
  const std::string& GroupCaption() const { return groupCaption_; }
  const std::string& DetailText() const { return detailText_; }
  // The state CheckBox1 shows.
  bool CheckAll() const { return checkAll_; }
  // lbchange is enabled while a row is selected.
  bool ChangeLinkEnabled() const { return SelectedRow() >= 0; }

  // The text a cell shows: SettingName, CurrentValue, RestoreValue.
  static const std::string& CellText(const RestoreItem& item, int column);
  // The column that marks the rows the restore wrote (shown after the setting's name), and what
  // a row's cell in it draws: the word of "23500" for a written row, nothing otherwise.
  static constexpr int WrittenColumn = 3;
  static constexpr int WrittenColumnWidth = 64;
  static cells::TCellDrawing WrittenMarker(const RestoreRow& row);
  // Event handlers, as the forms bind them. The forms run each user command inside
  // program::Guarded.
  // What a cell draws: its text in window-text colour, whatever the values are.
  cells::TCellDrawing vtree1DrawNode(const RestoreItem& item, int column) const;
  // `row`: the newly selected row, or -1.
  void vtree1Change(int row);
  // CheckBox1 now shows `checked`: every row takes that check state.
  void CheckBox1Click(bool checked);
  void btnrestoreClick();
  void lbchangeClick();
  // Width of column 0 for a list `listWidth` pixels wide (outer width) whose columns 1 and 2
  // are `column1` and `column2` pixels wide.
  static int FirstColumnWidth(int listWidth, int column1, int column2);

 private:
  // Puts the rows in the order of order_, from the catalogue's.
  void ArrangeRows();

  TRestorePageView* view_;
  TSettingsCatalogue catalogue_;
  TListOrder order_;
  std::string groupCaption_;
  std::string detailText_;
  bool checkAll_ = false;  // CheckBox1 starts unticked on the form
};
