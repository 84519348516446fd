// The drawing aids in the whole editor, through real input: the symmetry button and the handle
// that drags the axes, mirrored strokes as one step, the bucket's replace in every frame as one
// step, and the aids kept as the tools' settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"
#include "tools/tool_options.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;
using Mode = Session::Symmetry::Mode;

constexpr Rgba kWhiteOpaque{1, 1, 1, 1};

// The editor's tool of that name.
int ToolIndex(const PixelEditor& e, const std::string& name) {
    for (size_t i = 0; i < e.tools.size(); ++i)
        if (e.tools[i]->toolName == name) return static_cast<int>(i);
    ADD_FAILURE() << "no " << name;
    return 0;
}

// The setting of `tool` named by `control`.
size_t SettingOf(const PixelEditor& e, int tool, std::string_view control) {
    const auto& settings = e.tools[static_cast<size_t>(tool)]->settings;
    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i].control == control) return i;
    ADD_FAILURE() << "no " << control;
    return 0;
}

std::vector<Int2> Painted(const PixelTexture& tex) {
    std::vector<Int2> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (tex.GetPixel(x, y).a > 0) out.push_back({x, y});
    return out;
}

class DrawingAidsTest : public ::testing::TestWithParam<bool> {
protected:
    DrawingAidsTest() : app(AppOptions({1080, 2400}, GetParam())) { app.Settle(); }
    PixelEditor& e() { return app.editor(); }
    TestApp app;
};

