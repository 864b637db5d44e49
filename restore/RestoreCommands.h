#pragma once
// What the hijack restore page does, without a widget: the detail text and caption of a row, the
// width of the first column, the restore of the ticked settings and the change of one restore
// value. Questions and messages go through the dialog service.

#include <string>
#include <vector>

#include "restore/SettingsCatalogue.h"

namespace restorepage {

// The detail text of a row: description, an empty line, then the current, restore and default
// values, each after its label and ": "; five lines joined by CR LF, none after the last.
std::string DetailText(const RestoreItem& item);
// The caption of the detail box once a row has been selected: the setting's name directly
// followed by the text of "14009".
std::string DetailsCaption(const RestoreItem& item);
// Width of column 0: the list's outer width less the widths of columns 1 and 2, 120 at least.
int FirstColumnWidth(int listWidth, int column1, int column2);
// The same, and never narrower than `widestName`, the width the widest name needs with its view
// marker, so that the two views of a setting are told apart at any window size.
int FirstColumnWidth(int listWidth, int column1, int column2, int widestName);
// The list's column widths once every setting name is shown whole: where column 0, which the
// user left alone (`user[0]` 0 or missing), is narrower than `widestName`, the width the widest
// name needs as drawn (check box and view marker included), it takes that width, and the value
// columns the user left alone share what is left of `shownWidth` alike, each at most its own
// width and at least `leastValueWidth`; what they cannot take goes to column 0. A name is the
// only place that tells the two views and the two roots of a setting apart; the values have
// their tooltips and the details box.
std::vector<int> NamesShownWhole(std::vector<int> widths, const std::vector<int>& user,
                                 int shownWidth, int widestName, int leastValueWidth);

int CountCheckedRows(const std::vector<RestoreRow>& rows);

// Writes the restore value of every ticked row as REG_SZ, in list order, creating missing keys;
// a key that cannot be opened is passed over, and its row is not written. A refused write raises
// the registry's error: the rows before it stay written, the later ones are not written.
// `written` gets the indexes of the rows written, also when a write was refused.
void WriteTickedSettings(const std::vector<RestoreRow>& rows, std::vector<int>* written = nullptr);

// The restore command: asks (OK and Cancel, warning icon, owned by `owner`); on OK takes the
// snapshot when one is owed, writes the ticked rows and tells how many settings were restored.
// Ticked settings whose keys could not be opened were not: the message then says how many and
// names them, with a warning icon. False when the user cancelled. Errors of the snapshot or of a
// write reach the caller, and then no message follows; `written` still gets the rows written.
bool RestoreTickedSettings(const std::vector<RestoreRow>& rows, void* owner,
                           std::vector<int>* written = nullptr);

// Asks for a new restore value in the input box, starting from the default. OK takes what was
// typed, empty included; Cancel takes the default. The result becomes the row's restore value
// and is stored as its entry under Restoreto; when Restoreto cannot be opened it holds for this
// run only. A refused write raises the registry's error after the value has been taken.
void ChangeRestoreValue(RestoreItem& item);

// The rows that share the restore value of row `row`: that row first, then the others of the same
// setting name (the two views of a machine setting on a 64-bit installation share its entry
// under Restoreto). Empty when there is no such row.
std::vector<int> RowsOfSetting(const std::vector<RestoreRow>& rows, int row);
// The same for row `row` of `rows`: every row of RowsOfSetting takes the new restore value,
// before it is stored. No such row: nothing is asked.
void ChangeRestoreValue(std::vector<RestoreRow>& rows, int row);

}  // namespace restorepage
