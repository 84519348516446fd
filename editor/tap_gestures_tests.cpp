#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

const Rgba kWhite{1, 1, 1, 1};

// The phone with two strokes drawn: a dot at (2, 2), then one at (12, 12).
struct Drawn {
    Drawn() : app(AppOptions({1080, 2400}, true)) {
        app.Settle();
        app.Stroke({{2, 2}});
        app.Stroke({{12, 12}});
        app.Frames(4);
    }
    bool Painted(Int2 p) { return app.Layer().GetPixel(p.x, p.y) == kWhite; }
    int PaintedCount() {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                n += Painted({x, y});
        return n;
    }
    // Fingers 1.. land on the pixels `at`, `apart` frames after one another, stay `held` frames
    // with each moved by `move` screen pixels, and lift together.
    void Fingers(std::vector<Int2> at, int apart, int held, Float2 move = {}) {
        std::vector<Float2> where;
        for (size_t i = 0; i < at.size(); ++i) {
            where.push_back(app.PixelCenter(at[i]));
            app.backend().FingerDown(static_cast<int>(i) + 1, where.back());
            if (apart > 0 && i + 1 < at.size()) app.Frames(apart);
        }
        app.Frames(1);
        if (move.x != 0 || move.y != 0) {
            for (size_t i = 0; i < where.size(); ++i) {
                where[i] = where[i] + move;
                app.backend().FingerMove(static_cast<int>(i) + 1, where[i]);
            }
        }
        app.Frames(held);
        for (size_t i = 0; i < where.size(); ++i)
            app.backend().FingerUp(static_cast<int>(i) + 1, where[i]);
        app.Frames(3);
    }
    TestApp app;
};

TEST(FingerTapTest, TwoFingersUndoOneStepAndThreeRedoIt) {
    Drawn d;
    ASSERT_TRUE(d.Painted({12, 12}));
    ASSERT_TRUE(d.Painted({2, 2}));
    d.Fingers({{6, 6}, {9, 9}}, 0, 4);
    EXPECT_FALSE(d.Painted({12, 12})) << "the newest step is taken back";
    EXPECT_TRUE(d.Painted({2, 2})) << "and only that one";
    EXPECT_EQ(d.PaintedCount(), 1) << "no mark where the fingers were";
    d.Fingers({{6, 6}, {9, 9}, {4, 11}}, 0, 4);
    EXPECT_TRUE(d.Painted({12, 12})) << "three fingers redo it";
    EXPECT_EQ(d.PaintedCount(), 2);
    d.Fingers({{6, 6}, {9, 9}}, 0, 4);
    d.Fingers({{6, 6}, {9, 9}}, 0, 4);
    EXPECT_EQ(d.PaintedCount(), 0) << "each tap one step";
}

// The first finger's dot, confirmed before the second lands (here 0.27 s after it, later than a
// pinch takes a stroke back), is gone without a step of its own, and what could be
// redone before stays: the undo takes back the step before the dot.
TEST(FingerTapTest, TheFirstFingersStrokeLeavesNoMarkAndNoStep) {
    Drawn d;
    d.app.Tap("undo");
    ASSERT_FALSE(d.Painted({12, 12}));
    ASSERT_TRUE(d.app.editor().CanRedo());
    d.Fingers({{6, 6}, {9, 9}}, 16, 0);
    EXPECT_FALSE(d.Painted({6, 6})) << "no mark";
    EXPECT_FALSE(d.Painted({2, 2})) << "the undo took back the dot before";
    EXPECT_EQ(d.PaintedCount(), 0);
    d.Fingers({{6, 6}, {9, 9}, {4, 11}}, 0, 2);
    EXPECT_TRUE(d.Painted({2, 2}));
    d.app.Tap("redo");
    EXPECT_TRUE(d.Painted({12, 12})) << "the redo list was left as it was";
    EXPECT_FALSE(d.app.editor().CanRedo());
}

// What is not a tap of several fingers leaves the history alone: fingers that move (a pinch),
// that stay too long, that do not overlap in time, or that land on a control.
TEST(FingerTapTest, WhatIsNoTapLeavesTheHistoryAlone) {
    struct Case {
        std::string name;
        int apart, held;
        Float2 move;
    };
    const float dp = 3.05f;  // the phone's 1080 pixels over 360 dp, and a little more
    for (const Case& c : std::vector<Case>{{"moved 8 dp", 0, 4, {8 * dp, 0}},
                                           {"held a third of a second", 0, 20, {}},
                                           {"the second too late", 19, 1, {}}}) {
        SCOPED_TRACE(c.name);
        Drawn d;
        d.Fingers({{6, 6}, {9, 9}}, c.apart, c.held, c.move);
        EXPECT_TRUE(d.Painted({12, 12}));
        EXPECT_TRUE(d.Painted({2, 2}));
    }
    {
        SCOPED_TRACE("a finger on the undo button's neighbour");
        Drawn d;
        const Float2 grid = d.app.Center("grid");
        d.app.backend().FingerDown(1, d.app.PixelCenter({6, 6}));
        d.app.backend().FingerDown(2, grid);
        d.app.Frames(3);
        d.app.backend().FingerUp(1, d.app.PixelCenter({6, 6}));
        d.app.backend().FingerUp(2, grid);
        d.app.Frames(3);
        EXPECT_TRUE(d.Painted({12, 12}));
        EXPECT_FALSE(d.app.editor().canvasGrid->active()) << "the button took its finger";
    }
}

// The small zoom and pan that the fingers' wobble made is undone with the tap.
TEST(FingerTapTest, TheViewStaysAsItWas) {
    Drawn d;
    PixelEditor& e = d.app.editor();
    e.ZoomIn();
    e.MoveCanvas({40, -25});
    e.UpdateCanvasBounds();
    const Float2 offset = e.canvasBack->anchoredPosition;
    const Float2 a = d.app.PixelCenter({6, 6}), b = d.app.PixelCenter({9, 9});
    d.app.backend().FingerDown(1, a);
    d.app.backend().FingerDown(2, b);
    d.app.Frames(2);
    d.app.backend().FingerMove(2, {b.x + 12, b.y + 5});
    d.app.Frames(2);
    d.app.backend().FingerUp(1, a);
    d.app.backend().FingerUp(2, {b.x + 12, b.y + 5});
    d.app.Frames(3);
    EXPECT_FALSE(d.Painted({12, 12}));
    EXPECT_EQ(e.zoomLevel(), 2.0f);
    EXPECT_EQ(e.canvasBack->anchoredPosition, offset);
}

}  // namespace
}  // namespace bw
