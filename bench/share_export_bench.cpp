// The animated GIF and the sprite sheet of a 64-frame work of 256 x 256 drawn frames, exported
// through the save menu at scale 1 (colours read, frames encoded, the file written into a
// temporary folder, with the engine frames between the steps), beside the libraries' own encode
// of the same pixels in memory, written here with plain calls: giflib given the frames already as
// indices into the same colour table, libpng given the sheet already composed, with its defaults
// (Arg 0) and with the export's own filter and level (Arg 1). Each export should stay within 1.5
// times its yardstick: BM_GifBesideGiflib and BM_SheetBesideLibpng run both in turn in every
// iteration and give the ratio, which a shared machine's load disturbs least.
//
// Also: the jobs' steps alone (no engine frames), a work of more than 255 colours (noise, the
// worst case for the median cut) beside giflib on the same pixels, and scale 4. slowest_frame_ms
// is the longest single frame of an export, what the user waits for at once.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/export_scene.h"
#include "bench/plain_libpng.h"
#include "storage/gif_export.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"
#include "storage/sheet_export.h"

namespace bw {
namespace {

using bench::DrawnPixels;
using bench::ExportScene;
using bench::kFrames;
using bench::kSide;

// Every pixel its own colour, as a photograph would be: thousands of colours.
std::vector<uint8_t> NoisePixels(int frame) {
    std::vector<uint8_t> p(kSide * kSide * 4);
    uint32_t s = 777u + static_cast<uint32_t>(frame) * 104729u;
    for (size_t i = 0; i < p.size(); i += 4) {
        uint32_t v = bench::Next(s);
        p[i] = static_cast<uint8_t>(v);
        p[i + 1] = static_cast<uint8_t>(v >> 8);
        p[i + 2] = static_cast<uint8_t>(v >> 16);
        p[i + 3] = 255;
    }
    return p;
}

ExportScene& DrawnScene() {
    static ExportScene scene;
    return scene;
}

ExportScene& NoiseScene() {
    static ExportScene scene(NoisePixels);
    return scene;
}

size_t SavedBytes(const std::string& name) {
    std::error_code ec;
    auto size = std::filesystem::file_size(SaveLoad::savePath + "/" + name, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// Runs one export through the menu to its end, counting frames and the slowest one.
bool RunThroughMenu(benchmark::State& state, ExportScene& s, const std::function<void()>& start,
                    int* frames, double* slowest) {
    SaveMenu& menu = *s.scene().saveMenu;
    menu.Open();
    auto before = std::chrono::steady_clock::now();
    start();
    *frames = 1;
    for (; menu.exporting() && *frames < 100000; ++*frames) {
        auto now = std::chrono::steady_clock::now();
        *slowest =
            std::max(*slowest, std::chrono::duration<double, std::milli>(now - before).count());
        before = now;
        s.engine().RunFrame(1.0f / 60, {});
    }
    *slowest = std::max(*slowest, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - before)
                                      .count());
    if (menu.isOpen()) {
        state.SkipWithError(menu.statusText ? menu.statusText->text.c_str() : "export failed");
        return false;
    }
    return true;
}

void SetScale(ExportScene& s, int scale) {
    s.scene().saveMenu->Open();
    s.scene().saveMenu->scaleInput->SetText(std::to_string(scale));
}

void BM_GifThroughSaveMenu(benchmark::State& state) {
    ExportScene& s = DrawnScene();
    SetScale(s, static_cast<int>(state.range(0)));
    int frames = 0;
    double slowest = 0;
    for (auto _ : state)
        if (!RunThroughMenu(
                state, s, [&] { s.scene().saveMenu->SaveGif(); }, &frames, &slowest))
            return;
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["file_bytes"] = static_cast<double>(SavedBytes("bench.gif"));
}

void BM_SheetThroughSaveMenu(benchmark::State& state) {
    ExportScene& s = DrawnScene();
    SetScale(s, static_cast<int>(state.range(0)));
    int frames = 0;
    double slowest = 0;
    for (auto _ : state)
        if (!RunThroughMenu(
                state, s, [&] { s.scene().saveMenu->SaveSheet(); }, &frames, &slowest))
            return;
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["file_bytes"] = static_cast<double>(SavedBytes("bench_sheet.png"));
}

void BM_ReducedGifThroughSaveMenu(benchmark::State& state) {
    ExportScene& s = NoiseScene();
    SetScale(s, 1);
    int frames = 0;
    double slowest = 0;
    for (auto _ : state)
        if (!RunThroughMenu(
                state, s, [&] { s.scene().saveMenu->SaveGif(); }, &frames, &slowest))
            return;
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["file_bytes"] = static_cast<double>(SavedBytes("bench.gif"));
}

// The jobs' own steps, one after another with no frames between.
template <typename Job>
void RunJobSteps(benchmark::State& state, ExportScene& s) {
    for (auto _ : state) {
        Job job(s.scene().editor->images(), "steps", 1, 100);
        for (size_t i = 0; i < job.StepCount(); ++i)
            if (Status done = job.RunStep(i); !done) {
                state.SkipWithError(done.error().message.c_str());
                return;
            }
        if (Status done = job.Finish(); !done) {
            state.SkipWithError(done.error().message.c_str());
            return;
        }
    }
}

void BM_GifStepsOnly(benchmark::State& state) {
    RunJobSteps<GifExport>(state, DrawnScene());
}

void BM_SheetStepsOnly(benchmark::State& state) {
    RunJobSteps<SheetExport>(state, DrawnScene());
}

// ---- Yardsticks --------------------------------------------------------------------------------

struct GifBuffer {
    std::vector<uint8_t> out;
    static int Write(GifFileType* gif, const GifByteType* data, int n) {
        auto* self = static_cast<GifBuffer*>(gif->UserData);
        self->out.insert(self->out.end(), data, data + n);
        return n;
    }
};

// The frames as indices into their own colour table (see-through first), top row first.
struct IndexedWork {
    std::vector<GifColorType> colors;
    std::vector<std::vector<GifPixelType>> frames;
};

IndexedWork Index(std::vector<uint8_t> (*draw)(int), size_t maxColors) {
    IndexedWork work;
    work.colors.push_back({0, 0, 0});
    std::map<uint32_t, uint8_t> seen;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint8_t> rgba = draw(f);
        std::vector<GifPixelType> indices(kSide * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(kSide - 1 - y) * kSide + x) * 4];
                uint8_t index = 0;
                if (p[3] >= 128) {
                    uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
                    auto it = seen.find(key);
                    if (it == seen.end()) {
                        // Past the table's end, colours share entries picked by a hash of
                        // the colour, so that noise stays noise: only the coding counts.
                        uint8_t next = static_cast<uint8_t>(work.colors.size() < maxColors
                                                                ? work.colors.size()
                                                                : 1 + ((key * 2654435761u) >> 16) %
                                                                          (maxColors - 1));
                        if (work.colors.size() < maxColors)
                            work.colors.push_back({p[0], p[1], p[2]});
                        it = seen.emplace(key, next).first;
                    }
                    index = it->second;
                }
                indices[static_cast<size_t>(y) * kSide + x] = index;
            }
        work.frames.push_back(std::move(indices));
    }
    while (work.colors.size() & (work.colors.size() - 1))
        work.colors.push_back({0, 0, 0});
    return work;
}

