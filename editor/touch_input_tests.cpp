#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "tools/pixel_tool.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Records the stroke events it receives, with the frame and the touch pixels.
class RecordingTool : public PixelTool {
public:
    struct Event {
        std::string what;
        uint64_t frame;
        Int2 pos;
        Int2 last;
    };
    std::vector<Event> events;
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto& e : events)
            n.push_back(e.what);
        return n;
    }
    void OnFirstTouch(ToolHost&, Int2 pos) override { Add("first", pos, pos); }
    void OnDrag(ToolHost&, Int2 pos, Int2 last) override { Add("drag", pos, last); }
    void OnRelease(ToolHost&, Int2 pos) override { Add("release", pos, {}); }

private:
    void Add(const char* what, Int2 pos, Int2 last) {
        events.push_back({what, engine().frameCount(), pos, last});
    }
};

struct Rig {
    explicit Rig(bool touch) : app(AppOptions({1080, 2400}, touch)) {
        tool = app.engine().root().Add<Widget>("test.tool")->AddComponent<RecordingTool>();
        app.editor().tools[0] = tool;
        app.Settle();
    }
    size_t Snapshots() {
        return app.editor().history().StrokesOn(app.editor().images()[0]->layers[0].get());
    }
    TestApp app;
    RecordingTool* tool;
};

TEST(TouchInputTest, ShortTapIsReleasedFirstAndConfirmedAfterwards) {
    Rig r(true);
    Float2 at = r.app.PixelCenter({5, 6});
    uint64_t began = r.app.engine().frameCount() + 1;
    r.app.backend().FingerDown(0, at);
    r.app.Frames(1);
    r.app.backend().FingerUp(0, at);  // 17 ms later
    r.app.Frames(1);
    EXPECT_EQ(r.tool->Names(), std::vector<std::string>{"release"});
    EXPECT_EQ(r.Snapshots(), 0u);
    r.app.Frames(1);  // 0.033 s: not yet
    EXPECT_EQ(r.Snapshots(), 0u);
    r.app.Frames(1);  // 0.05 s after the touch began
    ASSERT_EQ(r.tool->Names(), (std::vector<std::string>{"release", "first"}));
    EXPECT_EQ(r.tool->events[1].frame, began + 3);
    EXPECT_EQ(r.tool->events[1].pos, Int2(5, 6));
    EXPECT_EQ(r.Snapshots(), 1u) << "the undo step is taken with the first touch";
    EXPECT_FALSE(r.app.editor().images()[0]->blank);
}

TEST(TouchInputTest, SecondFingerWithinTheWaitDrawsNothingAndPinches) {
    Rig r(true);
    PixelEditor& e = r.app.editor();
    Float2 a = r.app.PixelCenter({4, 8}), b = r.app.PixelCenter({10, 8});
    r.app.backend().FingerDown(0, a);
    r.app.Frames(1);
    r.app.backend().FingerDown(1, b);
    r.app.Frames(1);
    r.app.backend().FingerMove(1, {b.x + 150, b.y});
    r.app.Frames(6);
    EXPECT_EQ(r.tool->Names(), std::vector<std::string>{"release"})
        << "the second finger ends the stroke";
    EXPECT_EQ(r.Snapshots(), 0u);
    EXPECT_TRUE(e.images()[0]->blank);
    EXPECT_NEAR(e.canvasBack->localScale.x, 1 + 150 / 720.0f, 1e-4f);
}

TEST(TouchInputTest, SecondFingerDuringADrawnStrokeReleasesIt) {
    Rig r(true);
    Float2 a = r.app.PixelCenter({4, 8});
    r.app.backend().FingerDown(0, a);
    r.app.Frames(4);
    r.app.backend().FingerMove(0, r.app.PixelCenter({6, 8}));
    r.app.Frames(1);
    r.app.backend().FingerDown(1, r.app.PixelCenter({12, 3}));
    r.app.Frames(1);
    EXPECT_EQ(r.tool->Names(), (std::vector<std::string>{"first", "drag", "release"}));
    EXPECT_FALSE(r.app.editor().touching);
    EXPECT_EQ(r.Snapshots(), 1u);
}

