#include "restore/RestoreCommands.h"

#include <algorithm>

#include "core/functions.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/Registry.h"

namespace restorepage {

namespace {
// The view, as the rows are marked, when the key is the one of a view; else empty.
std::string ViewMarker(const RestoreItem& item) {
  return item.View == reg::RegView::Bits32   ? " " + LangText("23200")
         : item.View == reg::RegView::Bits64 ? " " + LangText("23201")
                                             : std::string();
}

// The message of a restore value the registry refused: the value, its key and, where the
// registry can tell, why.
msg::Message NotWritten(const RestoreItem& item) {
  const std::string name = item.ValueName.empty() ? "(Default)" : item.ValueName;
  const std::string key = RootKeyName(item.RootKey) + item.KeyPath + ViewMarker(item);
  const msg::Message text(msg::id::RestoreNotWritten, name, key);
  const msg::Message why = reg::activeBackend().changeRefusal(item.RootKey, item.KeyPath);
  return why.empty() ? text : msg::Message(msg::id::TwoSentences, text, why);
}

// The message after a restore: how many settings were written and, when the keys of some ticked
// ones could not be opened, how many and which were not.
std::string RestoredText(const std::vector<RestoreRow>& rows, const std::vector<int>& written) {
  std::string text = LangText("23035", std::to_string(written.size()));
  int missed = 0;
  std::string names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Checked ||
        std::find(written.begin(), written.end(), static_cast<int>(i)) != written.end())
      continue;
    ++missed;
    names += (names.empty() ? "" : ", ") + rows[i].Item.SettingName + ViewMarker(rows[i].Item);
  }
  if (missed == 0) return text;
  return text + " " + LangMessage({msg::id::RestoreKeysNotOpened, std::to_string(missed), names});
}
}  // namespace

std::string DetailText(const RestoreItem& item) {
  const std::string crlf = "\r\n";
  return item.Description + crlf + crlf + LangText("23029") + ": " + item.CurrentValue + crlf +
         LangText("23030") + ": " + item.RestoreValue + crlf + LangText("23033") + ": " +
         item.DefaultValue;
}

std::string DetailsCaption(const RestoreItem& item) {
  return item.SettingName + LangText("14009");
}

int FirstColumnWidth(int listWidth, int column1, int column2) {
  const int width = listWidth - column1 - column2;
  return width <= 120 ? 120 : width;
}

int FirstColumnWidth(int listWidth, int column1, int column2, int widestName) {
  const int width = FirstColumnWidth(listWidth, column1, column2);
  return width < widestName ? widestName : width;
}

std::vector<int> NamesShownWhole(std::vector<int> widths, const std::vector<int>& user,
                                 int shownWidth, int widestName, int leastValueWidth) {
  auto userSet = [&](std::size_t i) { return i < user.size() && user[i] > 0; };
  if (widths.empty() || userSet(0) || widths[0] >= widestName) return widths;
  widths[0] = widestName;
  int room = shownWidth - widestName;
  std::vector<std::size_t> shared;
  for (std::size_t i = 1; i < widths.size(); ++i) {
    if (userSet(i))
      room -= widths[i];
    else
      shared.push_back(i);
  }
  // Alike, the odd pixels to the first ones; a column that reaches its own width leaves the
  // rest to those after it, and in the end to the name.
  for (std::size_t k = 0; k < shared.size(); ++k) {
    const int left = static_cast<int>(shared.size() - k);
    const int share = room > 0 ? (room + left - 1) / left : 0;
    int& width = widths[shared[k]];
    width = std::max(std::min(share, width), std::min(leastValueWidth, width));
    room -= width;
  }
  if (room > 0) widths[0] += room;
  return widths;
}

int CountCheckedRows(const std::vector<RestoreRow>& rows) {
  int n = 0;
  for (const auto& row : rows)
    if (row.Checked) ++n;
  return n;
}

