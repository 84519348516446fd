#include "ui/color_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "ui/hsv.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Drives the colour picker of a real editor through real input. Positions are given in the
// reference layout's units: x' from the left edge, y' from the canvas band's bottom edge.
class Picker {
public:
    explicit Picker(AppOptions o) : app(o), touch(o.touch) { app.Settle(); }

    ColorMenu& menu() { return *app.scene().colorMenu; }
    PixelEditor& editor() { return app.editor(); }

    void Open() {
        app.Tap("open.color");
        ASSERT_TRUE(menu().isOpen());
    }
    Float2 At(float x, float y) { return app.engine().root().PixelsFromUnits({x, y + 100}); }
    // One frame held at the point; the finger or button stays down.
    void Press(float x, float y) {
        Float2 p = At(x, y);
        if (touch) {
            if (down)
                app.backend().FingerMove(3, p);
            else
                app.backend().FingerDown(3, p);
        } else {
            app.backend().MouseMove(p);
            if (!down) app.backend().MouseDown(p);
        }
        down = true;
        last = p;
        app.Frames(1);
    }
    void Release() {
        if (touch)
            app.backend().FingerUp(3, last);
        else
            app.backend().MouseUp(last);
        down = false;
        app.Frames(1);
    }
    void Tap(const std::string& name) { app.Tap(name); }
    void Touch(float x, float y) {
        Press(x, y);
        Release();
    }

    TestApp app;
    bool touch;
    bool down = false;
    Float2 last;
};

std::string ModeName(bool touch) {
    return touch ? "touch" : "mouse";
}

// ---- Regions and snap zones ---------------------------------------------------------------------

enum class Marker { SquareX, SquareY, Trans, Hue };

struct RegionCase {
    float x, y;  // reference units
    Marker marker;
    int32_t expected;
};

int32_t MarkerValue(ColorMenu& m, Marker which) {
    switch (which) {
        case Marker::SquareX:
            return m.currentCoords.x;
        case Marker::SquareY:
            return m.currentCoords.y;
        case Marker::Trans:
            return m.currentTrans;
        case Marker::Hue:
            return m.currentHue;
    }
    return -1;
}

// Positions keep clear of the truncation's boundaries: pixels and units do not convert exactly.
const RegionCase kRegionCases[] = {
    // Square, across: 15-unit snap zones at both ends.
    {50.25f, 400.5f, Marker::SquareX, 0},
    {64.5f, 400.5f, Marker::SquareX, 0},
    {65.5f, 400.5f, Marker::SquareX, 15},
    {300.5f, 400.5f, Marker::SquareX, 250},
    {534.5f, 400.5f, Marker::SquareX, 484},
    {535.5f, 400.5f, Marker::SquareX, 499},
    {549.5f, 400.5f, Marker::SquareX, 499},
    // Square, up.
    {300.5f, 170.25f, Marker::SquareY, 0},
    {300.5f, 184.5f, Marker::SquareY, 0},
    {300.5f, 185.5f, Marker::SquareY, 15},
    {300.5f, 654.5f, Marker::SquareY, 484},
    {300.5f, 655.5f, Marker::SquareY, 499},
    {300.5f, 669.5f, Marker::SquareY, 499},
    // Transparency slider: the same 15-unit zones, anywhere in its 80-unit height.
    {64.5f, 50.25f, Marker::Trans, 0},
    {65.5f, 90.5f, Marker::Trans, 15},
    {400.5f, 129.5f, Marker::Trans, 350},
    {534.5f, 60.5f, Marker::Trans, 484},
    {535.5f, 100.5f, Marker::Trans, 499},
    // Hue slider: 10-unit zones.
    {590.25f, 179.5f, Marker::Hue, 0},
    {630.5f, 180.5f, Marker::Hue, 10},
    {669.5f, 420.5f, Marker::Hue, 250},
    {630.5f, 659.5f, Marker::Hue, 489},
    {630.5f, 660.5f, Marker::Hue, 499},
};

