#pragma once
// The help file: Windows shows a topic of a compiled HTML help file with HTML Help; Linux opens
// the file with the desktop's viewer. A missing file shows nothing.

#include <functional>
#include <string>

namespace help {

// Opens `file` at `topic`; `window` is the caller's window (may be null). False when nothing
// was opened.
bool showTopic(void* window, const std::string& file, const std::string& topic);

// Tests replace what showTopic does; an empty function restores the platform's own.
using Opener = std::function<bool(void* window, const std::string& file, const std::string& topic)>;
void setOpener(Opener opener);

// The platform's own way of opening the file.
bool openWithPlatform(void* window, const std::string& file, const std::string& topic);

}  // namespace help
