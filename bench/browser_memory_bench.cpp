// The file browser over a folder of 10,000 pictures of 256 x 256: the whole list is filled (one
// row a frame, as the browser lists) and then scrolled from top to bottom, three rows a frame.
// Each run happens in a child process of its own, so its peak resident size is its own:
//
//   scene_only       the editor with the browser closed: the floor of the program itself
//   rows_no_pixels   the same listing with a gallery that never gives a picture (yardstick: what
//                    the rows cost without any thumbnail)
//   desktop_gallery  the real desktop gallery: thumbnails near the view, at the size shown
//
// The goal is a peak under 150 MB for desktop_gallery; thumbnail_mb is its peak above the
// yardstick, the memory that the pictures take.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/picture_codec.h"
#include "platform/services.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"

namespace bw {
namespace {

constexpr int kPictures = 10000;
constexpr int kSide = 256;

// A gallery that reads headers like the desktop's and never gives a thumbnail.
class HeadersOnlyGallery : public DesktopGallery {
public:
    using DesktopGallery::DesktopGallery;
    Result<TexturePtr> LoadPicture(const std::string&, int32_t) override {
        return Error{"no pictures here"};
    }
};

// A pixel-art-like picture: flat areas, a gradient and a few edges.
Bytes Picture() {
    std::vector<uint8_t> p(size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(size_t{static_cast<size_t>(y)} * kSide + x) * 4];
            bool inside = (x / 32 + y / 32) % 2 == 0;
            q[0] = static_cast<uint8_t>(inside ? 200 : x);
            q[1] = static_cast<uint8_t>(inside ? 80 : y);
            q[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
            q[3] = 255;
        }
    return *EncodePngRgba(p.data(), kSide, kSide);
}

const std::string& Folder() {
    static std::string dir = [] {
        std::string made = bench::TempFolder("bw_browser_memory_");
        std::filesystem::create_directories(made + "/Brackwen");
        Bytes png = Picture();
        for (int i = 0; i < kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/Brackwen/p%05d.png", i);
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

enum class Variant { kSceneOnly, kRowsNoPixels, kDesktopGallery };

struct Figures {
    double listSeconds = 0;
    double scrollSeconds = 0;
    int rows = 0;
    int mostRowsWithPixels = 0;
    int framesListing = 0;
};

// Runs in the child: lists and scrolls, and reports through a pipe.
Figures Run(Variant variant) {
    Figures f;
    const std::string& dir = Folder();
    Services s = bench::DesktopServicesIn(dir);
    if (variant == Variant::kRowsNoPixels)
        s.gallery = std::make_shared<HeadersOnlyGallery>(dir + "/Brackwen");
    Services::Install(std::move(s));

    Engine engine({{1080, 2400}, 60, true});
    SceneConfig config;
    config.enableAds = false;
    Scene scene = BuildScene(engine, config);
    engine.StartScene();
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(1.0f / 60, {});
    if (variant == Variant::kSceneOnly) return f;

    FileMenu& menu = *scene.fileMenu;
    auto start = std::chrono::steady_clock::now();
    menu.Open();
    while (menu.rows().size() < static_cast<size_t>(kPictures) && f.framesListing < 3 * kPictures) {
        engine.RunFrame(1.0f / 60, {});
        ++f.framesListing;
        f.mostRowsWithPixels =
            std::max(f.mostRowsWithPixels, static_cast<int>(menu.rowsWithPixels().size()));
    }
    engine.RunFrame(1.0f / 60, {});
    f.listSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.rows = static_cast<int>(menu.rows().size());

    start = std::chrono::steady_clock::now();
    Widget& content = *menu.contentBox;
    float end = content.size().y - content.parent()->size().y;
    for (float y = 0; y < end; y += 300) {
        content.anchoredPosition.y = y;
        engine.RunFrame(1.0f / 60, {});
        f.mostRowsWithPixels =
            std::max(f.mostRowsWithPixels, static_cast<int>(menu.rowsWithPixels().size()));
    }
    f.scrollSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return f;
}

void BM_BrowserMemory(benchmark::State& state, Variant variant) {
    Folder();  // made before the child starts, outside its figures
    Figures f;
    long peakKiB = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            Figures out = Run(variant);
            ssize_t written = ::write(pipeFds[1], &out, sizeof out);
            ::_exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
        }
        ::close(pipeFds[1]);
        ssize_t got = ::read(pipeFds[0], &f, sizeof f);
        ::close(pipeFds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not finish");
            return;
        }
        peakKiB = usage.ru_maxrss;
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKiB) / 1024.0;
    if (variant == Variant::kSceneOnly) return;
    if (f.rows != kPictures) state.SkipWithError("not every picture was listed");
    state.counters["rows"] = f.rows;
    state.counters["list_s"] = f.listSeconds;
    state.counters["scroll_s"] = f.scrollSeconds;
    state.counters["most_rows_with_pixels"] = f.mostRowsWithPixels;
}

BENCHMARK_CAPTURE(BM_BrowserMemory, scene_only, Variant::kSceneOnly)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BrowserMemory, rows_no_pixels, Variant::kRowsNoPixels)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BrowserMemory, desktop_gallery, Variant::kDesktopGallery)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace bw
