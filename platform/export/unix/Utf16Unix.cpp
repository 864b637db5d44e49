// UTF-8 <-> UTF-16. Surrogates encoded on their own (as a hive may hold unpaired ones) pass
// through in both directions; any other invalid byte becomes U+FFFD.
#include <cstdint>

#include "platform/export/Utf16.h"
#include "platform/text/Utf8.h"

namespace regexport {

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t len = 0;
    if (text::decodeUtf8(text, i, cp, len)) {
      i += len;
    } else {
      cp = 0xFFFD;  // one replacement per bad byte
      ++i;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      text::appendUtf8(out,
                       0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      text::appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace regexport
