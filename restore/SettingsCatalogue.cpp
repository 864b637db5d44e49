#include "restore/SettingsCatalogue.h"

#include <array>

#include "core/globals.h"
#include "platform/export/RegistryExport.h"
#include "platform/registry/Registry.h"
#include "restore/DefaultHosts.h"

namespace {

// Which default a setting has: one of the URLs built from the default hosts, the local blank page,
// or a literal text.
enum class Default {
  PortalHome,
  PortalSearch,
  PortalTemplate,
  LocalBlank,
  VendorSearch,
  AssistantCustomize,
  AssistantPage,
  Literal
};

struct Setting {
  const char* nameId;  // the description ID is the next number
  RegRoot root;
  const char* keyPath;
  const char* valueName;
  Default kind;
  const char* literal = "";
};

constexpr const char* UserMain = "\\Software\\Microsoft\\Internet Explorer\\Main";
constexpr const char* MachineMain = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Main";
constexpr const char* MachineSearch = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Search";
constexpr const char* UserSearchUrl = "\\Software\\Microsoft\\Internet Explorer\\SearchUrl";
constexpr const char* MachineSearchUrl = "\\SOFTWARE\\Microsoft\\Internet Explorer\\SearchUrl";
constexpr const char* AboutUrls = "\\SOFTWARE\\Microsoft\\Internet Explorer\\AboutURLs";
constexpr RegRoot CU = HKEY_CURRENT_USER;
constexpr RegRoot LM = HKEY_LOCAL_MACHINE;

// The settings in list order.
constexpr std::array<Setting, 22> kSettings{{
    {"23038", CU, UserMain, "Start Page", Default::PortalHome},
    {"23040", CU, UserMain, "Search Page", Default::PortalSearch},
    {"23042", CU, UserMain, "Default_Page_URL", Default::PortalHome},
    {"23044", CU, UserMain, "Local Page", Default::LocalBlank},
    {"23046", CU, UserMain, "Search Bar", Default::VendorSearch},
    {"23048", CU, UserMain, "Default_Search_URL", Default::PortalSearch},
    {"23050", LM, MachineMain, "Start Page", Default::PortalHome},
    {"23052", LM, MachineMain, "Search Page", Default::PortalSearch},
    {"23054", LM, MachineMain, "Default_Page_URL", Default::PortalHome},
    {"23056", LM, MachineMain, "Local Page", Default::LocalBlank},
    {"23058", LM, MachineMain, "Search Bar", Default::VendorSearch},
    {"23060", LM, MachineMain, "Default_Search_URL", Default::PortalSearch},
    {"23062", LM, MachineSearch, "CustomizeSearch", Default::AssistantCustomize},
    {"23064", LM, MachineSearch, "SearchAssistant", Default::AssistantPage},
    {"23066", CU, UserSearchUrl, "", Default::PortalTemplate},
    {"23068", LM, MachineSearchUrl, "", Default::PortalTemplate},
    {"23070", LM, AboutUrls, "blank", Default::Literal, "res://mshtml.dll/blank.htm"},
    {"23072", LM, AboutUrls, "DesktopItemNavigationFailure", Default::Literal,
     "res://shdoclc.dll/navcancl.htm"},
    {"23074", LM, AboutUrls, "NavigationCanceled", Default::Literal,
     "res://shdoclc.dll/navcancl.htm"},
    {"23076", LM, AboutUrls, "NavigationFailure", Default::Literal,
     "res://shdoclc.dll/navcancl.htm"},
    {"23078", LM, AboutUrls, "OfflineInformation", Default::Literal,
     "res://shdoclc.dll/offcancl.htm"},
    {"23080", LM, AboutUrls, "PostNotCached", Default::Literal, "res://mshtml.dll/repost.htm"},
}};

std::string defaultValue(const Setting& s, const DefaultHosts& hosts) {
  switch (s.kind) {
    case Default::PortalHome:
      return "http://" + hosts.Portal + "/?src=iehome";
    case Default::PortalSearch:
      return "http://" + hosts.Portal + "/?src=iesearch";
    case Default::PortalTemplate:
      return "http://" + hosts.Portal + "/?q=%s&src=iesearch";
    case Default::LocalBlank:
      return GlobalVars.SystemDir + "blank.htm";
    case Default::VendorSearch:
      return "http://" + hosts.VendorSearch + "/search/lobby/search.asp";
    case Default::AssistantCustomize:
      return "http://" + hosts.VendorAssistant + "/{SUB_RFC1766}/srchasst/srchcust.htm";
    case Default::AssistantPage:
      return "http://" + hosts.VendorAssistant + "/{SUB_RFC1766}/srchasst/srchasst.htm";
    case Default::Literal:
      break;
  }
  return s.literal;
}

bool isString(const std::optional<reg::RegValue>& v) {
  return v && (v->type == REG_SZ || v->type == REG_EXPAND_SZ);
}

constexpr std::size_t kShownBytes = 64;

}  // namespace

