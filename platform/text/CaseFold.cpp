#include "platform/text/CaseFold.h"

namespace text {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool plainEqual = true;
    for (size_t i = 0; i < a.size() && plainEqual; ++i) {
      unsigned char x = a[i], y = b[i];
      if (x >= 0x80 || y >= 0x80) {
        plainEqual = false;
        break;
      }
      if (x >= 'a' && x <= 'z') x -= 32;
      if (y >= 'a' && y <= 'z') y -= 32;
      if (x != y) return false;
    }
    if (plainEqual) return true;
  }
  return upperCase(a) == upperCase(b);
}

}  // namespace text