TEST(TouchInputTest, LeavingTheBandEndsTheStrokeForGood) {
    for (bool touch : {true, false}) {
        Rig r(touch);
        Float2 a = r.app.PixelCenter({8, 1});
        auto move = [&](Float2 p) {
            if (touch)
                r.app.backend().FingerMove(0, p);
            else
                r.app.backend().MouseMove(p);
            r.app.Frames(1);
        };
        if (touch)
            r.app.backend().FingerDown(0, a);
        else {
            r.app.backend().MouseMove(a);
            r.app.backend().MouseDown(a);
        }
        r.app.Frames(4);
        move({a.x, 90 * 1.5f});  // below the band: 90 units
        EXPECT_EQ(r.tool->Names(), (std::vector<std::string>{"first", "release"})) << touch;
        move(r.app.PixelCenter({3, 3}));
        move(r.app.PixelCenter({9, 9}));
        EXPECT_EQ(r.tool->Names().size(), 2u) << "coming back does not restart it";
        if (touch)
            r.app.backend().FingerUp(0, r.app.PixelCenter({9, 9}));
        else
            r.app.backend().MouseUp(r.app.PixelCenter({9, 9}));
        r.app.Frames(1);
        EXPECT_EQ(r.tool->Names(), (std::vector<std::string>{"first", "release", "release"}));
    }
}

TEST(TouchInputTest, TapOnAButtonOutsideTheCanvasReleasesTheTool) {
    for (bool touch : {true, false}) {
        Rig r(touch);
        r.app.Tap("grid");
        EXPECT_EQ(r.tool->Names(), std::vector<std::string>{"release"}) << touch;
        EXPECT_FALSE(r.app.editor().canvasGrid->active()) << "and the button still works";
    }
}

// A finger that moves on during the confirmation wait is caught up from the first pixel, so the
// stroke has no gap; after that, drags come only for new pixels.
TEST(TouchInputTest, DragsComeOnlyForNewPixelsAndTheFirstStartsAtTheFirstPixel) {
    Rig r(true);
    Float2 start = r.app.PixelCenter({2, 2});
    r.app.backend().FingerDown(0, start);
    r.app.Frames(1);
    r.app.backend().FingerMove(0, r.app.PixelCenter({4, 2}));  // during the wait: no drag
    r.app.Frames(3);
    ASSERT_EQ(r.tool->Names(), std::vector<std::string>{"first"});
    EXPECT_EQ(r.tool->events[0].pos, Int2(2, 2)) << "the first touch is where the stroke began";
    r.app.backend().FingerMove(0, {r.app.PixelCenter({4, 2}).x + 10, r.app.PixelCenter({4, 2}).y});
    r.app.Frames(1);
    ASSERT_EQ(r.tool->Names(), (std::vector<std::string>{"first", "drag"}));
    EXPECT_EQ(r.tool->events[1].last, Int2(2, 2)) << "from the first pixel";
    EXPECT_EQ(r.tool->events[1].pos, Int2(4, 2));
    r.app.backend().FingerMove(0, {r.app.PixelCenter({4, 2}).x - 10, r.app.PixelCenter({4, 2}).y});
    r.app.Frames(1);  // within the same pixel
    EXPECT_EQ(r.tool->Names().size(), 2u);
    r.app.backend().FingerMove(0, r.app.PixelCenter({9, 5}));  // several pixels in one frame
    r.app.Frames(1);
    ASSERT_EQ(r.tool->Names(), (std::vector<std::string>{"first", "drag", "drag"}));
    EXPECT_EQ(r.tool->events[2].last, Int2(4, 2));
    EXPECT_EQ(r.tool->events[2].pos, Int2(9, 5));
}

TEST(TouchInputTest, MarginsAndOutsidePositionsClampToEdgePixels) {
    Rig r(false);
    PixelEditor& e = r.app.editor();
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank({16, 8});
    e.AddImage(image);
    e.SetImage(1);
    EXPECT_EQ(e.yCutoff, 180);
    float k = 1080 / 720.0f;
    struct Case {
        Float2 units;
        Int2 pixel;
    } cases[] = {{{360, 110}, {8, 0}},  // 10 units above the band: the lower margin, row 0
                 {{0, 460}, {0, 4}},        {{719.9f, 460}, {15, 4}}, {{45.1f, 280.1f}, {1, 0}},
                 {{44.9f, 640.1f}, {0, 7}}, {{360, 815}, {8, 7}}};
    for (const Case& c : cases) {
        r.app.backend().MouseMove(c.units * k);
        r.app.Frames(1);
        e.UpdateTouchPos();
        EXPECT_EQ(e.touchPosG, c.pixel) << c.units.x << "," << c.units.y;
    }
}

