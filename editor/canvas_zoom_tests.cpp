#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// The pixel a tap at the middle of the canvas square paints, on a blank layer; taken back after.
Int2 PixelAtTheMiddle(TestApp& app) {
    const Float2 middle = app.engine().root().PixelsFromUnits(units::kCanvasCenter);
    app.PressAt(middle, 4);
    app.Frames(2);
    Int2 found{-1, -1};
    PixelTexture& layer = app.Layer();
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (layer.GetPixel(x, y).a > 0) found = {x, y};
    app.Tap("undo");
    return found;
}

// A step zooms about the middle of the view: the frame's pixel there stays there, also with the
// canvas panned away from its place at rest.
TEST(CanvasZoomTest, AStepKeepsThePixelAtTheMiddleOfTheView) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    e.ZoomIn();
    e.MoveCanvas({-150, 95});
    e.UpdateCanvasBounds();
    const Int2 before = PixelAtTheMiddle(app);
    ASSERT_NE(before, Int2(8, 8)) << "the pan moved another pixel to the middle";
    for (int i = 0; i < 3; ++i) {
        e.ZoomIn();
        EXPECT_EQ(PixelAtTheMiddle(app), before) << "at " << e.zoomLevel();
    }
    e.ZoomOut();
    EXPECT_EQ(PixelAtTheMiddle(app), before);
    e.FitZoom();
    EXPECT_EQ(PixelAtTheMiddle(app), Int2(8, 8)) << "fitted, the canvas is at rest again";
}

// However the canvas zooms, it stops at 32 times the fit, or where one frame pixel covers a
// quarter of the canvas square when that is more.
TEST(CanvasZoomTest, PinchAndWheelStopAtTheBound) {
    TestApp app(AppOptions({1080, 2400}, false));
    app.Settle();
    PixelEditor& e = app.editor();
    EXPECT_EQ(e.MaxZoom(), 32.0f);
    const Float2 middle = app.engine().root().PixelsFromUnits(units::kCanvasCenter);
    for (int i = 0; i < 45; ++i) {
        app.backend().Wheel(middle, 1);
        app.Frames(1);
    }
    EXPECT_NEAR(e.zoomLevel(), 32.0f, 1e-3f) << "1.1 to the 45th would be 73 times";
    app.backend().Wheel(middle, -1);
    app.Frames(1);
    EXPECT_NEAR(e.zoomLevel(), 32.0f * 0.9f, 1e-3f) << "and back out by the wheel's own step";

    // A 256 × 256 frame: a pixel covers a quarter of the square at 128 times the fit.
    auto big = std::make_shared<StoredImage>();
    big->InitializeBlank({256, 256});
    e.AddImage(big);
    e.SetImage(1);
    EXPECT_EQ(e.MaxZoom(), 128.0f);
    for (int i = 0; i < 80; ++i) {
        app.backend().Wheel(middle, 1);
        app.Frames(1);
    }
    EXPECT_NEAR(e.zoomLevel(), 128.0f, 1e-2f);
}

}  // namespace
}  // namespace bw