// One encode of the work with plain giflib calls, into memory; its size, or 0 when giflib fails.
size_t EncodeWithGiflib(const IndexedWork& work) {
    std::vector<GifPixelType> line(kSide);
    GifBuffer buffer;
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, GifBuffer::Write, &error);
    if (!gif) return 0;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map =
        GifMakeMapObject(static_cast<int>(work.colors.size()), work.colors.data());
    bool ok = EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const std::vector<GifPixelType>& frame : work.frames) {
        GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 10, 0};
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < kSide; ++y) {
            std::memcpy(line.data(), frame.data() + static_cast<size_t>(y) * kSide, kSide);
            ok = EGifPutLine(gif, line.data(), kSide) == GIF_OK;
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    benchmark::DoNotOptimize(buffer.out.data());
    return ok ? buffer.out.size() : 0;
}

// The drawn work's sheet composed beforehand: the frames side by side, top row first.
struct ComposedSheet {
    size_t width = static_cast<size_t>(kFrames) * kSide;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    ComposedSheet() : pixels(width * kSide * 4), rows(kSide) {
        for (int f = 0; f < kFrames; ++f) {
            std::vector<uint8_t> frame = DrawnPixels(f);
            for (int y = 0; y < kSide; ++y)
                std::memcpy(
                    &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(f) * kSide) * 4],
                    &frame[static_cast<size_t>(kSide - 1 - y) * kSide * 4], kSide * 4);
        }
        for (int y = 0; y < kSide; ++y)
            rows[y] = pixels.data() + static_cast<size_t>(y) * width * 4;
    }
};

