// The file browser over a folder of 10,000 pictures, run as the window runs it: engine frames
// back to back, each followed by the window's own drawing of what changed (the software
// renderer into a surface of the screen's size). The list fills, a row a frame, then the wheel
// flings it from top to bottom, ten notches (ten rows, two screens of the list) a frame, the
// thumbnails loading for the rows near the view as it goes. Goal: listed and scrolled end to end
// in under 5 s, with a frame costing the same however many rows the list holds.
//
//   list_s, scroll_s, total_s    the two parts and their sum
//   list_first_us, list_last_us  the mean frame (engine and drawing) while the first and the
//                                last 1,000 rows were added
//   scroll_top_us, scroll_end_us the mean frame over the first and the last 200 frames of the
//                                scroll
//   flatness                     list_last_us over list_first_us: 1 when a frame costs the same
//                                with 10,000 rows as with a few
//   rows_drawn_most              the most rows one frame's drawing visited
//
// The yardstick run beside it, plain_s, reads every picture's header and decodes every
// picture at its thumbnail's size, with no browser around it: the work of the files themselves.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bench/bench_folder.h"
#include "bench/window_drawing.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_codec.h"
#include "platform/render/renderer.h"
#include "platform/services.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"

namespace bw {
namespace {

constexpr int kPictures = 10000;
constexpr int kSide = 64;
constexpr float kNotchesPerFrame = 10;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A small sprite: flat areas and edges, different in each file.
Bytes Picture(int index) {
    std::vector<uint8_t> p(size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * kSide + x) * 4];
            bool inside = ((x + index) / 8 + y / 8) % 2 == 0;
            q[0] = static_cast<uint8_t>(inside ? 200 : x * 4);
            q[1] = static_cast<uint8_t>(inside ? 80 : y * 4);
            q[2] = static_cast<uint8_t>(index);
            q[3] = 255;
        }
    return *EncodePngRgba(p.data(), kSide, kSide);
}

const std::string& Folder() {
    static std::string dir = [] {
        std::string made = bench::TempFolder("bw_browser_scroll_");
        std::filesystem::create_directories(made + "/Brackwen");
        for (int i = 0; i < kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/Brackwen/p%05d.png", i);
            Bytes png = Picture(i % 64);
            std::ofstream(made + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()),
                       static_cast<std::streamsize>(png.size()));
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return made;
    }();
    return dir;
}

struct Figures {
    double list = 0, scroll = 0;
    double listFirst = 0, listLast = 0;  // seconds over the windows, summed
    int listFirstFrames = 0, listLastFrames = 0;
    double scrollTop = 0, scrollEnd = 0;
    int scrollFrames = 0;
    size_t rows = 0;
    int mostRowsDrawn = 0;
};

// Rows a frame's drawing visits: rows whose thumbnail or name the draw list holds.
int RowsInDrawList(Engine& engine, const FileMenu& menu) {
    DrawList list = DrawList::Collect(engine.root(), engine.time());
    int rows = 0;
    for (const DrawList::Entry& e : list.entries())
        rows += e.widget && e.widget->parent() == menu.contentBox;
    return rows;
}

