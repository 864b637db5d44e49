#include "pages/AddonPage.h"

#include <algorithm>
#include <cctype>

#include "core/functions.h"
#include "core/globals.h"
#include "core/globaltypes.h"
#include "pages/FactsProvider.h"
#include "pages/FactsText.h"
#include "pages/Glyphs.h"
#include "pages/transfer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/export/RegistryExport.h"
#include "platform/files/InstallationFiles.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/Registry.h"
#include "platform/text/CaseFold.h"
#include "platform/version/VersionInfo.h"
#include "program/ErrorGuard.h"

namespace {

// The page of a form that is gone, or of none yet: no selection, nobody to tell.
TAddonPageView& noView() {
  static TAddonPageView none;
  return none;
}

// A language text with an add-on's name, for a message box: the text's own "&" once and the name
// as stored; English where the language file lacks the ID.
std::string messageText(const std::string& id, const std::string& name) {
  return LangMessage({msg::Id(std::stoi(id)), name});
}

}  // namespace

TAddonPage::TAddonPage(AddonPageKind kind) : kind_(std::move(kind)), view_(&noView()) {}

TAddonPage::~TAddonPage() = default;

void TAddonPage::SetView(TAddonPageView* view) {
  view_ = view ? view : &noView();
}

void TAddonPage::FormCreate() {
  // An error while reading the registry is shown in the error box; the page still comes up
  // with the rows read before it.
  program::Guarded([this] { FillList(); });
  if (rows_.count() > 0) view_->SelectRow(0);
  properties_.CaptionId = "10008";
  delete_.CaptionId = "23015";
  block_.CaptionId = "23013";
  // Caption and glyph of the block action follow the selected row from the start.
  vtree1Change();
  UpdateActions();
}

std::string TAddonPage::TitleText() const {
  return ShownText(LangText(kind_.TitleId));
}

std::string TAddonPage::ColumnTitle(int column) const {
  if (column < 0 || column >= static_cast<int>(kind_.Columns.size())) return {};
  const AddonColumn& c = kind_.Columns[static_cast<std::size_t>(column)];
  return c.TitleId.empty() ? c.Caption : ShownText(LangText(c.TitleId));
}

void TAddonPage::FillList() {
  // Rows naming the same file read its version resource once.
  const version::FillCache versions;
  const files::FolderCache folders;  // the many files of a page lie in few folders
  const bool twoViews = reg::activeBackend().hasTwoViews();
  for (const auto& s : kind_.Sources) {
    // Each view's rows are read, their classes and files included, as a program of that view
    // reads them; a quarantine key of the 64-bit view lies in its own place.
    for (reg::RegView view : SourceViews(s, twoViews)) {
      reg::ViewScope scope(view);
      AddRegistrations(s.ReadRoot, s.RowRoot,
                       s.Blocked ? quarantine::inView(s.KeyPath, view) : s.KeyPath, s.Blocked);
    }
  }
}

std::vector<reg::RegView> TAddonPage::SourceViews(const AddonSource& source, bool twoViews) const {
  if (!twoViews) return {reg::RegView::Default};
  if (!reg::isRedirected(source.RowRoot, BrowserKey(source.RowRoot))) return {reg::RegView::Bits32};
  return {reg::RegView::Bits32, reg::RegView::Bits64};
}

std::string TAddonPage::ViewMarker(const AddonNode& node) {
  return node.BothViews ? std::string() : ViewMarkerText(node.View);
}

std::string TAddonPage::ViewMarkerText(reg::RegView view) {
  switch (view) {
    case reg::RegView::Bits32:
      return ShownText(LangText("23200"));
    case reg::RegView::Bits64:
      return ShownText(LangText("23201"));
    default:
      return {};
  }
}

void TAddonPage::AddRegistrations(RegRoot readRoot, RegRoot rowRoot, const std::string& keyPath,
                                  bool blocked) {
  std::vector<std::string> names;
  {
    TRegistry r;
    r.RootKey = readRoot;
    if (!r.OpenKey(keyPath, false)) return;
    names = kind_.RegisteredAsValues ? r.GetValueNames() : r.GetKeyNames();
    r.CloseKey();
  }
  // The view the registrations are read in (FillList); Default on a 32-bit installation.
  const reg::RegView view = reg::currentView();
  const bool bothViews =
      view != reg::RegView::Default && !reg::isRedirected(rowRoot, BrowserKey(rowRoot));
  fillingBothViews_ = bothViews;
  for (const auto& name : names) {
    AddonNode node;
    node.View = view;
    node.ClassView = view;
    node.BothViews = bothViews;
    node.RootKey = rowRoot;
    node.KeyPath = keyPath;
    (kind_.RegisteredAsValues ? node.ValueName : node.KeyName) = name;
    node.Blocked = blocked;
    if (FillNode(readRoot, keyPath, name, node)) AppendRow(std::move(node));
  }
  fillingBothViews_ = false;
}

