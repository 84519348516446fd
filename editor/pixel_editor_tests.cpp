/*
 * Drives a PixelEditor inside a TestApp and checks which layout it picks for a screen, how menus
 * cover the canvas, how the tap delay holds input back, and how tools and colours are chosen.
 * Every test builds its own app, so no state passes between tests. Input goes in as key, mouse or
 * finger events or as direct editor calls, frames are then run where the effect needs them, and
 * the editor's public fields are read back. Tests that touch the canvas first call Settle or count
 * the start-up frames themselves.
 */
#include "editor/pixel_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "app/test_app.h"
#include "platform/event_system.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "tools/pixel_tool.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/menu.h"
#include "ui/new_image_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Climbs the parent chain starting at the widget itself, so a widget counts as inside itself. A
// null widget, or a null ancestor, gives false because the loop ends before null is ever compared.
bool IsInside(const Widget* w, const Widget* ancestor) {
    for (; w; w = w->parent())
        if (w == ancestor) return true;
    return false;
}

// A screen in pixels and the outcome expected for it; small means the tablet controls are scaled
// to 0.7. The rows below fill the three flags by position, so reordering these fields would change
// what the rows mean.
struct LayoutCase {
    Int2 screen;
    bool tablet;
    bool hideAds;
    bool small;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The three thresholds are strict: exactly 1.72, 1.54 and 1.36 keep the larger choice.
TEST_P(LayoutTest, ChoosesLayoutBannerAndScaleByAspect) {
    const LayoutCase& c = GetParam();
    // Only the screen size is passed, so the shape decides, taken as height over width: 1719 /
    // 1000 = 1.719 is just under 1.72 and gives the tablet layout, while 1720 / 1000 keeps the
    // phone.
    TestApp app(AppOptions(c.screen));
    PixelEditor& e = app.editor();
    EXPECT_EQ(e.phoneControls.root->active(), !c.tablet);
    EXPECT_EQ(e.tabletControls.root->active(), c.tablet);
    // The controls in use are those of the chosen layout, every one of them.
    Widget* layout = c.tablet ? e.tabletControls.root : e.phoneControls.root;
    // Button i belongs to tool i. The sizes are asserted first because the loop indexes both lists
    // with the same counter.
    const std::vector<Button*>& buttons = e.controls.toolButtons;
    ASSERT_EQ(buttons.size(), e.tools.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The selection tools sit in the selection bar over the canvas, shown while selecting.
        const bool row = !e.tools[i]->selects();
        EXPECT_TRUE(IsInside(buttons[i], row ? layout : e.canvasControls)) << "tool " << i;
        EXPECT_EQ(buttons[i]->activeInHierarchy(), row) << "tool " << i;
    }
    // The casts give the braced list one element type, which the range-for needs to deduce it.
    for (Widget* w : {static_cast<Widget*>(e.controls.leftArrow),
                      static_cast<Widget*>(e.controls.rightArrow), e.controls.toolMarker}) {
        EXPECT_TRUE(IsInside(w, layout)) << w->name();
        EXPECT_TRUE(w->activeInHierarchy()) << w->name();
    }
    EXPECT_EQ(e.hideAds, c.hideAds);
    // Checked for phone screens too, where the tablet controls are inactive but must still have
    // scale 1.
    EXPECT_EQ(e.tabletControls.root->localScale.x, c.small ? 0.7f : 1.0f);
}

// Each threshold is tried at its exact ratio and again with the height one pixel less, so a change
// from a strict to a non-strict comparison fails a row.
INSTANTIATE_TEST_SUITE_P(
    Aspects, LayoutTest,
    ::testing::Values(LayoutCase{{1080, 2400}, false, false, false},  // 2.22
                      LayoutCase{{1000, 1720}, false, false, false},  // exactly 1.72
                      LayoutCase{{1000, 1719}, true, false, false},
                      LayoutCase{{1600, 2560}, true, false, false},  // 1.6
                      LayoutCase{{1000, 1540}, true, false, false},  // exactly 1.54
                      LayoutCase{{1000, 1539}, true, true, false},
                      LayoutCase{{1000, 1360}, true, true, false},  // exactly 1.36
                      LayoutCase{{1000, 1359}, true, true, true},
                      LayoutCase{{1536, 2048}, true, true, true}));  // 1.33

// Density is in screen pixels per dp, so 1440 pixels at 2.0 are 720 dp. A density of 0 stands for
// none given, and the shape alone decides.
struct DensityCase {
    Int2 screen;
    float density;
    bool tablet;
    bool hideAds;
};

class DensityLayoutTest : public ::testing::TestWithParam<DensityCase> {};

// With a density the width in dp decides as well: a screen narrower than 720 dp keeps the phone
// layout whatever its shape, the banner still follows the shape, and the tablet controls are
// never shrunk to 0.7.
TEST_P(DensityLayoutTest, ChoosesLayoutByWidthInDpAndShape) {
    const DensityCase& c = GetParam();
    // The static rule is checked by itself first, then the app is built to show that the scene
    // follows the same answer.
    EXPECT_EQ(PixelEditor::UsesTabletLayout(c.screen, c.density), c.tablet);
    AppOptions o(c.screen);
    // The density has to be in the options before the app is constructed from them.
    o.density = c.density;
    TestApp app(o);
    PixelEditor& e = app.editor();
    Widget* layout = c.tablet ? e.tabletControls.root : e.phoneControls.root;
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(e.controls.root, layout);
    EXPECT_TRUE(layout->activeInHierarchy());
    // This holds even for 1536 x 2048, whose ratio of 1.33 shrinks the tablet controls to 0.7 when
    // no density is given.
    EXPECT_EQ(layout->localScale.x, 1.0f);
    ASSERT_EQ(e.controls.toolButtons.size(), e.tools.size());
    for (size_t i = 0; i < e.controls.toolButtons.size(); ++i) {
        const bool row = !e.tools[i]->selects();
        EXPECT_TRUE(IsInside(e.controls.toolButtons[i], row ? layout : e.canvasControls))
            << "tool " << i;
        EXPECT_EQ(e.controls.toolButtons[i]->activeInHierarchy(), row) << "tool " << i;
    }
    // The swatches must come from the layout in use as well, or choosing a colour would act on
    // hidden controls.
    for (const PictureView* swatch : e.colorButtons) {
        ASSERT_NE(swatch, nullptr);
        EXPECT_TRUE(IsInside(swatch, layout));
    }
    EXPECT_EQ(e.hideAds, c.hideAds);
}

// Width and shape must both allow the tablet. 1438 / 2.0 = 719 dp keeps the phone although 1920 /
// 1438 = 1.34 is squat enough to hide the ads; 1200 dp is wide enough, but 2400 / 1200 = 2.0 is
// phone-shaped.
INSTANTIATE_TEST_SUITE_P(
    Densities, DensityLayoutTest,
    ::testing::Values(DensityCase{{1080, 2400}, 2.625f, false, false},
                      DensityCase{{720, 1280}, 2.0f, false, false},
                      DensityCase{{1600, 2560}, 2.0f, true, false},    // 800 dp
                      DensityCase{{1536, 2048}, 2.0f, true, true},     // 768 dp, aspect 1.33
                      DensityCase{{480, 800}, 1.5f, false, false},     // 320 dp, aspect 1.67
                      DensityCase{{1440, 1920}, 2.0f, true, true},     // exactly 720 dp
                      DensityCase{{1438, 1920}, 2.0f, false, true},    // 719 dp
                      DensityCase{{1536, 2048}, 1.0f, true, true},     // 1536 dp
                      DensityCase{{1200, 2400}, 1.0f, false, false},   // wide, but phone-shaped
                      DensityCase{{1000, 1719}, 0.0f, true, false}));  // no density: the shape

// Back on Android, Escape on the desktop: the menu over the canvas closes, whichever it is, and
// with no menu open nothing happens.
TEST(PixelEditorTest, BackClosesTheOpenMenu) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    Scene& s = app.scene();
    // The list type is spelled out so that pointers to the different menu classes convert to
    // Menu*.
    for (Menu* m : std::initializer_list<Menu*>{s.colorMenu, s.newImageMenu, s.animationMenu,
                                                s.saveMenu, s.fileMenu}) {
        e.OpenMenu(m);
        app.Frames(1);
        ASSERT_TRUE(m->isOpen());
        app.Key(Key::Escape);
        EXPECT_FALSE(m->isOpen());
        EXPECT_FALSE(e.covered);
        // Twelve frames outlast the ten-frame tap delay that opening a menu sets, so each menu
        // starts from a settled editor.
        app.Frames(12);
    }
    // The tool settings open through their own call with a tool index, so they are tried apart
    // from the loop.
    e.OpenToolSettings(0);
    app.Frames(1);
    app.Key(Key::Escape);
    EXPECT_FALSE(s.toolSettingMenu->isOpen());
    // A key other than Back leaves the menu open.
    e.OpenMenu(s.colorMenu);
    app.Key(Key::Return);
    EXPECT_TRUE(s.colorMenu->isOpen());
    // Back while a field of the menu has the focus: the field lets it go and the menu closes.
    s.colorMenu->Close();
    e.OpenMenu(s.newImageMenu);
    app.Frames(1);
    app.Tap("new.width");
    // Without a focused field here, the later check that the focus is gone would pass and prove
    // nothing.
    ASSERT_NE(app.engine().events().focused(), nullptr);
    app.Key(Key::Escape);
    EXPECT_FALSE(s.newImageMenu->isOpen());
    EXPECT_EQ(app.engine().events().focused(), nullptr);
    app.Frames(12);
    // Nothing open: the editing screen stays as it is.
    app.Key(Key::Escape);
    EXPECT_FALSE(e.covered);
    // A stroke that paints shows that neither a cover nor a delay is left over. The pixel is white
    // because that is the colour chosen at scene start.
    app.Stroke({{3, 3}});
    EXPECT_EQ(app.Layer().GetPixel(3, 3), (Rgba{1, 1, 1, 1}));
}

