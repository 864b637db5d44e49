#pragma once
// Conversion between the program's 8-bit text (UTF-8 on Linux, the ANSI code page on Windows)
// and the UTF-16 that registry export files hold.

#include <string>
#include <string_view>

namespace regexport {

// Every byte of the text is converted, zero bytes included (they become zero units), so the
// terminating zeros of string values survive.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);

}  // namespace regexport
