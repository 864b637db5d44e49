// UTF-8 upper-casing with the C.UTF-8 locale's Unicode tables, independent of the user's locale.
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/text/CaseFold.h"

namespace text {

namespace {

locale_t utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

// Decodes one UTF-8 sequence at s[i]; invalid bytes come back as themselves with len 1 and ok=false.
char32_t decode(std::string_view s, size_t i, size_t& len, bool& ok) {
  unsigned char c = s[i];
  ok = true;
  len = 1;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ok = false;
    return c;
  }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = s[i + k];
    if ((cc & 0xC0) != 0x80) {
      ok = false;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  len = extra + 1;
  return cp;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string upperCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  locale_t loc = utf8Locale();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
      ++i;
      continue;
    }
    size_t len;
    bool ok;
    char32_t cp = decode(s, i, len, ok);
    if (!ok) {
      out.push_back(static_cast<char>(c));  // not UTF-8: keep the byte as it is
      ++i;
      continue;
    }
    // Windows maps code points one to one; a few Unicode mappings (the dotless i, the long s)
    // fold into ASCII, which Windows does not do.
    char32_t up = loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc)) : cp;
    if (up < 0x80 && cp >= 0x80) up = cp;
    encode(up, out);
    i += len;
  }
  return out;
}

}  // namespace text
