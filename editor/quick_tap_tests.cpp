// Taps shorter than the stroke confirmation, several fingers, and frame changes in the middle of
// a stroke: whatever the order, every write lands inside the frame it was meant for, and undo
// takes back exactly what the user just did.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

constexpr int kPencil = 0, kDropper = 2, kLine = 3, kBox = 4, kCircle = 5, kBucket = 6, kCopy = 9;

// What the user can see and take back: every frame's pixels, and what each undo would restore.
struct WorkState {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::vector<std::vector<uint8_t>>> undoSteps;
    int currentImage = 0;
    int currentTool = 0;
    bool previewShown = false;
    bool operator==(const WorkState&) const = default;
};

// Reads the state, then undoes every step of every frame to read what undo restores.
WorkState Drain(TestApp& app) {
    PixelEditor& e = app.editor();
    WorkState s;
    s.currentImage = e.currentImage();
    s.currentTool = e.currentToolIndex();
    s.previewShown = e.previewLayer->active();
    for (const ImagePtr& frame : e.images())
        s.pixels.push_back(frame->layers[0]->tex->bytes());
    for (const ImagePtr& frame : e.images()) {
        ImageLayer& layer = *frame->layers[0];
        std::vector<std::vector<uint8_t>> steps;
        while (e.history().StrokesOn(&layer) > 0) {
            e.history().Undo(&layer);
            steps.push_back(layer.tex->bytes());
        }
        s.undoSteps.push_back(steps);
    }
    return s;
}

enum class Then { Undo, NextFrame, OtherTool };

struct QuickTapCase {
    int tool;
    Then then;
};

std::string Name(const ::testing::TestParamInfo<QuickTapCase>& info) {
    const char* then[] = {"Undo", "NextFrame", "OtherTool"};
    return "tool" + std::to_string(info.param.tool) + "_" + then[static_cast<int>(info.param.then)];
}

// A drawn frame 0 and a smaller frame 1; a stroke on frame 0 that undo must not reach; then a
// tap of `heldFrames` frames with the tool, followed at once by the action.
WorkState TapThen(const QuickTapCase& c, int heldFrames) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    auto small = std::make_shared<StoredImage>();
    small->InitializeBlank({8, 8});
    e.AddImage(small);
    e.SetImage(0);  // shows the arrows' new state
    e.SetTool(kPencil);
    app.Stroke({{1, 1}, {6, 1}, {6, 9}});
    // Something to copy, pick and fill against.
    app.Tap("swatch.3");
    app.Stroke({{2, 12}, {2, 14}});
    e.SetTool(c.tool);

    Float2 at = app.PixelCenter({13, 12});
    app.backend().FingerDown(3, at);
    app.Frames(heldFrames);
    app.backend().FingerUp(3, at);
    switch (c.then) {
        case Then::Undo:
            app.Tap("undo");
            break;
        case Then::NextFrame:
            app.Tap("frame.next");
            break;
        case Then::OtherTool:
            app.Tap(c.tool == kPencil ? "tool.1" : "tool.0");
            break;
    }
    app.Frames(6);
    return Drain(app);
}

class QuickTapTest : public ::testing::TestWithParam<QuickTapCase> {};

