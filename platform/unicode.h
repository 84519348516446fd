#pragma once

#include <string>
#include <string_view>

namespace bw {

// Conversions between UTF-8 and UTF-16. Ill-formed input is never dropped silently: each bad
// sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// True when this one UTF-16 unit is a letter or a number (general category Lu, Ll, Lt, Lm, Lo,
// Nd, Nl or No). Surrogate halves are neither.
bool IsLetterOrNumber(char16_t unit);

}  // namespace bw
