// Layers at work.
//
// BM_StrokeStepOnLayers: one step of a stroke on the top layer of a 256 x 256 work, as the window
// runs it on a phone screen (1080 x 2400): the engine's frame, then the software renderer drawing
// what changed. With one layer, and with ten (the goal: at most 1.5 times the single layer's
// cost per step).
//   us_per_step         the mean cost of one step
//   ratio_to_one_layer  in the ten-layer run: its cost over the single layer's, measured in the
//                       same process just before
//
// BM_ComposeForExport: the picture of a 256 x 256 frame of ten layers at assorted opacities, as
// every export makes it, against the yardstick of a plain per-pixel "over" loop written here
// (the goal: at most twice the loop's time).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "app/scene.h"
#include "bench/app_services.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/pixel_texture.h"
#include "platform/render/damage_region.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/save_load.h"

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Int2 kScreen{1080, 2400};
constexpr Int2 kFrame{256, 256};
constexpr int kSteps = 600;

// The window's drawing after each frame: the composed canvas and every widget drawn differently
// from the last picture, through SDL's software renderer into a surface of the screen's size.
class WindowDrawing {
public:
    WindowDrawing() {
        surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, kScreen.x, kScreen.y, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    ~WindowDrawing() {
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void Draw(Engine& engine) {
        PixelBox composed = scene_->Prepare(engine.root());
        DrawList list = DrawList::Collect(engine.root(), engine.time());
        DamageRegion changed;
        bool all = !first_ || !DrawList::ForEachChange(shown_, list,
                                                       [&](const PixelBox& b) { changed.Add(b); });
        first_ = true;
        if (all) {
            scene_->Draw(engine.root(), engine.time());
        } else {
            changed.Add(composed);
            DamageRegion damage;
            for (const PixelBox& b : changed.boxes())
                damage.Add(DrawList::GrowForWholeOnly(list, b));
            damage.Clip({0, 0, kScreen.x, kScreen.y});
            if (!damage.empty()) scene_->Draw(engine.root(), engine.time(), damage.boxes());
        }
        shown_ = std::move(list);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    DrawList shown_;
    bool first_ = false;
};

// Seconds per stroke step on the top of `layers` layers, each holding a pattern.
double StepCost(int layers) {
    bench::AppServices services;
    double seconds = 0;
    {
        Engine engine({kScreen, 60, false});
        SceneConfig config;
        config.enableAds = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        PixelEditor& editor = *scene.editor;
        auto frame = std::make_shared<StoredImage>();
        frame->InitializeBlank(kFrame);
        editor.document().SetFrames({frame});
        editor.SetImage(0);
        for (int i = 1; i < layers; ++i)
            editor.AddLayer();
        std::mt19937 random(3);
        for (auto& layer : frame->layers) {
            if (!layer) continue;
            std::vector<uint8_t> bytes(static_cast<size_t>(kFrame.x) * kFrame.y * 4);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = i % 4 == 3 ? (random() % 3 ? 0 : 200) : static_cast<uint8_t>(random());
            layer->tex->SetBytes(bytes);
            layer->tex->Apply();
        }
        editor.document().PixelsChanged(*frame, 0, {0, 0, kFrame.x, kFrame.y});
        WindowDrawing window;
        // Past the editor's start-up delay, which ignores the canvas.
        for (int i = 0; i < 60; ++i) {
            engine.RunFrame(1.0f / 60, {});
            window.Draw(engine);
        }
        const Rect canvas = editor.canvasBack->screenRect();
        auto at = [&](int step) {
            // Back and forth along a row, a canvas pixel further each step.
            const int x = step % 512 < 256 ? step % 256 : 255 - step % 256;
            const float u = (static_cast<float>(x) + 0.5f) / kFrame.x;
            const float v = 0.3f + 0.001f * static_cast<float>(step % 50);
            return engine.root().PixelsFromUnits(
                Float2{canvas.min.x + u * canvas.width(), canvas.min.y + v * canvas.height()});
        };
        const size_t stepsBefore = editor.history().undoCount();
        engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(0)),
                                    RawEvent::Make(RawEvent::Kind::MouseDown, 0, at(0))});
        window.Draw(engine);
        auto t0 = Clock::now();
        for (int step = 1; step <= kSteps; ++step) {
            engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(step))});
            window.Draw(engine);
        }
        seconds = std::chrono::duration<double>(Clock::now() - t0).count() / kSteps;

        engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseUp, 0, at(kSteps))});
        // Measured only if it was a stroke on the top layer.
        if (editor.currentLayer() != layers - 1 || editor.history().undoCount() != stepsBefore + 1)
            seconds = -1;
        engine.Quit();
    }
    return seconds;
}