TEST(TouchInputTest, PinchInSnapsBackAndScaleTwoBoundsThePan) {
    Rig r(true);
    PixelEditor& e = r.app.editor();
    Float2 a{300, 1000}, b{700, 1000};
    r.app.backend().FingerDown(0, a);
    r.app.backend().FingerDown(1, b);
    r.app.Frames(1);
    r.app.backend().FingerMove(1, {600, 1000});  // closer: would shrink below 1
    r.app.Frames(1);
    EXPECT_EQ(e.canvasBack->localScale.x, 1.0f);
    EXPECT_EQ(e.canvasBack->anchoredPosition, Float2(0, 0)) << "centred";

    r.app.backend().FingerMove(1, {600 + 720, 1000});  // 720 px wider in one frame: twice
    r.app.Frames(1);
    EXPECT_NEAR(e.canvasBack->localScale.x, 2.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) {  // drag both fingers far right and up
        a = a + Float2{300, 300};
        r.app.backend().FingerMove(0, a);
        r.app.backend().FingerMove(1, {1320 + 300.0f * (i + 1), 1000 + 300.0f * (i + 1)});
        r.app.Frames(1);
    }
    EXPECT_NEAR(e.canvasBack->anchoredPosition.x, 360, 0.01f);
    EXPECT_NEAR(e.canvasBack->anchoredPosition.y, 360, 0.01f);
    r.app.backend().FingerUp(0, a);
    r.app.backend().FingerUp(1, a);
    r.app.Frames(2);
    EXPECT_FALSE(e.twoTouching);
}

TEST(TouchInputTest, ZoomKeepsThePointUnderTheFingersFixed) {
    Rig r(true);
    PixelEditor& e = r.app.editor();
    Float2 mid{540, 900};
    r.app.backend().FingerDown(0, {440, 900});
    r.app.backend().FingerDown(1, {640, 900});
    r.app.Frames(1);
    e.UpdateTouchPos();
    r.app.backend().FingerMove(0, {440 - 90, 900});
    r.app.backend().FingerMove(1, {640 + 90, 900});
    r.app.Frames(1);
    // The canvas point under the midpoint stays there: map the midpoint before and after.
    float k = 720 / 1080.0f, s = e.canvasBack->localScale.x;
    Float2 c{360 + e.canvasBack->anchoredPosition.x, 460 + e.canvasBack->anchoredPosition.y};
    Float2 under{(mid.x * k - c.x) / s, (mid.y * k - c.y) / s};
    Float2 before{mid.x * k - 360, mid.y * k - 460};
    EXPECT_NEAR(s, 1 + 180 / 720.0f, 1e-4f);
    // Bounds may have moved it; at this scale they allow 90 units, enough here.
    EXPECT_NEAR(under.x, before.x, 0.05f);
    EXPECT_NEAR(under.y, before.y, 0.05f);
}

TEST(TouchInputTest, MouseWheelZoomsAboutThePointerAndMiddleDragPans) {
    Rig r(false);
    PixelEditor& e = r.app.editor();
    Float2 at = r.app.PixelCenter({12, 12});
    r.app.backend().Wheel(at, 3);
    r.app.Frames(1);
    float s = e.canvasBack->localScale.x;
    EXPECT_NEAR(s, 1 + 3 * 72 / 720.0f, 1e-4f) << "three notches in one frame zoom once by 1.3";
    r.app.backend().Wheel(at, -10);
    r.app.Frames(1);
    EXPECT_EQ(e.canvasBack->localScale.x, 1.0f) << "never below 1";
    EXPECT_EQ(e.canvasBack->anchoredPosition, Float2(0, 0));

    r.app.backend().Wheel(at, 8);
    r.app.Frames(1);
    s = e.canvasBack->localScale.x;
    float limit = (s - 1) * 360;
    r.app.backend().MouseDown(at, 2);
    r.app.Frames(1);
    r.app.backend().MouseMove({at.x - 3000, at.y - 3000});
    r.app.Frames(1);
    EXPECT_NEAR(e.canvasBack->anchoredPosition.x, -limit, 0.01f);
    EXPECT_NEAR(e.canvasBack->anchoredPosition.y, -limit, 0.01f);
    r.app.backend().MouseUp({at.x - 3000, at.y - 3000}, 2);
    r.app.Frames(1);
    EXPECT_TRUE(r.tool->events.empty()) << "navigation is not a stroke";
}

