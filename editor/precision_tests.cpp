#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "ui/options_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

const Rgba kWhite{1, 1, 1, 1};

// A screen with a square frame of `side` pixels and the precision cursor on.
struct Precise {
    Precise(Int2 screen, float density, int side)
        : app([&] {
              AppOptions o(screen, true);
              o.density = density;
              return o;
          }()) {
        app.Settle();
        PixelEditor& e = app.editor();
        if (side != 16) {
            auto frame = std::make_shared<StoredImage>();
            frame->InitializeBlank({side, side});
            e.AddImage(frame);
            e.SetImage(1);
        }
        e.TogglePrecision();
        app.Frames(2);
    }
    std::vector<Int2> Painted() {
        std::vector<Int2> out;
        PixelTexture& layer = app.Layer();
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x)
                if (layer.GetPixel(x, y) == kWhite) out.push_back({x, y});
        return out;
    }
    // The frame pixel under the crosshair widget's centre, read off the screen as a user sees it.
    Int2 UnderCrosshair() {
        PixelEditor& e = app.editor();
        const Rect c = e.crosshair->screenRect(), frame = e.canvasBack->screenRect();
        const float fx = (c.center().x - frame.min.x) / frame.width();
        const float fy = (c.center().y - frame.min.y) / frame.height();
        return {static_cast<int>(fx * static_cast<float>(e.currentSize.x)),
                static_cast<int>(fy * static_cast<float>(e.currentSize.y))};
    }
    // A finger lands on the canvas at `from`, slides to `to` and aims there.
    void Aim(Float2 from, Float2 to) {
        app.backend().FingerDown(1, from);
        app.Frames(2);
        for (int i = 1; i <= 4; ++i) {
            app.backend().FingerMove(1, from + (to - from) * (static_cast<float>(i) / 4));
            app.Frames(1);
        }
    }
    void Lift(Float2 at) {
        app.backend().FingerUp(1, at);
        app.Frames(2);
    }
    TestApp app;
};

// The crosshair sits 60 dp above and left of the finger and marks the pixel under it; moving the
// finger moves it and draws nothing; the draw button draws exactly that pixel.
TEST(PrecisionTest, TheCrosshairMarksThePixelAndOnlyTheButtonDraws) {
    Precise p({480, 800}, 1.5f, 64);
    PixelEditor& e = p.app.editor();
    const Float2 finger{300, 400};
    p.Aim({250, 300}, finger);
    EXPECT_TRUE(p.Painted().empty()) << "aiming draws nothing";
    // 60 dp at 1.5 pixels a dp: 90 pixels left and up; a pixel is 7.5 screen pixels.
    const float cell = 480.0f / 64;
    const Int2 expected{static_cast<int>((finger.x - 90) / cell),
                        static_cast<int>((finger.y + 90 - 800.0f / 1200 * 100) / cell)};
    EXPECT_EQ(e.crosshairPixel(), expected);
    EXPECT_EQ(p.UnderCrosshair(), expected);
    p.app.Hold("precision.draw", 3);
    EXPECT_EQ(p.Painted(), std::vector<Int2>{expected});
    p.Lift(finger);
    EXPECT_EQ(e.crosshairPixel(), expected) << "the crosshair stays where the finger left it";
    p.app.Hold("precision.draw", 3);
    EXPECT_EQ(p.Painted(), std::vector<Int2>{expected});
    p.app.Tap("undo");
    p.app.Tap("undo");
    EXPECT_TRUE(p.Painted().empty()) << "each press of the button one step";
}