TEST(PixelEditorTest, SceneStartGivesBlankFrameToolZeroAndWhite) {
    TestApp app;
    PixelEditor& e = app.editor();
    ASSERT_EQ(e.images().size(), 1u);
    EXPECT_TRUE(e.images()[0]->blank);
    EXPECT_EQ(e.images()[0]->size, Int2(16, 16));
    EXPECT_EQ(e.currentTool(), e.tools[0]);
    EXPECT_EQ(e.currentCol(), 17);
    EXPECT_EQ(e.CurrentColor(), Rgba(1, 1, 1, 1));
    EXPECT_EQ(e.colorMarker->anchoredPosition,
              e.colorButtons[17]->anchoredPosition + Float2(0, 56));
    // Read before any frame has run, since each uncovered frame takes one off the count.
    EXPECT_EQ(e.tapDelay, 50);
    EXPECT_FALSE(e.onionSkin());
}

// The frame rate follows the screen's refresh rate, whatever the engine's default.
TEST(PixelEditorTest, SceneStartSetsTheFrameRateToTheRefreshRate) {
    for (float rate : {90.0f, 120.0f, 50.0f}) {
        AppOptions o;
        o.refreshRate = rate;
        TestApp app(o);
        // The rates are whole numbers, so the cast to int loses nothing.
        EXPECT_EQ(app.engine().targetFrameRate(), static_cast<int>(rate));
    }
}