TEST_P(DrawingAidsTest, TheSymmetryButtonCyclesTheAxesFromTheFramesMiddle) {
    Widget* marker = app.Find("symmetry.marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(e().session().symmetry().mode, Mode::Off);
    EXPECT_FALSE(marker->activeInHierarchy());
    EXPECT_FALSE(app.Find("symmetry.axis")->activeInHierarchy());
    const Mode cycle[] = {Mode::Vertical, Mode::Horizontal, Mode::Both, Mode::Off, Mode::Vertical};
    for (Mode want : cycle) {
        app.Tap("symmetry");
        const Session::Symmetry& s = e().session().symmetry();
        EXPECT_EQ(s.mode, want);
        EXPECT_EQ(marker->activeInHierarchy(), want != Mode::Off);
        EXPECT_EQ(app.Find("canvas.symmetry.x")->activeInHierarchy(), s.vertical());
        EXPECT_EQ(app.Find("canvas.symmetry.y")->activeInHierarchy(), s.horizontal());
        EXPECT_EQ(app.Find("symmetry.axis")->activeInHierarchy(), want != Mode::Off);
        if (want != Mode::Off) {
            EXPECT_EQ(s.x2, 16);
            EXPECT_EQ(s.y2, 16);
        }
    }
    // The vertical axis's line runs down the canvas's middle.
    const Rect line = app.Find("canvas.symmetry.x")->screenRect();
    EXPECT_NEAR(line.center().x, units::kCanvasHalf, 0.01f);
    EXPECT_NEAR(line.height(), units::kCanvasSide, 0.01f);
    EXPECT_EQ(e().history().undoCount(), 0u) << "the axes are no step of the work";
}

TEST_P(DrawingAidsTest, TheHandleDragsTheAxesByHalfPixelsAndDrawsNothing) {
    app.Tap("symmetry");
    app.Tap("symmetry");
    app.Tap("symmetry");  // both
    ASSERT_EQ(e().session().symmetry().mode, Mode::Both);
    const Float2 grip = app.Center("symmetry.axis");
    // 45 units, 67.5 screen pixels, to a frame pixel of the 16 × 16 frame.
    const float pixel = 67.5f;
    auto& b = app.backend();
    const bool touch = GetParam();
    auto move = [&](Float2 at) {
        if (touch)
            b.FingerMove(3, at);
        else
            b.MouseMove(at);
        app.Frames(1);
    };
    if (touch) {
        b.FingerDown(3, grip);
    } else {
        b.MouseMove(grip);
        b.MouseDown(grip);
    }
    app.Frames(5);
    // Right by one and a half pixels and down by a little over one: the half pixel nearest.
    move({grip.x + pixel * 1.5f, grip.y - pixel * 1.1f});
    EXPECT_EQ(e().session().symmetry().x2, 19);
    EXPECT_EQ(e().session().symmetry().y2, 14);
    // Far past the frame's edges: held at the edges.
    move({grip.x + pixel * 40, grip.y - pixel * 12});
    EXPECT_EQ(e().session().symmetry().x2, 32);
    EXPECT_EQ(e().session().symmetry().y2, 0);
    move({grip.x - pixel * 0.26f, grip.y});
    if (touch)
        b.FingerUp(3, {grip.x - pixel * 0.26f, grip.y});
    else
        b.MouseUp({grip.x - pixel * 0.26f, grip.y});
    app.Frames(2);
    EXPECT_EQ(e().session().symmetry().x2, 15);
    EXPECT_EQ(e().session().symmetry().y2, 16);
    EXPECT_TRUE(Painted(app.Layer()).empty()) << "the handle draws nothing";
    EXPECT_EQ(e().history().undoCount(), 0u);
    // The line follows the axis: seven and a half pixels from the frame's left edge.
    EXPECT_NEAR(app.Find("canvas.symmetry.x")->screenRect().center().x, 7.5f * 45, 0.01f);
}

TEST_P(DrawingAidsTest, AMirroredStrokeIsOneStepAndEqualsItsImages) {
    app.Tap("symmetry");
    app.Tap("symmetry");
    app.Tap("symmetry");  // both, through the middle of the 16 × 16 frame
    app.Stroke({{1, 2}, {2, 3}, {3, 3}, {4, 5}});
    const std::vector<Int2> painted = Painted(app.Layer());
    ASSERT_FALSE(painted.empty());
    for (Int2 p : painted) {
        EXPECT_TRUE(app.Layer().GetPixel(15 - p.x, p.y).a > 0);
        EXPECT_TRUE(app.Layer().GetPixel(p.x, 15 - p.y).a > 0);
        EXPECT_TRUE(app.Layer().GetPixel(15 - p.x, 15 - p.y).a > 0);
    }
    EXPECT_EQ(painted.size() % 4, 0u);
    EXPECT_EQ(e().history().undoCount(), 1u);
    e().Undo();
    EXPECT_TRUE(Painted(app.Layer()).empty()) << "one undo takes back every image";
}

TEST_P(DrawingAidsTest, TheAxesGoBackToTheMiddleOfAFrameOfAnotherSize) {
    app.Tap("symmetry");
    e().MoveSymmetryAxes(e().session().symmetry(), 5, 0);
    ASSERT_EQ(e().session().symmetry().x2, 21);
    auto wide = std::make_shared<StoredImage>();
    wide->InitializeBlank({9, 4});
    e().AddImage(wide);
    e().SetImage(1);
    app.Frames(2);
    EXPECT_EQ(e().session().symmetry().x2, 9);
    EXPECT_EQ(e().session().symmetry().y2, 4);
    EXPECT_EQ(e().Symmetry(), (SymmetryAxes{true, false, 9, 4}));
}

TEST_P(DrawingAidsTest, ReplaceInEveryFrameIsOneStepOfTheWholeWork) {
    PixelEditor& ed = e();
    const int bucket = ToolIndex(ed, "Bucket");
    // Three frames with white pixels here and there, and one of another colour.
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_shared<StoredImage>();
        f->InitializeBlank({16, 16});
        ed.AddImage(f);
    }
    for (int f = 0; f < 3; ++f) {
        PixelTexture& t = *ed.images()[static_cast<size_t>(f)]->layers[0]->tex;
        for (int k = 0; k <= f; ++k)
            t.SetPixel(2 + 3 * k, 1 + f, kWhiteOpaque);
        t.SetPixel(9, 9, {0, 0, 1, 1});
        t.Apply();
    }
    std::vector<std::vector<uint8_t>> before;
    for (const ImagePtr& f : ed.images())
        before.push_back(f->layers[0]->tex->bytes());
    ed.SetImage(1);
    ed.SetTool(bucket);
    ed.SetToolValue(bucket, SettingOf(ed, bucket, option::kReplace), 2);
    ed.SelectColor(16);  // red
    const size_t steps = ed.history().undoCount();
    app.PressAt(app.PixelCenter({2, 2}));
    app.Frames(4);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const PixelTexture& t = *ed.images()[static_cast<size_t>(f)]->layers[0]->tex;
        for (int k = 0; k <= f; ++k)
            EXPECT_EQ(t.GetPixel(2 + 3 * k, 1 + f), Rgba(1, 0, 0, 1));
        EXPECT_EQ(t.GetPixel(9, 9), Rgba(0, 0, 1, 1)) << "another colour stays";
        EXPECT_EQ(t.GetPixel(0, 0), kTransparent);
    }
    EXPECT_EQ(ed.history().undoCount(), steps + 1);
    // Taken back from another frame than it was made on: it concerns every frame's layer.
    ed.SetImage(2);
    ed.Undo();
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(ed.images()[static_cast<size_t>(f)]->layers[0]->tex->bytes(),
                  before[static_cast<size_t>(f)])
            << f;
    EXPECT_EQ(ed.currentImage(), 1) << "undo shows the frame the fill was made on";
    ed.Redo();
    EXPECT_EQ(ed.images()[0]->layers[0]->tex->GetPixel(2, 1), Rgba(1, 0, 0, 1));
    EXPECT_FALSE(ed.CanRedo());
}