const ComposedSheet& Sheet() {
    static const ComposedSheet sheet;
    return sheet;
}

// One encode of the sheet with plain libpng calls: its defaults, or with `same` the export's
// own filter and level; the size, or 0 when libpng fails.
size_t EncodeWithLibpng(const ComposedSheet& sheet, bool same) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bench::PlainWriter writer;
    bool ok = [&] {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_write_fn(png, &writer, bench::PlainWriter::Write, bench::PlainWriter::Flush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width), kSide, 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (same) {
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
            png_set_compression_level(png, 4);
        }
        png_write_info(png, info);
        png_write_image(png, const_cast<png_bytepp>(sheet.rows.data()));
        png_write_end(png, nullptr);
        return true;
    }();
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(writer.out.data());
    return ok ? writer.out.size() : 0;
}

const IndexedWork& DrawnIndexed() {
    static const IndexedWork work = Index(DrawnPixels, 256);
    return work;
}

void BM_PlainGiflib(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state)
        if ((bytes = EncodeWithGiflib(DrawnIndexed())) == 0) {
            state.SkipWithError("plain giflib failed");
            return;
        }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_PlainGiflibNoise(benchmark::State& state) {
    static const IndexedWork work = Index(NoisePixels, 256);
    size_t bytes = 0;
    for (auto _ : state)
        if ((bytes = EncodeWithGiflib(work)) == 0) {
            state.SkipWithError("plain giflib failed");
            return;
        }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_PlainLibpngSheet(benchmark::State& state) {
    const bool same = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state)
        if ((bytes = EncodeWithLibpng(Sheet(), same)) == 0) {
            state.SkipWithError("plain libpng failed");
            return;
        }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// The export and its yardstick taken in turn in every iteration, so that the machine's load
// weighs on both alike: `ratio` is the export's time over the yardstick's.
void Beside(benchmark::State& state, const std::function<void()>& startExport,
            const std::function<bool()>& yardstick) {
    ExportScene& s = DrawnScene();
    SetScale(s, 1);
    double exportMs = 0, plainMs = 0;
    int frames = 0;
    double slowest = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!RunThroughMenu(state, s, startExport, &frames, &slowest)) return;
        auto t1 = std::chrono::steady_clock::now();
        if (!yardstick()) {
            state.SkipWithError("the yardstick failed");
            return;
        }
        auto t2 = std::chrono::steady_clock::now();
        exportMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plainMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = exportMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = exportMs / plainMs;
}

void BM_GifBesideGiflib(benchmark::State& state) {
    Beside(
        state, [] { DrawnScene().scene().saveMenu->SaveGif(); },
        [] { return EncodeWithGiflib(DrawnIndexed()) > 0; });
}

void BM_SheetBesideLibpng(benchmark::State& state) {
    const bool same = state.range(0) != 0;
    Beside(
        state, [] { DrawnScene().scene().saveMenu->SaveSheet(); },
        [same] { return EncodeWithLibpng(Sheet(), same) > 0; });
}

BENCHMARK(BM_GifBesideGiflib)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SheetBesideLibpng)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SheetBesideLibpng)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_GifThroughSaveMenu)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGiflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetThroughSaveMenu)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpngSheet)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpngSheet)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifStepsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetStepsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedGifThroughSaveMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGiflibNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifThroughSaveMenu)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetThroughSaveMenu)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