// A tap shorter than the wait leaves the line tool's one-pixel shape pending; choosing another
// tool must not let that tool draw into, or pick from, the pending preview.
TEST(ToolSwitchTest, QuickShapeTapIsCommittedBeforeAnotherToolTakesOver) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    e.SetTool(3);  // line
    Float2 at = app.PixelCenter({4, 4});
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(1);
    app.backend().MouseUp(at);
    app.Frames(4);  // released, then confirmed: the preview holds the tapped pixel
    ASSERT_TRUE(e.previewLayer->active());
    app.Tap("tool.0");  // the pencil
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(app.Layer().GetPixel(4, 4), Rgba(1, 1, 1, 1)) << "the tapped pixel is committed";
    app.Stroke({{8, 8}, {9, 8}});
    EXPECT_EQ(app.Layer().GetPixel(9, 8), Rgba(1, 1, 1, 1)) << "the pencil draws into the layer";
}

TEST(ToolSwitchTest, SecondFingerDuringALineDragCommitsTheLine) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    e.SetTool(3);
    app.backend().FingerDown(0, app.PixelCenter({0, 0}));
    app.Frames(4);
    app.backend().FingerMove(0, app.PixelCenter({4, 1}));
    app.Frames(1);
    EXPECT_EQ(app.Layer().GetPixel(2, 0), kTransparent) << "still a preview";
    app.backend().FingerDown(1, app.PixelCenter({12, 12}));
    app.Frames(1);
    for (Int2 p : {Int2{0, 0}, Int2{1, 0}, Int2{2, 0}, Int2{3, 1}, Int2{4, 1}})
        EXPECT_EQ(app.Layer().GetPixel(p.x, p.y), kWhite) << p.x << "," << p.y;
    EXPECT_FALSE(e.previewLayer->active());
}

// A tap released before its confirmation is finished on its own frame when the frame changes
// before the confirmation is due.
TEST(TouchInputTest, QuickTapThenFrameChangeDrawsOnTheTappedFrame) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    auto small = std::make_shared<StoredImage>();
    small->InitializeBlank({4, 4});
    e.AddImage(small);
    Float2 corner = app.PixelCenter({15, 15});
    app.backend().MouseMove(corner);
    app.backend().MouseDown(corner);
    app.Frames(1);
    app.backend().MouseUp(corner);
    app.Frames(1);
    e.ChangeImage(1);  // before the 0.04 s confirmation
    app.Frames(3);
    EXPECT_EQ(app.Layer(0).GetPixel(15, 15), kWhite) << "the dot belongs to the tapped frame";
    EXPECT_EQ(e.history().StrokesOn(e.images()[0]->layers[0].get()), 1u);
    EXPECT_EQ(e.history().StrokesOn(small->layers[0].get()), 0u) << "no undo step on the new frame";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(app.Layer(1).GetPixel(x, y), kTransparent);
}

// A pinch whose second finger lands 67 ms after the first (a usual pinch): the first finger's
// stroke was confirmed and painted, and is taken back with its undo step.
TEST(PinchTest, SecondFingerAfterAMomentLeavesNoMark) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    e.SetTool(3);  // the line: its preview is committed at the release, and taken back too
    for (int tool : {0, 3}) {
        SCOPED_TRACE(tool);
        e.SetTool(tool);
        Float2 a = app.PixelCenter({5, 8}), b = app.PixelCenter({11, 8});
        app.backend().FingerDown(1, a);
        app.Frames(4);  // 67 ms: confirmed, one dot painted
        ASSERT_EQ(e.history().StrokesOn(e.images()[0]->layers[0].get()), 1u);
        app.backend().FingerDown(2, b);
        app.Frames(1);
        app.backend().FingerMove(2, {b.x + 120, b.y + 40});
        app.backend().FingerMove(1, {a.x - 120, a.y - 40});
        app.Frames(3);
        app.backend().FingerUp(1, {a.x - 120, a.y - 40});
        app.backend().FingerUp(2, {b.x + 120, b.y + 40});
        app.Frames(3);
        EXPECT_GT(e.canvasBack->localScale.x, 1.0f) << "the pinch zoomed";
        EXPECT_EQ(e.history().StrokesOn(e.images()[0]->layers[0].get()), 0u) << "no undo step";
        EXPECT_TRUE(e.images()[0]->blank);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(app.Layer().GetPixel(x, y), kTransparent) << x << "," << y;
        EXPECT_FALSE(e.previewLayer->active());
        e.canvasBack->localScale = {1, 1};
        e.canvasBack->anchoredPosition = {0, 0};
    }
}

