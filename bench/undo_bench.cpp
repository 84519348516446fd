// A long session of one-pixel edits on a 256 × 256 layer, then undoing all of them and redoing
// all of them; and 10,000 whole-frame fills, as a bucket makes them. The yardstick beside them
// keeps every state as a whole copy, the plain way.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "model/document.h"
#include "model/history.h"

namespace bw {
namespace {

constexpr int kEdits = 10000;
constexpr int kSide = 256;

// steady_clock doesn't jump when the system time is set, so no interval comes out negative.
double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Member order matters: history is constructed from document, so document must be declared before
// it, and it is destroyed after it.
struct Work {
    Work() {
        frame = std::make_shared<StoredImage>();
        frame->InitializeBlank({kSide, kSide});
        document.InsertFrame(0, frame);
    }
    Document document;
    History history{document};
    ImagePtr frame;
    ImageLayer& layer() { return *frame->layers[0]; }
};

void OnePixelEdit(ImageLayer& layer, int i) {
    // 7919 is odd and the layer has 65,536 pixels, a power of two, so the 10,000 edits hit 10,000
    // different pixels. Edit 9 gives 71,271 % 65,536 = 5,735, which is x 103, y 22. The largest
    // product, about 79 million, fits an int.
    int p = (i * 7919) % (kSide * kSide);
    layer.tex->SetPixel(p % kSide, p / kSide, {1, static_cast<float>(i % 255) / 255.0f, 0, 1});
    layer.tex->Apply();
}

void BM_UndoHistory(benchmark::State& state) {
    for (auto _ : state) {
        Work w;
        size_t peak = 0;
        double snapshotSeconds = 0, undoSeconds = 0, redoSeconds = 0;
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            w.history.BeginStroke(w.frame, w.frame->layers[0]);
            snapshotSeconds += Seconds(t0);
            OnePixelEdit(w.layer(), i);
            peak = std::max(peak, w.history.memoryBytes());
        }
        // The loop leaves its last stroke open, so it is closed here before the undos start.
        w.history.CloseStroke();
        // A copy of the bytes, since the undos and redos go on to change the texture it is
        // compared with.
        const std::vector<uint8_t> last = w.layer().tex->bytes();
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            w.history.Undo(&w.layer());
            undoSeconds += Seconds(t0);
        }
        for (int i = 0; i < kEdits; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            w.history.Redo(&w.layer());
            redoSeconds += Seconds(t0);
        }
        if (w.layer().tex->bytes() != last) state.SkipWithError("redo did not give the last state");
        benchmark::DoNotOptimize(w.layer().tex->bytes().data());
        // The peak was sampled only while editing, so the size after the redos is taken in too.
        state.counters["peak_history_MiB"] =
            static_cast<double>(std::max(peak, w.history.memoryBytes())) / (1024.0 * 1024.0);
        state.counters["ms_per_stroke_begin"] = snapshotSeconds * 1000.0 / kEdits;
        state.counters["ms_per_undo"] = undoSeconds * 1000.0 / kEdits;
        state.counters["ms_per_redo"] = redoSeconds * 1000.0 / kEdits;
    }
}
// One iteration is already the whole session; the counters divide by kEdits to give the mean of a
// single step.
BENCHMARK(BM_UndoHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 whole-frame fills of alternating colours: the history's bytes against the 64 MB cap and
// against whole copies of every state (the yardstick).
void BM_WholeFrameFills(benchmark::State& state) {
    constexpr int kFills = 10000;
    for (auto _ : state) {
        Work w;
        std::vector<uint8_t> fill(kSide * kSide * 4);
        for (int i = 0; i < kFills; ++i) {
            w.history.BeginStroke(w.frame, w.frame->layers[0]);
            // The bytes wrap at 256: fill 300 writes 44 and 52. The first byte differs from one
            // fill to the next, so no fill repeats the frame before it.
            for (size_t p = 0; p < fill.size(); p += 4)
                fill[p] = static_cast<uint8_t>(i), fill[p + 1] = static_cast<uint8_t>(i * 7),
                fill[p + 3] = 255;
            w.layer().tex->SetBytes(fill);
            w.layer().tex->Apply();
        }
        w.history.CloseStroke();
        state.counters["history_MiB"] =
            static_cast<double>(w.history.memoryBytes()) / (1024.0 * 1024.0);
        // The cast comes first so that the product is computed in double: 2,621,440,000 bytes
        // would overflow an int. The result is 2,500 MiB.
        state.counters["whole_copies_MiB"] =
            static_cast<double>(kFills) * kSide * kSide * 4 / (1024.0 * 1024.0);
        state.counters["steps_kept"] = static_cast<double>(w.history.undoCount());
        state.counters["under_cap"] = w.history.memoryBytes() < History::kDefaultBudget ? 1 : 0;
    }
}
BENCHMARK(BM_WholeFrameFills)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bw
