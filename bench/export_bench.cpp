// Exporting a 64-frame work of 256 x 256 frames through the save menu (flatten, encode, write
// into a temporary folder), beside plain libpng with its defaults encoding the same pixels in
// memory. The export should stay within 1.5 times the plain encoder's time. The parts of the
// export are timed on their own too, to show where the time goes.
//
// The export writes a picture a frame, so the menu's time includes the engine frames between;
// slowest_frame_ms is the longest single frame of it, what the user waits for at once.

#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/scene.h"
#include "bench/export_scene.h"
#include "bench/plain_libpng.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/picture_codec.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw {
namespace {

using bench::DrawnPixels;
using bench::ExportScene;
using bench::kFrames;
using bench::kSide;
using bench::SharedScene;

void BM_ExportThroughSaveMenu(benchmark::State& state) {
    ExportScene& s = SharedScene();
    SaveMenu& menu = *s.scene().saveMenu;
    double slowest = 0;
    int frames = 0;
    for (auto _ : state) {
        menu.Open();
        auto start = std::chrono::steady_clock::now();
        menu.SaveImages();
        frames = 1;
        for (; menu.exporting() && frames < 10 * kFrames; ++frames) {
            auto now = std::chrono::steady_clock::now();
            slowest =
                std::max(slowest, std::chrono::duration<double, std::milli>(now - start).count());
            start = now;
            s.engine().RunFrame(1.0f / 60, {});
        }
        if (menu.isOpen()) {
            state.SkipWithError(menu.statusText ? menu.statusText->text.c_str() : "export failed");
            return;
        }
    }
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
    size_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.saveDir()))
        bytes += e.file_size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// The parts of the export.
void BM_FlattenOnly(benchmark::State& state) {
    ExportScene& s = SharedScene();
    for (auto _ : state)
        for (const ImagePtr& frame : s.scene().editor->images())
            benchmark::DoNotOptimize(SaveLoad::Flatten(*frame).data());
}

void BM_EncodeOnly(benchmark::State& state) {
    ExportScene& s = SharedScene();
    for (auto _ : state)
        for (const ImagePtr& frame : s.scene().editor->images()) {
            Result<Bytes> png = EncodePng(*frame->layers[0]->tex);
            benchmark::DoNotOptimize(png->data());
        }
}

void BM_WriteOnly(benchmark::State& state) {
    ExportScene& s = SharedScene();
    std::vector<Bytes> pngs;
    for (const ImagePtr& frame : s.scene().editor->images())
        pngs.push_back(*EncodePng(*frame->layers[0]->tex));
    DesktopFileSystem files;
    for (auto _ : state)
        for (size_t i = 0; i < pngs.size(); ++i)
            if (!files.WriteFile(s.saveDir() + "/w" + std::to_string(i) + ".png", pngs[i])) {
                state.SkipWithError("write failed");
                return;
            }
}

using bench::PlainEncode;
using bench::PlainWriter;

void BM_PlainLibpngDefaults(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < kFrames; ++f)
        frames.push_back(DrawnPixels(f));
    std::vector<png_bytep> rows(kSide);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::vector<uint8_t>& frame : frames) {
            for (int i = 0; i < kSide; ++i)
                rows[i] = frame.data() + static_cast<size_t>(kSide - 1 - i) * kSide * 4;
            png_structp png =
                png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            PlainWriter writer;
            bool ok = PlainEncode(png, info, &writer, rows.data(), kSide);
            png_destroy_write_struct(&png, &info);
            if (!ok) {
                state.SkipWithError("plain libpng failed");
                return;
            }
            bytes += writer.out.size();
            benchmark::DoNotOptimize(writer.out.data());
        }
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ExportThroughSaveMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpngDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