struct RegionParam {
    Int2 screen;
    bool touch;
};

void PrintTo(const RegionParam& p, std::ostream* os) {
    *os << p.screen.x << "x" << p.screen.y << (p.touch ? " touch" : " mouse");
}

class RegionTest : public ::testing::TestWithParam<RegionParam> {};

TEST_P(RegionTest, TouchesSetTheMarkerUnderThemWithSnapZones) {
    Picker p({GetParam().screen, GetParam().touch});
    p.Open();
    ColorMenu& m = p.menu();
    for (const RegionCase& c : kRegionCases) {
        p.Press(c.x, c.y);
        std::string where = "at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        EXPECT_EQ(MarkerValue(m, c.marker), c.expected) << where;
        // The markers sit at their values; the colour is the markers' colour.
        EXPECT_EQ(m.svDot->anchoredPosition, Float2(static_cast<float>(m.currentCoords.x),
                                                    static_cast<float>(m.currentCoords.y)))
            << where;
        EXPECT_EQ(m.hBar->anchoredPosition, Float2(40, static_cast<float>(m.currentHue))) << where;
        EXPECT_EQ(m.tBar->anchoredPosition, Float2(static_cast<float>(m.currentTrans), 40))
            << where;
        float h = static_cast<float>(m.currentHue) / static_cast<float>(m.hInc) /
                  static_cast<float>(m.hCount());
        float s = static_cast<float>(m.currentCoords.x) / static_cast<float>(m.svInc) /
                  static_cast<float>(m.svCount());
        float v = static_cast<float>(m.currentCoords.y) / static_cast<float>(m.svInc) /
                  static_cast<float>(m.svCount());
        float a = static_cast<float>(m.currentTrans) / static_cast<float>(m.hInc) /
                  static_cast<float>(m.hCount());
        Rgba rgb = HsvToRgb(h, s, v);
        EXPECT_EQ(m.currentColor, Rgba(rgb.r, rgb.g, rgb.b, a)) << where;
        EXPECT_EQ(m.addButton->color, m.currentColor) << where;
        p.Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RegionTest,
                         ::testing::Values(RegionParam{{1080, 2400}, false},
                                           RegionParam{{1080, 2400}, true},
                                           RegionParam{{1536, 2048}, true},
                                           RegionParam{{1536, 2048}, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.screen.x) + "x" +
                                    std::to_string(info.param.screen.y) + "_" +
                                    ModeName(info.param.touch);
                         });

class ModeTest : public ::testing::TestWithParam<bool> {};

TEST_P(ModeTest, TouchesOutsideTheRegionsChangeNothing) {
    Picker p({{1080, 2400}, GetParam()});
    p.Tap("swatch.3");
    p.Open();
    ColorMenu& m = p.menu();
    Rgba color = m.currentColor;
    Int2 coords = m.currentCoords;
    int32_t hue = m.currentHue, trans = m.currentTrans;
    uint64_t squareVersion = m.squareTexture()->appliedVersion();
    const Float2 outside[] = {
        {20, 400},       // left of the square
        {550.25f, 400},  // just right of the square
        {570, 400},      // between the square and the hue slider
        {589.5f, 300},   // just left of the hue slider
        {670.25f, 300},  // just right of it
        {705, 600},      // right of the hue slider
        {300, 150},      // between the transparency slider and the square
        {300, 130.25f},  // the transparency slider's top edge
        {300, 45},       // below the transparency slider
        {49.5f, 90},     // left of it
        {630, 160},      // under the hue slider, above the add button
        {300, 690},      // on the header, away from the close control
    };
    for (Float2 at : outside) {
        p.Press(at.x, at.y);
        std::string where = "at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
        EXPECT_EQ(m.currentColor, color) << where;
        EXPECT_EQ(m.currentCoords, coords) << where;
        EXPECT_EQ(m.currentHue, hue) << where;
        EXPECT_EQ(m.currentTrans, trans) << where;
        EXPECT_EQ(m.squareTexture()->appliedVersion(), squareVersion) << where;
        p.Release();
    }
    EXPECT_EQ(p.editor().colors()[3], Rgba(1, 0.4f, 0.44f, 1));
    EXPECT_EQ(p.editor().currentCol(), 3);
}

TEST_P(ModeTest, DraggingTheHueRedrawsTheSquareForThatHue) {
    Picker p({{1080, 2400}, GetParam()});
    p.Open();
    ColorMenu& m = p.menu();
    uint64_t before = m.squareTexture()->appliedVersion();
    // Hue 166 / 2 / 249 is a hair under 1/3: green.
    p.Press(630, 170 + 166.5f);
    EXPECT_EQ(m.currentHue, 166);
    EXPECT_GT(m.squareTexture()->appliedVersion(), before);
    PixelTexture& sq = *m.squareTexture();
    int32_t top = m.svCount();
    auto bytes = [&](int x, int y) {
        Rgba c = sq.GetPixel(x, y);
        return std::array<int, 4>{PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g),
                                  PixelTexture::ToByte(c.b), PixelTexture::ToByte(c.a)};
    };
    EXPECT_EQ(bytes(top, top), (std::array<int, 4>{0, 255, 0, 255})) << "full saturation and value";
    EXPECT_EQ(bytes(0, top), (std::array<int, 4>{255, 255, 255, 255})) << "no saturation: white";
    EXPECT_EQ(bytes(top, 0), (std::array<int, 4>{0, 0, 0, 255})) << "no value: black";
    // Dragging on up the slider keeps redrawing.
    uint64_t mid = sq.appliedVersion();
    p.Press(630, 170 + 332.5f);  // two thirds: blue
    EXPECT_GT(sq.appliedVersion(), mid);
    EXPECT_EQ(bytes(top, top), (std::array<int, 4>{0, 0, 255, 255}));
    p.Release();
    // A move on the square does not redraw it.
    uint64_t settled = sq.appliedVersion();
    p.Touch(300, 400);
    EXPECT_EQ(sq.appliedVersion(), settled);
}