// A tap of 1, 2 or 3 frames at 60 fps, followed at once by undo, an arrow or a tool switch, ends
// as the same tap held past its confirmation (4 frames) does.
TEST_P(QuickTapTest, EndsAsATapHeldPastTheConfirmation) {
    const WorkState held = TapThen(GetParam(), 4);
    for (int frames = 1; frames <= 3; ++frames) {
        SCOPED_TRACE("tap of " + std::to_string(frames) + " frames");
        const WorkState quick = TapThen(GetParam(), frames);
        EXPECT_EQ(quick.pixels, held.pixels);
        EXPECT_EQ(quick.undoSteps, held.undoSteps);
        EXPECT_EQ(quick.currentImage, held.currentImage);
        EXPECT_EQ(quick.currentTool, held.currentTool);
        EXPECT_EQ(quick.previewShown, held.previewShown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, QuickTapTest,
    ::testing::Values(QuickTapCase{kPencil, Then::Undo}, QuickTapCase{kPencil, Then::NextFrame},
                      QuickTapCase{kPencil, Then::OtherTool}, QuickTapCase{kLine, Then::Undo},
                      QuickTapCase{kLine, Then::NextFrame}, QuickTapCase{kLine, Then::OtherTool},
                      QuickTapCase{kBox, Then::Undo}, QuickTapCase{kBox, Then::NextFrame},
                      QuickTapCase{kBox, Then::OtherTool}, QuickTapCase{kCircle, Then::Undo},
                      QuickTapCase{kCircle, Then::NextFrame},
                      QuickTapCase{kBucket, Then::NextFrame},
                      QuickTapCase{kDropper, Then::NextFrame}, QuickTapCase{kCopy, Then::NextFrame},
                      QuickTapCase{kCopy, Then::Undo}),
    Name);

// The held reference itself: undo takes back the tap and leaves the stroke before it.
TEST(QuickTapTest, UndoAfterAQuickLineTapTakesBackExactlyThatTap) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    app.Stroke({{1, 1}, {4, 1}});
    const std::vector<uint8_t> stroke = app.Layer().bytes();
    e.SetTool(kLine);
    Float2 at = app.PixelCenter({10, 10});
    app.backend().FingerDown(3, at);
    app.Frames(1);
    app.backend().FingerUp(3, at);
    app.Tap("undo");
    app.Frames(6);
    EXPECT_EQ(app.Layer().bytes(), stroke) << "the stroke stays, the tap is gone";
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(e.history().StrokesOn(e.images()[0]->layers[0].get()), 1u);
    app.Tap("undo");
    EXPECT_EQ(app.Layer().GetPixel(1, 1), kTransparent) << "the next undo takes the stroke";
}

// One finger draws while two more rest on the screen, so the stroke goes on; a fourth taps the
// arrow to a smaller frame. The stroke ends on its own frame: the next drags write nowhere.
TEST(MultiTouchTest, ThreeFingersThenAFrameChangeKeepTheStrokeOnItsFrame) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    auto small = std::make_shared<StoredImage>();
    small->InitializeBlank({4, 4});
    e.AddImage(small);
    e.SetImage(0);  // shows the arrows' new state
    const Float2 rest = app.Center("titlebar.name");

    app.backend().FingerDown(1, app.PixelCenter({14, 14}));
    app.Frames(4);
    app.backend().FingerMove(1, app.PixelCenter({15, 15}));
    app.Frames(1);
    app.backend().FingerDown(2, rest);
    app.backend().FingerDown(3, {rest.x + 40, rest.y});
    app.Frames(1);
    ASSERT_TRUE(e.touching) << "three fingers keep the stroke going";
    Float2 arrow = app.Center("frame.next");
    app.backend().FingerDown(4, arrow);
    app.Frames(2);
    app.backend().FingerUp(4, arrow);
    app.Frames(1);
    ASSERT_EQ(e.currentImage(), 1);
    for (Int2 p : {Int2{13, 15}, Int2{0, 15}, Int2{0, 0}, Int2{15, 0}}) {
        app.backend().FingerMove(1, app.PixelCenter(p));
        app.Frames(1);
    }
    app.backend().FingerUp(1, app.PixelCenter({15, 0}));
    app.backend().FingerUp(2, rest);
    app.backend().FingerUp(3, {rest.x + 40, rest.y});
    app.Frames(2);

    EXPECT_EQ(app.Layer(0).GetPixel(14, 14), kWhite);
    EXPECT_EQ(app.Layer(0).GetPixel(15, 15), kWhite);
    EXPECT_EQ(app.Layer(0).GetPixel(13, 15), kTransparent) << "nothing after the frame change";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(app.Layer(1).GetPixel(x, y), kTransparent) << x << "," << y;
    EXPECT_EQ(e.history().StrokesOn(small->layers[0].get()), 0u);
}

// A circle tapped at a far corner, then the arrow to a smaller frame at once: the release must
// not reach past the new frame's preview, and nothing is committed anywhere.
TEST(MultiTouchTest, CircleTapThenArrowToASmallerFrameWritesNothing) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    auto small = std::make_shared<StoredImage>();
    small->InitializeBlank({8, 8});
    e.AddImage(small);
    e.SetImage(0);  // shows the arrows' new state
    e.SetTool(kCircle);
    const std::vector<uint8_t> before = app.Layer(0).bytes();
    Float2 at = app.PixelCenter({15, 15});
    app.backend().FingerDown(1, at);
    app.Frames(1);
    app.backend().FingerUp(1, at);
    app.Tap("frame.next");
    app.Frames(6);
    ASSERT_EQ(e.currentImage(), 1);
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(app.Layer(0).bytes(), before);
    EXPECT_EQ(e.history().StrokesOn(e.images()[0]->layers[0].get()), 1u)
        << "the tap's step is on its frame";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(app.Layer(1).GetPixel(x, y), kTransparent) << x << "," << y;
    EXPECT_EQ(e.history().StrokesOn(small->layers[0].get()), 0u);
}

}  // namespace
}  // namespace bw
