/*
 * Converts between text and 32-bit integers without regard to locale. Parsing trims both ends,
 * takes one sign, then checks every remaining character.
 */
#include "platform/number_text.h"

namespace bw {
namespace {

bool IsSpace(char c) {
    // The range covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return std::nullopt;
    // Accumulated as a magnitude so that the most negative value still fits.
    constexpr int64_t kLimitPositive = INT32_MAX;
    // Widened before negating, since 2147483648 does not fit in 32 bits.
    constexpr int64_t kLimitNegative = -static_cast<int64_t>(INT32_MIN);
    const int64_t limit = negative ? kLimitNegative : kLimitPositive;
    int64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string FormatInt(int32_t value) {
    return std::to_string(value);
}

}  // namespace bw
