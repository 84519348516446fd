// The real window's frame loop (on SDL's dummy video driver, with the software renderer): it
// presents nothing while nothing changes, and sleeps until the next scheduled step, which then
// runs in the first frame whose time has come.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <functional>
#include <memory>

#include "app/scene.h"
#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/local_banner_sdk.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_backend.h"
#include "ui/animation_menu.h"
#include "ui/long_press.h"
#include "ui/menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

// A fast display, so the 50 frames of start-up delay pass in a tenth of a second.
constexpr float kRefresh = 500;

class IdleWindow : public ::testing::Test {
protected:
    void Open(Int2 screen, bool ads) {
        Services::Get().ads = std::make_shared<LocalBannerSdk>();
        auto w = SdlWindow::Open(screen, "idle test");
        ASSERT_TRUE(w) << w.error().message;
        window_ = std::move(*w);
        engine_ = std::make_unique<Engine>(Engine::Config{screen, kRefresh, false});
        SceneConfig c;
        c.enableAds = ads;
        scene_ = BuildScene(*engine_, c);
        engine_->StartScene();
    }
    void TearDown() override {
        scene_ = {};
        engine_.reset();
        window_.reset();
        Services::Get().ads.reset();
    }

    // One turn of the loop as the window's Run takes it: a step, then the wait it asks for.
    // Returns whether a frame ran.
    bool Turn() {
        uint64_t before = window_->framesRun();
        EXPECT_TRUE(window_->Step(*engine_, false));
        return window_->framesRun() > before;
    }
    // Turns until one runs a frame (the loop paces frames at the display's rate).
    bool Frame() {
        for (int i = 0; i < 1000; ++i) {
            if (Turn()) return true;
            Wait();
        }
        return false;
    }
    void Wait() {
        double wait = window_->SecondsUntilDue(*engine_);
        if (wait > 0 && wait != Engine::kNever)
            SDL_Delay(static_cast<uint32_t>(std::ceil(wait * 1000.0)) + 1);
    }
    // Runs turns until nothing is due; false if that takes more than `limit` seconds.
    bool Settle(double limit = 3) {
        uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(limit * 1000);
        while (SDL_GetTicks64() < end) {
            Turn();
            if (window_->SecondsUntilDue(*engine_) == Engine::kNever) return true;
            Wait();
        }
        return false;
    }
    // Runs turns until `happened` holds after a frame; returns the engine time of that frame
    // and of the frame before it, and counts the frames run.
    struct Firing {
        double at = -1, before = -1;
        int frames = 0;
    };
    Firing RunUntil(const std::function<bool()>& happened, double limit = 3) {
        Firing f;
        double last = engine_->time();
        uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(limit * 1000);
        while (SDL_GetTicks64() < end) {
            if (Turn()) {
                ++f.frames;
                if (happened()) {
                    f.at = engine_->time();
                    f.before = last;
                    return f;
                }
                last = engine_->time();
            }
            Wait();
        }
        return f;
    }
    Float2 CanvasCentre() const {
        Rect r = scene_.editor->canvasBack->screenRect();
        return engine_->root().PixelsFromUnits(r.center());
    }

    testing::TempServices services_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
};

TEST_F(IdleWindow, NothingChangingPresentsNoFrameAndRunsNone) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(Settle()) << "start-up ends in an idle loop";
    EXPECT_GE(window_->framesPresented(), 1u);
    uint64_t run = window_->framesRun(), shown = window_->framesPresented();
    for (int i = 0; i < 30; ++i) {
        Turn();
        SDL_Delay(3);
    }
    EXPECT_EQ(window_->framesRun(), run);
    EXPECT_EQ(window_->framesPresented(), shown);

    // A mouse move over the canvas runs a frame, but shows nothing new.
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, CanvasCentre()));
    ASSERT_TRUE(Settle());
    EXPECT_GT(window_->framesRun(), run);
    EXPECT_EQ(window_->framesPresented(), shown);
}

TEST_F(IdleWindow, AQuickTapIsConfirmedOnTimeWhileTheLoopSleeps) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(Settle());
    PixelEditor& editor = *scene_.editor;
    ASSERT_TRUE(editor.images()[0]->blank);
    Float2 at = CanvasCentre();
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseDown, 0, at));
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseUp, 0, at));
    ASSERT_TRUE(Frame());
    double tapped = engine_->time();
    uint64_t shown = window_->framesPresented();
    Firing f = RunUntil([&] { return !editor.images()[0]->blank; });
    ASSERT_GE(f.at, 0) << "the confirmation came";
    EXPECT_GE(f.at + 1e-6, tapped + 0.04) << "not before its 0.04 s";
    EXPECT_LT(f.before, tapped + 0.04) << "in the first frame whose time had come";
    EXPECT_LE(f.frames, 6) << "the loop slept while it waited";
    EXPECT_GT(window_->framesPresented(), shown) << "the painted pixel is shown";
}