TEST_P(ModeTest, ANewColourGoesToSwatchZeroAndIsSelected) {
    Picker p({{1080, 2400}, GetParam()});
    PixelEditor& e = p.editor();
    auto before = e.colors();
    p.Open();
    ColorMenu& m = p.menu();
    p.Touch(630, 170 + 83.5f);  // hue 83: orange-yellow
    p.Touch(50 + 300.5f, 170 + 400.5f);
    p.Touch(50 + 250.5f, 90);  // half transparent
    Rgba composed = m.currentColor;
    EXPECT_NEAR(composed.a, 250.0f / 2 / 249, 1e-6f);
    p.app.Tap("color.add");
    EXPECT_TRUE(m.isOpen()) << "the menu stays open";
    EXPECT_EQ(e.colors()[0], composed);
    EXPECT_EQ(e.colorButtons[0]->color, composed);
    for (int i = 1; i < 18; ++i)
        EXPECT_EQ(e.colors()[i], before[i - 1]) << "swatch " << i;
    EXPECT_EQ(e.colors()[18], kBlack);
    EXPECT_EQ(e.colors()[19], kTransparent);
    EXPECT_EQ(e.currentCol(), 0);
    EXPECT_EQ(e.CurrentColor(), composed);
}

TEST_P(ModeTest, AColourAlreadyOnThePaletteSelectsItsSwatch) {
    Picker p({{1080, 2400}, GetParam()});
    PixelEditor& e = p.editor();
    auto before = e.colors();
    p.Open();
    ColorMenu& m = p.menu();
    // Within 0.01 of swatch 9's cyan on every channel.
    m.currentColor = {0.009f, 0.995f, 0.992f, 1};
    p.app.Tap("color.add");
    EXPECT_EQ(e.currentCol(), 9);
    EXPECT_EQ(e.colors(), before) << "nothing added";
    // Opened on swatch 9, then swatch 2 tapped: the picker takes up swatch 2's colour, so add
    // finds it on the palette again and keeps swatch 2 selected.
    p.app.Tap("color.close");
    p.Open();
    EXPECT_EQ(m.currentColor, e.colors()[9]);
    p.Tap("swatch.2");
    EXPECT_EQ(e.currentCol(), 2);
    EXPECT_EQ(m.currentColor, e.colors()[2]);
    p.app.Tap("color.add");
    EXPECT_EQ(e.currentCol(), 2);
    EXPECT_EQ(e.colors(), before);
}

