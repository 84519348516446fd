/*
 * Converts between UTF-8 and UTF-16 and classifies UTF-16 units without calling ICU. Both
 * conversions decode one code point at a time and pass it to an append helper for the other
 * encoding; malformed input becomes U+FFFD, so they do not fail. The classification is a binary
 * search in a generated table of sorted ranges.
 */
#include "platform/web/portable_unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/web/letter_or_number_table.h"

namespace bw::portable {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF the value is split into two halves of 10 bits: U+1F600 less 0x10000 is 0xF600,
// which gives D83D and DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Expects a code point that is no surrogate, which both callers ensure. U+20AC, for example,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for the whole result: no sequence gives more units than it has bytes, and four bytes
    // give two.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        uint8_t lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The well-formed sequences of the Unicode standard (its table of UTF-8 byte
        // sequences): the second byte's range depends on the lead, later bytes are 80..BF.
        int trail = 0;
        // The narrowed bounds below shut out overlong forms (E0, F0), surrogates (ED) and values
        // above U+10FFFF (F4).
        uint8_t low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Reached by bytes that cannot start a sequence: 80 to C1 and F5 to FF. Each is
            // replaced on its own.
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        // A sequence that breaks off is replaced as one: its maximal well-formed start.
        size_t j = i + 1;
        bool whole = true;
        for (int k = 0; k < trail; ++k, ++j) {
            uint8_t lo = k == 0 ? low : 0x80;
            uint8_t hi = k == 0 ? high : 0xBF;
            if (j >= n || p[j] < lo || p[j] > hi) {
                whole = false;
                break;
            }
            c = (c << 6) | (p[j] & 0x3F);
        }
        AppendUtf16(out, whole ? c : kReplacement);
        // After a break j is at the byte that did not fit, which is read again as a new start: E2
        // 82 41 gives U+FFFD and then A.
        i = j;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Joins a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra
            // step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool IsLetterOrNumber(char16_t unit) {
    // The last range that starts at or before the unit is the only one that can hold it.
    const auto* end = std::end(kLetterOrNumberRanges);
    const auto* after =
        std::upper_bound(std::begin(kLetterOrNumberRanges), end, unit,
                         [](char16_t u, const char16_t(&range)[2]) { return u < range[0]; });
    // The unit lies before the first range, so there is no earlier entry to step back to.
    if (after == std::begin(kLetterOrNumberRanges)) return false;
    // The unit may still lie in a gap: for a colon, 0x3A, the range found is that of the digits,
    // which ends at 0x39.
    return unit <= (*(after - 1))[1];
}

}  // namespace bw::portable
