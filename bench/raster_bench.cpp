#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pixel_texture.h"

#include "raster/test_canvas.h"

namespace bw {
namespace {

// One drag step of the circle tool on the largest frame: the preview goes back to its backdrop
// (a whole-array write and an apply), then the ellipse over the whole frame, which applies.
void BM_CircleDragStep(benchmark::State& state) {
    test::TestCanvas canvas({256, 256});
    PixelEditor& editor = *canvas.editor;
    canvas.preview->SetActive(true);
    std::vector<Rgba> empty = editor.GetEmptyColors(test::kRed);
    PixelTexture& preview = canvas.Preview();
    for (auto _ : state) {
        preview.SetPixels(empty);
        preview.Apply();
        editor.GCircle({0, 0}, {255, 255}, test::kRed);
        benchmark::DoNotOptimize(preview.appliedBytes().data());
    }
}
BENCHMARK(BM_CircleDragStep)->Unit(benchmark::kMicrosecond);

// One drag step of the line tool corner to corner on the largest frame.
void BM_LineDragStep(benchmark::State& state) {
    test::TestCanvas canvas({256, 256});
    PixelEditor& editor = *canvas.editor;
    canvas.preview->SetActive(true);
    std::vector<Rgba> empty = editor.GetEmptyColors(test::kRed);
    PixelTexture& preview = canvas.Preview();
    for (auto _ : state) {
        preview.SetPixels(empty);
        preview.Apply();
        editor.GLine({0, 0}, {255, 255}, test::kRed);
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

void BM_SetPixelUncheckedYardstick(benchmark::State& state) {
    std::vector<uint8_t> bytes(256 * 256 * 4);
    std::vector<uint64_t> written(256 * 256 * 4 / 64 / 64 + 1);
    const Rgba c = test::kRed;
    for (auto _ : state) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                size_t i = (static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 4;
                uint8_t* p = &bytes[i];
                p[0] = PixelTexture::ToByte(c.r);
                p[1] = PixelTexture::ToByte(c.g);
                p[2] = PixelTexture::ToByte(c.b);
                p[3] = PixelTexture::ToByte(c.a);
                size_t chunk = i / 64;
                written[chunk / 64] |= uint64_t{1} << (chunk % 64);
            }
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(written.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPixelUncheckedYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
