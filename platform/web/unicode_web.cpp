// The browser build's platform/unicode.h: ICU's answers without ICU's data at run time.
#include "platform/unicode.h"

#include "platform/web/portable_unicode.h"

namespace bw {

std::u16string Utf16FromUtf8(std::string_view utf8) {
    return portable::Utf16FromUtf8(utf8);
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    return portable::Utf8FromUtf16(utf16);
}

bool IsLetterOrNumber(char16_t unit) {
    return portable::IsLetterOrNumber(unit);
}

}  // namespace bw