// A second finger anywhere on the canvas draws from the crosshair while it stays; the aiming
// finger then draws a line as it moves.
TEST(PrecisionTest, ASecondFingerDrawsWhileItStays) {
    Precise p({1080, 2400}, 0, 16);
    PixelEditor& e = p.app.editor();
    p.Aim(p.app.PixelCenter({10, 4}), p.app.PixelCenter({10, 4}));
    const Int2 start = e.crosshairPixel();
    p.app.backend().FingerDown(2, p.app.PixelCenter({2, 2}));
    p.app.Frames(2);
    EXPECT_EQ(p.Painted(), std::vector<Int2>{start});
    // Two pixels to the right, far enough from the screen's edge for the whole offset.
    p.app.backend().FingerMove(1, p.app.PixelCenter({12, 4}));
    p.app.Frames(2);
    p.app.backend().FingerUp(2, p.app.PixelCenter({2, 2}));
    p.app.Frames(2);
    std::vector<Int2> line;
    for (int x = start.x; x <= start.x + 2; ++x)
        line.push_back({x, start.y});
    EXPECT_EQ(p.Painted(), line) << "from the crosshair along the finger's way";
    p.app.backend().FingerMove(1, p.app.PixelCenter({12, 9}));
    p.app.Frames(2);
    EXPECT_EQ(p.Painted(), line) << "the second finger gone, aiming draws nothing";
    p.Lift(p.app.PixelCenter({12, 9}));
    p.app.Tap("undo");
    EXPECT_TRUE(p.Painted().empty()) << "one step";
    EXPECT_EQ(e.zoomLevel(), 1.0f) << "two fingers are no pinch while the mode is on";
}

// At the screen's edges the crosshair still reaches the frame's edges: past the left and the
// top it stays on the edge pixel, and towards the right and the bottom, where the finger cannot
// go past the screen, it comes nearer the finger.
TEST(PrecisionTest, EveryCornerOfTheFrameCanBeHit) {
    for (float density : {0.0f, 1.5f}) {
        SCOPED_TRACE(density);
        Precise p({480, 800}, density, 64);
        PixelEditor& e = p.app.editor();
        struct Corner {
            Float2 finger;
            Int2 pixel;
        };
        for (const Corner& c : {Corner{{1, 1}, {0, 0}}, Corner{{479, 1}, {63, 0}},
                                Corner{{40, 530}, {0, 63}}, Corner{{479, 530}, {63, 63}}}) {
            p.Aim({240, 300}, c.finger);
            EXPECT_EQ(e.crosshairPixel(), c.pixel);
            EXPECT_EQ(p.UnderCrosshair(), c.pixel);
            p.app.Hold("precision.draw", 3);
            p.Lift(c.finger);
        }
        std::vector<Int2> corners{{0, 0}, {63, 0}, {0, 63}, {63, 63}};
        std::vector<Int2> painted = p.Painted();
        std::sort(painted.begin(), painted.end(),
                  [](Int2 a, Int2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        EXPECT_EQ(painted, corners);
    }
}

// Without the mode the canvas draws under the finger again; the switch lights while it is on.
TEST(PrecisionTest, TurnedOffTheFingerDrawsAgain) {
    Precise p({1080, 2400}, 0, 16);
    PixelEditor& e = p.app.editor();
    EXPECT_TRUE(e.precisionMarker->active());
    EXPECT_TRUE(e.crosshair->activeInHierarchy());
    EXPECT_TRUE(e.precisionDrawButton->activeInHierarchy());
    p.app.Tap("precision");
    EXPECT_FALSE(e.precisionOn());
    EXPECT_FALSE(e.crosshair->activeInHierarchy());
    EXPECT_FALSE(e.precisionDrawButton->activeInHierarchy());
    p.app.Stroke({{3, 3}});
    EXPECT_EQ(p.Painted(), (std::vector<Int2>{{3, 3}}));
}

// Holding the switch opens its options, which move the crosshair: 30 dp to the right.
TEST(PrecisionTest, TheOffsetIsSetInTheModesOptions) {
    Precise p({1080, 2400}, 0, 16);
    PixelEditor& e = p.app.editor();
    p.app.Hold("precision", 30);
    ASSERT_TRUE(p.app.scene().precisionMenu->isOpen());
    EXPECT_TRUE(e.precisionOn()) << "the hold is no tap of the switch";
    for (int i = 0; i < 3; ++i)
        p.app.Tap("precisionset.offset.less");
    p.app.Tap("precisionset.side.right");
    EXPECT_EQ(e.session().precision().offsetDp, Float2(30, 30));
    p.app.Tap("precisionset.close");
    p.app.Frames(20);
    const Float2 finger = p.app.PixelCenter({5, 5});
    p.Aim(finger, finger);
    // 30 dp at 3 pixels a dp is 90 pixels; a pixel is 67.5.
    EXPECT_EQ(e.crosshairPixel(), Int2(6, 6));
}

}  // namespace
}  // namespace bw