TEST(PixelEditorTest, StartUpDelayIgnoresCanvasAndSwatchesForFiftyFrames) {
    TestApp app;
    PixelEditor& e = app.editor();
    // The delay starts at 50, so 49 frames leave 1, the last value at which input is still
    // refused.
    app.Frames(49);
    EXPECT_EQ(e.tapDelay, 1);
    e.SetColor(3);
    EXPECT_EQ(e.currentCol(), 17) << "swatches refuse while the delay counts";
    app.backend().MouseMove(app.PixelCenter({2, 2}));
    app.backend().MouseDown(app.PixelCenter({2, 2}));
    app.Frames(1);  // frame 50: still counting down
    EXPECT_FALSE(e.touching);
    // The ignored press is released and a frame is run, so that the next press counts as a new one
    // and not as the old one held on.
    app.backend().MouseUp(app.PixelCenter({2, 2}));
    app.Frames(1);
    EXPECT_EQ(e.tapDelay, 0);
    app.backend().MouseDown(app.PixelCenter({2, 2}));
    app.Frames(1);
    EXPECT_TRUE(e.touching) << "the first frame after the delay takes input";
}

TEST(PixelEditorTest, MenuDelayRunsOutOnlyAfterTheMenuCloses) {
    TestApp app;
    PixelEditor& e = app.editor();
    app.Settle();
    e.OpenMenu(app.scene().newImageMenu);
    EXPECT_TRUE(e.covered);
    EXPECT_EQ(e.tapDelay, 10);
    // A hundred frames are ten times the delay, so a countdown that ran under the menu would have
    // reached 0 long before.
    app.Frames(100);
    EXPECT_EQ(e.tapDelay, 10) << "the countdown pauses while covered";
    // Opening the menu that is already open closes it, which lets the countdown go on: 10 - 9 = 1,
    // then 0.
    e.OpenMenu(app.scene().newImageMenu);
    EXPECT_FALSE(e.covered);
    app.Frames(9);
    EXPECT_EQ(e.tapDelay, 1);
    app.Frames(1);
    EXPECT_EQ(e.tapDelay, 0);
}

