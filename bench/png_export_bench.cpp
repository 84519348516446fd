// Exporting a 64-frame animation of 256x256 frames, against plain libpng with its defaults
// encoding the same pixels. The export should stay within 1.5 times the plain encoder's time.

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "bench/plain_libpng.h"
#include "platform/picture_codec.h"
#include "platform/pixel_texture.h"

namespace bw {
namespace {

// Two sets of frames, drawn and photo-like, are built once and shared by both benchmarks, and the
// benchmark argument picks the set: 0 for drawn, 1 for photo. Each timed iteration encodes the
// whole set into memory, one frame after another, through EncodePng or through plain libpng calls.
// The encoded size of one pass is reported as file_bytes beside the time, so a faster encode that
// yields larger files shows up.
constexpr int kFrames = 64;
constexpr int kSide = 256;

// A xorshift generator: the same seed gives the same pixels on every run. The state must not start
// at zero, since shifts and xors would then keep it zero for good.
struct Noise {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// What a pixel artist draws: a see-through background, an outlined ball that moves from frame
// to frame with banded shading, a dithered block, a ground strip, stray pixels of the palette
// and one patch of full-colour noise (an imported texture).
TexturePtr DrawnFrame(int frame) {
    static const uint8_t palette[8][4] = {
        {20, 12, 28, 255},  {68, 36, 52, 255},  {48, 52, 109, 255}, {78, 74, 78, 255},
        {133, 76, 48, 255}, {52, 101, 36, 255}, {208, 70, 72, 255}, {218, 212, 94, 255}};
    TexturePtr t = MakeTexture(kSide, kSide);
    Noise noise{12345u + static_cast<uint32_t>(frame) * 7919u};
    // The centre steps from x = 112 to 142 and starts over every 16 frames, so frames 0 and 16
    // differ only in their noise.
    int cx = 112 + (frame % 16) * 2, cy = 128;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = t->mutableBytes() + (static_cast<size_t>(y) * kSide + x) * 4;
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const uint8_t* c = nullptr;
            // Distances stay squared to avoid a root: 58 up to 60 pixels out is the outline,
            // nearer is diagonal bands 32 wide. At (112, 128) in frame 0, 240 / 32 = 7 and 7 % 3 =
            // 1, which gives palette[3].
            if (d2 < 60 * 60) c = palette[d2 < 58 * 58 ? 2 + ((x + y) / 32) % 3 : 0];
            if (x > 20 && x < 90 && y > 150 && y < 240) c = palette[((x ^ y) & 1) ? 6 : 7];
            if (y < 40) c = palette[5];
            // A null colour leaves the pixel as MakeTexture made it, which is what the background
            // relies on.
            if (c != nullptr) std::memcpy(p, c, 4);
            if (noise.Next() % 100 < 3) std::memcpy(p, palette[noise.Next() % 8], 4);
            if (x > 180 && x < 230 && y > 60 && y < 110) {
                uint32_t r = noise.Next();
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(r >> 8);
                p[2] = static_cast<uint8_t>(r >> 16);
                p[3] = 255;
            }
        }
    }
    return t;
}

// An imported photo: smooth gradients with grain everywhere.
TexturePtr PhotoFrame(int frame) {
    TexturePtr t = MakeTexture(kSide, kSide);
    Noise noise{99u + static_cast<uint32_t>(frame)};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint32_t r = noise.Next();
            uint8_t* p = t->mutableBytes() + (static_cast<size_t>(y) * kSide + x) * 4;
            // The cast wraps past 255: x = 255 in frame 63 with grain 7 sums to 325 and is stored
            // as 69. Each channel takes its own three bits of r, so their grain differs.
            p[0] = static_cast<uint8_t>(x + frame + (r & 7));
            p[1] = static_cast<uint8_t>(y + ((r >> 3) & 7));
            p[2] = static_cast<uint8_t>(((x * y) >> 8) + ((r >> 6) & 7));
            p[3] = 255;
        }
    }
    return t;
}

const std::vector<TexturePtr>& Frames(int64_t kind) {
    // Both sets are built on the first call, whichever is asked for. The benchmarks call this
    // before their loops, which keeps the drawing out of the measured time.
    static const std::vector<TexturePtr> drawn = [] {
        std::vector<TexturePtr> frames;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back(DrawnFrame(f));
        return frames;
    }();
    static const std::vector<TexturePtr> photos = [] {
        std::vector<TexturePtr> frames;
        for (int f = 0; f < kFrames; ++f)
            frames.push_back(PhotoFrame(f));
        return frames;
    }();
    return kind == 0 ? drawn : photos;
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "drawn" : "photo");
}

void BM_ExportPng(benchmark::State& state) {
    const std::vector<TexturePtr>& frames = Frames(state.range(0));
    size_t fileBytes = 0;
    for (auto _ : state) {
        // Starting again in each iteration makes the counter the size of one pass, not a sum that
        // grows with the iteration count.
        fileBytes = 0;
        for (const TexturePtr& frame : frames) {
            Result<Bytes> png = EncodePng(*frame);
            if (!png) {
                state.SkipWithError(png.error().message.c_str());
                return;
            }
            fileBytes += png->size();
            benchmark::DoNotOptimize(png->data());
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
    Label(state);
}

using bench::PlainEncode;
using bench::PlainWriter;

void BM_PlainLibpngDefaults(benchmark::State& state) {
    const std::vector<TexturePtr>& frames = Frames(state.range(0));
    std::vector<png_bytep> rows(kSide);
    size_t fileBytes = 0;
    for (auto _ : state) {
        fileBytes = 0;
        for (const TexturePtr& frame : frames) {
            for (int i = 0; i < kSide; ++i) {
                // The rows are handed over in reverse order without copying pixels: i = 0 points
                // at texture row 255, byte 261120.
                rows[i] = frame->mutableBytes() + static_cast<size_t>(kSide - 1 - i) * kSide * 4;
            }
            png_structp png =
                png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            PlainWriter writer;
            bool ok = PlainEncode(png, info, &writer, rows.data(), kSide);
            // Freed before the result is checked, so the failure path releases both structs too.
            png_destroy_write_struct(&png, &info);
            if (!ok) {
                state.SkipWithError("plain libpng failed");
                return;
            }
            fileBytes += writer.out.size();
            benchmark::DoNotOptimize(writer.out.data());
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
    Label(state);
}

BENCHMARK(BM_ExportPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpngDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
