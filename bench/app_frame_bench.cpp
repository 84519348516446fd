// One frame of the whole app while a stroke is being drawn, with the work kept in a data folder
// as the program keeps it: with a single frame in the work, and with 2,000 (the goal: at most
// twice the single frame's cost). Headless, menus closed, the mouse moving to another canvas
// pixel every frame; the autosave writes during the stroke as it does for a user.
//
//   us_per_frame        the mean cost of one engine frame (input, every component, tasks)
//   ratio_to_one_frame  in the 2,000-frame run: its cost over the single frame's, measured in
//                       the same process just before

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bench/app_services.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/layout_units.h"
#include "platform/log.h"
#include "platform/services.h"
#include "storage/autosave.h"

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSteps = 1200;  // 20 s of drawing at 60 frames a second

// Seconds per engine frame over a stroke drawn back and forth across the canvas.
double FrameCost(int frameCount) {
    bench::AppServices services;
    double seconds = 0;
    {
        Engine engine({{1080, 2400}, 60, false});
        SceneConfig config;
        config.enableAds = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        PixelEditor& editor = *scene.editor;
        std::vector<ImagePtr> frames;
        for (int i = 0; i < frameCount; ++i) {
            auto f = std::make_shared<StoredImage>();
            f->InitializeBlank({64, 64});
            frames.push_back(f);
        }
        editor.document().SetFrames(frames);
        editor.SetImage(0);
        for (int i = 0; i < 60; ++i)
            engine.RunFrame(1.0f / 60, {});
        scene.autosave->SaveNow();

        const float k = 1080.0f / units::kReferenceWidth;
        auto at = [&](int step) {
            const int x = step % 128 < 64 ? step % 64 : 63 - step % 64;
            return Float2{(static_cast<float>(x) + 0.5f) * 720.0f / 64 * k,
                          (100 + 360) * k + static_cast<float>(step % 7) * 11 * k};
        };
        engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(0)),
                                    RawEvent::Make(RawEvent::Kind::MouseDown, 0, at(0))});
        for (int i = 0; i < 4; ++i)
            engine.RunFrame(1.0f / 60, {});
        auto t0 = Clock::now();
        for (int step = 1; step <= kSteps; ++step)
            engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(step))});
        seconds = std::chrono::duration<double>(Clock::now() - t0).count() / kSteps;
        engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseUp, 0, at(kSteps))});
        scene.autosave->SaveNow();
        engine.Quit();
    }
    return seconds;
}

void BM_AppFrameWhileDrawing(benchmark::State& state) {
    auto quiet = Log::SetSink([](std::string_view) {});
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double one = frames == 1 ? 0 : FrameCost(1);
        const double cost = FrameCost(frames);
        state.counters["us_per_frame"] = cost * 1e6;
        if (frames > 1) state.counters["ratio_to_one_frame"] = cost / one;
    }
    Log::SetSink(std::move(quiet));
}
BENCHMARK(BM_AppFrameWhileDrawing)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bw
