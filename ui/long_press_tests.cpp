/*
 * Drives the whole app with simulated mouse or finger input and checks when holding a tool button
 * opens that tool's settings. The fixture builds and settles an app for each test and screen mode;
 * a test then presses, runs a counted number of frames and looks at the menu and the current tool.
 * Down and Move run no frame themselves, so the test alone decides how long a press lasts, while
 * Up runs one to have the release handled.
 */
#include "ui/long_press.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

struct Mode {
    Int2 screen;
    float density;
    bool touch;
};

class LongPressTest : public ::testing::TestWithParam<Mode> {
protected:
    // The options come from a lambda because the density is set after they are constructed, while
    // app needs them finished in the initializer list.
    LongPressTest()
        : app([] {
              AppOptions o(GetParam().screen, GetParam().touch);
              o.density = GetParam().density;
              return o;
          }()) {
        app.Settle();
    }

    void Down(Float2 at) {
        if (GetParam().touch) {
            // Down, Move and Up must name the same finger, 4, to make up one press.
            app.backend().FingerDown(4, at);
        } else {
            app.backend().MouseMove(at);
            app.backend().MouseDown(at);
        }
    }
    void Move(Float2 at) {
        if (GetParam().touch)
            app.backend().FingerMove(4, at);
        else
            app.backend().MouseMove(at);
    }
    void Up(Float2 at) {
        if (GetParam().touch)
            app.backend().FingerUp(4, at);
        else
            app.backend().MouseUp(at);
        app.Frames(1);
    }
    ToolSettingMenu& settings() { return *app.scene().toolSettingMenu; }

    TestApp app;
};

// At 60 frames a second 0.4 s is 24 frames.
TEST_P(LongPressTest, HoldingAToolSelectsItAndOpensItsSettings) {
    PixelEditor& e = app.editor();
    Float2 eraser = app.Center("tool.1");
    Down(eraser);
    // 20 frames are 0.33 s, short of 0.4 s; the 6 that follow make 26, or 0.43 s, which leaves
    // room for rounding in the summed frame times.
    app.Frames(20);
    EXPECT_FALSE(settings().isOpen()) << "a third of a second is not yet a long press";
    app.Frames(6);
    ASSERT_TRUE(settings().isOpen()) << "opened while the finger is still down";
    EXPECT_EQ(settings().currentTool, e.tools[1]);
    EXPECT_EQ(e.currentToolIndex(), 1) << "the tool whose settings are open is the one in use";
    Up(eraser);
    EXPECT_EQ(e.currentToolIndex(), 1);
    EXPECT_TRUE(settings().isOpen());
}

TEST_P(LongPressTest, ATapSelectsWithoutSettings) {
    PixelEditor& e = app.editor();
    app.Tap("tool.3");
    EXPECT_EQ(e.currentToolIndex(), 3);
    EXPECT_FALSE(settings().isOpen());
    // Just short of the long press.
    app.Hold("tool.1", 20);
    EXPECT_EQ(e.currentToolIndex(), 1);
    EXPECT_FALSE(settings().isOpen());
}

// A finger that slides off the button before the time is up has given up the press: no
// settings, and no selection at its release either.
TEST_P(LongPressTest, SlidingOffCancels) {
    PixelEditor& e = app.editor();
    Float2 line = app.Center("tool.3");
    Down(line);
    app.Frames(10);
    Move({line.x, 40});  // down onto the bar
    // With the ten frames before the slide this makes 50, or 0.83 s: enough to fire if the press
    // still counted.
    app.Frames(40);
    EXPECT_FALSE(settings().isOpen());
    Up({line.x, 40});
    EXPECT_EQ(e.currentToolIndex(), 0);
}

// One long press, one opening: closed while the finger stays down, the menu stays closed.
TEST_P(LongPressTest, FiresOncePerPress) {
    Float2 pencil = app.Center("tool.0");
    Down(pencil);
    app.Frames(30);
    ASSERT_TRUE(settings().isOpen());
    settings().Close();
    // A full second more with the finger down. fired_ is cleared only when the button is no longer
    // held, so the time already past the limit does not open the menu again.
    app.Frames(60);
    EXPECT_FALSE(settings().isOpen());
    Up(pencil);
    // The next press is a new one.
    app.Hold("tool.0", 30);
    EXPECT_TRUE(settings().isOpen());
}

TEST_P(LongPressTest, ToolsWithoutSettingsOnlySelect) {
    PixelEditor& e = app.editor();
    app.Hold("tool.2", 60);
    EXPECT_FALSE(settings().isOpen());
    EXPECT_EQ(e.currentToolIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, LongPressTest,
                         ::testing::Values(Mode{{1080, 2400}, 0, false},
                                           Mode{{1080, 2400}, 0, true},
                                           Mode{{1080, 2400}, 2.625f, false},
                                           Mode{{1080, 2400}, 2.625f, true},
                                           Mode{{1536, 2048}, 2.0f, true}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // Test names must differ within the suite. Four modes share one
                             // screen size, so density and input kind are added, as in
                             // 1080_2400_dp_touch.
                             return std::to_string(info.param.screen.x) + "_" +
                                    (info.param.density > 0 ? "dp_" : "shape_") +
                                    (info.param.touch ? "touch" : "mouse");
                         });

}  // namespace
}  // namespace bw
