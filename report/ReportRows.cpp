#include "report/ReportRows.h"

#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/functions.h"
#include "core/globals.h"
#include "pages/AddonPage.h"
#include "pages/RowFacts.h"
#include "pages/bho.h"
#include "pages/downloadedactivexs.h"
#include "pages/explorerbar.h"
#include "pages/extbutton.h"
#include "pages/menuext.h"
#include "pages/toolbar.h"
#include "platform/registry/ReadOnlyRegistry.h"
#include "platform/registry/RegistryView.h"
#include "program/Tabs.h"
#include "restore/hijackrestore.h"

namespace report {

namespace {

// The row field a column of an add-on page shows, by the column's language ID.
std::string fieldOfColumn(const AddonColumn& column, int index) {
  if (index == 0) return "name";
  if (column.TitleId == "23010") return "publisher";
  if (column.TitleId == "23011") return "file";
  if (column.TitleId == "23012") return "command";
  if (column.TitleId.empty() && column.Caption == "Status") return "status";
  return "column" + std::to_string(index);
}

std::string* fieldOf(Row& row, const std::string& key) {
  if (key == "name") return &row.Name;
  if (key == "publisher") return &row.Publisher;
  if (key == "file") return &row.File;
  if (key == "command") return &row.Command;
  if (key == "status") return &row.Status;
  if (key == "value") return &row.Value;
  if (key == "restore_value") return &row.RestoreValue;
  return nullptr;
}

std::string viewName(reg::RegView view, bool bothViews) {
  if (view == reg::RegView::Default) return {};
  if (bothViews) return "32-bit and 64-bit";
  return view == reg::RegView::Bits32 ? "32-bit" : "64-bit";
}

// Where a registration lies: its root, the physical path of its key (root name first), the
// value name of a value registration, and its view on a 64-bit installation.
void addPlace(Row& row, RegRoot root, const std::string& keyPath, reg::RegView view, bool bothViews,
              const std::string* valueName) {
  const std::string rootName = RootKeyName(root);
  row.Facts.push_back({"registry_root", rootName});
  const std::string path =
      view == reg::RegView::Default || bothViews ? keyPath : reg::physicalPath(root, keyPath, view);
  row.Facts.push_back(
      {"key_path", rootName + (path.empty() || path[0] == '\\' ? "" : "\\") + path});
  if (valueName) row.Facts.push_back({"value_name", *valueName});
  if (std::string v = viewName(view, bothViews); !v.empty())
    row.Facts.push_back({"registry_view", v});
}

}  // namespace

namespace {

// ISO 8601 (UTC, to the second) of a Windows FILETIME.
std::string fileTimeUtc(std::uint64_t ticks) {
  constexpr std::uint64_t kTicksPerSecond = 10000000ull;
  constexpr std::int64_t kUnixEpoch = 11644473600ll;  // seconds from 1601 to 1970
  const std::time_t seconds =
      static_cast<std::time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpoch);
  std::tm utc{};
#ifdef _WIN32
  if (gmtime_s(&utc, &seconds) != 0) return {};
#else
  if (!gmtime_r(&seconds, &utc)) return {};
#endif
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

const char* switchMeaning(const BrowserSwitch& s) {
  switch (s.meaning) {
    case BrowserSwitch::Meaning::Disabled:
      return "disabled";
    case BrowserSwitch::Meaning::Enabled:
      return "enabled";
    case BrowserSwitch::Meaning::PolicyDenied:
      return s.kind == BrowserSwitch::Kind::PolicyNotListed ? "denied (not listed)" : "denied";
    case BrowserSwitch::Meaning::PolicyAllowed:
      return "allowed";
    case BrowserSwitch::Meaning::PolicyUserChoice:
      return "user's choice";
    default:
      return "unknown";
  }
}

void addRegistrationFacts(Row& row, const AddonNode& node, const RegistrationFacts& f) {
  row.Facts.push_back({"registry_root", RootKeyName(f.Root)});
  row.Facts.push_back({"key_path", f.KeyPath});
  if (!f.ValueName.empty() || !node.ValueName.empty())
    row.Facts.push_back({"value_name", f.ValueName});
  if (std::string v = viewName(f.View, f.BothViews); !v.empty())
    row.Facts.push_back({"registry_view", v});
  if (node.Blocked) row.Facts.push_back({"registered_for", RootKeyName(node.RootKey)});
  if (f.LastWrite) row.Facts.push_back({"key_last_write", fileTimeUtc(*f.LastWrite)});
  // The browser's own switches: the add-on manager's, then the policy's.
  for (const BrowserSwitch& s : f.Switches) {
    const bool manager = s.kind == BrowserSwitch::Kind::AddonFlags;
    const std::string key = manager ? "browser_disabled" : "browser_policy";
    bool seen = false;
    for (const Fact& known : row.Facts) seen = seen || known.Key == key;
    if (seen) continue;
    if (manager && (s.meaning == BrowserSwitch::Meaning::Disabled ||
                    s.meaning == BrowserSwitch::Meaning::Enabled))
      row.Facts.push_back({key, s.meaning == BrowserSwitch::Meaning::Disabled});
    else
      row.Facts.push_back({key, std::string(switchMeaning(s))});
  }
}

const char* stateName(files::FileState state) {
  switch (state) {
    case files::FileState::Present:
      return "present";
    case files::FileState::Missing:
      return "missing";
    case files::FileState::NotRegular:
      return "not a regular file";
    default:
      return "unreadable";
  }
}

const char* verdictName(signature::Verdict v) {
  switch (v) {
    case signature::Verdict::Signed:
      return "signed";
    case signature::Verdict::Unsigned:
      return "unsigned";
    case signature::Verdict::Tampered:
      return "tampered";
    case signature::Verdict::Damaged:
      return "damaged";
    case signature::Verdict::NotPe:
      return "not a program file";
    default:
      return "not checked";
  }
}

}  // namespace

void addFileFacts(Row& row, const files::FileFacts& file) {
  row.Facts.push_back({"file_exists", file.State == files::FileState::Present});
  row.Facts.push_back({"file_state", std::string(stateName(file.State))});
  if (file.State != files::FileState::Present) return;
  row.Facts.push_back({"file_size", static_cast<std::int64_t>(file.Size)});
  if (file.Modified) row.Facts.push_back({"file_modified", fileTimeUtc(*file.Modified)});
  if (!file.Sha256.empty()) row.Facts.push_back({"sha256", file.Sha256});
  row.Facts.push_back({"signature", std::string(verdictName(file.Signature.verdict))});
  if (!file.Signature.Signer.empty()) row.Facts.push_back({"signer", file.Signature.Signer});
}

std::vector<std::pair<std::string, std::string>> addonTabColumns(const TAddonPage& page) {
  std::vector<std::pair<std::string, std::string>> columns;
  const auto& kinds = page.kind().Columns;
  for (int i = 0; i < static_cast<int>(kinds.size()); ++i)
    columns.emplace_back(fieldOfColumn(kinds[static_cast<std::size_t>(i)], i), page.ColumnTitle(i));
  return columns;
}

std::string emptyFileText(const TAddonPage& page) {
  const std::string& id = page.kind().EmptyFileTextId;
  return id.empty() ? std::string() : TAddonPage::ShownText(LangText(id));
}

std::vector<std::pair<std::string, std::string>> restoreTabColumns() {
  std::vector<std::pair<std::string, std::string>> columns;
  const char* fields[TRestorePage::ColumnCount] = {"name", "value", "restore_value"};
  for (int c = 0; c < TRestorePage::ColumnCount; ++c)
    columns.emplace_back(fields[c], TAddonPage::ShownText(TRestorePage::ColumnTitle(c)));
  return columns;
}

namespace {

// The page logic of the form class a tab of the program names; null for none.
std::unique_ptr<TAddonPage> addonPageOf(const std::string& form) {
  if (form == "Tfrmbho") return std::make_unique<TbhoPage>();
  if (form == "Tfrmtoolbar") return std::make_unique<TtoolbarPage>();
  if (form == "TfrmExplorerbar") return std::make_unique<TExplorerbarPage>();
  if (form == "TfrmMenuext") return std::make_unique<TMenuextPage>();
  if (form == "Tfrmbutton") return std::make_unique<TbuttonPage>();
  if (form == "TfrmActivex") return std::make_unique<TActivexPage>();
  return nullptr;
}

Tab addonTab(TAddonPage& page, const char* captionId, FileFactsSource* files) {
  Tab tab;
  tab.Id = page.kind().Kind;
  tab.Caption = TAddonPage::ShownText(LangText(captionId));
  tab.Columns = addonTabColumns(page);
  tab.EmptyFileText = emptyFileText(page);
  try {
    page.FillList();
  } catch (const std::exception& e) {
    tab.Error = LangError(e);
  }
  // Every file of the tab is read (on the provider's thread) while the rows are made.
  for (int r = 0; files && r < page.rows().count(); ++r) {
    const AddonNode& node = page.rows().node(r);
    if (!node.FilePath.empty()) files->ask(node.FilePath, node.ClassView);
  }
  for (int r = 0; r < page.rows().count(); ++r)
    tab.Rows.push_back(addonRow(page, page.rows().node(r)));
  if (!files) return tab;
  files->wait();
  for (int r = 0; r < page.rows().count(); ++r) {
    const AddonNode& node = page.rows().node(r);
    if (node.FilePath.empty()) continue;
    if (auto facts = files->facts(node.FilePath, node.ClassView))
      addFileFacts(tab.Rows[static_cast<std::size_t>(r)], *facts);
  }
  return tab;
}

Tab restoreTab(const char* captionId) {
  Tab tab;
  tab.Id = "restore";
  tab.Caption = TAddonPage::ShownText(LangText(captionId));
  tab.Columns = restoreTabColumns();
  TRestorePage page;
  try {
    page.FillRestoreList();
  } catch (const std::exception& e) {
    tab.Error = LangError(e);
  }
  for (const RestoreRow& row : page.rows()) tab.Rows.push_back(restoreRow(row.Item));
  return tab;
}

}  // namespace

const std::vector<std::string>& factKeys() {
  static const std::vector<std::string> keys = {
      "registry_root",  "key_path",         "value_name",     "registry_view", "registered_for",
      "key_last_write", "browser_disabled", "browser_policy", "file_exists",   "file_state",
      "file_size",      "file_modified",    "sha256",         "signature",     "signer"};
  return keys;
}

Texts languageTexts() {
  const auto shown = [](const char* id) { return TAddonPage::ShownText(LangText(id)); };
  Texts t;
  t.Title = shown("23400");
  t.ProgramVersion = shown("23401");
  t.Installation = shown("23402");
  t.Profile = shown("23403");
  t.Time = shown("23404");
  t.ReadOnly = shown("23405");
  t.Yes = shown("23406");
  t.No = shown("23407");
  t.LiveRegistry = shown("23408");
  t.RowCount = TAddonPage::ShownText(LangText("23409", "%s"));
  t.NotComplete = shown("23415");
  t.Blocked = shown("23009");
  t.FactLabels = {{"registry_root", shown("23410")},    {"key_path", shown("23411")},
                  {"value_name", shown("23412")},       {"registry_view", shown("23413")},
                  {"registered_for", shown("23414")},   {"key_last_write", shown("23303")},
                  {"browser_disabled", shown("23422")}, {"browser_policy", shown("23423")},
                  {"file_state", shown("23310")},       {"file_size", shown("23316")},
                  {"file_modified", shown("23318")},    {"sha256", shown("23319")},
                  {"signature", shown("23320")},        {"signer", shown("23327")}};
  return t;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

Row addonRow(const TAddonPage& page, const AddonNode& node) {
  Row row;
  const auto columns = addonTabColumns(page);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    if (std::string* field = fieldOf(row, columns[static_cast<std::size_t>(c)].first))
      *field = page.ListText(node, c);
  if (node.FilePath.empty()) row.File.clear();
  row.ViewMarker = TAddonPage::ViewMarker(node);
  row.Blocked = node.Blocked;
  addRegistrationFacts(row, node, readRegistrationFacts(page, node));
  return row;
}

Row restoreRow(const RestoreItem& item) {
  Row row;
  row.Name = item.SettingName;
  row.ViewMarker = TAddonPage::ViewMarkerText(item.View);
  row.Value = item.CurrentValue;
  row.RestoreValue = item.RestoreValue;
  addPlace(row, item.RootKey, item.KeyPath, item.View, false, &item.ValueName);
  return row;
}

std::vector<Tab> collectTabs(const FileFactsMaker& makeFiles) {
  reg::ReadOnlyScope readOnly;
  const std::unique_ptr<FileFactsSource> files = makeFiles ? makeFiles() : nullptr;
  std::vector<Tab> tabs;
  // The program's tabs in their order, each by the page logic behind its form.
  for (const program::TabDescription& t : program::kTabs) {
    const std::string form = t.Form;
    if (form == "Tfrmrestore") {
      tabs.push_back(restoreTab(t.CaptionId));
      continue;
    }
    std::unique_ptr<TAddonPage> page = addonPageOf(form);
    if (!page) throw std::logic_error("the report lists no page for the tab of " + form);
    tabs.push_back(addonTab(*page, t.CaptionId, files.get()));  // one page's rows at a time
  }
  return tabs;
}

}  // namespace report
