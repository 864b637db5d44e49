#pragma once
// The list of the pages: a report-style ListView whose rows the owner keeps (an owner-data list);
// the list holds only their number (and, with check boxes, their check states). The list asks
// OnCellText for a cell's text, which type-to-find and screen readers use; each cell is drawn by
// the owner's OnDrawCell handler over the row background that the list paints (the selection in
// the colours of its colour set); one level of rows, a header of 20 pixels with resizable
// columns, single full-row selection that a right click also makes, no focus rectangle. Sizes
// are those of the 96-DPI design, scaled to the DPI of the list's parent.

#include "winui/Win32.h"

#include <functional>
#include <string>
#include <vector>

#include "core/functions.h"
#include "pages/CellDrawing.h"
#include "winui/Canvas.h"
#include "winui/Container.h"

namespace winui {

enum class TMouseButton { Left, Right };

class TListView : public TControl {
 public:
  TListView(TContainer& parent, std::string name, const RECT& design, int anchors,
            bool checkBoxes = false);
  ~TListView() override;

  // A column `width` pixels of the 96-DPI design wide.
  int AddColumn(const std::string& title, int width);
  int ColumnCount() const;
  std::string ColumnTitle(int column) const;
  void SetColumnTitle(int column, const std::string& title);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  int HeaderHeight() const;
  void DeleteColumn(int column);
  // The order the columns are shown in, left to right, as column indexes.
  std::vector<int> ColumnOrder() const;
  void SetColumnOrder(const std::vector<int>& order);
  // The header's sort arrow: on `column`, pointing up for a rising order; -1: none.
  void SetSortIndicator(int column, bool descending);
  // The column that shows the arrow, or -1, and whether it points down.
  int SortIndicatorColumn() const;
  bool SortIndicatorDescending() const;

  int RowCount() const;
  void SetRowCount(int count);
  // Appends a row and returns its index.
  int AddRow();
  void DeleteRow(int row);
  // The selected row, or -1.
  int Selected() const;
  // Selects `row` (and scrolls it into view); -1 clears the selection.
  void Select(int row);

  bool CheckBoxes() const { return checkBoxes_; }
  bool Checked(int row) const;
  // Sets a row's check box directly: OnCheck is not called. A row's box is ticked or cleared by
  // the user with a click on it or with the space bar on the selected row.
  void SetChecked(int row, bool checked);

  void Repaint();
  void RepaintRow(int row);
  // The content rectangle of a cell, in the list's client coordinates, as OnDrawCell gets it:
  // column 0 starts after the check box.
  RECT CellRect(int row, int column) const;
  // The place of a row's check box, as drawn.
  RECT CheckBoxRect(int row) const;
  int RowHeight() const;
  // The cell at `at` (client coordinates): false outside the rows.
  bool CellAt(POINT at, int& row, int& column) const;
  // How far right of column 0's left edge a row's content starts (the check box's room).
  int FirstColumnIndent() const;
  // The width `drawing` needs in the list's font (cells::NeededWidth), and a title's width in
  // the header with its margins and the room of the sort arrow.
  int NeededWidth(const cells::TCellDrawing& drawing) const;
  int TitleWidth(int column) const;
  // The tooltip over the rows, made the first time the mouse moves over the list while
  // OnCellToolTip is set, and the text it was given for the cell under the mouse (empty: none
  // shows).
  HWND ToolTipHandle() const { return toolTip_; }
  const std::string& ToolTipText() const { return tipText_; }

  // The colour set the list draws the selection with (entries 3, 6, 9 and 10: fill and border
  // of the selection while the list has the focus and while it has not).
  TVTColors Colors;

  // Draws one cell; the canvas has the list's font, window-text colour and a transparent
  // background, and is clipped to the cell. `focusedRow`: the row is the list's focused row and
  // the list has the focus.
  std::function<void(TCanvas& canvas, int row, int column, const RECT& cell, bool focusedRow)>
      OnDrawCell;
  // The selection changed (a row was selected, or the selection was cleared).
  std::function<void()> OnChange;
  std::function<void()> OnResize;
  std::function<void()> OnScroll;
  // A mouse button was released over the list, at `at` in client coordinates.
  std::function<void(TMouseButton button, POINT at)> OnMouseUp;
  // The user ticked or cleared the check box of `row`.
  std::function<void(int row)> OnCheck;
  // The text of a cell, as type-to-find and screen readers read it.
  std::function<std::string(int row, int column)> OnCellText;
  // A key was pressed while the list has the focus (after the list has handled it).
  std::function<void(WORD key)> OnKeyDown;
  // The context menu is asked for at `at` (client coordinates): with the menu key or Shift+F10
  // below the selected row, or with the mouse where it was when OnMouseUp does not take it.
  std::function<void(POINT at)> OnContextMenu;
  // A click on the header of `column`.
  std::function<void(int column)> OnColumnClick;
  // A double-click on the right border of `column`'s header; without a handler the list fits
  // the column its own way.
  std::function<void(int column)> OnColumnFit;
  // The user dragged the border of `column` to the width `width`.
  std::function<void(int column, int width)> OnColumnResized;
  // The tooltip's text for a cell: the whole text of a cut cell, else empty (no tooltip).
  std::function<std::string(int row, int column)> OnCellToolTip;

  static constexpr int DesignRowHeight = 18;
  static constexpr int DesignHeaderHeight = 20;

 protected:
  bool HandleNotify(NMHDR& header, LRESULT& result) override;
  bool HandleContextMenu(LPARAM at) override;
  // Rows, header and columns take the sizes of the new DPI.
  void DpiChanged(int oldDpi, int newDpi) override;

 private:
  void GetDispInfo(LVITEMA& item);
  int FindRow(const std::string& prefix, int start, bool wrap) const;
  void Toggle(int row);
  void PaintRow(HDC dc, int row);
  void ItemChanged(const NMLISTVIEW& change);
  // The mouse moved over the rows: the tooltip takes the text of the cell under it.
  void TrackToolTip(UINT message, WPARAM wParam, LPARAM lParam);
  // A notice of the header; true when the list's own handling is to be skipped.
  bool HeaderNotify(const NMHDR& notice);
  static LRESULT CALLBACK ListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  bool checkBoxes_;
  std::vector<bool> checks_;
  std::string cellText_;  // the text last handed to the list
  HIMAGELIST rowHeightImages_ = nullptr;
  int headerHeight_;
  HWND toolTip_ = nullptr;
  int tipRow_ = -1, tipColumn_ = -1;
  std::string tipText_;
};

}  // namespace winui