void TAddonPage::AppendRow(AddonNode node) {
  node.ListedAt = nextListedAt_++;
  if (refilling_) {
    rows_.rows_.push_back(std::move(node));
    return;
  }
  const int row = rows_.count();
  view_->BeginAppendRow(row);
  rows_.rows_.push_back(std::move(node));
  view_->EndAppendRow();
}

void TAddonPage::RemoveRow(int row) {
  if (!rows_.contains(row)) return;
  const bool selected = SelectedRow() == row;
  view_->BeginRemoveRow(row);
  rows_.rows_.erase(rows_.rows_.begin() + row);
  view_->EndRemoveRow();
  if (selected) view_->SelectRow(TAddonRows::RowAfterRemoval(row, rows_.count()));
}

std::string TAddonPage::SortText(const AddonNode& node, int column) const {
  if (column != 0) return CellText(node, column);
  const std::string marker = ViewMarker(node);
  return marker.empty() ? NameText(node) : NameText(node) + " " + marker;
}

void TAddonPage::ArrangeRows() {
  std::vector<AddonNode>& v = rows_.rows_;
  std::stable_sort(v.begin(), v.end(),
                   [](const AddonNode& a, const AddonNode& b) { return a.ListedAt < b.ListedAt; });
  const std::vector<int> order = order_.Arrange(
      static_cast<int>(v.size()),
      [&](int row, int column) { return SortText(v[static_cast<std::size_t>(row)], column); });
  std::vector<AddonNode> shown;
  shown.reserve(v.size());
  for (int row : order) shown.push_back(std::move(v[static_cast<std::size_t>(row)]));
  v = std::move(shown);
}

void TAddonPage::SortBy(int column) {
  if (column < 0 || column >= static_cast<int>(kind_.Columns.size())) return;
  const int selected = SelectedRow();
  const int listedAt = selected >= 0 ? rows_.node(selected).ListedAt : -1;
  order_.Click(column);
  view_->BeginResetRows();
  ArrangeRows();
  view_->EndResetRows();
  int row = -1;
  for (int i = 0; i < rows_.count() && listedAt >= 0; ++i)
    if (rows_.node(i).ListedAt == listedAt) row = i;
  view_->SelectRow(row);
  vtree1Change();
}

int TAddonPage::FindRegistration(const AddonNode& node) const {
  int other = -1;
  for (int i = 0; i < rows_.count(); ++i) {
    const AddonNode& n = rows_.node(i);
    if (n.RootKey != node.RootKey || n.View != node.View || n.BothViews != node.BothViews ||
        !text::sameName(n.KeyName, node.KeyName) || !text::sameName(n.ValueName, node.ValueName))
      continue;
    if (n.Blocked == node.Blocked) return i;
    if (other < 0) other = i;
  }
  return other;
}

void TAddonPage::Refresh() {
  const int selected = SelectedRow();
  const bool hadSelection = selected >= 0;
  const AddonNode was = hadSelection ? rows_.node(selected) : AddonNode{};
  std::string error;
  view_->BeginResetRows();
  rows_.rows_.clear();
  nextListedAt_ = 0;
  refilling_ = true;
  // The rows read before an error are shown; the error is told once the list shows them.
  try {
    FillList();
  } catch (const std::exception& e) {
    error = LangError(e);
  } catch (...) {
    error = LangMessage(msg::id::UnknownError);
  }
  refilling_ = false;
  ArrangeRows();
  view_->EndResetRows();
  int row = hadSelection ? FindRegistration(was) : -1;
  if (row < 0 && hadSelection) row = TAddonRows::RowAfterRemoval(selected, rows_.count());
  if (row < 0 && rows_.count() > 0 && !hadSelection) row = 0;
  view_->SelectRow(row);
  vtree1Change();
  UpdateActions();
  if (!error.empty()) dialogs::service().showError(error);
}

void TAddonPage::ChangedRow(int row) {
  if (rows_.contains(row)) view_->RowChanged(row);
}

int TAddonPage::SelectedRow() const {
  const int row = view_->SelectedRow();
  return rows_.contains(row) ? row : -1;
}