// A swatch tapped while the picker is open becomes the colour it edits: the markers, the add
// button and the composed colour are what opening the picker on that swatch gives.
TEST_P(ModeTest, FollowsASwatchTappedWhileOpen) {
    Picker p({{1080, 2400}, GetParam()});
    PixelEditor& e = p.editor();
    p.Open();
    ColorMenu& m = p.menu();
    p.Touch(300, 400);
    ASSERT_NE(m.currentColor, e.CurrentColor()) << "composed a colour of its own";
    p.Tap("swatch.3");
    EXPECT_EQ(e.currentCol(), 3);
    EXPECT_EQ(m.currentColor, e.colors()[3]);
    EXPECT_EQ(m.addButton->color, e.colors()[3]);
    const Int2 coords = m.currentCoords;
    const int32_t hue = m.currentHue, trans = m.currentTrans;
    p.app.Tap("color.close");
    p.Open();
    EXPECT_EQ(m.currentCoords, coords);
    EXPECT_EQ(m.currentHue, hue);
    EXPECT_EQ(m.currentTrans, trans);
    // Adding keeps what the user composed where the user put it.
    p.Touch(100, 250);
    const Int2 placed = m.currentCoords;
    p.app.Tap("color.add");
    EXPECT_EQ(e.currentCol(), 0);
    EXPECT_EQ(m.currentCoords, placed);
    EXPECT_EQ(m.currentColor, e.colors()[0]);
}

// The menus that delay canvas input hand the delay to whatever comes after them; going from one
// of them straight to the picker must still select the added colour (and a found one).
TEST_P(ModeTest, AddingAfterADelayingMenuSelectsTheColour) {
    for (const char* before : {"open.new", "open.save", "open.files"}) {
        SCOPED_TRACE(before);
        Picker p({{1080, 2400}, GetParam()});
        PixelEditor& e = p.editor();
        p.app.Tap(before);
        p.Open();
        ASSERT_GT(e.tapDelay, 0) << "the delay waits for the canvas to be uncovered";
        p.Touch(630, 170 + 300.5f);
        p.Touch(50 + 450.5f, 170 + 450.5f);
        Rgba composed = p.menu().currentColor;
        p.app.Tap("color.add");
        EXPECT_EQ(e.colors()[0], composed);
        EXPECT_EQ(e.currentCol(), 0);
        EXPECT_EQ(e.CurrentColor(), composed) << "the next stroke paints the added colour";
        p.menu().currentColor = e.colors()[9];
        p.app.Tap("color.add");
        EXPECT_EQ(e.currentCol(), 9) << "a colour already there is selected";
    }
}