TEST_F(IdleWindow, PlaybackStepsOnTimeWhileTheLoopSleeps) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(Settle());
    PixelEditor& editor = *scene_.editor;
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    editor.AddImage(second);
    AnimationMenu& menu = *scene_.animationMenu;
    editor.OpenMenu(&menu);
    editor.document().SetTiming(100);
    menu.PlayAnimation();
    // The countdown runs from the frame playback started in, then from each step's frame.
    double started = engine_->time();
    for (int step = 0; step < 3; ++step) {
        int from = menu.selected;
        Firing f = RunUntil([&] { return menu.selected != from; });
        ASSERT_GE(f.at, 0) << "step " << step;
        EXPECT_GE(f.at + 1e-6, started + 0.1) << "each frame is shown at least its 100 ms";
        EXPECT_LT(f.before, started + 0.1) << "and moves on in the first frame after";
        EXPECT_LE(f.frames, 6) << "the loop slept between the steps";
        EXPECT_EQ(editor.currentImage(), menu.selected) << "the canvas follows";
        started = f.at;
    }
    menu.StopAnimation();
}

TEST_F(IdleWindow, APressHeldStillRunsNoFramesAndItsConfirmationKeepsItsTime) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(Settle());
    PixelEditor& editor = *scene_.editor;
    Float2 at = CanvasCentre();
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, at));
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseDown, 0, at));
    ASSERT_TRUE(Frame());
    double pressed = engine_->time();
    Firing f = RunUntil([&] { return !editor.images()[0]->blank; });
    ASSERT_GE(f.at, 0) << "the stroke's first pixel came while the button was held";
    EXPECT_GE(f.at + 1e-6, pressed + 0.04) << "not before its 0.04 s";
    EXPECT_LT(f.before, pressed + 0.04) << "in the first frame whose time had come";
    ASSERT_TRUE(Settle()) << "a press held still ends in an idle loop";
    uint64_t run = window_->framesRun();
    for (int i = 0; i < 20; ++i) {
        Turn();
        SDL_Delay(5);
    }
    EXPECT_EQ(window_->framesRun(), run) << "no frames while the button is held still";
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseUp, 0, at));
    ASSERT_TRUE(Frame()) << "the release runs a frame";
    EXPECT_TRUE(Settle());
}

TEST_F(IdleWindow, ALongPressHeldStillOpensTheSettingsAtItsTime) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(Settle());
    SDL_Delay(300);  // an idle loop: the press frame must not count the time before the press
    Float2 at =
        engine_->root().PixelsFromUnits(engine_->root().Find("tool.1")->screenRect().center());
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, at));
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseDown, 0, at));
    ASSERT_TRUE(Frame());
    double pressed = engine_->time();
    Menu& settings = *scene_.toolSettingMenu;
    EXPECT_FALSE(settings.isOpen()) << "a press is not yet a long press";
    Firing f = RunUntil([&] { return settings.isOpen(); });
    ASSERT_GE(f.at, 0) << "held still, the long press came";
    // The press frame counts as one frame at most, as it would in a loop that never slept.
    double frame = 1.0 / engine_->targetFrameRate();
    EXPECT_GE(f.at + frame + 1e-6, pressed + LongPress::kDefaultSeconds);
    EXPECT_LT(f.before + frame, pressed + LongPress::kDefaultSeconds + 1e-6);
    EXPECT_LE(f.frames, 6) << "the loop slept while the press was held still";
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseUp, 0, at));
    EXPECT_TRUE(Frame());
}

TEST_F(IdleWindow, InputRunsAFrameAtOnceUnlessFramesAreCounted) {
    Open({1080, 2400}, false);
    // Frames a tenth of a second apart, so that the pace shows.
    engine_->SetTargetFrameRate(10);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(Frame());
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, CanvasCentre()));
    // What is left of the tenth of a second, with the time this machine took since the frame
    // began: a busy machine may use up the wait, never shorten it.
    const double due = window_->SecondsUntilDue(*engine_);
    const double taken =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(due + taken, 0.099) << "the start-up delay counts frames: they keep their pace";
    engine_->SetTargetFrameRate(static_cast<int>(kRefresh));
    ASSERT_TRUE(Settle());
    engine_->SetTargetFrameRate(10);
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, CanvasCentre()));
    EXPECT_TRUE(Turn()) << "nothing counts frames: the move runs one at once";
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, CanvasCentre() + Float2{9, 0}));
    EXPECT_EQ(window_->SecondsUntilDue(*engine_), 0)
        << "a move right after a frame runs the next one at once";
}

