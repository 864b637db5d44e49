#include "report/WindowReport.h"

#include <filesystem>
#include <fstream>

#include "core/globals.h"
#include "pages/AddonPage.h"
#include "platform/messages/MessageIds.h"
#include "report/ReportFormats.h"
#include "report/ReportSource.h"
#include "restore/SettingsCatalogue.h"

#ifndef FERROWICK_VERSION_TEXT
#define FERROWICK_VERSION_TEXT "unknown"
#endif

namespace report {

namespace {

Tab columnsOf(const TAddonPage& page) {
  Tab tab;
  tab.Columns = addonTabColumns(page);
  tab.EmptyFileText = emptyFileText(page);
  return tab;
}

Tab restoreColumns() {
  Tab tab;
  tab.Columns = restoreTabColumns();
  return tab;
}

}  // namespace

Report windowReport(const FileFactsMaker& files) {
  Report r;
  r.Head = activeInstallationHeader();
  r.Head.ProgramVersion = FERROWICK_VERSION_TEXT;
  r.Head.Time = utcNow();
  r.Labels = languageTexts();
  r.Tabs = collectTabs(files);
  return r;
}

std::string rowLine(const TAddonPage& page, const AddonNode& node, FileFactsSource* files) {
  Row row = addonRow(page, node);
  if (files && !node.FilePath.empty()) {
    files->ask(node.FilePath, node.ClassView);
    files->wait();
    if (auto facts = files->facts(node.FilePath, node.ClassView)) addFileFacts(row, *facts);
  }
  return textLine(languageTexts(), columnsOf(page), row);
}

std::string restoreRowLine(const RestoreItem& item) {
  return textLine(languageTexts(), restoreColumns(), restoreRow(item));
}

std::string saveReport(const std::string& fileName, const FileFactsMaker& files) {
  const auto format = formatOfFile(fileName);
  if (!format) return TAddonPage::ShownText(LangText("23421"));
  std::string text;
  try {
    text = render(windowReport(files), *format);
  } catch (const std::exception& e) {
    return LangError(e);
  }
  namespace fs = std::filesystem;
  const fs::path target(fileName);
  fs::path temp = target;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      return LangMessage(msg::id::ReportFileNotWritten);
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ec.message();
  }
  return {};
}

std::string suggestedFileName() {
  return "ferrowick-report.txt";
}

}  // namespace report
