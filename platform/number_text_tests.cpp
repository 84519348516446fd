/*
 * Checks the integer parser against a table of texts and the formatter against a few values. The
 * table covers signs, white space, leading zeros, malformed text and both ends of the 32-bit
 * range.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct ParseCase {
    const char* text;
    // An empty optional means the text must be refused, which keeps a refusal distinct from a
    // parsed 0.
    std::optional<int32_t> expected;
};

class ParseInt32Test : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseInt32Test, ReadsDecimalIntegersAndRefusesTheRest) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseInt32(c.text), c.expected) << '"' << c.text << '"';
}

// Each entry runs as a test of its own. The limits come in pairs: 2147483647 is read and
// 2147483648 refused, -2147483648 is read and -2147483649 refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseInt32Test,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"16", 16}, ParseCase{"-5", -5},
                      ParseCase{"+7", 7}, ParseCase{" 7 ", 7}, ParseCase{"\t42\n", 42},
                      ParseCase{"007", 7}, ParseCase{"2147483647", 2147483647},
                      ParseCase{"-2147483648", INT32_MIN}, ParseCase{"2147483648", std::nullopt},
                      ParseCase{"-2147483649", std::nullopt},
                      ParseCase{"99999999999", std::nullopt}, ParseCase{"", std::nullopt},
                      ParseCase{"   ", std::nullopt}, ParseCase{"-", std::nullopt},
                      ParseCase{"+", std::nullopt}, ParseCase{"abc", std::nullopt},
                      ParseCase{"12a", std::nullopt}, ParseCase{"1 2", std::nullopt},
                      ParseCase{"--1", std::nullopt}, ParseCase{"+-1", std::nullopt},
                      ParseCase{"1.5", std::nullopt}, ParseCase{"0x10", std::nullopt},
                      ParseCase{"- 1", std::nullopt}));

TEST(FormatIntTest, WritesPlainDecimal) {
    EXPECT_EQ(FormatInt(250), "250");
    EXPECT_EQ(FormatInt(-1), "-1");
    EXPECT_EQ(FormatInt(9999), "9999");
}

}  // namespace
}  // namespace bw