std::string TAddonPage::CellText(const AddonNode& node, int column) const {
  if (column == 1) return node.Publisher;
  if (column == 2) {
    if (node.FilePath.empty() && !kind_.EmptyFileTextId.empty())
      return ShownText(LangText(kind_.EmptyFileTextId));
    return node.FilePath;
  }
  return {};
}

TColor TAddonPage::TextColor(const AddonNode& node, int, bool) const {
  return node.Blocked ? clGray : clWindowText;
}

std::string TAddonPage::DefaultText(const TRegistry& key) {
  auto v = key.ReadRawValue("");
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return {};
  return reg::stringFromValue(*v);
}

ClassRegistration TAddonPage::ReadClassRegistration(const std::string& clsid) const {
  ClassRegistration c = ReadClassIn(clsid);
  if (c.Registered || !fillingBothViews_ || reg::currentView() != reg::RegView::Bits32) return c;
  reg::ViewScope other(reg::RegView::Bits64);
  ClassRegistration in64 = ReadClassIn(clsid);
  return in64.Registered ? in64 : c;
}

ClassRegistration TAddonPage::ReadClassIn(const std::string& clsid) {
  ClassRegistration c;
  c.View = reg::currentView();
  // A name that is not one key name names no class: looked up, it would reach another key
  // ("\CLSID" itself for the empty name of a default value, a key below a class for a path).
  if (!IsOneKeyName(clsid)) return c;
  TRegistry r;
  r.RootKey = HKEY_CLASSES_ROOT;
  // The class by its one name: a name listed in a hive may hold a '\\' and would otherwise
  // lead to another key's data.
  if (r.OpenKey("\\CLSID", false) && r.OpenSubKey(clsid, false)) {
    c.Registered = true;
    c.Name = DefaultText(r);
    if (r.OpenSubKey("InprocServer32", false)) c.File = DefaultText(r);
  }
  r.CloseKey();
  if (!c.File.empty()) {
    if (files::installationFileExists(c.File)) {
      c.ProductName = ReadVersionString(c.File, "ProductName");
      c.CompanyName = ReadVersionString(c.File, "CompanyName");
    } else {
      // Only a full path is known to be missing: a bare name is looked for along the system's
      // search path, and a variable is expanded by the loader.
      const std::string& f = c.File;
      c.FileMissing = f.size() > 3 && std::isalpha(static_cast<unsigned char>(f[0])) &&
                      f[1] == ':' && f[2] == '\\' && f.find('%') == std::string::npos;
    }
  }
  return c;
}

std::string TAddonPage::ListText(const AddonNode& node, int column) const {
  return column == 0 ? NameText(node) : CellText(node, column);
}

cells::TCellDrawing TAddonPage::vtree1DrawNode(const AddonNode& node, int column,
                                               bool focusedRow) const {
  cells::TCellDrawing d;
  const TColor color = TextColor(node, column, focusedRow);
  if (column == 0) {
    d.Runs.push_back({NameText(node), color});
    // The view marker in the name's colour, then the blocked marker in red, each 2 pixels after
    // the text before it (the blocked marker also when the name is empty).
    if (std::string marker = ViewMarker(node); !marker.empty())
      d.Runs.push_back({std::move(marker), color, true});
    if (node.Blocked) d.Runs.push_back({ShownText(LangText("23009")), clRed, true});
    return d;
  }
  std::string text = CellText(node, column);
  if (column == kind_.FileColumn && node.FileMissing) {
    // A file that is not there: its path in the colour of missing files (a damaged control
    // keeps its red, a blocked row its grey), and a word that says so.
    const TColor missing = focusedRow                     ? clHighlightText
                           : node.Blocked || node.Damaged ? color
                                                          : clMissingFile;
    if (!text.empty()) d.Runs.push_back({std::move(text), missing});
    if (std::string word = ShownText(LangText("23347")); !word.empty())
      d.Runs.push_back({std::move(word), missing, true});
    return d;
  }
  if (!text.empty()) d.Runs.push_back({std::move(text), color});
  return d;
}

int TAddonPage::FirstColumnWidth(int listWidth, int otherColumns) {
  const int width = listWidth - otherColumns;
  return width <= 200 ? 200 : width;
}

void TAddonPage::vtree1Change() {
  int row = SelectedRow();
  if (row < 0) return;
  bool blocked = rows_.node(row).Blocked;
  block_.CaptionId = blocked ? "23014" : "23013";
  blockGlyph_ = blocked ? glyphs::Unblock : glyphs::Block;
  view_->ActionsChanged();
}