TEST(PixelEditorTest, CoveredCanvasTakesNoStrokeAndNoGesture) {
    TestApp app({{1080, 2400}, true});
    PixelEditor& e = app.editor();
    app.Settle();
    e.OpenMenu(app.scene().colorMenu);
    Float2 a = app.PixelCenter({4, 4}), b = app.PixelCenter({12, 12});
    app.backend().FingerDown(1, a);
    app.backend().FingerDown(2, b);
    app.Frames(2);
    // Only the second finger moves, which changes both the distance between the two and their
    // midpoint. A pinch taken by mistake would therefore show in the scale or in the position
    // checked below.
    app.backend().FingerMove(2, {b.x + 200, b.y + 200});
    app.Frames(2);
    EXPECT_FALSE(e.touching);
    EXPECT_EQ(e.canvasBack->localScale.x, 1.0f);
    EXPECT_EQ(e.canvasBack->anchoredPosition, Float2(0, 0));
}

TEST(PixelEditorTest, OpenMenuTogglesAndClosesThePreviousMenu) {
    TestApp app;
    PixelEditor& e = app.editor();
    Menu* color = app.scene().colorMenu;
    Menu* fresh = app.scene().newImageMenu;
    e.OpenMenu(color);
    EXPECT_TRUE(color->isOpen());
    e.OpenMenu(fresh);
    EXPECT_FALSE(color->isOpen());
    EXPECT_TRUE(fresh->isOpen());
    EXPECT_TRUE(e.covered);
    e.OpenMenu(fresh);
    EXPECT_FALSE(fresh->isOpen());
    EXPECT_FALSE(e.covered);
    // The colour menu was last closed by another menu, not by its own button, and must still open
    // on the first call and close on the second.
    e.OpenMenu(color);
    e.OpenMenu(color);
    EXPECT_FALSE(color->isOpen());
}

TEST(PixelEditorTest, SetToolRemembersPreviousAndMovesMarker) {
    TestApp app;
    PixelEditor& e = app.editor();
    e.SetTool(3);
    EXPECT_EQ(e.prevTool(), 0);
    EXPECT_EQ(e.currentTool(), e.tools[3]);
    EXPECT_EQ(e.controls.toolMarker->anchoredPosition, e.controls.toolButtons[3]->anchoredPosition);
    // The tool in use becomes the previous one even when it is chosen again. After 3, 2, 2 the
    // previous tool is 2 and no longer 3, so PrevTool stays on 2.
    e.SetTool(2);
    e.SetTool(2);
    EXPECT_EQ(e.prevTool(), 2) << "choosing the current tool again makes it its own previous tool";
    e.PrevTool();
    EXPECT_EQ(e.currentToolIndex(), 2);
}

