#pragma once

#include <string>
#include <string_view>

namespace bw::portable {

// The conversions and the letter-or-number test of platform/unicode.h without ICU at run time,
// for builds that cannot carry ICU's data: the same results, replacement characters included.
std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);
bool IsLetterOrNumber(char16_t unit);

}  // namespace bw::portable
