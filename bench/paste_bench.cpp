#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tools/paste_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

// One drag step of the paste tool: a 128 × 128 copy buffer on the largest frame. The preview
// goes back to its backdrop (a whole-array write and an apply), the buffer is written under the
// finger, and the preview is applied. The finger alternates between two places, so every step
// moves the buffer and wraps it at the right and top edges as a real drag near them would.
void BM_PasteDragStep(benchmark::State& state) {
    test::ToolTestHost host({256, 256});
    auto buffer = MakeTexture(128, 128);
    std::vector<Rgba> pixels(static_cast<size_t>(128) * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            pixels[static_cast<size_t>(y) * 128 + x] = {static_cast<float>(x) / 127.0f,
                                                        static_cast<float>(y) / 127.0f, 0.5f, 1};
    buffer->SetPixels(pixels);
    buffer->Apply();
    host.pasteBuffer = buffer;
    PasteTool tool;

    host.touchPixel = {60, 70};
    tool.OnFirstTouch(host, host.touchPixel);
    const Int2 spots[2] = {{200, 190}, {60, 70}};
    size_t k = 0;
    for (auto _ : state) {
        Int2 last = host.touchPixel;
        host.touchPixel = spots[k++ % 2];
        tool.OnDrag(host, host.touchPixel, last);
        benchmark::DoNotOptimize(host.Preview().appliedBytes().data());
    }
    tool.OnRelease(host, host.touchPixel);
}
BENCHMARK(BM_PasteDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