void TAddonPage::actblockUpdate() {
  block_.Enabled = SelectedRow() >= 0;
}
void TAddonPage::actdeleteUpdate() {
  delete_.Enabled = SelectedRow() >= 0;
}
void TAddonPage::actpropertiesUpdate() {
  int row = SelectedRow();
  // Pages without a Properties command keep the action off, whatever the row holds.
  properties_.Enabled = kind_.HasProperties && row >= 0 && !rows_.node(row).FilePath.empty();
}

void TAddonPage::UpdateActions() {
  const bool before[] = {block_.Enabled, delete_.Enabled, properties_.Enabled};
  actblockUpdate();
  actdeleteUpdate();
  actpropertiesUpdate();
  if (before[0] != block_.Enabled || before[1] != delete_.Enabled ||
      before[2] != properties_.Enabled)
    view_->ActionsChanged();
}

std::string TAddonPage::BrowserKey(RegRoot root) const {
  for (const auto& [r, path] : kind_.BrowserKeys)
    if (r == root) return path;
  return kind_.BrowserKeys.empty() ? std::string() : kind_.BrowserKeys.front().second;
}

std::string TAddonPage::QuarantineKey(RegRoot root, reg::RegView view) const {
  return quarantine::inView(quarantine::kindPrefix(kind_.Kind) + RootKeyName(root), view);
}

namespace {

// The same with two fillers.
std::string messageText2(const std::string& id, const std::string& first,
                         const std::string& second) {
  return LangMessage({msg::Id(std::stoi(id)), first, second});
}

}  // namespace

std::string TAddonPage::PlaceText(const AddonNode& node, bool inQuarantine) const {
  const RegRoot root = inQuarantine ? HKEY_CURRENT_USER : node.RootKey;
  const std::string key =
      inQuarantine ? QuarantineKey(node.RootKey, node.View) : BrowserKey(node.RootKey);
  return regexport::rootName(root) + "\\" + key + "\\" +
         (kind_.RegisteredAsValues ? node.ValueName : node.KeyName);
}

bool TAddonPage::ConfirmOver(const AddonNode& node, bool toQuarantine) {
  const std::string text = messageText2(toQuarantine ? "23230" : "23231", node.DisplayName,
                                        PlaceText(node, toQuarantine));
  return dialogs::service().messageBox(view_->DialogOwner(), text, LangText("10044"),
                                       dialogs::MbYesNoCancel | dialogs::MbIconWarning) ==
         dialogs::IdYes;
}

void TAddonPage::TellBothPlaces(const AddonNode& node, const std::string& why) {
  std::string text = messageText("23232", node.DisplayName);
  if (!why.empty()) text += " " + why;
  dialogs::service().messageBox(view_->DialogOwner(), text, LangText("23001"),
                                dialogs::MbOk | dialogs::MbIconWarning);
}

bool TAddonPage::Confirm(const std::string& messageId, const AddonNode& node) {
  std::string text = messageText(messageId, node.DisplayName);
  // A block or a removal comes after the snapshot: the question says what it cannot hold.
  if (messageId != "23016") {
    const std::string shortfall = SnapshotShortfallNote();
    if (!shortfall.empty()) text += "\n\n" + shortfall;
  }
  return dialogs::service().messageBox(view_->DialogOwner(), text, LangText("10044"),
                                       dialogs::MbYesNoCancel | dialogs::MbIconWarning) ==
         dialogs::IdYes;
}

bool TAddonPage::IsOneKeyName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool TAddonPage::Addressable(const AddonNode& node) {
  if (kind_.RegisteredAsValues || IsOneKeyName(node.KeyName)) return true;
  dialogs::service().messageBox(view_->DialogOwner(), messageText("23083", node.DisplayName),
                                LangText("23001"), dialogs::MbOk | dialogs::MbIconWarning);
  return false;
}

bool TAddonPage::Changeable(const AddonNode& node, bool toQuarantine, bool removal) {
  std::vector<std::pair<RegRoot, std::string>> places;
  if (removal) {
    places.emplace_back(node.Blocked ? HKEY_CURRENT_USER : node.RootKey, node.KeyPath);
  } else {
    places.emplace_back(node.RootKey, BrowserKey(node.RootKey));
    places.emplace_back(HKEY_CURRENT_USER, QuarantineKey(node.RootKey, node.View));
    if (!toQuarantine) std::swap(places[0], places[1]);
  }
  for (const auto& [root, path] : places) {
    const msg::Message why = reg::activeBackend().changeRefusal(root, path);
    if (why.empty()) continue;
    dialogs::service().messageBox(view_->DialogOwner(),
                                  messageText("23087", node.DisplayName) + " " + LangMessage(why),
                                  LangText("23001"), dialogs::MbOk | dialogs::MbIconWarning);
    return false;
  }
  return true;
}

