#pragma once
// The installation a report is of, opened to be read only and made the active one (registry,
// drive C:, system information, the program-wide record): on Linux a Windows installation's
// folder, on Windows the live registry. Each platform has its own implementation.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/messages/Message.h"
#include "report/ReportRows.h"

namespace report {

// The installation cannot be read; the message names the file or setting at fault.
class UnreadableInstallation : public msg::Error {
 public:
  using msg::Error::Error;
};
// What was asked cannot be done by this program on this system.
class UsageError : public msg::Error {
 public:
  using msg::Error::Error;
};

struct SourceRequest {
  std::optional<std::string> root;  // host folder of drive C:; none: the default installation
  std::optional<std::string> user;  // the profile whose hive is HKEY_CURRENT_USER
};

// Opens the installation and fills the header's identity (installation, profile, live
// registry, read-only). Raises UnreadableInstallation or UsageError.
Header openInstallation(const SourceRequest& request);
// The identity of the installation that is active now (the one the window works on).
Header activeInstallationHeader();

// Lets the installation go (the registry and the record).
void closeInstallation();

// The host folder of `path` with links resolved, for telling whether a file lies inside an
// installation; empty when it cannot be resolved.
std::string resolvedFolder(const std::string& path);

}  // namespace report