void BM_StrokeStepOnLayers(benchmark::State& state) {
    auto quiet = Log::SetSink([](std::string_view) {});
    const int layers = static_cast<int>(state.range(0));
    // Each run beside its yardstick, and the figures over all the runs.
    double ones = 0, costs = 0;
    for (auto _ : state) {
        const double one = layers == 1 ? 0 : StepCost(1);
        const double cost = StepCost(layers);
        if (cost < 0 || one < 0) {
            state.SkipWithError("the stroke did not reach the top layer");
            break;
        }
        ones += one;
        costs += cost;
    }
    const double runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["us_per_step"] = costs / runs * 1e6;
    if (layers > 1 && ones > 0) state.counters["ratio_to_one_layer"] = costs / ones;
    Log::SetSink(std::move(quiet));
}
BENCHMARK(BM_StrokeStepOnLayers)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten layers of noise with many clear and many opaque pixels, at opacities from 30 to 100.
struct TenLayers {
    TenLayers() {
        std::mt19937 random(11);
        frame.InitializeBlank(kFrame);
        for (int k = 0; k < 10; ++k) {
            std::vector<uint8_t> bytes(static_cast<size_t>(kFrame.x) * kFrame.y * 4);
            const uint8_t alphas[] = {0, 0, 64, 128, 255, 255};
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = i % 4 == 3 ? alphas[random() % 6] : static_cast<uint8_t>(random());
            frame.layers[k] = std::make_shared<ImageLayer>(kFrame);
            frame.layers[k]->tex->SetBytes(bytes);
            frame.layers[k]->tex->Apply();
            infos[k].opacity = 30 + 7 * k;
        }
    }
    StoredImage frame;
    LayerInfos infos{};
};

void BM_ComposeForExport(benchmark::State& state) {
    TenLayers ten;
    for (auto _ : state) {
        std::vector<uint8_t> picture = SaveLoad::Flatten(ten.frame, ten.infos);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrame.x * kFrame.y);
}
BENCHMARK(BM_ComposeForExport);

// The yardstick: each pixel of each layer put over the picture so far, in float, the obvious way.
void BM_PlainOverLoop(benchmark::State& state) {
    TenLayers ten;
    const size_t pixels = static_cast<size_t>(kFrame.x) * kFrame.y;
    for (auto _ : state) {
        std::vector<float> acc(pixels * 4, 0.0f);
        for (int k = 0; k < 10; ++k) {
            const uint8_t* p = ten.frame.layers[k]->tex->bytes().data();
            const float opacity = static_cast<float>(ten.infos[k].opacity) / 100.0f;
            for (size_t i = 0; i < pixels; ++i) {
                float* d = &acc[i * 4];
                const float sa = p[i * 4 + 3] / 255.0f * opacity;
                const float oa = sa + d[3] * (1 - sa);
                if (oa > 0)
                    for (int c = 0; c < 3; ++c)
                        d[c] = (p[i * 4 + c] / 255.0f * sa + d[c] * d[3] * (1 - sa)) / oa;
                d[3] = oa;
            }
        }
        std::vector<uint8_t> picture(pixels * 4);
        for (size_t i = 0; i < pixels * 4; ++i)
            picture[i] = static_cast<uint8_t>(acc[i] * 255.0f + 0.5f);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
}
BENCHMARK(BM_PlainOverLoop);

}  // namespace
}  // namespace bw