TEST_P(ModeTest, ClosingWithoutAddingLeavesThePaletteAlone) {
    Picker p({{1080, 2400}, GetParam()});
    PixelEditor& e = p.editor();
    auto before = e.colors();
    EXPECT_FALSE(e.covered);
    p.Open();
    EXPECT_TRUE(e.covered);
    p.Touch(630, 400);
    p.Touch(300, 300);
    p.Touch(300, 90);
    EXPECT_NE(p.menu().currentColor, e.CurrentColor());
    p.app.Tap("color.close");
    EXPECT_FALSE(p.menu().isOpen());
    EXPECT_FALSE(e.covered);
    EXPECT_EQ(e.colors(), before);
    EXPECT_EQ(e.currentCol(), 17);
    // The next opening starts again from the selected colour.
    p.Open();
    EXPECT_EQ(p.menu().currentColor, e.colors()[17]);
    // The menu button closes it too.
    p.app.Tap("open.color");
    EXPECT_FALSE(p.menu().isOpen());
    EXPECT_FALSE(e.covered);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::Values(false, true),
                         [](const auto& info) { return ModeName(info.param); });

// ---- Opening
// -------------------------------------------------------------------------------------

struct OpenCase {
    int swatch;
    int32_t hue;
    Int2 coords;
    int32_t trans;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << "swatch " << c.swatch;
}

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTest, MarkersComeFromTheSelectedColourWhichIsKeptExactly) {
    const OpenCase& c = GetParam();
    Picker p({{1080, 2400}, true});
    p.Tap("swatch." + std::to_string(c.swatch));
    p.Open();
    ColorMenu& m = p.menu();
    EXPECT_EQ(m.currentHue, c.hue);
    EXPECT_EQ(m.currentCoords, c.coords);
    EXPECT_EQ(m.currentTrans, c.trans);
    EXPECT_EQ(m.hBar->anchoredPosition, Float2(40, static_cast<float>(c.hue)));
    EXPECT_EQ(m.svDot->anchoredPosition,
              Float2(static_cast<float>(c.coords.x), static_cast<float>(c.coords.y)));
    EXPECT_EQ(m.tBar->anchoredPosition, Float2(static_cast<float>(c.trans), 40));
    // Not rebuilt from the truncated markers.
    EXPECT_EQ(m.currentColor, p.editor().colors()[c.swatch]);
    EXPECT_EQ(m.addButton->color, p.editor().colors()[c.swatch]);
    // Still so the second time, when the textures already exist.
    p.app.Tap("color.close");
    p.Open();
    EXPECT_EQ(m.currentColor, p.editor().colors()[c.swatch]);
    EXPECT_EQ(m.currentCoords, c.coords);
}

// hInc 2 and svInc 4: markers are trunc(value × 249 × 2) and trunc(value × 124 × 4).
INSTANTIATE_TEST_SUITE_P(
    Swatches, OpenTest,
    ::testing::Values(OpenCase{6, 0, {0, 243}, 498},     // grey 0.49: hue 0, left edge
                      OpenCase{18, 0, {0, 0}, 498},      // black: the bottom-left corner
                      OpenCase{19, 0, {0, 0}, 0},        // transparent: opacity 0 too
                      OpenCase{17, 0, {0, 496}, 498},    // white: top of the left edge
                      OpenCase{16, 0, {496, 496}, 498},  // red
                      OpenCase{9, 249, {496, 496}, 498}  // cyan: hue one half
                      ),
    [](const auto& info) { return "swatch" + std::to_string(info.param.swatch); });

// ---- Scene placement
// -----------------------------------------------------------------------------

