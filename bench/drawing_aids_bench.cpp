// The drawing aids at their largest. Goals: a freehand stroke with pixel-perfect and both mirror
// axes on a 256 × 256 frame costs under 0.5 ms of CPU per drag step (one engine frame with the
// pointer on another pixel: input, the tool's drag, the layer's apply, the change notice), shown
// beside the same stroke without aids; and the bucket's replace colour in every frame of 64 of
// 256 × 256 within twice a plain loop that replaces the same 32-bit pixels of 64 frames in turn
// with it, in the same iteration (`ratio`, the replace's time over the loop's), the history's
// step included; half and all of the pixels of the touched colour. Times are the thread's CPU.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/scene.h"
#include "app/tool_table.h"
#include "bench/bench_folder.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/layout_units.h"
#include "platform/log.h"
#include "platform/services.h"
#include "tools/pixel_tool.h"
#include "tools/tool_options.h"

namespace bw {
namespace {

// CPU time, which another program on the machine does not lengthen.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A whole editor on a 1080 × 2400 phone, headless, without the work kept on disk.
class Editor {
public:
    Editor() {
        dir_ = bench::TempFolder("bw-aids-");
        old_ = Services::Install(bench::DesktopServicesIn(dir_));
        engine_ = std::make_unique<Engine>(Engine::Config{{1080, 2400}, 60, false});
        SceneConfig config;
        config.enableAds = false;
        config.keepWork = false;
        scene_ = BuildScene(*engine_, config);
        engine_->StartScene();
        for (int i = 0; i < 60; ++i)
            Frame({});
    }
    ~Editor() {
        engine_->Quit();
        engine_.reset();
        Services::Install(std::move(old_));
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PixelEditor& editor() { return *scene_.editor; }
    void Frame(std::vector<RawEvent> events) { engine_->RunFrame(1.0f / 60, std::move(events)); }
    // Sets a tool's aid by the name of its control.
    void Aid(int tool, std::string_view control, float value) {
        PixelTool& t = *editor().tools[static_cast<size_t>(tool)];
        for (size_t i = 0; i < t.settings.size(); ++i)
            if (t.settings[i].control == control) editor().SetToolValue(tool, i, value);
    }

private:
    std::string dir_;
    Services old_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
};

// A wobbly stroke over the whole 256 × 256 frame: one or two pixels along each axis a step,
// turning at the edges, as a finger drags back and forth.
std::vector<Int2> Wander(int steps) {
    std::mt19937 rng(9);
    std::vector<Int2> path{{128, 128}};
    Int2 d{1, 1};
    for (int i = 0; i < steps; ++i) {
        Int2 p = path.back();
        const int sx = 1 + static_cast<int>(rng() % 2), sy = static_cast<int>(rng() % 3);
        if (p.x + d.x * sx < 2 || p.x + d.x * sx > 253) d.x = -d.x;
        if (p.y + d.y * sy < 2 || p.y + d.y * sy > 253) d.y = -d.y;
        path.push_back({p.x + d.x * sx, p.y + d.y * sy});
    }
    return path;
}

// Microseconds of CPU per drag step of a pencil stroke along the path.
double StrokeCost(bool aids, const std::vector<Int2>& path) {
    auto quiet = Log::SetSink([](std::string_view) {});
    double perStep = 0;
    {
        Editor app;
        PixelEditor& e = app.editor();
        auto frame = std::make_shared<StoredImage>();
        frame->InitializeBlank({256, 256});
        e.document().SetFrames({frame});
        e.SetImage(0);
        if (aids) {
            app.Aid(0, option::kPixelPerfect, 1);
            for (int i = 0; i < 3; ++i)
                e.CycleSymmetry();  // both axes, through the middle
        }
        const float k = 1080.0f / units::kReferenceWidth;
        auto at = [&](Int2 p) {
            return Float2{(static_cast<float>(p.x) + 0.5f) * units::kCanvasSide / 256 * k,
                          (units::kCanvasBottom +
                           (static_cast<float>(p.y) + 0.5f) * units::kCanvasSide / 256) *
                              k};
        };
        app.Frame({RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(path[0])),
                   RawEvent::Make(RawEvent::Kind::MouseDown, 0, at(path[0]))});
        for (int i = 0; i < 4; ++i)
            app.Frame({});
        const double t0 = CpuSeconds();
        for (size_t i = 1; i < path.size(); ++i)
            app.Frame({RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(path[i]))});
        perStep = (CpuSeconds() - t0) / static_cast<double>(path.size() - 1) * 1e6;
        app.Frame({RawEvent::Make(RawEvent::Kind::MouseUp, 0, at(path.back()))});
    }
    Log::SetSink(std::move(quiet));
    return perStep;
}

void BM_FreehandPixelPerfectBothAxes(benchmark::State& state) {
    const std::vector<Int2> path = Wander(1500);
    for (auto _ : state) {
        const double plain = StrokeCost(false, path);
        const double aided = StrokeCost(true, path);
        state.counters["us_per_step"] = aided;
        state.counters["plain_us_per_step"] = plain;
        state.counters["ratio_to_plain"] = aided / plain;
    }
}
BENCHMARK(BM_FreehandPixelPerfectBothAxes)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Replace colour in every frame ------------------------------------------------------------

uint32_t Packed(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t bytes[4] = {r, g, b, 255};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// The yardstick: every pixel of one value becomes another, frame after frame.
void PlainReplace(std::vector<std::vector<uint32_t>>& frames, uint32_t from, uint32_t to) {
    for (std::vector<uint32_t>& f : frames)
        for (uint32_t& p : f)
            if (p == from) p = to;
}

void BM_ReplaceInEveryFrameVsPlainLoop(benchmark::State& state) {
    // range(0): the share of the touched colour in percent.
    const uint32_t share = static_cast<uint32_t>(state.range(0));
    auto quiet = Log::SetSink([](std::string_view) {});
    Editor app;
    PixelEditor& e = app.editor();
    // Swatch 16's red and swatch 13's green, as they are stored.
    const uint32_t red = Packed(255, 0, 0), green = Packed(33, 255, 0), blue = Packed(0, 0, 255);
    std::mt19937 rng(4);
    std::vector<ImagePtr> frames;
    std::vector<std::vector<uint32_t>> plain(64, std::vector<uint32_t>(256 * 256));
    for (int f = 0; f < 64; ++f) {
        std::vector<uint8_t> bytes(256 * 256 * 4);
        for (size_t i = 0; i < 256 * 256; ++i) {
            const uint32_t v = rng() % 100 < share ? red : blue;
            std::memcpy(&bytes[i * 4], &v, 4);
            plain[static_cast<size_t>(f)][i] = v;
        }
        auto frame = std::make_shared<StoredImage>();
        frame->InitializeBlank({256, 256});
        frame->layers[0]->tex->SetBytes(bytes);
        frame->layers[0]->tex->Apply();
        frames.push_back(frame);
    }
    // The touched pixel keeps the touched colour.
    for (const ImagePtr& f : frames)
        f->layers[0]->tex->FillSpan(0, 0, 1, red);
    for (auto& p : plain)
        p[0] = red;
    e.document().SetFrames(frames);
    e.SetImage(0);
    const int bucket = ToolIndex("Bucket");
    e.SetTool(bucket);
    app.Aid(bucket, option::kReplace, static_cast<float>(Replace::AllFrames));
    PixelTool& tool = *e.tools[static_cast<size_t>(bucket)];
    bool back = false;
    double toolSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        // Red to green and back, so that each iteration replaces as many pixels.
        e.SelectColor(back ? 16 : 13);
        const uint32_t from = back ? green : red, to = back ? red : green;
        const double t0 = CpuSeconds();
        tool.OnFirstTouch(e, {0, 0});
        const double t1 = CpuSeconds();
        PlainReplace(plain, from, to);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        const double t2 = CpuSeconds();
        toolSeconds += t1 - t0;
        plainSeconds += t2 - t1;
        back = !back;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["replace_ms"] = toolSeconds / n * 1e3;
    state.counters["plain_loop_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = toolSeconds / plainSeconds;
    // Every frame was replaced: the last iteration's colour is in the first pixel of each.
    for (const ImagePtr& f : frames) {
        uint32_t v;
        std::memcpy(&v, f->layers[0]->tex->bytes().data(), 4);
        if (v != (back ? green : red)) state.SkipWithError("a frame was not replaced");
    }
    Log::SetSink(std::move(quiet));
}
BENCHMARK(BM_ReplaceInEveryFrameVsPlainLoop)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace
}  // namespace bw
