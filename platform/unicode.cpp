/*
 * Converts text between UTF-8 and UTF-16 through ICU and tells whether one UTF-16 unit is a letter
 * or a number. Both conversions walk the input the same way: one helper picks where the next piece
 * ends, and another converts that piece onto the end of the output. ICU runs twice on a piece,
 * first to learn the length and then to fill the space. Nothing is kept between calls.
 */
#include "platform/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace bw {
namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ICU takes int32_t lengths, so longer input goes through in pieces that end on whole
// characters. A UTF-16 unit can take three UTF-8 bytes, hence the smaller UTF-16 piece.
constexpr size_t kUtf8Piece = size_t{1} << 30;
// At three bytes a unit, 2^28 units give at most 805,306,368 bytes, which still fits an int32_t.
constexpr size_t kUtf16Piece = size_t{1} << 28;

size_t Utf8PieceEnd(std::string_view text, size_t start) {
    size_t end = std::min(text.size(), start + kUtf8Piece);
    if (end == text.size()) return end;
    // Back up over trail bytes (10xxxxxx) to the start of the character that straddles the cut.
    size_t back = end;
    // Three steps are enough, as a UTF-8 character has at most three trail bytes. If the cut falls
    // before the last byte of E2 82 AC, two steps lead back to E2.
    for (int i = 0; i < 3 && back > start && U8_IS_TRAIL(static_cast<uint8_t>(text[back])); ++i) {
        --back;
    }
    // The result must lie beyond `start`, or the caller's loop would never advance.
    return back > start ? back : end;
}

size_t Utf16PieceEnd(std::u16string_view text, size_t start) {
    size_t end = std::min(text.size(), start + kUtf16Piece);
    if (end < text.size() && U16_IS_TRAIL(text[end]) && U16_IS_LEAD(text[end - 1])) --end;
    return end;
}

void AppendUtf16(std::u16string& out, std::string_view piece) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    int32_t substitutions = 0;
    auto size = static_cast<int32_t>(piece.size());
    u_strFromUTF8WithSub(nullptr, 0, &length, piece.data(), size, kReplacement, &substitutions,
                         &status);
    // Measuring without a buffer reports an overflow for any non-empty result, so that code is
    // expected here and `length` is valid.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(length));
    // ICU does nothing when it is handed a failing status, so the overflow has to be cleared
    // before the second call.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data() + at), length, &length, piece.data(),
                         size, kReplacement, &substitutions, &status);
    if (U_FAILURE(status)) out.resize(at);
}

void AppendUtf8(std::string& out, std::u16string_view piece) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    int32_t substitutions = 0;
    auto size = static_cast<int32_t>(piece.size());
    const auto* source = reinterpret_cast<const UChar*>(piece.data());
    u_strToUTF8WithSub(nullptr, 0, &length, source, size, kReplacement, &substitutions, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(length));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data() + at, length, &length, source, size, kReplacement, &substitutions,
                       &status);
    // A full buffer without room for a final NUL is a mere warning to ICU. On a real failure the
    // space just added is taken off again.
    if (U_FAILURE(status)) out.resize(at);
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    for (size_t start = 0; start < utf8.size();) {
        size_t end = Utf8PieceEnd(utf8, start);
        AppendUtf16(out, utf8.substr(start, end - start));
        start = end;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    for (size_t start = 0; start < utf16.size();) {
        size_t end = Utf16PieceEnd(utf16, start);
        AppendUtf8(out, utf16.substr(start, end - start));
        start = end;
    }
    return out;
}

bool IsLetterOrNumber(char16_t unit) {
    // A character beyond U+FFFF is therefore refused in both its halves, even when it is a letter.
    if (U16_IS_SURROGATE(unit)) return false;
    switch (u_charType(unit)) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

}  // namespace bw