TEST(PixelEditorTest, OpenToolSettingsOpensForThatToolAndClosesTheMenuUnderIt) {
    TestApp app;
    PixelEditor& e = app.editor();
    e.OpenMenu(app.scene().colorMenu);
    e.OpenToolSettings(1);
    EXPECT_EQ(app.scene().toolSettingMenu->currentTool, e.tools[1]);
    EXPECT_TRUE(app.scene().toolSettingMenu->isOpen());
    // Left open, the colour menu would be uncovered when the settings close.
    EXPECT_FALSE(app.scene().colorMenu->isOpen());
    // The cover must hold although the colour menu has just closed, because the settings now lie
    // over the canvas.
    EXPECT_TRUE(e.covered);
    e.OpenMenu(app.scene().colorMenu);
    EXPECT_TRUE(app.scene().colorMenu->isOpen());
    EXPECT_FALSE(app.scene().toolSettingMenu->isOpen()) << "the settings give way to the menu";
    e.OpenMenu(app.scene().colorMenu);
    EXPECT_FALSE(app.scene().colorMenu->isOpen()) << "the same button closes it";
    EXPECT_FALSE(e.covered);
}

TEST(PixelEditorTest, ToolsStartWithTheirDefaultsAndNames) {
    TestApp app;
    PixelEditor& e = app.editor();
    // The position in this list is the tool's index, which callers such as SetTool and
    // OpenToolSettings use, so the order matters as much as the names.
    const char* names[] = {"Pencil", "Eraser", "Dropper", "Line",      "Box",
                           "Circle", "Bucket", "Outline", "Shadow",    "Copy",
                           "Paste",  "Select", "Lasso",   "Magic wand"};
    ASSERT_EQ(e.tools.size(), 14u);
    // The selection tools: how their area meets the selection, and the wand's two switches.
    for (int i = 11; i < 14; ++i) {
        EXPECT_EQ(e.tools[i]->toolName, names[i]);
        EXPECT_TRUE(e.tools[i]->selects());
        // The wand, at index 13, has the selection mode and two switches, three values in all; the
        // other two selection tools have the mode alone.
        ASSERT_EQ(e.tools[i]->currentValues.size(), i == 13 ? 3u : 1u) << names[i];
        EXPECT_EQ(e.tools[i]->settings[0].choices,
                  (std::vector<std::string>{"Replace", "Add", "Subtract"}));
        for (float v : e.tools[i]->currentValues)
            EXPECT_EQ(v, 0.0f) << names[i];
    }
    for (int i = 0; i < 11; ++i) {
        EXPECT_FALSE(e.tools[i]->selects()) << names[i];
        EXPECT_EQ(e.tools[i]->toolName, names[i]);
        bool sized = i == 0 || i == 1 || i == 3;
        // The size first, then the drawing aids, each starting at its first choice (off).
        const size_t aids[] = {4, 1, 0, 0, 1, 1, 2, 0, 0, 0, 0};
        // For the pencil this is 1 size + 4 aids = 5 values, for the bucket 0 + 2 = 2, and for the
        // dropper none.
        ASSERT_EQ(e.tools[i]->currentValues.size(), (sized ? 1u : 0u) + aids[i]) << names[i];
        if (sized) {
            EXPECT_EQ(e.tools[i]->settings[0].min, 0);
            EXPECT_EQ(e.tools[i]->settings[0].max, 7);
            EXPECT_EQ(e.tools[i]->currentValues[0], e.tools[i]->settings[0].defaultValue);
        }
        // Skips the size slot where there is one; for a tool without a size the choices begin at
        // 0.
        for (size_t k = sized ? 1 : 0; k < e.tools[i]->settings.size(); ++k) {
            EXPECT_EQ(e.tools[i]->settings[k].type, SettingType::Choices) << names[i];
            EXPECT_EQ(e.tools[i]->currentValues[k], 0) << names[i];
        }
    }
    EXPECT_FALSE(e.controls.toolButtons[10]->interactable) << "paste waits for a copy";
}

}  // namespace
}  // namespace bw