// With the software renderer at the screen's own size, only changed rectangles reach the
// window's surface; what it shows is still what a whole draw shows.
TEST_F(IdleWindow, AStrokeShowsOnlyWhatChangedAndTheWindowShowsTheWholePicture) {
    Open({480, 640}, false);
    ASSERT_TRUE(window_->software());
    ASSERT_TRUE(Settle());
    uint64_t shown = window_->framesPresented(), pixels = window_->presentedPixels();
    Float2 c = CanvasCentre();
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, c));
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseDown, 0, c));
    ASSERT_TRUE(Frame());
    for (int i = 1; i <= 12; ++i) {
        window_->Queue(
            RawEvent::Make(RawEvent::Kind::MouseMove, 0, c + Float2{i * 9.0f, i * 4.0f}));
        ASSERT_TRUE(Frame());
    }
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseUp, 0, c + Float2{108, 48}));
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(scene_.editor->images()[0]->blank);
    uint64_t presents = window_->framesPresented() - shown;
    ASSERT_GT(presents, 0u);
    double perPresent =
        static_cast<double>(window_->presentedPixels() - pixels) / static_cast<double>(presents);
    EXPECT_LT(perPresent, 480.0 * 640.0 / 4) << "a stroke shows its own rectangles, not the screen";

    std::vector<uint8_t> onWindow = window_->ReadShownScreen();
    ASSERT_EQ(onWindow.size(), 480u * 640u * 4u);
    HeadlessBackend whole(*engine_, 60);
    std::vector<uint8_t> drawn = whole.RenderRgba();
    ASSERT_EQ(drawn.size(), onWindow.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        differing += drawn[i] != onWindow[i] || drawn[i + 1] != onWindow[i + 1] ||
                     drawn[i + 2] != onWindow[i + 2];
    EXPECT_EQ(differing, 0u) << "pixels that differ from a whole draw";
}

// A window smaller than the screen shows it stretched: what changed still reaches the display
// as rectangles of the window's own pixels, inside the window.
TEST_F(IdleWindow, AStretchedWindowShowsItsChangesInsideItself) {
    Open({1080, 2400}, false);
    ASSERT_TRUE(window_->software());
    ASSERT_TRUE(Settle());
    Int2 out = window_->outputSize();
    ASSERT_LT(out.y, 2400) << "the dummy display is smaller than the screen";
    Float2 c = CanvasCentre();
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, c));
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseDown, 0, c));
    ASSERT_TRUE(Frame());
    for (int i = 1; i <= 6; ++i) {
        window_->Queue(RawEvent::Make(RawEvent::Kind::MouseMove, 0, c + Float2{i * 70.0f, 0}));
        ASSERT_TRUE(Frame());
        PixelBox shown = window_->lastShown();
        SCOPED_TRACE(i);
        EXPECT_GE(shown.x0, 0);
        EXPECT_GE(shown.y0, 0);
        EXPECT_LE(shown.x1, out.x);
        EXPECT_LE(shown.y1, out.y);
    }
    window_->Queue(RawEvent::Make(RawEvent::Kind::MouseUp, 0, c + Float2{420, 0}));
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(scene_.editor->images()[0]->blank);
}

TEST_F(IdleWindow, TheBannersNotificationsArriveWithoutInput) {
    Open({1080, 2400}, true);
    ASSERT_TRUE(Settle()) << "the banner's frame-later notifications end in an idle loop";
    Widget* banner = engine_->root().Find("banner.ad");
    ASSERT_NE(banner, nullptr) << "initialised, loaded and built without a single event";
    EXPECT_TRUE(banner->activeInHierarchy());
}

TEST(RendererChoice, MesasCpuRasterisersAreKnownByName) {
    struct Case {
        const char* glRenderer;
        bool cpu;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Mesa X11 swrast", true}, Case{"Software Rasterizer", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                          Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false}, Case{"", false}})
        EXPECT_EQ(IsCpuRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
}

TEST(RendererChoice, TheRenderDriverSettingDecides) {
    for (const char* driver : {"software", "opengl"}) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        RendererChoice choice = ChooseRenderer();
        EXPECT_EQ(choice.software, std::string(driver) == "software");
        EXPECT_NE(choice.reason.find(driver), std::string::npos) << choice.reason;
    }
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

}  // namespace
}  // namespace bw
