// Upper-casing of ANSI text with the system's own tables, as the registry compares names.
#include <windows.h>

#include "platform/text/CaseFold.h"

namespace text {

std::string upperCase(std::string_view s) {
  std::string out(s);
  if (!out.empty()) CharUpperBuffA(out.data(), static_cast<DWORD>(out.size()));
  return out;
}

}  // namespace text