Figures Run() {
    Figures f;
    const std::string& dir = Folder();
    Services old = Services::Install(bench::DesktopServicesIn(dir));
    {
        Engine engine({{1080, 2400}, 60, false});
        SceneConfig config;
        config.enableAds = false;
        config.keepWork = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        WindowDrawing window(engine.screenPixels());
        for (int i = 0; i < 60; ++i) {
            engine.RunFrame(1.0f / 60, {});
            window.Frame(engine);
        }
        FileMenu& menu = *scene.fileMenu;
        auto frame = [&](const std::vector<RawEvent>& events) {
            engine.RunFrame(1.0f / 60, events);
            window.Frame(engine);
        };

        auto start = Clock::now();
        menu.Open();
        for (int guard = 0; menu.isLoading() && guard < 4 * kPictures; ++guard) {
            size_t before = menu.rows().size();
            auto t0 = Clock::now();
            frame({});
            double took = Seconds(Clock::now() - t0);
            if (before < 1000) f.listFirst += took, ++f.listFirstFrames;
            if (before >= kPictures - 1000) f.listLast += took, ++f.listLastFrames;
            if (menu.rows().size() == static_cast<size_t>(kPictures)) break;
        }
        frame({});
        f.list = Seconds(Clock::now() - start);
        f.rows = menu.rows().size();

        Widget& content = *menu.contentBox;
        Float2 at = engine.root().PixelsFromUnits(content.parent()->screenRect().center());
        RawEvent wheel = RawEvent::Make(RawEvent::Kind::Wheel, 0, at);
        wheel.wheel = -kNotchesPerFrame;
        const std::vector<RawEvent> scrollDown = {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at),
                                                  wheel};
        float end = content.size().y - content.parent()->size().y;
        std::vector<double> frames;
        start = Clock::now();
        while (content.anchoredPosition.y < end - 1 && frames.size() < 100000) {
            auto t0 = Clock::now();
            frame(scrollDown);
            frames.push_back(Seconds(Clock::now() - t0));
            if (frames.size() % 97 == 0)
                f.mostRowsDrawn = std::max(f.mostRowsDrawn, RowsInDrawList(engine, menu));
        }
        f.scroll = Seconds(Clock::now() - start);
        f.scrollFrames = static_cast<int>(frames.size());
        const size_t window200 = std::min<size_t>(200, frames.size());
        for (size_t i = 0; i < window200; ++i) {
            f.scrollTop += frames[i];
            f.scrollEnd += frames[frames.size() - 1 - i];
        }
        f.scrollTop /= static_cast<double>(std::max<size_t>(window200, 1));
        f.scrollEnd /= static_cast<double>(std::max<size_t>(window200, 1));
        menu.Close();
    }
    Services::Install(std::move(old));
    return f;
}

// The files' own work: every header read and every picture decoded at a thumbnail's size.
double Plain() {
    const std::string folder = Folder() + "/Brackwen";
    DesktopGallery gallery(folder);
    DesktopFileSystem files;
    auto start = Clock::now();
    Result<std::vector<std::string>> names = files.ListFiles(folder);
    size_t decoded = 0;
    if (names)
        for (const std::string& name : *names) {
            std::optional<Int2> size = gallery.ReadPictureSize(name);
            if (!size) continue;
            Result<TexturePtr> thumb = gallery.LoadPicture(name, 105);
            decoded += thumb ? 1 : 0;
        }
    benchmark::DoNotOptimize(decoded);
    return Seconds(Clock::now() - start);
}

void BM_BrowserOverTenThousandPictures(benchmark::State& state) {
    Folder();  // made before the clock starts
    Log::Sink oldSink = Log::SetSink([](std::string_view) {});
    Figures f;
    double plain = 0;
    for (auto _ : state) {
        f = Run();
        plain = Plain();
        state.SetIterationTime(f.list + f.scroll);
    }
    Log::SetSink(oldSink);
    if (f.rows != static_cast<size_t>(kPictures)) state.SkipWithError("not every picture listed");
    state.counters["list_s"] = f.list;
    state.counters["scroll_s"] = f.scroll;
    state.counters["total_s"] = f.list + f.scroll;
    state.counters["plain_s"] = plain;
    state.counters["list_first_us"] = f.listFirst / std::max(f.listFirstFrames, 1) * 1e6;
    state.counters["list_last_us"] = f.listLast / std::max(f.listLastFrames, 1) * 1e6;
    state.counters["flatness"] = (f.listLast / std::max(f.listLastFrames, 1)) /
                                 (f.listFirst / std::max(f.listFirstFrames, 1));
    state.counters["scroll_top_us"] = f.scrollTop * 1e6;
    state.counters["scroll_end_us"] = f.scrollEnd * 1e6;
    state.counters["scroll_frames"] = f.scrollFrames;
    state.counters["rows_drawn_most"] = f.mostRowsDrawn;
}

BENCHMARK(BM_BrowserOverTenThousandPictures)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace bw
