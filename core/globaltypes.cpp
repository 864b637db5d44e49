#include "core/globaltypes.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/globals.h"
#include "core/timestamp.h"
#include "platform/export/RegistryExport.h"
#include "platform/files/FileBytes.h"
#include "platform/files/InstallationFiles.h"
#include "platform/ini/FileSystemPath.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/MessageIds.h"
#include "platform/registry/RegistryView.h"

bool BackupPending = false;

namespace {

struct SnapshotKey {
  const char* root;
  const char* path;
};

// The browser keys the program may change, in the order they are written.
constexpr std::array<SnapshotKey, 13> kSnapshotKeys{{
    {"HKEY_LOCAL_MACHINE",
     "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars"},
    {"HKEY_CURRENT_USER", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars"},
    {"HKEY_CURRENT_USER", "\\Software\\Microsoft\\Internet Explorer\\MenuExt"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\MICROSOFT\\INTERNET EXPLORER\\EXTENSIONS"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Main"},
    {"HKEY_CURRENT_USER", "\\Software\\Microsoft\\Internet Explorer\\Main"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\Search"},
    {"HKEY_CURRENT_USER", "\\Software\\Microsoft\\Internet Explorer\\SearchUrl"},
    {"HKEY_LOCAL_MACHINE", "\\Software\\Microsoft\\Internet Explorer\\SearchUrl"},
    {"HKEY_LOCAL_MACHINE", "\\SOFTWARE\\Microsoft\\Internet Explorer\\AboutURLs"},
}};

// The folder path without its trailing delimiters, as the file system calls want it.
std::filesystem::path folderPath(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return hostfs::fileSystemPath(folder);
}

// Exports a key of the table. On a 64-bit installation a key that Windows redirects has a copy
// in each view: the 64-bit one first, then the 32-bit one under its "Wow6432Node" path.
void exportSnapshotKey(TRegistryExport& exporter, const SnapshotKey& key, bool twoViews) {
  const auto root = regexport::rootFromName(key.root);
  const bool bothViews = twoViews && root && reg::isRedirected(*root, key.path);
  exporter.View = bothViews ? reg::RegView::Bits64 : reg::RegView::Default;
  exporter.ExportRegistry(key.root, key.path, "", true);
  if (!bothViews) return;
  exporter.View = reg::RegView::Bits32;
  exporter.ExportRegistry(key.root, key.path, "", true);
}

// The export of the 13 browser keys, as the snapshot holds it.
TRegistryExport exportBrowserKeys() {
  // The snapshot names its views itself, whatever view the change it comes before is made in.
  reg::ViewScope ownView(reg::RegView::Default);
  TRegistryExport exporter;
  exporter.WriteHeader = true;
  exporter.Text.clear();
  const bool twoViews = reg::activeBackend().hasTwoViews();
  for (const auto& key : kSnapshotKeys) exportSnapshotKey(exporter, key, twoViews);
  return exporter;
}

// How many names left out the question lists before it only counts the rest.
constexpr std::size_t kOmissionsListed = 5;

std::string omissionText(const TRegistryExport::Omission& o) {
  switch (o.kind) {
    case TRegistryExport::Omission::Key:
      return o.keyPath + "\\(hex:" + o.hexName + ")";
    case TRegistryExport::Omission::Value:
      return o.keyPath + " : (hex:" + o.hexName + ")";
    case TRegistryExport::Omission::Deeper:
      break;
  }
  return o.keyPath + "\\...";
}

}  // namespace

std::string SnapshotShortfallNote() {
  if (!BackupPending || !IsModuleAvailable("Ferrowick")) return {};
  const auto omitted = exportBrowserKeys().Omitted;
  if (omitted.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < omitted.size() && i < kOmissionsListed; ++i)
    list += "\n" + omissionText(omitted[i]);
  if (omitted.size() > kOmissionsListed)
    list += "\n" + LangMessage({msg::id::SnapshotMoreNames,
                                std::to_string(omitted.size() - kOmissionsListed)});
  return LangMessage({msg::id::SnapshotShortfall, list});
}

void BackupBrowserKeys() {
  const std::string folder = GlobalVars.BackupsFolder;
  // In an installation's profile, the folder and the index are the installation's own: a link
  // that leads out of it, or a pipe in the index's place, ends the change before it is made.
  const msg::Message refusal = files::dataFolderRefusal(folderPath(folder).string(), {"index.ini"});
  if (!refusal.empty()) throw EExportError({msg::id::SnapshotNotWritten, refusal});
  // A folder that cannot be created shows when the index entry is written.
  std::error_code ignored;
  std::filesystem::create_directories(folderPath(folder), ignored);

  if (IsModuleAvailable("Ferrowick")) {
    // Temporary files of a snapshot or index write that an earlier run did not finish.
    files::removeLeftoverTemporaries(folder);
    const std::string stamp = timestamp::currentTimeStampText();
    const TRegistryExport exporter = exportBrowserKeys();
    // The snapshot is complete on the disk before the index names it: the index never lists a
    // snapshot that a crash or a kill cut short.
    exporter.SaveToFile(folder + stamp);
    TIniFile index(folder + "index.ini");
    index.WriteString(stamp, "Type", "23001");
  }
  BackupPending = false;
}
