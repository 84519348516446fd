// The browser build's ICU-free Unicode functions against ICU itself, which the desktop build
// uses: the same answer for every UTF-16 unit, and the same conversions of awkward input.
#include "platform/web/portable_unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/unicode.h"

namespace bw {
namespace {

TEST(PortableUnicode, AgreesWithIcuOnEveryUnit) {
    int letters = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        auto unit = static_cast<char16_t>(u);
        ASSERT_EQ(portable::IsLetterOrNumber(unit), IsLetterOrNumber(unit)) << std::hex << u;
        letters += IsLetterOrNumber(unit);
    }
    // A table cut short would still agree on the units it leaves out if ICU were broken too.
    EXPECT_GT(letters, 45000);
}

// Bytes drawn mostly from the places where UTF-8 decoders go wrong: leads, the edges of the
// second-byte ranges, trails, and bytes that never occur.
std::string AwkwardUtf8(std::mt19937& random, size_t length) {
    static const uint8_t kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                     0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                     0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFE, 0xFF};
    std::uniform_int_distribution<size_t> pick(0, std::size(kBytes) - 1);
    std::uniform_int_distribution<int> any(0, 255);
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        int b = random() % 4 == 0 ? any(random) : kBytes[pick(random)];
        s.push_back(static_cast<char>(b));
    }
    return s;
}

TEST(PortableUnicode, ConvertsUtf8AsIcuDoes) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        std::string bytes = AwkwardUtf8(random, 1 + random() % 8);
        ASSERT_EQ(portable::Utf16FromUtf8(bytes), Utf16FromUtf8(bytes))
            << "case " << i << ", " << bytes.size() << " bytes";
    }
    // Every code point in its well-formed encoding, and back.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x30000 ? 1 : 97)) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::u16string one =
            c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                        : std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                         static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        std::string utf8 = Utf8FromUtf16(one);
        ASSERT_EQ(portable::Utf8FromUtf16(one), utf8) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(portable::Utf16FromUtf8(utf8), one) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(PortableUnicode, ConvertsUtf16AsIcuDoes) {
    std::mt19937 random(7);
    static const char16_t kUnits[] = {0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800,
                                      0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x0000};
    std::uniform_int_distribution<size_t> pick(0, std::size(kUnits) - 1);
    for (int i = 0; i < 100000; ++i) {
        std::u16string units;
        for (size_t k = 1 + random() % 6; k > 0; --k)
            units.push_back(random() % 3 == 0 ? static_cast<char16_t>(random() & 0xFFFF)
                                              : kUnits[pick(random)]);
        ASSERT_EQ(portable::Utf8FromUtf16(units), Utf8FromUtf16(units)) << "case " << i;
    }
}

}  // namespace
}  // namespace bw