void WriteTickedSettings(const std::vector<RestoreRow>& rows, std::vector<int>* written) {
  std::vector<int> done;
  TRegistry r;
  // One commit per hive file for the whole pass. A refused write ends the pass, and the rows
  // before it are kept: each setting stands on its own, so they are committed before the
  // refusal goes on to be shown (a failure of that commit is passed over for the refusal).
  reg::BatchScope batch;
  try {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].Checked) continue;
      const RestoreItem& item = rows[i].Item;
      r.RootKey = item.RootKey;
      r.View = item.View;
      if (!r.OpenKey(item.KeyPath, true)) continue;
      try {
        r.WriteString(item.ValueName, item.RestoreValue);
      } catch (const reg::RegistryError&) {
        // Said with the value, the key and the registry's reason, in the user's language.
        throw ERegistryException(NotWritten(item));
      }
      r.CloseKey();
      done.push_back(static_cast<int>(i));
    }
  } catch (const reg::RegistryError&) {
    try {
      batch.commit();
      if (written) *written = std::move(done);
    } catch (const reg::RegistryError&) {
    }
    throw;
  }
  // A commit that fails reaches the caller, and no row counts as written.
  batch.commit();
  if (written) *written = std::move(done);
}

bool RestoreTickedSettings(const std::vector<RestoreRow>& rows, void* owner,
                           std::vector<int>* written) {
  auto& box = dialogs::service();
  if (RefusedAsReadOnly(owner)) return false;
  // A setting that cannot be written is refused before the question, as a block is.
  for (const auto& row : rows) {
    if (!row.Checked) continue;
    const msg::Message why = reg::activeBackend().changeRefusal(row.Item.RootKey, row.Item.KeyPath);
    if (why.empty()) continue;
    box.messageBox(owner, LangText("23243") + " " + LangMessage(why), LangText("23001"),
                   dialogs::MbOk | dialogs::MbIconWarning);
    return false;
  }
  std::string question = LangText("23034");
  // The restore comes after the snapshot: the question says what the snapshot cannot hold.
  if (const std::string shortfall = SnapshotShortfallNote(); !shortfall.empty())
    question += "\n\n" + shortfall;
  if (box.messageBox(owner, question, LangText("10044"),
                     dialogs::MbOkCancel | dialogs::MbIconWarning) != dialogs::IdOk)
    return false;
  if (BackupPending) BackupBrowserKeys();
  std::vector<int> ownList;
  std::vector<int>& done = written ? *written : ownList;
  WriteTickedSettings(rows, &done);
  // A setting whose key could not be opened was not restored, and the message says so.
  const bool all = static_cast<int>(done.size()) == CountCheckedRows(rows);
  box.messageBox(owner, RestoredText(rows, done), LangText("10045"),
                 dialogs::MbOk | (all ? dialogs::MbIconInformation : dialogs::MbIconWarning));
  return true;
}

namespace {

// The value the user gives for the setting in the input box: what was typed on OK (empty
// included), the default on Cancel.
std::string AskRestoreValue(const RestoreItem& item) {
  std::string value = item.DefaultValue;
  if (!dialogs::service().inputQuery(LangText("23036"), LangText("23037", item.SettingName), value))
    value = item.DefaultValue;
  return value;
}

// Stores the setting's entry under Restoreto; when the key cannot be opened the value holds for
// this run only.
void StoreRestoreValue(const std::string& settingName, const std::string& value) {
  TRegistry r;
  r.RootKey = HKEY_CURRENT_USER;
  if (!r.OpenKey(RestoreTargetsKey, true)) return;
  r.WriteString(settingName, value);
}

}  // namespace

void ChangeRestoreValue(RestoreItem& item) {
  if (RefusedAsReadOnly(nullptr)) return;
  item.RestoreValue = AskRestoreValue(item);
  StoreRestoreValue(item.SettingName, item.RestoreValue);
}

std::vector<int> RowsOfSetting(const std::vector<RestoreRow>& rows, int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const std::string& name = rows[static_cast<std::size_t>(row)].Item.SettingName;
  std::vector<int> same{row};
  for (std::size_t other = 0; other < rows.size(); ++other)
    if (static_cast<int>(other) != row && rows[other].Item.SettingName == name)
      same.push_back(static_cast<int>(other));
  return same;
}

void ChangeRestoreValue(std::vector<RestoreRow>& rows, int row) {
  const std::vector<int> same = RowsOfSetting(rows, row);
  if (same.empty() || RefusedAsReadOnly(nullptr)) return;
  RestoreItem& item = rows[static_cast<std::size_t>(row)].Item;
  const std::string value = AskRestoreValue(item);
  // Taken by every row of the setting before the entry is stored, so that a refused write
  // leaves them alike.
  for (int r : same) rows[static_cast<std::size_t>(r)].Item.RestoreValue = value;
  StoreRestoreValue(item.SettingName, value);
}

}  // namespace restorepage
