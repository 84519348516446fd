/*
 * Presses hold buttons through simulated mouse and finger input, then checks the handle, swatch,
 * menu or hidden widget they act on. Swatches and tool buttons come from the app's own scene,
 * while the slider and swipe area are built here. Effects appear only once frames run, so each
 * test queues its input first and then steps the app. Most tests settle the app beforehand,
 * because the editor ignores swatch presses during its opening delay.
 */
#include "ui/hold_button.h"

#include <gtest/gtest.h>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// A slider track across the screen whose handle is dragged by a hold button.
struct Slider {
    Widget* track;
    Widget* handle;
};

// The hold button sits on the track, not on the handle, so a press anywhere along the track moves
// the handle through bar.
Slider AddSlider(TestApp& app) {
    auto* track = app.engine().root().Add<PictureView>("test.track");
    track->SetAnchor({0, 0}, {0, 0});
    track->anchoredPosition = {0, 900};
    track->sizeDelta = {720, 60};
    track->raycastTarget = true;
    track->selectable = true;
    auto* handle = track->Add<Widget>("test.handle");
    handle->SetAnchor({0, 0}, {0, 0});
    handle->anchoredPosition = {300, 30};
    auto* hold = track->AddComponent<HoldButton>();
    hold->editor = &app.editor();
    hold->type = ButtonType::Slider;
    hold->bar = handle;
    return {track, handle};
}

TEST(HoldButtonTest, SliderFollowsThePointerAndSnapsToItsEnds) {
    TestApp app;
    app.Settle();
    Slider s = AddSlider(app);
    // Pixels per layout unit: 1.5 on a screen 1080 pixels and 720 units wide.
    float k = 1080.0f / 720.0f;
    struct Case {
        float units;     // pointer x from the track start
        float expected;  // handle x
    } cases[] = {{10, 0}, {14.9f, 0}, {15, 15}, {560, 560}, {604, 604}, {605, 620}, {650, 620}};
    for (const Case& c : cases) {
        // The button subtracts a 50-unit track start, so it is added here: case 560 presses at
        // (560 + 50) * 1.5 = 915 pixels.
        Float2 at{(c.units + 50) * k, 930 * k};
        app.backend().MouseMove(at);
        app.backend().MouseDown(at);
        app.Frames(1);
        EXPECT_NEAR(s.handle->anchoredPosition.x, c.expected, 0.01f) << c.units;
        EXPECT_EQ(s.handle->anchoredPosition.y, 30) << "y is kept";
        // Letting go makes the next case a fresh press instead of a continued drag.
        app.backend().MouseUp(at);
        app.Frames(1);
    }
}

TEST(HoldButtonTest, FocusedSliderStaysHeldWhenThePointerSlidesOff) {
    TestApp app;
    app.Settle();
    Slider s = AddSlider(app);
    float k = 1080.0f / 720.0f;
    Float2 on{(50 + 200) * k, 930 * k};
    app.backend().MouseMove(on);
    app.backend().MouseDown(on);
    app.Frames(1);
    // Off the track, over the canvas band's background, the handle still follows.
    Float2 off{(50 + 400) * k, 60 * k};
    app.backend().MouseMove(off);
    app.Frames(1);
    // Pixel 675 is 450 units, less the 50-unit start.
    EXPECT_NEAR(s.handle->anchoredPosition.x, 400, 0.01f);
    app.backend().MouseUp(off);
    app.Frames(1);
}

// The editor has one selected colour, so the last hold in a frame decides it: 3 then 8 leaves 8.
TEST(HoldButtonTest, TwoFingersOnTwoSwatchesSelectInTouchOrder) {
    TestApp app({{1080, 2400}, true});
    app.Settle();
    PixelEditor& e = app.editor();
    app.backend().FingerDown(1, app.Center("swatch.3"));
    app.backend().FingerDown(2, app.Center("swatch.8"));
    app.Frames(1);
    EXPECT_EQ(e.currentCol(), 8) << "both held in turn; the later touch wins";
    app.backend().FingerUp(2, app.Center("swatch.8"));
    app.Frames(1);
    // The ending touch triggers no hold; the first finger still does.
    EXPECT_EQ(e.currentCol(), 3);
}

// The first tap comes before Settle, while the delay still runs, so swatch 17 stays selected; the
// same tap afterwards works.
TEST(HoldButtonTest, SwatchPressDuringTheDelayDoesNothing) {
    TestApp app;
    PixelEditor& e = app.editor();
    app.Tap("swatch.2");
    EXPECT_EQ(e.currentCol(), 17);
    app.Settle();
    app.Tap("swatch.2");
    EXPECT_EQ(e.currentCol(), 2);
}

TEST(HoldButtonTest, ToolSettingsButtonOpensTheMenuForItsTool) {
    TestApp app;
    app.Settle();
    app.Tap("toolsettings.3");
    EXPECT_TRUE(app.scene().toolSettingMenu->isOpen());
    // The button's number is an index into the editor's tools.
    EXPECT_EQ(app.scene().toolSettingMenu->currentTool, app.editor().tools[3]);
    EXPECT_TRUE(app.editor().covered);
}

TEST(HoldButtonTest, HiddenSwipeHidesItsObjectATenthOfASecondAfterTheHold) {
    TestApp app;
    app.Settle();
    auto* hidden = app.engine().root().Add<Widget>("test.hidden");
    auto* area = app.engine().root().Add<PictureView>("test.swipe");
    area->SetAnchor({0, 0}, {0, 0});
    area->anchoredPosition = {0, 900};
    area->sizeDelta = {200, 100};
    area->raycastTarget = true;
    auto* hold = area->AddComponent<HoldButton>();
    // No editor is set: Hold marks the button held before it checks for one, and EndHold needs
    // only the type.
    hold->type = ButtonType::HiddenSwipe;
    hold->hiddenSwipe = hidden;

    Float2 at = app.Center("test.swipe");
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(1);  // held in this frame's late step
    EXPECT_TRUE(hold->holding());
    app.backend().MouseUp(at);
    app.Frames(1);  // the hold ends and the hide task starts
    EXPECT_FALSE(hold->holding());
    // At 60 frames a second, five frames make about 0.083 s, still short of the wait; the sixth
    // reaches 0.1 s.
    app.Frames(5);
    EXPECT_TRUE(hidden->active());
    app.Frames(1);  // 0.1 s after the task began
    EXPECT_FALSE(hidden->active());
}

TEST(HoldButtonTest, PointerOverAPlainWidgetHoldsNothing) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    app.Tap("undo");  // a button without a hold button, nothing focused that holds
    EXPECT_FALSE(app.scene().toolSettingMenu->isOpen());
    // Swatch 17 is the initial selection, so finding it unchanged shows that the tap selected no
    // other.
    EXPECT_EQ(e.currentCol(), 17);
}

}  // namespace
}  // namespace bw
