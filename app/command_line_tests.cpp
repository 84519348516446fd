/*
 * Runs ParseCommandLine on density arguments and checks both sides: the value stored when the text
 * is accepted, and an error naming the option when it is refused.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace bw {
namespace {

TEST(CommandLineTest, DensityIsOptionalAndMeasuredInDevicePixelsPerDp) {
    auto none = ParseCommandLine({"--screen", "720x1280"}, nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->density, 0.0f) << "no density: the layouts by shape";
    // 0.5 and 8 are the limits themselves and must pass. All four values are exact in binary
    // (2.625 is 21/8), so the floats can be compared for equality.
    for (auto [text, value] : {std::pair{"2.625", 2.625f}, std::pair{"2", 2.0f},
                               std::pair{"0.5", 0.5f}, std::pair{"8", 8.0f}}) {
        auto o = ParseCommandLine({"--density", text}, nullptr);
        ASSERT_TRUE(o) << text;
        EXPECT_EQ(o->density, value) << text;
    }
    for (const char* bad : {"0", "-2", "0.49", "8.5", "abc", "2x", "", "nan", "inf"}) {
        auto o = ParseCommandLine({"--density", bad}, nullptr);
        ASSERT_FALSE(o) << bad;
        EXPECT_NE(o.error().message.find("--density"), std::string::npos) << o.error().message;
    }
    EXPECT_FALSE(ParseCommandLine({"--density"}, nullptr)) << "the value is missing";
    EXPECT_NE(Usage().find("--density"), std::string::npos);
}

}  // namespace
}  // namespace bw