void TAddonPage::actblockExecute() {
  int row = SelectedRow();
  if (row < 0 || RefusedAsReadOnly(view_->DialogOwner()) || !Addressable(rows_.node(row))) return;
  const bool toQuarantine = !rows_.node(row).Blocked;
  if (!Changeable(rows_.node(row), toQuarantine, false)) return;
  Move(row, toQuarantine);
}

bool TAddonPage::Transfer(const AddonNode& node, bool toQuarantine, std::string* why,
                          AtDestination atDestination) {
  const std::string browser = BrowserKey(node.RootKey);
  const std::string q = QuarantineKey(node.RootKey, node.View);
  RegRoot from = toQuarantine ? node.RootKey : HKEY_CURRENT_USER;
  RegRoot to = toQuarantine ? HKEY_CURRENT_USER : node.RootKey;
  const std::string& fromKey = toQuarantine ? browser : q;
  const std::string& toKey = toQuarantine ? q : browser;
  // The transfer commits the copy as a whole and reports a failed commit as incomplete. It moves
  // within the row's own view, to and from that view's quarantine place.
  if (kind_.RegisteredAsValues)
    return CopyRegistryValueByPath(node.View, from, to, fromKey, toKey, node.ValueName, why,
                                   atDestination);
  // The registration's key by its name, never joined into a path: a name the registry lists may
  // hold a '\\' and must not lead the move to another key.
  return CopyRegistrySubKey(node.View, from, to, fromKey, toKey, node.KeyName, why, atDestination);
}

bool TAddonPage::DeleteRegistration(TRegistry& parent, const AddonNode& node) {
  // A value registration moves whatever its name, the default value (empty name) included: a
  // row is marked blocked only once its registration has left the browser key.
  if (kind_.RegisteredAsValues) return parent.DeleteValue(node.ValueName);
  // An empty name would stand for the open key itself, which is never deleted.
  if (node.KeyName.empty()) return true;
  return parent.DeleteSubKey(node.KeyName);
}

void TAddonPage::TellNotMoved(const AddonNode& node, const std::string& why) {
  std::string text = messageText("23082", node.DisplayName);
  if (!why.empty()) text += " " + why;
  dialogs::service().messageBox(view_->DialogOwner(), text, LangText("23001"),
                                dialogs::MbOk | dialogs::MbIconWarning);
}

bool TAddonPage::RegistrationAt(const AddonNode& node, bool inQuarantine) const {
  // Looked for in the row's own view.
  TRegistry r(reg::activeBackend(), node.View);
  r.RootKey = inQuarantine ? HKEY_CURRENT_USER : node.RootKey;
  if (!r.OpenKeyReadOnly(inQuarantine ? QuarantineKey(node.RootKey, node.View)
                                      : BrowserKey(node.RootKey)))
    return false;
  const bool there =
      kind_.RegisteredAsValues ? r.ValueExists(node.ValueName) : r.SubKeyExists(node.KeyName);
  r.CloseKey();
  return there;
}

void TAddonPage::FollowMovedRegistration(int row, bool toQuarantine) {
  AddonNode& node = rows_.node(row);
  const std::string name = node.DisplayName;
  std::string text;
  if (RegistrationAt(node, toQuarantine)) {
    // Moved already (through the row's twin, or by another tool): the row shows where it is.
    node.KeyPath = toQuarantine ? QuarantineKey(node.RootKey, node.View) : BrowserKey(node.RootKey);
    node.Blocked = toQuarantine;
    ChangedRow(row);
    text = toQuarantine ? messageText("23085", name) : messageText("23084", name);
  } else {
    RemoveRow(row);
    text = messageText("23086", name);
  }
  dialogs::service().messageBox(view_->DialogOwner(), text, LangText("23001"),
                                dialogs::MbOk | dialogs::MbIconInformation);
}

