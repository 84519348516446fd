// What a 256 x 256 frame costs in memory, and where it goes. Each case runs in a child process
// of its own and adds 256 frames; `per_frame_x` is the heap each frame added, in units of its
// pixels (256 x 256 x 4 bytes), and `rss_per_frame_x` the same for the resident size. The goal is
// at most 1.3 for a frame without undo. The yardstick is the pixels themselves (1.0).
//
//   texture_written      a texture filled with SetBytes and applied (how pictures are built)
//   texture_from_bytes   a texture made straight from its bytes
//   editor_frames        frames in the editor, the screen drawn as the window draws it after
//                        each one, then the animation strip opened and closed and the screen
//                        drawn again as many times as the renderer keeps textures it does not
//                        draw
//   restored_work        the same frames written by the autosave and brought back by a new
//                        scene at start (the work file's reader, the autosave's cache)
//
// `strip_open_x` is the heap per frame while the strip shows the thumbnails, `restore_ms` the
// time the restore took in the scene's start, `file_per_frame_x` the work file's bytes per
// frame (the packed pixels), in the same units.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bench/bench_folder.h"
#include "editor/pixel_editor.h"
#include "model/stored_image.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/renderer.h"
#include "platform/services.h"
#include "storage/autosave.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

constexpr int kFrames = 256;
constexpr int kSide = 256;
constexpr size_t kFrameBytes = size_t{kSide} * kSide * 4;

enum class Case { kTextureWritten, kTextureFromBytes, kEditorFrames, kRestoredWork };

struct Figures {
    double perFrame = 0;
    double rssPerFrame = 0;
    double stripOpen = 0;
    double restoreMs = 0;
    double filePerFrame = 0;
    int frames = 0;
};

size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A pixel-art-like frame, different for each index.
std::vector<uint8_t> Pixels(int frame) {
    std::vector<uint8_t> p(kFrameBytes);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * kSide + x) * 4];
            bool inside = ((x + frame) / 32 + y / 32) % 2 == 0;
            q[0] = static_cast<uint8_t>(inside ? 200 : x);
            q[1] = static_cast<uint8_t>(inside ? 80 : y + frame);
            q[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
            q[3] = 255;
        }
    return p;
}

ImagePtr Frame(int index) {
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank({kSide, kSide});
    image->layers[0]->tex->SetBytes(Pixels(index));
    image->layers[0]->tex->Apply();
    image->blank = false;
    return image;
}

double Ratio(size_t before, size_t after) {
    return after > before ? static_cast<double>(after - before) / kFrames / kFrameBytes : 0;
}