std::string SettingText(const std::optional<reg::RegValue>& value) {
  if (!value) return {};
  if (isString(value)) return reg::stringFromValue(*value);
  reg::RegValue shown = *value;
  const bool cut = shown.data.size() > kShownBytes;
  if (cut) shown.data.resize(kShownBytes);
  // regedit's lines for the value, joined again, without the "@=" in front.
  std::string text;
  for (std::string line : regexport::valueLines("", shown)) {
    if (!text.empty()) {
      text.pop_back();  // the continuation mark
      line.erase(0, line.find_first_not_of(' '));
    }
    text += line;
  }
  text.erase(0, 2);
  return cut ? text + ",..." : text;
}

void TSettingsCatalogue::AddSetting(RegRoot rootKey, const std::string& keyPath,
                                    const std::string& valueName, const std::string& settingName,
                                    const std::string& description,
                                    const std::string& defaultValue) {
  RestoreRow row;
  row.Item.RootKey = rootKey;
  row.Item.KeyPath = keyPath;
  row.Item.ValueName = valueName;
  row.Item.SettingName = settingName;
  row.Item.Description = description;
  row.Item.DefaultValue = defaultValue;
  row.Checked = true;
  row.ListedAt = static_cast<int>(Rows.size());
  Rows.push_back(std::move(row));
}

void TSettingsCatalogue::BuildSettingsCatalogue() {
  const DefaultHosts hosts = ReadDefaultHosts();
  const bool twoViews = reg::activeBackend().hasTwoViews();
  for (const Setting& s : kSettings) {
    const std::string name = LangText(s.nameId);
    const std::string description = LangText(std::to_string(std::stoi(s.nameId) + 1));
    if (!twoViews || !reg::isRedirected(s.root, s.keyPath)) {
      AddSetting(s.root, s.keyPath, s.valueName, name, description, defaultValue(s, hosts));
      continue;
    }
    for (reg::RegView view : {reg::RegView::Bits32, reg::RegView::Bits64}) {
      AddSetting(s.root, s.keyPath, s.valueName, name, description, defaultValue(s, hosts));
      Rows.back().Item.View = view;
    }
  }
}

void TSettingsCatalogue::ReadCurrentValues() {
  TRegistry r;
  for (auto& row : Rows) {
    RestoreItem& item = row.Item;
    r.RootKey = item.RootKey;
    r.View = item.View;
    if (r.OpenKey(item.KeyPath, false)) {
      item.CurrentValue = SettingText(r.ReadRawValue(item.ValueName));
      r.CloseKey();
    }
  }
}

void TSettingsCatalogue::LoadRestoreTargets() {
  // A setting without a usable entry takes its default, which the registry holds to be stored
  // with the user's first change: showing the tab writes nothing.
  reg::RegistryBackend& backend = reg::activeBackend();
  TRegistry r;
  r.RootKey = HKEY_CURRENT_USER;
  const bool opened = r.OpenKeyReadOnly(RestoreTargetsKey);
  for (auto& row : Rows) {
    RestoreItem& item = row.Item;
    auto entry = backend.heldValue(HKEY_CURRENT_USER, RestoreTargetsKey, item.SettingName);
    if (!entry && opened) entry = r.ReadRawValue(item.SettingName);
    item.RestoreValue = isString(entry) ? reg::stringFromValue(*entry) : std::string();
    if (!item.RestoreValue.empty()) continue;
    item.RestoreValue = item.DefaultValue;
    // An entry of another type is not this program's to replace: the default holds for this run
    // only.
    if (entry && !isString(entry)) continue;
    backend.holdWrite(HKEY_CURRENT_USER, RestoreTargetsKey, item.SettingName,
                      reg::stringValue(REG_SZ, item.DefaultValue));
  }
  for (auto& row : Rows)
    if (row.Item.RestoreValue.empty()) row.Item.RestoreValue = row.Item.DefaultValue;
}
