#include <benchmark/benchmark.h>

#include "ui/color_menu.h"

namespace bw {
namespace {

// One frame of a hue drag: the colour from the markers, then the whole square redrawn and
// applied. The argument is svInc, the layout units per cell of the 500-unit square.
void BM_HueDragFrame(benchmark::State& state) {
    ColorMenu menu;
    menu.hInc = 2;
    menu.svInc = static_cast<int32_t>(state.range(0));
    menu.Initialize();
    int32_t hue = 0;
    for (auto _ : state) {
        hue = (hue + 7) % 500;
        menu.currentHue = hue;
        menu.CalculateColor();
        menu.DrawSVGraph();
        benchmark::DoNotOptimize(menu.squareTexture()->appliedBytes().data());
    }
    state.counters["cells"] = static_cast<double>((menu.svCount() + 1) * (menu.svCount() + 1));
}
BENCHMARK(BM_HueDragFrame)->Arg(10)->Arg(5)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

// A move on the square: one colour, no redraw.
void BM_SquareMoveFrame(benchmark::State& state) {
    ColorMenu menu;
    menu.Initialize();
    int32_t x = 0;
    for (auto _ : state) {
        x = (x + 13) % 500;
        menu.currentCoords = {x, 499 - x};
        menu.CalculateColor();
        benchmark::DoNotOptimize(menu.currentColor);
    }
}
BENCHMARK(BM_SquareMoveFrame);

}  // namespace
}  // namespace bw
