#include "report/ReportCommand.h"

#include <fstream>
#include <ostream>

#include "core/globals.h"
#include "platform/messages/MessageIds.h"
#include "report/ProviderFileFacts.h"
#include "report/ReportSource.h"

#ifndef FERROWICK_VERSION_TEXT
#define FERROWICK_VERSION_TEXT "unknown"
#endif

namespace report {

Options parseArguments(const std::vector<std::string>& args) {
  Options o;
  bool formatGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    // "--name value" or "--name=value".
    std::string name = a, value;
    bool inlineValue = false;
    if (a.rfind("--", 0) == 0) {
      if (auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
    }
    if (name != "--root" && name != "--user" && name != "--format" && name != "--output")
      throw UsageError({msg::id::ReportUnknownArgument, a});
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError({msg::id::ReportNeedsValue, name});
      value = args[++i];
    }
    if (value.empty()) throw UsageError({msg::id::ReportNeedsNonEmptyValue, name});
    if (name == "--root") {
      o.roots.push_back(value);
    } else if (name == "--user") {
      if (o.user) throw UsageError({msg::id::ReportGivenTwice, name});
      o.user = value;
    } else if (name == "--format") {
      if (formatGiven) throw UsageError({msg::id::ReportGivenTwice, name});
      auto f = formatNamed(value);
      if (!f) throw UsageError({msg::id::ReportBadFormat, value});
      o.format = *f;
      formatGiven = true;
    } else {
      if (o.output) throw UsageError({msg::id::ReportGivenTwice, name});
      o.output = value;
    }
  }
  if (o.user && o.roots.size() > 1) throw UsageError(msg::id::ReportUserOneRoot);
  return o;
}

std::string usageText() {
  // The language file's lines, each indented as it stands in the list; {0, 0}: an empty line.
  static constexpr struct {
    int id, indent;
  } kLines[] = {{23820, 0}, {23821, 24}, {0, 0},      {23822, 0},  {23823, 0}, {23824, 0},
                {0, 0},     {23825, 2},  {23826, 17}, {23827, 17}, {23828, 2}, {23829, 17},
                {23830, 2}, {23831, 17}, {23832, 2},  {23833, 17}, {23834, 2}, {0, 0},
                {23835, 0}, {23836, 0},  {23837, 0}};
  std::string text;
  for (const auto& line : kLines) {
    if (line.id != 0) text += std::string(line.indent, ' ') + LangMessage(msg::Id(line.id));
    text += "\n";
  }
  return text;
}

std::string renderAll(const std::vector<Report>& reports, Format format) {
  if (reports.size() == 1) return render(reports.front(), format);
  std::string out;
  switch (format) {
    case Format::Text:
      for (std::size_t i = 0; i < reports.size(); ++i)
        out += (i ? "\n" : "") + textReport(reports[i]);
      return out;
    case Format::Csv:
      for (std::size_t i = 0; i < reports.size(); ++i) {
        std::string table = csvReport(reports[i]);
        // One header row for the whole table.
        if (i) table.erase(0, table.find("\r\n") + 2);
        out += table;
      }
      return out;
    case Format::Json:
      out = "[\n";
      for (std::size_t i = 0; i < reports.size(); ++i) {
        std::string doc = jsonReport(reports[i]);
        doc.pop_back();  // its own line end
        out += doc + (i + 1 < reports.size() ? ",\n" : "\n");
      }
      return out + "]\n";
    case Format::JsonLines:
      for (const Report& r : reports) out += jsonLines(r);
      return out;
  }
  return out;
}

namespace {

// True when `file` would lie inside the installation at `root`.
bool insideInstallation(const std::string& file, const std::string& root) {
  const std::string r = resolvedFolder(root);
  if (r.empty()) return false;
  std::string folder = file;
  const auto slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? "."
           : slash == 0               ? folder.substr(0, 1)
                                      : folder.substr(0, slash);
  const std::string f = resolvedFolder(folder);
  if (f.empty()) return false;
  return f == r || (f.size() > r.size() && f.compare(0, r.size(), r) == 0 &&
                    (f[r.size()] == '/' || f[r.size()] == '\\' || r.back() == '/'));
}

}  // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  try {
    options = parseArguments(args);
  } catch (const UsageError& e) {
    err << "ferrowick-report: " << LangError(e) << "\n"
        << LangMessage(msg::id::ReportTryHelp) << "\n";
    return ExitUsage;
  }
  if (options.help) {
    out << usageText();
    return ExitWritten;
  }
  if (options.output) {
    for (const std::string& root : options.roots)
      if (insideInstallation(*options.output, root)) {
        err << "ferrowick-report: " << LangMessage({msg::id::ReportOutputInside, root}) << "\n";
        return ExitUsage;
      }
  }

  std::vector<SourceRequest> requests;
  for (const std::string& root : options.roots) requests.push_back({root, options.user});
  if (requests.empty()) requests.push_back({std::nullopt, options.user});

  std::vector<Report> reports;
  bool unreadable = false;
  for (const SourceRequest& request : requests) {
    try {
      Report r;
      r.Head = openInstallation(request);
      r.Head.ProgramVersion = FERROWICK_VERSION_TEXT;
      r.Head.Time = utcNow();
      r.Labels = languageTexts();
      try {
        r.Tabs = collectTabs(providerFileFacts);
      } catch (...) {
        closeInstallation();
        throw;
      }
      closeInstallation();
      reports.push_back(std::move(r));
    } catch (const UsageError& e) {
      err << "ferrowick-report: " << LangError(e) << "\n";
      return ExitUsage;
    } catch (const std::exception& e) {
      // One line: a message that holds line breaks is joined.
      std::string why = LangError(e);
      for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
      err << "ferrowick-report: " << (request.root ? *request.root + ": " : std::string()) << why
          << "\n";
      unreadable = true;
    }
  }

  if (!reports.empty()) {
    const std::string text = renderAll(reports, options.format);
    if (options.output) {
      std::ofstream file(*options.output, std::ios::binary | std::ios::trunc);
      file << text;
      file.close();
      if (!file) {
        err << "ferrowick-report: " << LangMessage({msg::id::ReportNotWritten, *options.output})
            << "\n";
        return ExitNotWritten;
      }
    } else {
      out << text;
      out.flush();
      if (!out) return ExitNotWritten;
    }
  }
  return unreadable ? ExitUnreadable : ExitWritten;
}

}  // namespace report