// The window's drawing: the software renderer into a surface of the screen's size.
class ScreenDrawer {
public:
    explicit ScreenDrawer(Int2 size) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    ~ScreenDrawer() {
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void Draw(Engine& engine) { scene_->Draw(engine.root(), engine.time()); }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

Figures Textures(bool fromBytes) {
    Figures f;
    std::vector<std::vector<uint8_t>> sources;
    for (int i = 0; i < kFrames; ++i)
        sources.push_back(Pixels(i));
    std::vector<TexturePtr> textures;
    textures.reserve(kFrames);
    size_t heap = HeapInUse(), rss = ResidentBytes();
    for (int i = 0; i < kFrames; ++i) {
        if (fromBytes) {
            textures.push_back(MakeTexture(kSide, kSide, std::move(sources[i])));
        } else {
            textures.push_back(MakeTexture(kSide, kSide));
            textures.back()->SetBytes(sources[i]);
            textures.back()->Apply();
            sources[i] = {};
        }
    }
    // The sources given up are no longer part of the figure.
    sources.clear();
    f.perFrame = Ratio(heap - kFrames * kFrameBytes, HeapInUse());
    f.rssPerFrame = Ratio(rss - kFrames * kFrameBytes, ResidentBytes());
    f.frames = static_cast<int>(textures.size());
    return f;
}

Figures EditorFrames() {
    Figures f;
    std::string dir = bench::TempFolder("bw_frame_memory_");
    Services::Install(bench::DesktopServicesIn(dir));
    Engine engine({{1080, 2400}, 60, false});
    SceneConfig config;
    config.enableAds = false;
    config.keepWork = false;
    Scene scene = BuildScene(engine, config);
    engine.StartScene();
    ScreenDrawer drawer(engine.screenPixels());
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(1.0f / 60, {});
    drawer.Draw(engine);
    PixelEditor& editor = *scene.editor;
    size_t heap = HeapInUse(), rss = ResidentBytes();
    for (int i = 0; i < kFrames; ++i) {
        editor.AddImage(Frame(i));
        engine.RunFrame(1.0f / 60, {});
        drawer.Draw(engine);
    }
    f.perFrame = Ratio(heap, HeapInUse());
    f.rssPerFrame = Ratio(rss, ResidentBytes());

    AnimationMenu& strip = *scene.animationMenu;
    editor.OpenMenu(&strip);
    for (int i = 0; i < 5; ++i) {
        engine.RunFrame(1.0f / 60, {});
        drawer.Draw(engine);
    }
    f.stripOpen = Ratio(heap, HeapInUse());
    strip.Close();
    // Past the renderer's keeping of what it no longer draws.
    for (int i = 0; i < 200; ++i) {
        engine.RunFrame(1.0f / 60, {});
        drawer.Draw(engine);
    }
    f.frames = static_cast<int>(editor.images().size());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return f;
}

Figures RestoredWork() {
    Figures f;
    std::string dir = bench::TempFolder("bw_frame_memory_");
    Services::Install(bench::DesktopServicesIn(dir));
    {
        // The work written as the program writes it.
        Engine engine({{1080, 2400}, 60, false});
        SceneConfig config;
        config.enableAds = false;
        Scene scene = BuildScene(engine, config);
        engine.StartScene();
        std::vector<ImagePtr> frames;
        for (int i = 0; i < kFrames; ++i)
            frames.push_back(Frame(i));
        scene.editor->document().SetFrames(frames);
        scene.editor->SetImage(0);
        for (int i = 0; i < 60; ++i)
            engine.RunFrame(1.0f / 60, {});
        scene.autosave->SaveNow();
        scene = {};
    }
    std::error_code size;
    f.filePerFrame = static_cast<double>(std::filesystem::file_size(dir + "/work.bwk", size)) /
                     kFrames / kFrameBytes;
    malloc_trim(0);
    size_t heap = HeapInUse(), rss = ResidentBytes();
    Engine engine({{1080, 2400}, 60, false});
    SceneConfig config;
    config.enableAds = false;
    Scene scene = BuildScene(engine, config);
    auto t0 = std::chrono::steady_clock::now();
    engine.StartScene();
    f.restoreMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(1.0f / 60, {});
    f.perFrame = Ratio(heap, HeapInUse());
    f.rssPerFrame = Ratio(rss, ResidentBytes());
    f.frames = static_cast<int>(scene.editor->images().size());
    scene = {};
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return f;
}

Figures Run(Case c) {
    // The scene logs what it restores; the benchmark's output stays readable without it.
    Log::SetSink([](std::string_view) {});
    switch (c) {
        case Case::kTextureWritten:
            return Textures(false);
        case Case::kTextureFromBytes:
            return Textures(true);
        case Case::kEditorFrames:
            return EditorFrames();
        case Case::kRestoredWork:
            return RestoredWork();
    }
    return {};
}

void BM_FrameMemory(benchmark::State& state, Case c) {
    Figures f;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            Figures out = Run(c);
            ssize_t written = ::write(pipeFds[1], &out, sizeof out);
            ::_exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
        }
        ::close(pipeFds[1]);
        ssize_t got = ::read(pipeFds[0], &f, sizeof f);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not finish");
            return;
        }
    }
    if (f.frames < kFrames) state.SkipWithError("not every frame was made");
    state.counters["per_frame_x"] = f.perFrame;
    state.counters["rss_per_frame_x"] = f.rssPerFrame;
    if (c == Case::kEditorFrames) state.counters["strip_open_x"] = f.stripOpen;
    if (c == Case::kRestoredWork) {
        state.counters["restore_ms"] = f.restoreMs;
        state.counters["file_per_frame_x"] = f.filePerFrame;
    }
}

BENCHMARK_CAPTURE(BM_FrameMemory, texture_written, Case::kTextureWritten)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FrameMemory, texture_from_bytes, Case::kTextureFromBytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FrameMemory, editor_frames, Case::kEditorFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_FrameMemory, restored_work, Case::kRestoredWork)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace bw
