/*
 * Checks ComposeOver in two ways: a table of one-pixel stacks compared with exact bytes, and a
 * three-pixel picture that must come back unchanged. The table goes through Compose, which turns
 * pairs of pixel and opacity into layers. The second test calls ComposeOver directly, with and
 * without a hidden picture.
 */
#include "platform/compose.h"

#include <gtest/gtest.h>

#include <vector>

namespace bw {
namespace {

using Pixel = std::vector<uint8_t>;

Pixel Compose(const std::vector<std::pair<Pixel, int32_t>>& stack) {
    std::vector<ComposeLayer> layers;
    // Bound by reference because the layers keep pointers into the stack's pixels; a copy would be
    // gone before ComposeOver reads it.
    for (const auto& [pixel, opacity] : stack)
        layers.push_back({pixel.data(), opacity});
    // Filled with nonzero bytes, so the cases that expect a clear pixel fail if nothing is
    // written.
    Pixel out(4, 0xEE);
    ComposeOver(layers.data(), layers.size(), 1, out.data());
    return out;
}

// Results worked out by hand from the straight-alpha "over", rounded once.
TEST(ComposeOver, PutsEachPictureOverTheOnesBelow) {
    struct Case {
        const char* name;
        std::vector<std::pair<Pixel, int32_t>> stack;
        Pixel want;
    };
    // Half over half: top alpha 0.502 plus 0.502 * 0.498 from below gives 0.752, or 192; red is
    // 0.502 / 0.752 of 255, or 170.
    const Case cases[] = {
        {"opaque over opaque is the top",
         {{{10, 20, 30, 255}, 100}, {{200, 100, 50, 255}, 100}},
         {200, 100, 50, 255}},
        {"half alpha over opaque mixes",
         {{{10, 20, 30, 255}, 100}, {{200, 100, 50, 128}, 100}},
         {105, 60, 40, 255}},
        {"half opacity over opaque mixes evenly",
         {{{10, 20, 30, 255}, 100}, {{200, 100, 50, 255}, 50}},
         {105, 60, 40, 255}},
        {"half over half adds coverage",
         {{{0, 0, 255, 128}, 100}, {{255, 0, 0, 128}, 100}},
         {170, 0, 85, 192}},
        {"clear over a colour leaves it",
         {{{10, 20, 30, 255}, 100}, {{9, 8, 7, 0}, 100}},
         {10, 20, 30, 255}},
        {"over nothing a colour keeps its channels",
         {{{1, 2, 3, 0}, 100}, {{9, 8, 7, 100}, 100}},
         {9, 8, 7, 100}},
        {"an opacity of 0 hides the top",
         {{{10, 20, 30, 255}, 100}, {{200, 100, 50, 255}, 0}},
         {10, 20, 30, 255}},
        {"a lone picture at half opacity halves its alpha",
         {{{40, 50, 60, 200}, 50}},
         {40, 50, 60, 100}},
        {"nothing to show is clear", {{{40, 50, 60, 200}, 0}}, {0, 0, 0, 0}},
        {"no pictures is clear", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Compose(c.stack), c.want);
    }
}

TEST(ComposeOver, OnePictureAtFullOpacityIsItsOwnBytes) {
    // Colours under a zero alpha too: a work of one layer exports what it stores.
    const Pixel pixels = {1, 2, 3, 0, 250, 251, 252, 253, 7, 0, 9, 255};
    // Only two pixels follow this pointer while three are composed, so its opacity must stay 0,
    // which keeps it from being read.
    const ComposeLayer hidden = {pixels.data() + 4, 0};
    for (bool withHidden : {false, true}) {
        std::vector<ComposeLayer> stack = {{pixels.data(), 100}};
        // With two layers but one shown, the plain copy must still be chosen.
        if (withHidden) stack.insert(stack.begin(), hidden);
        Pixel out(pixels.size());
        ComposeOver(stack.data(), stack.size(), 3, out.data());
        EXPECT_EQ(out, pixels);
    }
}

}  // namespace
}  // namespace bw
