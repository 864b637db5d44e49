#pragma once
// The desktop's property sheet of a file.

#include <string>

namespace shell {

// Asks the desktop to show the property sheet of `filePath` (a Windows path); `window` is the
// native handle of the owner window on Windows and may be null. True when the request was accepted;
// never shows an error of its own.
bool showFileProperties(const std::string& filePath, void* window);

}  // namespace shell