// A finger that moves about one canvas pixel per display frame from the start: the stroke is
// unbroken from its first pixel, as it would be drawn slowly.
TEST(FastStrokeTest, NoGapBetweenTheFirstDotAndTheLine) {
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch);
        TestApp app(AppOptions({1080, 2400}, touch));
        app.Settle();
        auto press = [&](Float2 p) {
            if (touch)
                app.backend().FingerDown(1, p);
            else {
                app.backend().MouseMove(p);
                app.backend().MouseDown(p);
            }
        };
        auto move = [&](Float2 p) {
            if (touch)
                app.backend().FingerMove(1, p);
            else
                app.backend().MouseMove(p);
        };
        press(app.PixelCenter({1, 4}));
        app.Frames(1);
        for (int x = 2; x <= 12; ++x) {
            move(app.PixelCenter({x, 4}));
            app.Frames(1);
        }
        if (touch)
            app.backend().FingerUp(1, app.PixelCenter({12, 4}));
        else
            app.backend().MouseUp(app.PixelCenter({12, 4}));
        app.Frames(1);
        for (int x = 1; x <= 12; ++x)
            EXPECT_EQ(app.Layer().GetPixel(x, 4), kWhite) << x;
        EXPECT_EQ(app.Layer().GetPixel(13, 4), kTransparent);
        EXPECT_EQ(app.editor().history().StrokesOn(app.editor().images()[0]->layers[0].get()), 1u)
            << "one stroke";
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Every sample of the pointer is a step of the stroke: a fast L whose two moves fall into one
// frame draws the L, not its diagonal; a move and the release in one frame keep the tail.
TEST(EverySampleTest, AFastTurnAndAMoveBeforeTheReleaseAreDrawn) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        TestApp app({{1080, 2400}, touch});
        app.Settle();
        auto down = [&](Int2 p) {
            if (touch) {
                app.backend().FingerDown(3, app.PixelCenter(p));
            } else {
                app.backend().MouseMove(app.PixelCenter(p));
                app.backend().MouseDown(app.PixelCenter(p));
            }
        };
        auto move = [&](Int2 p) {
            if (touch)
                app.backend().FingerMove(3, app.PixelCenter(p));
            else
                app.backend().MouseMove(app.PixelCenter(p));
        };
        auto up = [&](Int2 p) {
            if (touch)
                app.backend().FingerUp(3, app.PixelCenter(p));
            else
                app.backend().MouseUp(app.PixelCenter(p));
        };
        down({2, 2});
        app.Frames(4);  // past the confirmation
        move({8, 2});
        move({8, 8});  // the corner and the way up, in one frame
        app.Frames(1);
        move({8, 12});
        up({8, 12});  // the tail and the release, in one frame
        app.Frames(3);
        const PixelTexture& layer = app.Layer();
        for (int x = 2; x <= 8; ++x)
            EXPECT_EQ(layer.GetPixel(x, 2), kWhite) << "along the bottom, x " << x;
        for (int y = 2; y <= 12; ++y)
            EXPECT_EQ(layer.GetPixel(8, y), kWhite) << "up the side, y " << y;
        EXPECT_EQ(layer.GetPixel(5, 5), kTransparent) << "no diagonal";
        EXPECT_EQ(app.editor().history().StrokesOn(app.editor().images()[0]->layers[0].get()), 1u)
            << "one stroke";
    }
}

}  // namespace
}  // namespace bw
