#pragma once
// The Windows form of an add-on page: the title, the list, the three buttons, the actions and
// their glyphs, over a page of the framework (pages/AddonPage.h), which holds the rows and every
// rule. The form shows the page's rows and action states, draws each cell as the page says, and
// hands the user's commands to the page.

#include <memory>
#include <string>
#include <vector>

#include "pages/AddonPage.h"
#include "winui/Action.h"
#include "winui/Button.h"
#include "winui/Form.h"
#include "winui/Label.h"
#include "winui/ListView.h"
#include "winui/Memo.h"
#include "winui/PageControl.h"
#include "winui/PopupMenu.h"

class TFactsProvider;

class TAddonForm : public winui::TForm, public TAddonPageView {
 public:
  // Builds the form around `page` in `sheet`, fills the page and shows its first row selected.
  TAddonForm(winui::TTabSheet& sheet, const char* name, const char* className,
             std::unique_ptr<TAddonPage> page);
  ~TAddonForm() override;

  // The form's controls, under their form names.
  winui::TLabel* Label1 = nullptr;
  winui::TListView* vtree1 = nullptr;
  winui::TButton* btnblock = nullptr;
  winui::TButton* BitBtn2 = nullptr;
  winui::TButton* BitBtn3 = nullptr;  // null on pages without a Properties command
  winui::TActionList ActionList1;
  winui::TAction* actblock = nullptr;
  winui::TAction* actdelete = nullptr;
  winui::TAction* actproperties = nullptr;
  // Puts the selected row's line of the report's text form on the clipboard.
  winui::TAction* actcopy = nullptr;
  // The page kind's description label and its menu over the list; null on pages without them.
  winui::TLabel* Label2 = nullptr;
  std::unique_ptr<winui::TPopupMenu> PopupMenu1;
  winui::TMenuItem* BlockthisBHO1 = nullptr;  // the menu's one entry, bound to actblock
  // The list's menu on pages without PopupMenu1, made when first asked for: the page's actions,
  // a line, Copy. PopupMenu1 takes the same entries after its own when it first opens.
  std::unique_ptr<winui::TPopupMenu> ListMenu;
  // The details of the selected row, below the list while shown (ShowDetails).
  winui::TMemo* details = nullptr;

  // Shows or hides the details view below the list; the list gives up the room it takes. A form
  // starts without it, at its design; the program's window shows it.
  void ShowDetails(bool shown);
  bool DetailsShown() const;
  // Shows the facts of the selected row in the details view (the file's once they are read).
  void RefreshDetails();

  TAddonPage& page() { return *page_; }
  const TAddonPage& page() const { return *page_; }
  const AddonPageKind& kind() const { return page_->kind(); }
  const TAddonRows& rows() const { return page_->rows(); }
  // The first selected row, or -1.
  int SelectedRow() const override;
  void SelectRow(int row) override;
  // Image index of btnblock's glyph, as the selection rule set it.
  int BlockGlyph() const { return page_->BlockGlyph(); }

  // Event handlers, as the form binds them; each hands over to the page's handler of the same
  // name. Each user command runs inside program::Guarded.
  void vtree1DrawNode(winui::TCanvas& canvas, int row, int column, const RECT& cell,
                      bool focusedRow);
  void vtree1Resize();
  void vtree1Scroll();
  void vtree1Change();
  // Delete runs the removal as its button does, with its question.
  void vtree1KeyDown(WORD key);
  // The menu key or Shift+F10 asks for the page's menu at `at` (list coordinates).
  void vtree1ContextMenu(POINT at);
  void actblockExecute();
  void actdeleteExecute();
  void actpropertiesExecute();
  void actcopyExecute();
  // A click on a column's header sorts the rows by it (TAddonPage::SortBy) and shows the arrow.
  void vtree1HeaderClick(int column);
  // F5: the page reads the registry again; the selection stays on its registration.
  void RefreshPage();
  // The whole text of a cell when the cell cannot show all of it, else empty (the tooltip).
  std::string CellToolTip(int row, int column) const;
  // The width column `column` needs to show every row's cell and its title whole.
  int FittedColumnWidth(int column) const;
  // The name the remembered column widths of this list are kept under.
  std::string ListName() const { return kind().Kind; }

 protected:
  // A mouse button was released over the list (list coordinates): the right button opens the
  // page's menu at the release point, where it has one.
  virtual void vtree1MouseUp(winui::TMouseButton button, POINT at);

  // The glyphs and the title's size follow the DPI.
  void DpiChanged(int oldDpi, int newDpi) override;

  // What the page tells its form.
  void EndAppendRow() override;
  void EndResetRows() override;
  void BeginRemoveRow(int row) override;
  void EndRemoveRow() override;
  void RowChanged(int row) override;
  void RepaintList() override;
  void ActionsChanged() override;
  void* DialogOwner() const override;
  void* NativeWindow() const override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  // The description label and the menu of the page kind, after the other controls.
  void MakeDescriptionAndMenu();
  // After a command the focus is on the list again.
  void ReturnToList();
  // Opens the page's menu (PopupMenu1 where the page has it) at `at` (list coordinates).
  void ShowMenu(POINT at);
  void AddListEntries(winui::TPopupMenu& menu, bool withBlock);
  void ShowSortIndicator();
  void ColumnFit(int column);

  std::unique_ptr<TAddonPage> page_;
  int removing_ = -1;
  // What each column's widest cell needs; measured again after a fill.
  std::vector<int> neededWidths_;
  // The provider the details listen to, and the listener's id there.
  TFactsProvider* provider_ = nullptr;
  int listener_ = 0;
};
