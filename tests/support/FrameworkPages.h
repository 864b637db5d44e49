#pragma once
// Pages of the add-on framework of kinds other than the program's own, for the tests of the
// framework's protocol with the page logic alone and with a front end's form: registrations that
// are values, two browser roots without Properties, a row rule that fails, rows that name files.

#include <string>

#include "pages/AddonPage.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/Registry.h"

namespace frameworkpages {

inline const std::string Toolbar = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
inline const std::string Bars = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars";
inline const std::string Area = "\\Software\\Harwenn\\Tollery\\Ferrowick\\Blocked";

// Registrations stored as values of one machine key; the value's text names the row.
class ValuePage : public TAddonPage {
 public:
  ValuePage() : TAddonPage(kind()) {}
  static AddonPageKind kind() {
    AddonPageKind k;
    k.Kind = "toolbars";
    k.TitleId = "23021";
    k.BrowserKeys = {{HKEY_LOCAL_MACHINE, Toolbar}};
    k.Sources = {
        {HKEY_LOCAL_MACHINE, Toolbar, HKEY_LOCAL_MACHINE, false},
        {HKEY_CURRENT_USER, Area + "\\toolbars\\hkey_local_machine", HKEY_LOCAL_MACHINE, true}};
    k.Columns = {{"10009", 310}, {"23010", 150}, {"23011", 250}};
    k.RegisteredAsValues = true;
    return k;
  }

 protected:
  bool FillNode(RegRoot readRoot, const std::string& keyPath, const std::string& name,
                AddonNode& node) override {
    TRegistry r;
    r.RootKey = readRoot;
    if (r.OpenKeyReadOnly(keyPath)) node.DisplayName = r.ReadString(name);
    if (node.DisplayName.empty()) node.DisplayName = name.empty() ? "(default)" : name;
    return true;
  }
};

// Keys under the same path of two roots, two columns, no Properties command; rows named "skip"
// are left out.
class TwoRootPage : public TAddonPage {
 public:
  TwoRootPage() : TAddonPage(kind()) {}
  static AddonPageKind kind() {
    AddonPageKind k;
    k.Kind = "explorerbars";
    k.TitleId = "23022";
    k.BrowserKeys = {{HKEY_LOCAL_MACHINE, Bars}, {HKEY_CURRENT_USER, Bars}};
    k.Sources = {
        {HKEY_LOCAL_MACHINE, Bars, HKEY_LOCAL_MACHINE, false},
        {HKEY_CURRENT_USER, Bars, HKEY_CURRENT_USER, false},
        {HKEY_CURRENT_USER, Area + "\\explorerbars\\HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, true},
        {HKEY_CURRENT_USER, Area + "\\explorerbars\\HKEY_CURRENT_USER", HKEY_CURRENT_USER, true},
    };
    k.Columns = {{"10009", 310}, {"", 250, "Status"}};
    k.HasProperties = false;
    return k;
  }

 protected:
  bool FillNode(RegRoot, const std::string&, const std::string& name, AddonNode& node) override {
    node.DisplayName = name;
    return name != "skip";
  }
  std::string CellText(const AddonNode& node, int column) const override {
    return column == 1 ? node.FilePath : std::string();
  }
};

// A page whose row rule fails on a registration named "broken", as a registry read may.
class FailingPage : public TAddonPage {
 public:
  FailingPage() : TAddonPage(TwoRootPage::kind()) {}

 protected:
  bool FillNode(RegRoot, const std::string&, const std::string& name, AddonNode& node) override {
    if (name == "broken")
      throw ERegistryException({msg::id::InvalidDataType, std::string("broken")});
    node.DisplayName = name;
    return true;
  }
};

// Registrations as subkeys that each name a file, two columns, no Properties command.
class NoPropertiesPage : public TAddonPage {
 public:
  NoPropertiesPage() : TAddonPage(TwoRootPage::kind()) {}

 protected:
  bool FillNode(RegRoot, const std::string&, const std::string& name, AddonNode& node) override {
    node.DisplayName = name;
    node.FilePath = "C:\\" + name + ".dll";
    return true;
  }
};

}  // namespace frameworkpages