void TAddonPage::Move(int row, bool toQuarantine) {
  AddonNode& node = rows_.node(row);
  if (!Confirm(toQuarantine ? "23017" : "23016", node)) {
    vtree1Change();
    return;
  }
  // Nothing to move from where the row shows the registration: nothing is changed.
  if (!RegistrationAt(node, !toQuarantine)) {
    FollowMovedRegistration(row, toQuarantine);
    view_->RepaintList();
    vtree1Change();
    return;
  }
  // A registration of the same name where this one goes is replaced only when the user says so;
  // nothing is merged.
  const AtDestination atDestination =
      RegistrationAt(node, toQuarantine) ? AtDestination::Replace : AtDestination::WriteInto;
  if (atDestination == AtDestination::Replace && !ConfirmOver(node, toQuarantine)) {
    vtree1Change();
    return;
  }
  if (toQuarantine && BackupPending) BackupBrowserKeys();
  const std::string q = QuarantineKey(node.RootKey, node.View);
  std::string why;
  if (!Transfer(node, toQuarantine, &why, atDestination)) {
    // Incomplete copy: the source stays, and with it the row's state.
    TellNotMoved(node, why);
  } else {
    // The copy is committed: whatever stops the removal from where it was (a refusal, a commit
    // that fails for want of disk space) leaves it in both places, and the message says so.
    bool removed = false;
    std::string notRemoved;
    try {
      // Removed from where it was, in the row's own view.
      TRegistry r(reg::activeBackend(), node.View);
      r.RootKey = toQuarantine ? node.RootKey : HKEY_CURRENT_USER;
      removed = r.OpenKey(toQuarantine ? node.KeyPath : q, false) && DeleteRegistration(r, node);
    } catch (const std::exception& e) {
      notRemoved = LangError(e);
    }
    if (removed) {
      node.KeyPath = toQuarantine ? q : BrowserKey(node.RootKey);
      node.Blocked = toQuarantine;
      ChangedRow(row);
    } else {
      TellBothPlaces(node, notRemoved);
    }
  }
  view_->RepaintList();
  vtree1Change();
}

void TAddonPage::actdeleteExecute() {
  int row = SelectedRow();
  if (row < 0 || RefusedAsReadOnly(view_->DialogOwner())) return;
  const AddonNode& node = rows_.node(row);
  if (!Addressable(node) || !Changeable(node, false, true) || !Confirm("23018", node)) return;
  if (BackupPending) BackupBrowserKeys();
  // Removed from the row's own view.
  TRegistry r(reg::activeBackend(), node.View);
  r.RootKey = node.Blocked ? HKEY_CURRENT_USER : node.RootKey;
  if (!r.OpenKey(node.KeyPath, false)) return;
  bool gone;
  if (kind_.RegisteredAsValues) {
    gone = r.DeleteValue(node.ValueName) || !r.ValueExists(node.ValueName);
  } else {
    gone = !node.KeyName.empty() && (r.DeleteSubKey(node.KeyName) || !r.SubKeyExists(node.KeyName));
  }
  r.CloseKey();
  // The row goes only with its registration.
  if (gone) RemoveRow(row);
}

void TAddonPage::actpropertiesExecute() {
  int row = SelectedRow();
  if (row < 0) return;
  const AddonNode& node = rows_.node(row);
  {
    // The shell wants the native handle of the owner window; the file is the one of the view
    // the row's class was read in.
    reg::ViewScope scope(node.ClassView);
    if (ShowFileProperties(node.FilePath, view_->NativeWindow())) return;
  }
  // No desktop answered: the program's own properties, with the facts of the file and of its
  // registration (read now, if they were not read yet).
  TFactsProvider& provider = TFactsProvider::shared();
  RowFacts facts = provider.factsOf(*this, node);
  if (!facts.File) {
    provider.waitIdle();
    facts = provider.factsOf(*this, node);
  }
  std::vector<FactLine> lines = fileLines(facts.FilePath, facts.File.get());
  const std::vector<FactLine> registration = registrationLines(facts.Registration);
  lines.insert(lines.end(), registration.begin(), registration.end());
  const std::size_t slash = node.FilePath.find_last_of("\\/");
  const std::string name =
      slash == std::string::npos ? node.FilePath : node.FilePath.substr(slash + 1);
  std::string caption = ShownText(LangText("23346", "%s"));
  if (const std::size_t at = caption.find("%s"); at != std::string::npos)
    caption.replace(at, 2, name);
  else
    caption = name;
  dialogs::service().showFacts(view_->DialogOwner(), caption, lines);
}

std::string TAddonPage::ShownText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    shown += text[i];
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
  }
  return shown;
}