TEST_P(DrawingAidsTest, TheBucketTheBoxAndTheCircleOpenTheirAidsOnAHold) {
    for (const char* name : {"Bucket", "Box", "Circle", "Pencil", "Eraser"}) {
        SCOPED_TRACE(name);
        const int t = ToolIndex(e(), name);
        app.Hold("tool." + std::to_string(t), 30);
        ASSERT_TRUE(app.scene().toolSettingMenu->isOpen());
        EXPECT_EQ(e().settingsTool(), t);
        // Each aid of the tool shows as its button, and only those.
        for (const PixelTool* tool : e().tools)
            for (const ToolSetting& s : tool->settings) {
                if (s.control.empty()) continue;
                bool mine = false;
                for (const ToolSetting& m : e().tools[static_cast<size_t>(t)]->settings)
                    mine = mine || m.control == s.control;
                EXPECT_EQ(app.Find(s.control)->activeInHierarchy(), mine) << s.control;
            }
        app.Tap("settings.close");
        app.Frames(12);
    }
}

TEST_P(DrawingAidsTest, ATapOnAnAidGoesToItsNextChoiceAndTheSessionKeepsIt) {
    PixelEditor& ed = e();
    app.Hold("tool.0", 30);
    ASSERT_TRUE(app.scene().toolSettingMenu->isOpen());
    const size_t dither = SettingOf(ed, 0, option::kDither);
    const float cycle[] = {1, 2, 3, 0, 1};
    for (float want : cycle) {
        app.Tap("settings.dither");
        EXPECT_EQ(ed.tools[0]->currentValues[dither], want);
        EXPECT_EQ(ed.session().toolValues().at("pencil")[dither], want);
    }
    // The size slider still feeds the size, not an aid.
    app.Frames(3);
    EXPECT_EQ(ed.tools[0]->currentValues[0], 0);
    EXPECT_EQ(ed.tools[0]->currentValues[dither], 1);
    app.Tap("settings.close");
    app.Frames(12);
    // The aid is on for the next stroke: a half-covered row.
    app.Stroke({{0, 4}, {7, 4}});
    const std::vector<Int2> painted = Painted(app.Layer());
    ASSERT_EQ(painted.size(), 4u);
    for (Int2 p : painted)
        EXPECT_EQ((p.x + p.y) % 2, 0) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawingAidsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "touch" : "mouse"; });

}  // namespace
}  // namespace bw
