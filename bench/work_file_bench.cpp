// Keeping a 64-frame work of 256 × 256 frames: what the frame loop pays when the autosave writes
// (one layer changed, and every layer changed), beside a frame that writes nothing and beside a
// plain copy of all the pixels, the cheapest conceivable snapshot. The parts are timed on their
// own too: packing a layer, building the file on the writer's thread, writing it to disk with
// its sync, and reading it back at start.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/scene.h"
#include "bench/bench_folder.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/services.h"
#include "storage/autosave.h"
#include "storage/work_file.h"

namespace bw {
namespace {

constexpr int kFrames = 64;
constexpr int kSide = 256;
constexpr size_t kLayerBytes = size_t{kSide} * kSide * 4;

uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// The drawn frames of the export benchmark: a see-through background, a shaded ball that moves
// from frame to frame, a dithered block, a ground strip and stray palette pixels.
std::vector<uint8_t> DrawnPixels(int frame) {
    static const uint8_t palette[6][4] = {{20, 12, 28, 255},  {48, 52, 109, 255},
                                          {78, 74, 78, 255},  {52, 101, 36, 255},
                                          {208, 70, 72, 255}, {218, 212, 94, 255}};
    std::vector<uint8_t> p(kLayerBytes, 0);
    uint32_t noise = 12345u + static_cast<uint32_t>(frame) * 7919u;
    int cx = 112 + (frame % 16) * 2, cy = 128;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * kSide + x) * 4];
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const uint8_t* c = nullptr;
            if (d2 < 60 * 60) c = palette[d2 < 58 * 58 ? 1 + ((x + y) / 32) % 2 : 0];
            if (x > 20 && x < 90 && y > 150 && y < 240) c = palette[((x ^ y) & 1) ? 4 : 5];
            if (y < 40) c = palette[3];
            if (c) std::memcpy(q, c, 4);
            if (Next(noise) % 100 < 3) std::memcpy(q, palette[Next(noise) % 6], 4);
        }
    return p;
}

// The worst case for packing: no two neighbours alike.
std::vector<uint8_t> NoisePixels(int frame) {
    std::mt19937 rng(static_cast<uint32_t>(frame));
    std::vector<uint8_t> p(kLayerBytes);
    for (uint8_t& b : p)
        b = static_cast<uint8_t>(rng());
    return p;
}

std::vector<ImagePtr> Frames(bool noise) {
    std::vector<ImagePtr> frames;
    for (int f = 0; f < kFrames; ++f) {
        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank({kSide, kSide});
        image->layers[0]->tex->SetBytes(noise ? NoisePixels(f) : DrawnPixels(f));
        image->layers[0]->tex->Apply();
        image->blank = false;
        frames.push_back(image);
    }
    return frames;
}

WorkSettings Settings() {
    WorkSettings s;
    s.currentCol = 17;
    s.tools = {{"pencil", {0}}};
    return s;
}

// ---- The frame loop with the autosave
// ------------------------------------------------------------

// The program's scene over a temporary data folder, with the 64 frames in it and written once.
class KeepScene {
public:
    // Over a new folder with the 64 frames put in and written; or over a folder kept by an
    // earlier scene, whose work it restores.
    explicit KeepScene(std::string folder = {}, int frames = kFrames) {
        const bool restore = !folder.empty();
        dir_ = restore ? folder : bench::TempFolder("bw_keep_");
        keepFolder_ = restore;
        old_ = Services::Install(bench::DesktopServicesIn(dir_));
        engine_ = std::make_unique<Engine>(Engine::Config{{1080, 2400}, 60, false});
        SceneConfig config;
        config.enableAds = false;
        scene_ = BuildScene(*engine_, config);
        engine_->StartScene();
        backend_ = std::make_unique<HeadlessBackend>(*engine_, 60);
        if (!restore) {
            std::vector<ImagePtr> made = Frames(false);
            while (static_cast<int>(made.size()) < frames) {
                auto copy = std::make_shared<StoredImage>(*made[made.size() % kFrames]);
                made.push_back(copy);
            }
            scene_.editor->document().SetFrames(made);
            scene_.editor->SetImage(0);
        }
        backend_->RunFrames(60);
        scene_.autosave->Wait();
    }
    ~KeepScene() {
        backend_.reset();
        scene_ = {};
        engine_.reset();
        Services::Install(std::move(old_));
        std::error_code ec;
        if (!keepFolder_) std::filesystem::remove_all(dir_, ec);
    }
    const std::string& folder() const { return dir_; }

