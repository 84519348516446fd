// A long session of one-pixel edits on a 256 × 256 layer, then undoing all of them and redoing
// all of them. The yardstick beside it keeps every state as a whole copy, the plain way.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "model/image_layer.h"

namespace bw {
namespace {

constexpr int kEdits = 10000;
constexpr int kSide = 256;

void OnePixelEdit(ImageLayer& layer, int i) {
    int p = (i * 7919) % (kSide * kSide);
    layer.tex->SetPixel(p % kSide, p / kSide, {1, static_cast<float>(i % 255) / 255.0f, 0, 1});
    layer.tex->Apply();
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UndoHistory(benchmark::State& state) {
    for (auto _ : state) {
        ImageLayer layer({kSide, kSide});
        size_t peak = 0;
        double snapshotSeconds = 0, undoSeconds = 0, redoSeconds = 0;
        auto held = [&] { return layer.prevTex.memoryBytes() + layer.nextTex.memoryBytes(); };
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            layer.SaveToStack();
            snapshotSeconds += Seconds(t0);
            OnePixelEdit(layer, i);
            peak = std::max(peak, held());
        }
        const std::vector<uint8_t> last = layer.tex->bytes();
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            layer.Undo();
            undoSeconds += Seconds(t0);
            if (i % 16 == 0) peak = std::max(peak, held());
        }
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            layer.Redo();
            redoSeconds += Seconds(t0);
            if (i % 16 == 0) peak = std::max(peak, held());
        }
        if (layer.tex->bytes() != last) state.SkipWithError("redo did not give the last state");
        benchmark::DoNotOptimize(layer.tex->bytes().data());
        state.counters["peak_history_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
        state.counters["ms_per_snapshot"] = snapshotSeconds * 1000.0 / kEdits;
        state.counters["ms_per_undo"] = undoSeconds * 1000.0 / kEdits;
        state.counters["ms_per_redo"] = redoSeconds * 1000.0 / kEdits;
    }
}
BENCHMARK(BM_UndoHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Whole copies of the layer for every state: a step costs one copy of 256 KiB, and the history
// one copy per step. Only 500 steps are run (10,000 would hold 2.5 GiB); the memory for the full
// session is that per step times 10,000.
void BM_WholeCopyYardstick(benchmark::State& state) {
    constexpr int kSteps = 500;
    for (auto _ : state) {
        ImageLayer layer({kSide, kSide});
        std::vector<std::vector<uint8_t>> undo, redo;
        double snapshotSeconds = 0, undoSeconds = 0, redoSeconds = 0;
        for (int i = 0; i < kSteps; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            undo.push_back(layer.tex->bytes());
            snapshotSeconds += Seconds(t0);
            OnePixelEdit(layer, i);
        }
        for (int i = 0; i < kSteps; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            redo.push_back(layer.tex->bytes());
            layer.tex->SetBytes(undo.back());
            undo.pop_back();
            layer.tex->Apply();
            undoSeconds += Seconds(t0);
        }
        for (int i = 0; i < kSteps; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            undo.push_back(layer.tex->bytes());
            layer.tex->SetBytes(redo.back());
            redo.pop_back();
            layer.tex->Apply();
            redoSeconds += Seconds(t0);
        }
        benchmark::DoNotOptimize(layer.tex->bytes().data());
        const double stateMiB = kSide * kSide * 4 / (1024.0 * 1024.0);
        state.counters["peak_history_MiB_for_10000"] = stateMiB * kEdits;
        state.counters["ms_per_snapshot"] = snapshotSeconds * 1000.0 / kSteps;
        state.counters["ms_per_undo"] = undoSeconds * 1000.0 / kSteps;
        state.counters["ms_per_redo"] = redoSeconds * 1000.0 / kSteps;
    }
}
BENCHMARK(BM_WholeCopyYardstick)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bw
