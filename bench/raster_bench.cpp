#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace
}  // namespace bw
