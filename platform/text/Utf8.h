#pragma once
// The UTF-8 codec under the program's 8-bit text on Linux: one sequence at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Decodes the sequence that starts at s[i] into cp, its length into len. False for a byte that
// starts no valid sequence: a continuation byte, an overlong form, a truncated sequence or a code
// point past U+10FFFF. Surrogate code points encoded on their own are accepted, since hives may
// hold unpaired UTF-16 surrogates and those must survive a round trip.
bool decodeUtf8(std::string_view s, std::size_t i, char32_t& cp, std::size_t& len);

// Appends the UTF-8 form of cp.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace text
