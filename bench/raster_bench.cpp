#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pixel_texture.h"
#include "raster/ellipse.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"
#include "raster/raster_test_support.h"

namespace bw {
namespace {

// One drag step of the circle tool on the largest frame: the preview goes back to its backdrop
// (a whole-array write and an apply), then the ellipse over the whole frame, which applies.
void BM_CircleDragStep(benchmark::State& state) {
    test::RasterCanvas canvas({256, 256});
    canvas.ShowPreview();
    std::vector<Rgba> empty = raster::GetEmptyColors(canvas.size(), test::kRed);
    PixelTexture& preview = canvas.Preview();
    for (auto _ : state) {
        preview.SetPixels(empty);
        preview.Apply();
        raster::GCircle(canvas.Target(), {0, 0}, {255, 255}, test::kRed);
        benchmark::DoNotOptimize(preview.appliedBytes().data());
    }
}
BENCHMARK(BM_CircleDragStep)->Unit(benchmark::kMicrosecond);

// One drag step of the line tool corner to corner on the largest frame.
void BM_LineDragStep(benchmark::State& state) {
    test::RasterCanvas canvas({256, 256});
    canvas.ShowPreview();
    std::vector<Rgba> empty = raster::GetEmptyColors(canvas.size(), test::kRed);
    PixelTexture& preview = canvas.Preview();
    for (auto _ : state) {
        preview.SetPixels(empty);
        preview.Apply();
        raster::GLine(canvas.Target(), {0, 0}, {255, 255}, test::kRed);
        benchmark::DoNotOptimize(preview.appliedBytes().data());
    }
}
BENCHMARK(BM_LineDragStep)->Unit(benchmark::kMicrosecond);

// Every pixel of the largest frame through SetPixel, which checks its bounds, beside the same
// loop writing the bytes without a check: the guard's cost inside a pixel loop.
void BM_SetPixelChecked(benchmark::State& state) {
    PixelTexture tex(256, 256);
    const Rgba c = test::kRed;
    for (auto _ : state) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                tex.SetPixel(x, y, c);
        benchmark::DoNotOptimize(tex.bytes().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPixelChecked)->Unit(benchmark::kMicrosecond);

// The texture's own conversion, written out here so the yardstick does the same work inline.
inline uint8_t YardstickByte(float channel) {
    float clamped = channel >= 1.0f ? 1.0f : (channel > 0.0f ? channel : 0.0f);
    float v = clamped * 255.0f;
    int whole = static_cast<int>(v);
    float frac = v - static_cast<float>(whole);
    if (frac == 0.5f) return static_cast<uint8_t>(whole % 2 == 0 ? whole : whole + 1);
    return static_cast<uint8_t>(static_cast<int>(v + 0.5f));
}

// SetPixel's body without the bounds check, out of line like SetPixel itself.
[[gnu::noinline]] void UncheckedSetPixel(std::vector<uint8_t>& bytes,
                                         std::vector<uint64_t>& written, int32_t width, int32_t x,
                                         int32_t y, const Rgba& color) {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    uint8_t* p = &bytes[i];
    p[0] = YardstickByte(color.r);
    p[1] = YardstickByte(color.g);
    p[2] = YardstickByte(color.b);
    p[3] = YardstickByte(color.a);
    size_t chunk = i / 64;
    written[chunk / 64] |= uint64_t{1} << (chunk % 64);
}

void BM_SetPixelUncheckedYardstick(benchmark::State& state) {
    std::vector<uint8_t> bytes(256 * 256 * 4);
    std::vector<uint64_t> written(256 * 256 * 4 / 64 / 64 + 1);
    const Rgba c = test::kRed;
    for (auto _ : state) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                UncheckedSetPixel(bytes, written, 256, x, y, c);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(written.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPixelUncheckedYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