    // Runs frames until the autosave hands a write over; the time of that frame alone.
    double FrameOfTheWrite() {
        Autosave& keep = *scene_.autosave;
        const uint64_t before = keep.writes();
        for (int i = 0; i < 120; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            backend_->RunFrames(1);
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (keep.writes() != before) return s;
        }
        return -1;
    }
    double OneFrame() {
        auto t0 = std::chrono::steady_clock::now();
        backend_->RunFrames(1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // A dot on a frame, as a stroke leaves it, told to the work as the editor tells it.
    void Touch(int frame) {
        const StoredImage& image = *scene_.editor->images()[static_cast<size_t>(frame)];
        PixelTexture& t = *image.layers[0]->tex;
        ++edits_;
        t.SetPixel(edits_ % kSide, 7, {1, static_cast<float>(edits_ % 255) / 255.0f, 0, 1});
        t.Apply();
        scene_.editor->document().PixelsChanged(image, 0,
                                                {edits_ % kSide, 7, edits_ % kSide + 1, 8});
    }
    uint64_t journalBytes() const {
        std::error_code ec;
        const uint64_t n = std::filesystem::file_size(dir_ + "/work.bwk.journal", ec);
        return ec ? 0 : n;
    }
    uint64_t PackedFrameBytes(int frame) {
        return PackPixels(*scene_.editor->images()[static_cast<size_t>(frame)]->layers[0]->tex)
            ->size();
    }
    Autosave& keep() { return *scene_.autosave; }
    uint64_t fileBytes() const { return std::filesystem::file_size(dir_ + "/work.bwk"); }

private:
    std::string dir_;
    bool keepFolder_ = false;
    Services old_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
    std::unique_ptr<HeadlessBackend> backend_;
    int edits_ = 0;
};

// One stroke's worth of change on one frame: the write frame packs that one layer.
void BM_FrameThatWrites_OneLayerChanged(benchmark::State& state) {
    KeepScene s;  // one engine at a time: each benchmark has its own scene
    double diskSeconds = 0;
    for (auto _ : state) {
        s.Touch(3);
        double frame = s.FrameOfTheWrite();
        if (frame < 0) {
            state.SkipWithError("no write came");
            return;
        }
        state.SetIterationTime(frame);
        auto t0 = std::chrono::steady_clock::now();
        s.keep().Wait();
        diskSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_until_on_disk_after_the_frame"] =
        diskSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["file_bytes"] = static_cast<double>(s.fileBytes());
}

// A stroke on one frame of a work of 64 and of 256 frames: what goes to the disk for it (a record
// of the journal) against that frame's own packed size, and against the whole file that was
// written for every stroke before there was a journal.
void BM_BytesWrittenForOneStroke(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    KeepScene s({}, frames);
    uint64_t written = 0, wholeWrites = s.keep().wholeWrites();
    int strokes = 0;
    for (auto _ : state) {
        const uint64_t before = s.journalBytes();
        s.Touch(strokes % frames);
        if (s.FrameOfTheWrite() < 0) {
            state.SkipWithError("no write came");
            return;
        }
        s.keep().Wait();
        const uint64_t after = s.journalBytes();
        written += after > before ? after - before : after;
        ++strokes;
    }
    state.counters["bytes_per_stroke"] = static_cast<double>(written) / strokes;
    state.counters["frame_packed_bytes"] = static_cast<double>(s.PackedFrameBytes(0));
    state.counters["ratio_to_frame"] =
        static_cast<double>(written) / strokes / static_cast<double>(s.PackedFrameBytes(0));
    state.counters["whole_file_bytes"] = static_cast<double>(s.fileBytes());
    state.counters["whole_writes"] = static_cast<double>(s.keep().wholeWrites() - wholeWrites);
}

// Every frame changed at once (the first write after a start): the write frame packs 64 layers.
void BM_FrameThatWrites_EveryLayerChanged(benchmark::State& state) {
    KeepScene s;  // one engine at a time: each benchmark has its own scene
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f)
            s.Touch(f);
        double frame = s.FrameOfTheWrite();
        if (frame < 0) {
            state.SkipWithError("no write came");
            return;
        }
        state.SetIterationTime(frame);
        s.keep().Wait();
    }
}

// The first write after the 64 frames came back from the file at start: the layers that did
// not change are written as they were read, not packed again.
void BM_FrameThatWrites_FirstAfterARestore(benchmark::State& state) {
    std::string folder = bench::TempFolder("bw_keeprestore_");
    {
        // The 64 frames, put in and written by a scene of their own.
        KeepScene make;
        std::filesystem::copy_file(make.folder() + "/work.bwk", folder + "/work.bwk",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    for (auto _ : state) {
        KeepScene again(folder);
        again.Touch(3);
        double frame = again.FrameOfTheWrite();
        if (frame < 0) {
            state.SkipWithError("no write came");
            break;
        }
        state.SetIterationTime(frame);
        again.keep().Wait();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The yardstick for the loop: a frame of the same scene in which nothing is written.
void BM_FrameWithoutAWrite(benchmark::State& state) {
    KeepScene s;  // one engine at a time: each benchmark has its own scene
    s.keep().Wait();
    for (auto _ : state)
        state.SetIterationTime(s.OneFrame());
}

// ---- The parts
// -------------------------------------------------------------------------------------

// The yardstick for the encoding: copying every layer's bytes into one buffer.
void BM_PlainCopyOfAllPixels(benchmark::State& state) {
    std::vector<ImagePtr> frames = Frames(state.range(0) != 0);
    std::vector<uint8_t> out(kLayerBytes * kFrames);
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f)
            std::memcpy(out.data() + kLayerBytes * f, frames[f]->layers[0]->tex->bytes().data(),
                        kLayerBytes);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PackOneLayer(benchmark::State& state) {
    std::vector<ImagePtr> frames = Frames(state.range(0) != 0);
    size_t bytes = 0;
    for (auto _ : state) {
        PackedPixels p = PackPixels(*frames[5]->layers[0]->tex);
        bytes = p->size();
        benchmark::DoNotOptimize(p->data());
    }
    state.counters["packed_bytes"] = static_cast<double>(bytes);
}

void BM_PackAll64Layers(benchmark::State& state) {
    std::vector<ImagePtr> frames = Frames(state.range(0) != 0);
    for (auto _ : state) {
        PackedWork w = PackWork(Settings(), frames, nullptr);
        benchmark::DoNotOptimize(w.frames.data());
    }
}

// On the writer's thread: the whole file from packed layers, checksum included.
void BM_BuildFileFromPackedLayers(benchmark::State& state) {
    PackedWork work = PackWork(Settings(), Frames(state.range(0) != 0), nullptr);
    size_t bytes = 0;
    for (auto _ : state) {
        Result<Bytes> file = EncodeWork(work);
        bytes = file->size();
        benchmark::DoNotOptimize(file->data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// On the writer's thread: the replacing write with its sync.
void BM_WriteFileToDisk(benchmark::State& state) {
    Bytes file = *EncodeWork(PackWork(Settings(), Frames(state.range(0) != 0), nullptr));
    std::string dir = bench::TempFolder("bw_keepwrite_");
    DesktopFileSystem files;
    for (auto _ : state)
        if (!files.WriteFile(dir + "/work.bwk", file)) {
            state.SkipWithError("write failed");
            break;
        }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// At start.
void BM_ReadFileBack(benchmark::State& state) {
    Bytes file = *EncodeWork(PackWork(Settings(), Frames(state.range(0) != 0), nullptr));
    for (auto _ : state) {
        Result<RestoredWork> w = DecodeWork(file);
        if (!w) {
            state.SkipWithError(w.error().message.c_str());
            break;
        }
        benchmark::DoNotOptimize(w->frames.data());
    }
}

BENCHMARK(BM_FrameThatWrites_OneLayerChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesWrittenForOneStroke)->Arg(64)->Arg(256)->Iterations(40);
BENCHMARK(BM_FrameThatWrites_EveryLayerChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameThatWrites_FirstAfterARestore)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutAWrite)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument: 0 for drawn frames, 1 for noise.
BENCHMARK(BM_PlainCopyOfAllPixels)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackOneLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackAll64Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFileFromPackedLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFileToDisk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
