// One frame of a pencil stroke as the window runs it, in its parts: the engine frame with the
// move, finding what changed (the composed canvas and the draw list), and drawing it with SDL's
// software renderer into a surface of an X11 window's format. The window benchmark measures the
// whole program beside a bare SDL program; this tells where a frame's time goes inside it.
//
//   engine_us, changes_us, draw_us   mean time of each part over a stroke of 600 moves, each
//                                    onto the next canvas pixel of the 16 x 16 start frame, one
//                                    that changes (the layer is cleared after each pass)
//   drawn_pixels                     mean pixels drawn a frame

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <memory>

#include "app/scene.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/pixel_texture.h"
#include "platform/render/damage_region.h"
#include "platform/render/renderer.h"
#include "platform/services.h"

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_PencilStrokeFrame(benchmark::State& state, Int2 screen) {
    Log::Sink oldSink = Log::SetSink([](std::string_view) {});
    Services s;
    s.persistentDataPath = "/nonexistent";
    Services old = Services::Install(std::move(s));
    double engine = 0, changes = 0, draw = 0, pixels = 0;
    int frames = 0;
    {
        Engine e({screen, 60, false});
        SceneConfig config;
        config.enableAds = false;
        config.keepWork = false;
        Scene scene = BuildScene(e, config);
        e.StartScene();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, screen.x, screen.y, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        {
            SceneRenderer window(renderer);
            DamageRegion damage;
            auto frame = [&](const std::vector<RawEvent>& events, bool timed) {
                auto t0 = Clock::now();
                e.RunFrame(1.0f / 60, events);
                auto t1 = Clock::now();
                bool known = window.Changes(e.root(), e.time(), damage);
                auto t2 = Clock::now();
                window.DrawChanges(e.root(), e.time(), known ? &damage : nullptr);
                auto t3 = Clock::now();
                if (!timed) return;
                engine += Micros(t1 - t0);
                changes += Micros(t2 - t1);
                draw += Micros(t3 - t2);
                pixels += known ? static_cast<double>(damage.area())
                                : static_cast<double>(screen.x) * screen.y;
                ++frames;
            };
            for (int i = 0; i < 60; ++i)
                frame({}, false);
            Rect canvas = scene.editor->canvasBack->screenRect();
            Float2 origin = e.root().PixelsFromUnits(canvas.min);
            float texel = e.root().PixelsFromUnits({canvas.width() / 16, 0}).x;
            auto at = [&](int i) {
                int row = (i / 14) % 14, col = i % 14;
                if (row % 2) col = 13 - col;
                return Float2{origin.x + texel * (static_cast<float>(col) + 1.5f),
                              origin.y + texel * (static_cast<float>(row) + 1.5f)};
            };
            for (auto _ : state) {
                frame({RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(0)),
                       RawEvent::Make(RawEvent::Kind::MouseDown, 0, at(0))},
                      false);
                for (int i = 0; i < 4; ++i)
                    frame({}, false);  // past the stroke's confirmation
                for (int i = 1; i <= 600; ++i) {
                    // Past each pass over the 14 x 14 pixels, the layer is cleared (in an
                    // untimed frame), so that every timed move paints a pixel that changes.
                    if (i % 196 == 0) {
                        PixelTexture& layer = *scene.editor->canvasLayers[0]->texture;
                        layer.SetPixels(std::vector<Rgba>(
                            static_cast<size_t>(layer.width()) * layer.height(), kTransparent));
                        layer.Apply();
                        frame({}, false);
                    }
                    frame({RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(i))}, true);
                }
                frame({RawEvent::Make(RawEvent::Kind::MouseUp, 0, at(600))}, false);
                for (int i = 0; i < 60; ++i)
                    frame({}, false);
            }
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Services::Install(std::move(old));
    Log::SetSink(oldSink);
    if (frames == 0) return;
    state.counters["engine_us"] = engine / frames;
    state.counters["changes_us"] = changes / frames;
    state.counters["draw_us"] = draw / frames;
    state.counters["frame_us"] = (engine + changes + draw) / frames;
    state.counters["drawn_pixels"] = pixels / frames;
}

BENCHMARK_CAPTURE(BM_PencilStrokeFrame, phone, Int2{1080, 2400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PencilStrokeFrame, tablet_1600x2560, Int2{1600, 2560})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace bw
