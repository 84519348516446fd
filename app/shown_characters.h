#pragma once

#include <string_view>

#include "platform/unicode.h"

namespace bw {

// The characters the app's own lines use beyond printable ASCII: a middle dot, the times sign,
// the ellipsis of shortened names, an arrow, a dash, an apostrophe and the degree sign. The
// browser build's fonts carry these, printable ASCII, and the letters and numbers a name keeps.
constexpr std::u16string_view kShownPunctuation = u"\u00b7\u00d7\u2026\u2192\u2014\u2019\u00b0";

// Whether the app can show this UTF-16 unit with the browser build's fonts.
inline bool IsShownCharacter(char16_t unit) {
    return (unit >= 0x20 && unit < 0x7f) ||
           kShownPunctuation.find(unit) != std::u16string_view::npos || IsLetterOrNumber(unit);
}

}  // namespace bw
