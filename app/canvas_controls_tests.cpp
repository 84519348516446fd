/*
 * Drives the zoom controls through the whole test app and compares three things: the editor's zoom
 * level, the canvas position and the text on the readout. The button test runs once per screen in
 * the list, tapping up to the limit, back to the fit and then resetting from a zoomed state. The
 * other tests check the readout after a two-finger pinch and the rounding of ZoomText by itself.
 */
#include "app/canvas_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Reads the label that is the button's first child. A missing button or one without children gives
// an empty string, so the comparison fails instead of crashing.
std::string Readout(TestApp& app) {
    auto* level = dynamic_cast<Button*>(app.Find("zoom.level"));
    if (!level || level->children().empty()) return {};
    return static_cast<Label*>(level->children().front().get())->text;
}

// The steps of the zoom buttons on the screens with and without a density, where the buttons
// sit in free room, in the bar or in a row of their own.
struct ZoomScreen {
    Int2 screen;
    float density;
};

class ZoomButtonsTest : public ::testing::TestWithParam<ZoomScreen> {};

TEST_P(ZoomButtonsTest, StepThroughTheFitsMultiplesAndTheReadoutSaysSo) {
    AppOptions o(GetParam().screen, true);
    o.density = GetParam().density;
    TestApp app(o);
    app.Settle();
    PixelEditor& e = app.editor();
    // On some layouts the steps are built but hidden until the sheet is opened, and a tap needs
    // them showing.
    if (!app.Find("zoom.in")->activeInHierarchy()) {
        ASSERT_NE(app.engine().root().Find("open.more"), nullptr) << "behind the sheet then";
        app.Tap("open.more");
    }
    EXPECT_EQ(Readout(app), "100 %");
    // Each tap doubles the scale. The repeated 32 is a tap at the upper limit, which must change
    // nothing; the repeated 1 on the way out does the same at the fit.
    const std::vector<std::pair<float, std::string>> in = {
        {2, "200 %"}, {4, "400 %"}, {8, "800 %"}, {16, "1600 %"}, {32, "3200 %"}, {32, "3200 %"}};
    for (const auto& [scale, text] : in) {
        app.Tap("zoom.in");
        EXPECT_EQ(e.zoomLevel(), scale);
        EXPECT_EQ(Readout(app), text);
    }
    for (float scale : {16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 1.0f}) {
        app.Tap("zoom.out");
        EXPECT_EQ(e.zoomLevel(), scale);
    }
    EXPECT_EQ(e.canvasBack->anchoredPosition, Float2(0, 0)) << "at the fit the canvas is at rest";
    // Moves away from the fit again, 1 to 2 to 4 to 8, so that the tap on the readout has
    // something to reset.
    app.Tap("zoom.in");
    app.Tap("zoom.in");
    app.Tap("zoom.in");
    EXPECT_EQ(e.zoomLevel(), 8.0f) << "three taps reach 8 times the fit";
    EXPECT_EQ(e.session().view().scale, 8.0f) << "the view is the session's";
    app.Tap("zoom.level");
    EXPECT_EQ(e.zoomLevel(), 1.0f);
    EXPECT_EQ(e.canvasBack->anchoredPosition, Float2(0, 0));
    EXPECT_EQ(Readout(app), "100 %");
}

INSTANTIATE_TEST_SUITE_P(Screens, ZoomButtonsTest,
                         ::testing::Values(ZoomScreen{{1080, 2400}, 0}, ZoomScreen{{720, 1280}, 0},
                                           ZoomScreen{{1536, 2048}, 0}, ZoomScreen{{480, 800}, 0},
                                           ZoomScreen{{1080, 2400}, 2.625f},
                                           ZoomScreen{{720, 1280}, 2},
                                           ZoomScreen{{1600, 2560}, 2}));

// The pinch keeps its own rule; the readout follows it.
TEST(CanvasZoomTest, TheReadoutFollowsThePinch) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    const Float2 a = app.PixelCenter({4, 8}), b = app.PixelCenter({10, 8});
    app.backend().FingerDown(0, a);
    app.backend().FingerDown(1, b);
    // Lets the app see both fingers at their starting distance before one of them moves.
    app.Frames(2);
    app.backend().FingerMove(1, {b.x + 300, b.y});
    app.Frames(2);
    app.backend().FingerUp(0, a);
    app.backend().FingerUp(1, {b.x + 300, b.y});
    app.Frames(2);
    // The fingers end 300 further apart, and the expected zoom adds 300 / 720 to the starting 1:
    // about 1.4167, between the buttons' steps and shown as 142 %.
    EXPECT_NEAR(e.zoomLevel(), 1 + 300 / 720.0f, 1e-4f);
    EXPECT_EQ(Readout(app), ZoomText(e.zoomLevel()));
    EXPECT_EQ(Readout(app), "142 %");
}

TEST(CanvasZoomTest, TheReadoutRoundsToWholePercent) {
    EXPECT_EQ(ZoomText(1), "100 %");
    EXPECT_EQ(ZoomText(1.2345f), "123 %");
    EXPECT_EQ(ZoomText(1.2355f), "124 %");
    EXPECT_EQ(ZoomText(32), "3200 %");
    EXPECT_EQ(ZoomText(1.5f / 1.1f), "136 %");
}

}  // namespace
}  // namespace bw
