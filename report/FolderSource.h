#pragma once
// Opening a Windows installation's folder for a report, the same on both systems: found, its
// hives opened read-only through the hive layer and made active, the program-wide record read.

#include "platform/installation/Installation.h"
#include "report/ReportRows.h"

namespace report {

// `settings` name the folder (and the profile, if any); `fromOptions`: they came from --root and
// --user, so a message that names the environment settings names the options instead. Raises
// UnreadableInstallation.
Header openFolderInstallation(installation::Settings settings, bool fromOptions);

}  // namespace report
