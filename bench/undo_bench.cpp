// A long session of one-pixel edits on a 256 × 256 layer, then undoing all of them.

#include <benchmark/benchmark.h>

#include <chrono>

#include "model/image_layer.h"

namespace bw {
namespace {

constexpr int kEdits = 10000;

void BM_UndoHistory(benchmark::State& state) {
    for (auto _ : state) {
        ImageLayer layer({256, 256});
        size_t peak = 0;
        double snapshotSeconds = 0, undoSeconds = 0;
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            layer.SaveToStack();
            auto t1 = std::chrono::steady_clock::now();
            snapshotSeconds += std::chrono::duration<double>(t1 - t0).count();
            int p = (i * 7919) % (256 * 256);
            layer.tex->SetPixel(p % 256, p / 256, {1, static_cast<float>(i % 255) / 255.0f, 0, 1});
            layer.tex->Apply();
            peak = std::max(peak, layer.prevTex.memoryBytes());
        }
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            layer.Undo();
            auto t1 = std::chrono::steady_clock::now();
            undoSeconds += std::chrono::duration<double>(t1 - t0).count();
        }
        benchmark::DoNotOptimize(layer.tex->bytes().data());
        state.counters["peak_history_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
        state.counters["ms_per_snapshot"] = snapshotSeconds * 1000.0 / kEdits;
        state.counters["ms_per_undo"] = undoSeconds * 1000.0 / kEdits;
    }
}
BENCHMARK(BM_UndoHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bw
