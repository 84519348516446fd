// The line a read-only browser tab shows: hidden until asked for, a button a finger can hit on
// every screen, and the button does what it is given.

#include "app/take_over_bar.h"

#include <gtest/gtest.h>

#include "app/screen_measure.h"
#include "app/test_app.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

TEST(TakeOverBar, HiddenUntilShownThenAFingerWideButtonThatTakesOver) {
    struct Case {
        Int2 screen;
        float density;
    };
    const Case cases[] = {{{1082, 2402}, 2.625f},
                          {{1080, 2400}, 3},
                          {{1536, 2048}, 2},
                          {{811, 1082}, 0},
                          {{480, 800}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        AppOptions o(c.screen, true);
        o.density = c.density;
        TestApp app(o);
        int takenOver = 0;
        Widget* bar = BuildTakeOverBar(app.engine().root(), ScreenMeasure{c.screen, c.density},
                                       [&] { ++takenOver; });
        app.Settle();
        EXPECT_FALSE(bar->activeInHierarchy());
        bar->SetActive(true);
        app.Frames(1);
        Widget* button = app.Find("readonly.takeover");
        ASSERT_NE(button, nullptr);
        ScreenRoot& root = app.engine().root();
        const float k = root.pixelsPerUnit();
        Rect r = button->screenRect();
        const float dp = c.density > 0 ? c.density : 1;
        EXPECT_GE(r.width() * k / dp, c.density > 0 ? 44 : 48);
        EXPECT_GE(r.height() * k / dp, c.density > 0 ? 44 : 48);
        EXPECT_GE(r.min.x, 0);
        EXPECT_LE(r.max.x * k, static_cast<float>(c.screen.x) + 0.5f);
        // Over the top of the canvas, under everything above it.
        EXPECT_LE(bar->screenRect().max.y, units::kCanvasTop + 0.01f);
        auto* text = dynamic_cast<Label*>(app.Find("readonly.text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Another tab keeps the work") << "whole, not shortened";
        // A stroke under the bar is not drawn: the bar takes the touch.
        app.Tap("readonly.takeover");
        EXPECT_EQ(takenOver, 1);
        EXPECT_EQ(app.Layer().GetPixel(8, 15), (Rgba{0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace bw
