/*
 * Checks the classification of single UTF-16 units and the conversions between UTF-8 and UTF-16,
 * mostly from tables of inputs and expected results. Well-formed text is converted in both
 * directions, while ill-formed text is converted one way and compared with its replacement
 * characters. One test joins the two parts by filtering a converted name unit by unit and
 * converting it back.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

TEST(Unicode, TellsLettersAndNumbersByTheirUnit) {
    struct Case {
        char16_t unit;
        bool expected;
        const char* what;
    };
    // Each of the eight accepted categories has at least one row here. The others cover
    // punctuation, spaces, marks, symbols, controls, unassigned units and surrogate halves.
    const Case cases[] = {
        {u'a', true, "a (Ll)"},
        {u' ', false, "space (Zs)"},
        {u'b', true, "b (Ll)"},
        {u'Q', true, "Q (Lu)"},
        {u'\u00C5', true, "Å (Lu)"},
        {u'1', true, "1 (Nd)"},
        {u'\u00B2', true, "² (No)"},
        {u'\u00BD', true, "½ (No)"},
        {u'\u0663', true, "Arabic-Indic three (Nd)"},
        {u'\u216B', true, "Roman twelve (Nl)"},
        {u'\u01C5', true, "Dž (Lt)"},
        {u'\u02B0', true, "modifier h (Lm)"},
        {u'\u4E2D', true, "中 (Lo)"},
        {u'.', false, ". (Po)"},
        {u'/', false, "/ (Po)"},
        {u'!', false, "! (Po)"},
        {u'\t', false, "tab (Cc)"},
        {u'\0', false, "NUL (Cc)"},
        {u'_', false, "_ (Pc)"},
        {u'-', false, "- (Pd)"},
        {u'\u00A0', false, "no-break space (Zs)"},
        {u'\u0301', false, "combining acute (Mn)"},
        {u'\u20AC', false, "€ (Sc)"},
        {u'\uFFFD', false, "replacement character (So)"},
        {u'\uE000', false, "private use (Co)"},
        {u'\uFFFF', false, "noncharacter (Cn)"},
        {u'\xD83D', false, "lead half of 😀"},
        {u'\xDE00', false, "trail half of 😀"},
        {u'\xD835', false, "lead half of 𝐀, itself a letter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLetterOrNumber(c.unit), c.expected) << c.what;
}

TEST(Unicode, BuildsSafeNamesUnitByUnit) {
    // How a file name is cleaned: keep only letters and numbers.
    std::u16string name = Utf16FromUtf8("Å1²./!\tx😀½");
    std::u16string kept;
    for (char16_t unit : name) {
        if (IsLetterOrNumber(unit)) kept.push_back(unit);
    }
    // The emoji reaches the loop as two surrogate units, and both are refused, so no lone half is
    // left to become U+FFFD. The ½ stays because it counts as a number (No).
    EXPECT_EQ(Utf8FromUtf16(kept), "Å1²x½");
}

TEST(Unicode, ConvertsBetweenEncodings) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Rows must be well formed, since each is converted both ways and a replaced sequence would
    // not come back. The row with a NUL gives its length, as the string would otherwise end at the
    // NUL.
    const Case cases[] = {
        {"", u""},
        {"a b", u"a b"},
        {"Å1²", u"\u00C51\u00B2"},
        {"€", u"\u20AC"},
        {"😀", u"\xD83D\xDE00"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xEF\xBF\xBF", u"\uFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Unicode, ReplacesIllFormedInput) {
    struct Utf8Case {
        std::string bytes;
        std::u16string expected;
    };
    // A cut-off but valid beginning gives one U+FFFD, so E2 82 becomes one. A byte that cannot
    // continue what precedes it is counted by itself: ED allows only 80 to 9F next, so ED A0 80
    // becomes three, and F4 allows only 80 to 8F, so F4 90 80 80 becomes four.
    const Utf8Case fromUtf8[] = {
        {"\xFF", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},
        {"\xE2\x82", u"\uFFFD"},                              // cut-off euro sign
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},              // encoded surrogate
        {"x\xF4\x90\x80\x80", u"x\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (const Utf8Case& c : fromUtf8) {
        EXPECT_EQ(Utf16FromUtf8(c.bytes), c.expected) << c.bytes.size() << " bytes";
    }
    struct Utf16Case {
        std::u16string units;
        std::string expected;
    };
    // U+FFFD is EF BF BD in UTF-8. In the last row the trail half has no lead before it and the
    // lead half has no trail after it, so each is replaced.
    const Utf16Case fromUtf16[] = {
        {u"\xD800", "\xEF\xBF\xBD"},
        {u"a\xDC00z", "a\xEF\xBF\xBDz"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // halves the wrong way round
    };
    for (const Utf16Case& c : fromUtf16) {
        EXPECT_EQ(Utf8FromUtf16(c.units), c.expected) << c.units.size() << " units";
    }
}

}  // namespace
}  // namespace bw
