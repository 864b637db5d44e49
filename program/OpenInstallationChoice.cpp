#include "program/OpenInstallationChoice.h"

#include <filesystem>
#include <system_error>

#include "core/globals.h"

namespace program {

std::string ListedFolder(std::string folder) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  while (folder.size() > 1 && separator(folder.back())) {
    if (folder.size() == 3 && folder[1] == ':') break;  // "E:\"
    folder.pop_back();
  }
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

OpenInstallationChoice::OpenInstallationChoice(const std::vector<std::string>& found,
                                               const std::string& currentRoot,
                                               const std::string& currentUser, bool readOnly)
    : readOnly_(readOnly) {
  entries_.push_back({});
  for (const std::string& root : found)
    if (IndexOf(ListedFolder(root)) < 0) entries_.push_back({ListedFolder(root)});
  if (currentRoot.empty()) {
    Select(0);
    return;
  }
  int index = IndexOf(ListedFolder(currentRoot));
  if (index < 0) {
    entries_.push_back({ListedFolder(currentRoot)});
    index = static_cast<int>(entries_.size()) - 1;
  }
  Select(index);
  for (std::size_t i = 0; i < profiles_.size(); ++i)
    if (profiles_[i].name == currentUser) profile_ = static_cast<int>(i);
}

int OpenInstallationChoice::IndexOf(const std::string& root) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].live() && entries_[i].root == root) return static_cast<int>(i);
  return -1;
}

void OpenInstallationChoice::Select(int index) {
  if (index < -1 || index >= static_cast<int>(entries_.size())) index = -1;
  selected_ = index;
  profiles_.clear();
  profile_ = -1;
  if (index < 0 || entries_[static_cast<std::size_t>(index)].live()) return;
  profiles_ = installation::findProfiles(entries_[static_cast<std::size_t>(index)].root);
  if (profiles_.size() == 1) profile_ = 0;
}

std::string OpenInstallationChoice::AddFolder(const std::string& chosen) {
  const std::string folder = ListedFolder(chosen);
  std::error_code error;
  if (folder.empty() || !std::filesystem::exists(std::filesystem::path(folder), error))
    return LangPlainText("23252", folder);
  if (!installation::holdsInstallation(folder))
    return LangPlainText("23254", folder, installation::softwareHive(folder));
  int index = IndexOf(folder);
  if (index < 0) {
    entries_.push_back({folder});
    index = static_cast<int>(entries_.size()) - 1;
  }
  Select(index);
  return {};
}

void OpenInstallationChoice::SelectProfile(int index) {
  profile_ = index >= 0 && index < static_cast<int>(profiles_.size()) ? index : -1;
}

std::optional<installation::Settings> OpenInstallationChoice::Chosen() const {
  if (selected_ < 0) return std::nullopt;
  installation::Settings s{};
  s.readOnly = readOnly_;
  const Entry& entry = entries_[static_cast<std::size_t>(selected_)];
  if (entry.live()) return s;
  if (profile_ < 0) return std::nullopt;
  s.windowsRoot = entry.root;
  s.windowsUser = profiles_[static_cast<std::size_t>(profile_)].name;
  return s;
}

}  // namespace program
