#include "app/screen_column.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace bw {
namespace {

// Portrait and square screens are laid out whole; wider ones in a centred column as tall as
// they are, whose width (the canvas's side) is at least 60 % of their height.
TEST(ScreenColumnTest, OnlyScreensWiderThanTallGetAColumn) {
    struct Case {
        Int2 screen, layout, offset;
    };
    const Case cases[] = {
        {{1080, 2400}, {1080, 2400}, {0, 0}},  {{1536, 2048}, {1536, 2048}, {0, 0}},
        {{900, 900}, {900, 900}, {0, 0}},      {{2400, 1080}, {675, 1080}, {862, 0}},
        {{2048, 1536}, {960, 1536}, {544, 0}}, {{2560, 1600}, {1000, 1600}, {780, 0}},
        {{1280, 720}, {450, 720}, {415, 0}},   {{800, 480}, {300, 480}, {250, 0}},
        {{1000, 999}, {624, 999}, {188, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const ScreenColumn column = ColumnFor(c.screen);
        EXPECT_EQ(column.screen, c.screen);
        EXPECT_EQ(column.layout, c.layout);
        EXPECT_EQ(column.offset, c.offset);
        EXPECT_EQ(column.column(), c.screen.x > c.screen.y);
        const int shorter = std::min(c.screen.x, c.screen.y);
        EXPECT_GE(static_cast<float>(column.layout.x), 0.6f * static_cast<float>(shorter));
    }
}

// Shown on a larger screen, the engine gets pointer positions on its own: the whole screen's
// less the column's offset.
TEST(ScreenColumnTest, PointersOnTheWholeScreenReachTheEngineOnItsOwn) {
    const ScreenColumn column = ColumnFor({2400, 1080});
    Engine engine({column.layout, 60, true});
    HeadlessBackend backend(engine, 60);
    backend.ShowOn(column.screen, column.offset, {20, 21, 25, 255});
    backend.FingerDown(1, {1200, 500});
    backend.RunFrames(1);
    ASSERT_EQ(engine.input().touchCount(), 1);
    EXPECT_EQ(engine.input().GetTouch(0).position, Float2(1200 - 862, 500));
    backend.FingerUp(1, {1200, 500});
    backend.MouseMove({870, 40});
    backend.RunFrames(1);
    EXPECT_EQ(engine.input().mousePosition(), Float2(8, 40));
}

}  // namespace
}  // namespace bw