TEST(ColorMenuSceneTest, ViewsCoverTheRegionsAndMarkersMeasureFromTheirCorners) {
    for (Int2 screen : {Int2{1080, 2400}, Int2{1536, 2048}}) {
        Picker p({screen, false});
        p.Open();
        ColorMenu& m = p.menu();
        auto rect = [](Widget* w) { return w->screenRect(); };
        auto expectRect = [&](Widget* w, Float2 min, Float2 max) {
            Rect r = rect(w);
            EXPECT_NEAR(r.min.x, min.x, 1e-3f) << w->name();
            EXPECT_NEAR(r.min.y, min.y + 100, 1e-3f) << w->name();
            EXPECT_NEAR(r.max.x, max.x, 1e-3f) << w->name();
            EXPECT_NEAR(r.max.y, max.y + 100, 1e-3f) << w->name();
        };
        expectRect(m.svPallete, {50, 170}, {550, 670});
        expectRect(m.tSlider, {50, 50}, {550, 130});
        expectRect(m.hSlider, {590, 170}, {670, 670});
        p.Touch(300.5f, 420.5f);
        p.Touch(630, 300.5f);
        p.Touch(400.5f, 90);
        Float2 dot = rect(m.svDot).center(), hue = rect(m.hBar).center(),
               trans = rect(m.tBar).center();
        EXPECT_NEAR(dot.x, 50 + 250, 1e-3f);
        EXPECT_NEAR(dot.y, 100 + 170 + 250, 1e-3f);
        EXPECT_NEAR(hue.x, 590 + 40, 1e-3f);
        EXPECT_NEAR(hue.y, 100 + 170 + 130, 1e-3f);
        EXPECT_NEAR(trans.x, 50 + 350, 1e-3f);
        EXPECT_NEAR(trans.y, 100 + 50 + 40, 1e-3f);
        // The views show the menu's textures; the add button and close control are named.
        EXPECT_EQ(m.svPallete->texture, m.squareTexture());
        EXPECT_EQ(m.hSlider->texture, m.hueTexture());
        EXPECT_EQ(m.tSlider->texture, m.transTexture());
        EXPECT_NE(p.app.Find("color.add"), nullptr);
        EXPECT_NE(p.app.Find("color.close"), nullptr);
    }
}

TEST(ColorMenuSceneTest, TexturesFollowTheIncrements) {
    Picker p({{1080, 2400}, false});
    p.Open();
    ColorMenu& m = p.menu();
    ASSERT_EQ(m.hInc, 2);
    ASSERT_EQ(m.svInc, 4);
    EXPECT_EQ(m.hCount(), 249);
    EXPECT_EQ(m.svCount(), 124);
    EXPECT_EQ(m.squareTexture()->size(), Int2(125, 125));
    EXPECT_EQ(m.hueTexture()->size(), Int2(80, 250));
    EXPECT_EQ(m.transTexture()->size(), Int2(250, 80));
    const PixelTexture& hue = *m.hueTexture();
    const PixelTexture& trans = *m.transTexture();
    for (int k : {0, 41, 79}) {
        // Red at both ends of the hue strip, green a third of the way up, all columns alike.
        EXPECT_EQ(hue.GetPixel(k, 0), Rgba(1, 0, 0, 1)) << k;
        EXPECT_EQ(hue.GetPixel(k, 249), Rgba(1, 0, 0, 1)) << k;
        EXPECT_EQ(hue.GetPixel(k, 83), hue.GetPixel(0, 83)) << k;
        // Opacity grows to the right, white throughout.
        EXPECT_EQ(trans.GetPixel(0, k), Rgba(1, 1, 1, 0)) << k;
        EXPECT_EQ(trans.GetPixel(249, k), Rgba(1, 1, 1, 1)) << k;
    }
    Rgba third = hue.GetPixel(0, 83);
    EXPECT_LT(third.r, 0.02f);
    EXPECT_EQ(third.g, 1.0f);
    EXPECT_EQ(third.b, 0.0f);
    EXPECT_NEAR(trans.GetPixel(125, 0).a, 125.0f / 249, 1.0f / 255);
}

TEST(ColorMenuTest, OutOfRangeIncrementsAreCorrectedNotDividedBy) {
    TestApp app;
    ColorMenu& m = *app.scene().colorMenu;
    m.hInc = 0;
    m.svInc = 600;
    m.Initialize();
    EXPECT_EQ(m.hInc, 1);
    EXPECT_EQ(m.svInc, 250);
    EXPECT_EQ(m.hCount(), 499);
    EXPECT_EQ(m.svCount(), 1);
    EXPECT_EQ(m.squareTexture()->size(), Int2(2, 2));
}

}  // namespace
}  // namespace bw
