// The animation menu's strip while frames are added one by one with the menu open, from 1 frame
// to 2,000 (the goal: under 2 s in all, and a new frame costing the same at any length).
//
//   first_250_us / last_250_us   mean cost of one new frame among the first and the last 250
//   flatness                     last_250_us over first_250_us, measured in the same run: 1 is
//                                flat, the strip rebuilt at every frame gives about 2000 / 250
//   plain_editor_s               yardstick beside it: the same 2,000 frames added to the editor
//                                without the menu (the frames' own cost)
//
// "calls" adds frames through the menu's NewImage alone; "with_frames" runs one engine frame
// after each, as a user tapping the button does, and times that frame apart:
//
//   engine_first_250_us / engine_last_250_us   one engine frame (input, every component's step,
//                                               tasks) with 1 to 250 and with 1,750 to 2,000
//                                               thumbnails alive: what the engine's per-frame
//                                               walk over live widgets costs, with no strip
//                                               work in it
//
// "drawn" also draws each frame as the window draws it (what changed, with SDL's software
// renderer), and times that with the engine frame; engine_flatness is their last_250 over their
// first_250, 1 when a frame costs the same at any length of the strip.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/scene.h"
#include "bench/window_drawing.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

constexpr int kFrames = 2000;
constexpr int kWindow = 250;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Run {
    double total = 0;
    double first = 0;  // seconds of NewImage over the first window
    double last = 0;
    double engineFirst = 0;  // seconds of engine frames over the first window
    double engineLast = 0;
};

Run AddFrames(bool withFrames, bool drawn) {
    Run run;
    Engine engine({{1080, 2400}, 60, true});
    SceneConfig config;
    config.enableAds = false;
    Scene scene = BuildScene(engine, config);
    engine.StartScene();
    std::unique_ptr<WindowDrawing> window;
    if (drawn) window = std::make_unique<WindowDrawing>(engine.screenPixels());
    for (int i = 0; i < 60; ++i) {
        engine.RunFrame(1.0f / 60, {});
        if (window) window->Frame(engine);
    }
    PixelEditor& editor = *scene.editor;
    AnimationMenu& menu = *scene.animationMenu;
    editor.OpenMenu(&menu);
    auto start = Clock::now();
    for (int n = 1; n < kFrames; ++n) {
        auto t0 = Clock::now();
        menu.NewImage();
        auto t1 = Clock::now();
        if (withFrames) engine.RunFrame(1.0f / 60, {});
        if (window) window->Frame(engine);
        double took = Seconds(t1 - t0), frame = Seconds(Clock::now() - t1);
        if (n <= kWindow) run.first += took, run.engineFirst += frame;
        if (n > kFrames - 1 - kWindow) run.last += took, run.engineLast += frame;
    }
    run.total = Seconds(Clock::now() - start);
    if (menu.images.size() != static_cast<size_t>(kFrames)) run.total = -1;
    menu.Close();
    return run;
}

double PlainEditor() {
    Engine engine({{1080, 2400}, 60, true});
    SceneConfig config;
    config.enableAds = false;
    Scene scene = BuildScene(engine, config);
    engine.StartScene();
    PixelEditor& editor = *scene.editor;
    auto start = Clock::now();
    for (int n = 1; n < kFrames; ++n) {
        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank(editor.images().back()->size);
        editor.AddImage(image);
    }
    return Seconds(Clock::now() - start);
}

void BM_TwoThousandFrames(benchmark::State& state, bool withFrames, bool drawn = false) {
    // The strip logs each thumbnail's size; the benchmark's output stays readable without it.
    Log::Sink old = Log::SetSink([](std::string_view) {});
    Services s;
    s.persistentDataPath = "/nonexistent";
    Services old_services = Services::Install(std::move(s));
    Run run;
    double plain = 0;
    for (auto _ : state) {
        run = AddFrames(withFrames, drawn);
        plain = PlainEditor();
        state.SetIterationTime(run.total);
    }
    Services::Install(std::move(old_services));
    Log::SetSink(old);
    if (run.total < 0) state.SkipWithError("the strip does not hold every frame");
    state.counters["first_250_us"] = run.first / kWindow * 1e6;
    state.counters["last_250_us"] = run.last / kWindow * 1e6;
    state.counters["flatness"] = run.last / run.first;
    state.counters["plain_editor_s"] = plain;
    if (!withFrames) return;
    state.counters["engine_first_250_us"] = run.engineFirst / kWindow * 1e6;
    state.counters["engine_last_250_us"] = run.engineLast / kWindow * 1e6;
    state.counters["engine_flatness"] = run.engineLast / run.engineFirst;
}

BENCHMARK_CAPTURE(BM_TwoThousandFrames, calls, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TwoThousandFrames, with_frames, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TwoThousandFrames, drawn, true, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace bw
