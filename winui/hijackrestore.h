#pragma once
// The Windows form of unit hijackrestore, the seventh tab: the list of browser settings with
// their check boxes, the detail text, the change link, the check-all box and Restore, over the
// page logic (restore/hijackrestore.h), which holds the rows and every rule.

#include <string>
#include <vector>

#include <memory>
#include "program/RestoreFormDesign.h"
#include "restore/hijackrestore.h"

#include "winui/Action.h"
#include "winui/Button.h"
#include "winui/CheckBox.h"
#include "winui/Form.h"
#include "winui/GroupBox.h"
#include "winui/LinkLabel.h"
#include "winui/ListView.h"
#include "winui/Memo.h"
#include "winui/PageControl.h"
#include "winui/PopupMenu.h"

class Tfrmrestore : public winui::TForm, public TRestorePageView {
 public:
  Tfrmrestore(winui::TForm& owner, winui::TTabSheet& sheet);
  ~Tfrmrestore() override;

  // The form's controls, under their form names.
  winui::TListView* vtree1 = nullptr;
  winui::TGroupBox* GroupBox1 = nullptr;
  winui::TMemo* Memo1 = nullptr;
  winui::TLinkLabel* lbchange = nullptr;
  winui::TButton* btnrestore = nullptr;
  winui::TCheckBox* CheckBox1 = nullptr;
  // Copy: the selected row's line of the report's text form on the clipboard, from the list's
  // menu (made when first asked for: a right click, the menu key, Shift+F10).
  winui::TActionList ActionList1;
  winui::TAction* actcopy = nullptr;
  std::unique_ptr<winui::TPopupMenu> ListMenu;

  static constexpr SIZE ClientSize{program::RestoreFormDesign::ClientSize.Width,
                                   program::RestoreFormDesign::ClientSize.Height};

  TRestorePage& page() { return page_; }
  std::vector<RestoreRow>& rows() { return page_.rows(); }
  int SelectedRow() const override;
  void SelectRow(int row) override;
  int CountCheckedRows() const { return page_.CountCheckedRows(); }

  // Event handlers, as the form binds them; each hands over to the page's handler of the same
  // name. Each user command runs inside program::Guarded.
  void vtree1DrawNode(winui::TCanvas& canvas, int row, int column, const RECT& cell);
  void vtree1Change();
  void vtree1Check(int row);
  void CheckBox1Click();
  void btnrestoreClick();
  void lbchangeClick();
  void actcopyExecute();
  void vtree1Resize();
  void vtree1Scroll();
  // The change link is enabled while a row is selected; run whenever the interface falls idle.
  void UpdateControls();
  // A click on a column's header sorts the rows by it (TRestorePage::SortBy) and shows the arrow.
  void vtree1HeaderClick(int column);
  // F5: the current values are read again; the marks of written rows go.
  void RefreshPage();
  // The whole text of a cell when the cell cannot show all of it, else empty (the tooltip).
  std::string CellToolTip(int row, int column) const;
  // The width column `column` needs to show every row's cell and its title whole.
  int FittedColumnWidth(int column) const;
  // The column that marks written rows (TRestorePage::WrittenColumn) is there once a row was
  // written, shown right after the setting's name, until the tab is read again.
  bool WrittenColumnShown() const;

 protected:
  // The link's size follows the DPI.
  void DpiChanged(int oldDpi, int newDpi) override;

  // What the page tells its form.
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
  void ShowWrittenColumn();
  void ColumnFit(int column);
  // Opens the list's menu at `at` (list coordinates).
  void ShowMenu(POINT at);

  TRestorePage page_;
  std::vector<int> neededWidths_;  // measured again after a fill or a change of a row
  bool showingCheckAll_ = false;   // CheckBox1 is being set from the page's state
};
