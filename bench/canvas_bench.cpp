/*
 * Times resize, crop, flip and rotate over 64 frames of a document, beside a plain pixel copy of
 * the same frames as the yardstick. Each canvas benchmark fills in a CanvasChange and hands it to
 * RunChange, which builds the command, does it and undoes it within the timed loop. The frames are
 * built before timing starts.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/canvas_commands.h"
#include "model/document.h"

namespace bw {
namespace {

// 64 frames of 256 × 256, one layer each, every pixel different.
struct Work {
    Work() {
        for (int f = 0; f < 64; ++f) {
            std::vector<uint8_t> bytes(256 * 256 * 4);
            // The cast keeps the sum modulo 256: byte 37 of frame 0 is 259, stored as 3. Adding f,
            // which stays below 64, makes each frame's bytes differ from every other frame's.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(f));
            auto frame = std::make_shared<StoredImage>();
            frame->size = {256, 256};
            // Both the copy loop and RunChange read layers[0] without a null check, so this slot
            // must be filled.
            frame->layers[0] = std::make_shared<ImageLayer>(MakeTexture(256, 256, bytes));
            document.InsertFrame(f, frame);
        }
    }
    Document document;
};

// The yardstick: every pixel of every frame copied one at a time into a new picture.
void BM_PlainCopyLoop(benchmark::State& state) {
    Work w;
    for (auto _ : state) {
        // Made anew in each iteration, so allocating and freeing the 64 pictures counts in the
        // yardstick's time.
        std::vector<std::vector<uint32_t>> copies;
        copies.reserve(64);
        for (const ImagePtr& frame : w.document.frames()) {
            const uint8_t* from = frame->layers[0]->tex->bytes().data();
            std::vector<uint32_t> to(256 * 256);
            for (size_t i = 0; i < to.size(); ++i)
                std::memcpy(&to[i], from + i * 4, 4);
            copies.push_back(std::move(to));
        }
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_PlainCopyLoop)->Unit(benchmark::kMillisecond);

// One canvas step over the 64 frames: the new layers made and put in, then taken back out.
void RunChange(benchmark::State& state, CanvasChange change) {
    Work w;
    for (auto _ : state) {
        CanvasCommand command(w.document.frames(), change);
        command.Do(w.document);
        benchmark::DoNotOptimize(w.document.frames()[63]->layers[0]->tex->bytes().data());
        // Undoing lets the next iteration start from the original frames; otherwise a crop or
        // resize would act on its own result.
        command.Undo(w.document);
    }
}

void BM_Resize(benchmark::State& state) {
    CanvasChange c;
    c.kind = CanvasChange::Kind::Resize;
    c.size = {240, 250};
    c.anchor = 4;
    RunChange(state, c);
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);

void BM_Crop(benchmark::State& state) {
    CanvasChange c;
    c.kind = CanvasChange::Kind::Crop;
    c.box = {3, 5, 250, 251};
    RunChange(state, c);
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond);

void BM_FlipX(benchmark::State& state) {
    CanvasChange c;
    c.kind = CanvasChange::Kind::FlipX;
    RunChange(state, c);
}
BENCHMARK(BM_FlipX)->Unit(benchmark::kMillisecond);

void BM_FlipY(benchmark::State& state) {
    CanvasChange c;
    c.kind = CanvasChange::Kind::FlipY;
    RunChange(state, c);
}
BENCHMARK(BM_FlipY)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state) {
    CanvasChange c;
    c.kind = CanvasChange::Kind::Rotate;
    RunChange(state, c);
}
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
