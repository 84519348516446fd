// The area tools on the largest frame. Goals: each bucket fill within 2x of the scanline fill
// beside it (and within 4x of the plain breadth-first fill), and within 1.5x of the same
// scanline fill over 32-bit pixels, the layer's own form (BM_BucketVsScanline32: both in turn
// in every iteration, `ratio` the bucket's time over the yardstick's); the outline of a filled
// disc and the shadow of a uniform layer under 5 ms each. Every tool figure includes the tool's
// own read and write of the layer; the yardsticks include a copy of the layout.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/numeric.h"
#include "tools/bucket_tool.h"
#include "tools/outline_tool.h"
#include "tools/shadow_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::ToolTestHost;

constexpr Int2 kFrame{256, 256};
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};

std::vector<Rgba> Uniform() {
    return std::vector<Rgba>(256 * 256, kGreen);
}
std::vector<Rgba> Serpentine() {
    return test::SerpentineLayout(kFrame, kGreen, kBlue);
}

// The yardstick: an ordinary breadth-first fill that paints a pixel when it is queued, so the
// colour test alone keeps it from queuing a pixel twice.
void PlainFill(std::vector<Rgba>& pixels, Int2 size, Int2 pos, Rgba color,
               std::vector<int32_t>& queue) {
    Rgba start = pixels[static_cast<size_t>(pos.y * size.x + pos.x)];
    if (ColorsMatchExactly(start, color)) return;
    queue.clear();
    queue.push_back(pos.y * size.x + pos.x);
    pixels[static_cast<size_t>(queue[0])] = color;
    for (size_t head = 0; head < queue.size(); ++head) {
        int32_t i = queue[head];
        int32_t x = i % size.x;
        int32_t y = i / size.x;
        auto visit = [&](int32_t nx, int32_t ny) {
            size_t n = static_cast<size_t>(ny * size.x + nx);
            if (!ColorsMatchExactly(pixels[n], start)) return;
            pixels[n] = color;
            queue.push_back(static_cast<int32_t>(n));
        };
        if (y + 1 < size.y) visit(x, y + 1);
        if (y > 0) visit(x, y - 1);
        if (x > 0) visit(x - 1, y);
        if (x + 1 < size.x) visit(x + 1, y);
    }
}

// The second yardstick: the classic scanline fill, a span of a row at a time, with a stack of
// the row segments still to search.
void ScanlineFill(std::vector<Rgba>& pixels, Int2 size, Int2 pos, Rgba color,
                  std::vector<int32_t>& stack) {
    auto at = [&](int32_t x, int32_t y) -> Rgba& {
        return pixels[static_cast<size_t>(y * size.x + x)];
    };
    Rgba start = at(pos.x, pos.y);
    if (ColorsMatchExactly(start, color)) return;
    stack.clear();
    stack.insert(stack.end(), {pos.x, pos.y});
    while (!stack.empty()) {
        int32_t y = stack.back();
        stack.pop_back();
        int32_t x = stack.back();
        stack.pop_back();
        if (!ColorsMatchExactly(at(x, y), start)) continue;
        int32_t left = x;
        while (left > 0 && ColorsMatchExactly(at(left - 1, y), start))
            --left;
        int32_t right = x;
        while (right + 1 < size.x && ColorsMatchExactly(at(right + 1, y), start))
            ++right;
        for (int32_t i = left; i <= right; ++i)
            at(i, y) = color;
        for (int32_t ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= size.y) continue;
            bool inSpan = false;
            for (int32_t i = left; i <= right; ++i) {
                bool m = ColorsMatchExactly(at(i, ny), start);
                if (m && !inSpan) stack.insert(stack.end(), {i, ny});
                inSpan = m;
            }
        }
    }
}

// The scanline fill again, over 32-bit pixels compared whole: what a fill over the layer's
// bytes can hope for.
void ScanlineFill32(std::vector<uint32_t>& pixels, Int2 size, Int2 pos, uint32_t color,
                    std::vector<int32_t>& stack) {
    auto at = [&](int32_t x, int32_t y) -> uint32_t& {
        return pixels[static_cast<size_t>(y * size.x + x)];
    };
    uint32_t start = at(pos.x, pos.y);
    if (start == color) return;
    stack.clear();
    stack.insert(stack.end(), {pos.x, pos.y});
    while (!stack.empty()) {
        int32_t y = stack.back();
        stack.pop_back();
        int32_t x = stack.back();
        stack.pop_back();
        if (at(x, y) != start) continue;
        int32_t left = x;
        while (left > 0 && at(left - 1, y) == start)
            --left;
        int32_t right = x;
        while (right + 1 < size.x && at(right + 1, y) == start)
            ++right;
        for (int32_t i = left; i <= right; ++i)
            at(i, y) = color;
        for (int32_t ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= size.y) continue;
            bool inSpan = false;
            for (int32_t i = left; i <= right; ++i) {
                bool m = at(i, ny) == start;
                if (m && !inSpan) stack.insert(stack.end(), {i, ny});
                inSpan = m;
            }
        }
    }
}

uint32_t Packed(Rgba c) {
    uint8_t b[4] = {PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b),
                    PixelTexture::ToByte(c.a)};
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

std::vector<uint32_t> Packed(const std::vector<Rgba>& layout) {
    std::vector<uint32_t> out(layout.size());
    for (size_t i = 0; i < layout.size(); ++i)
        out[i] = Packed(layout[i]);
    return out;
}

// The bucket and the 32-bit scanline fill in turn, each a full fill of the same area every
// iteration, so that the machine's load weighs on both alike.
void RunBucketVsScanline32(benchmark::State& state, const std::vector<Rgba>& layout, Int2 tap) {
    ToolTestHost host(kFrame);
    BucketTool bucket;
    host.Fill(layout);
    const std::vector<uint32_t> packed = Packed(layout);
    std::vector<uint32_t> work;
    std::vector<int32_t> stack;
    bool back = false;
    double bucketUs = 0, plainUs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        host.color = back ? kGreen : kRed;
        back = !back;
        auto t0 = Clock::now();
        bucket.OnFirstTouch(host, tap);
        auto t1 = Clock::now();
        work = packed;
        ScanlineFill32(work, kFrame, tap, Packed(kRed), stack);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        bucketUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        plainUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bucket_us"] = bucketUs / n;
    state.counters["scanline32_us"] = plainUs / n;
    state.counters["ratio"] = bucketUs / plainUs;
}

void RunScanlineFill(benchmark::State& state, const std::vector<Rgba>& layout, Int2 tap) {
    std::vector<Rgba> work;
    std::vector<int32_t> stack;
    for (auto _ : state) {
        work = layout;
        ScanlineFill(work, kFrame, tap, kRed, stack);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
}

void RunPlainFill(benchmark::State& state, const std::vector<Rgba>& layout, Int2 tap) {
    std::vector<Rgba> work;
    std::vector<int32_t> queue;
    queue.reserve(layout.size());
    for (auto _ : state) {
        // A fresh copy each time, as the tool works on a copy too.
        work = layout;
        PlainFill(work, kFrame, tap, kRed, queue);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
}

// Fills the same area back and forth between two colours, so every iteration is a full fill.
void RunBucket(benchmark::State& state, const std::vector<Rgba>& layout, Int2 tap) {
    ToolTestHost host(kFrame);
    BucketTool bucket;
    host.Fill(layout);
    bool back = false;
    for (auto _ : state) {
        host.color = back ? kGreen : kRed;
        back = !back;
        bucket.OnFirstTouch(host, tap);
    }
}

void BM_PlainFillUniform(benchmark::State& state) {
    RunPlainFill(state, Uniform(), {128, 128});
}
void BM_ScanlineFillUniform(benchmark::State& state) {
    RunScanlineFill(state, Uniform(), {128, 128});
}
void BM_BucketUniform(benchmark::State& state) {
    RunBucket(state, Uniform(), {128, 128});
}
void BM_PlainFillSerpentine(benchmark::State& state) {
    RunPlainFill(state, Serpentine(), {0, 0});
}
void BM_ScanlineFillSerpentine(benchmark::State& state) {
    RunScanlineFill(state, Serpentine(), {0, 0});
}
void BM_BucketSerpentine(benchmark::State& state) {
    RunBucket(state, Serpentine(), {0, 0});
}

void BM_BucketVsScanline32Uniform(benchmark::State& state) {
    RunBucketVsScanline32(state, Uniform(), {128, 128});
}
void BM_BucketVsScanline32Serpentine(benchmark::State& state) {
    RunBucketVsScanline32(state, Serpentine(), {0, 0});
}

// Each tap grows the shape, so the layer is put back outside the measured time.
void BM_OutlineDisc(benchmark::State& state) {
    ToolTestHost host(kFrame);
    OutlineTool outline;
    const std::vector<Rgba> layout = test::DiscLayout(kFrame, kGreen, kTransparent);
    host.color = kRed;
    for (auto _ : state) {
        state.PauseTiming();
        host.Fill(layout);
        state.ResumeTiming();
        outline.OnFirstTouch(host, {128, 128});
    }
}

// A second tap would thicken the shadow, so the layer is put back outside the measured time.
void BM_ShadowUniform(benchmark::State& state) {
    ToolTestHost host(kFrame);
    ShadowTool shadow;
    const std::vector<Rgba> layout = Uniform();
    for (auto _ : state) {
        state.PauseTiming();
        host.Fill(layout);
        state.ResumeTiming();
        shadow.OnFirstTouch(host, {128, 128});
    }
}

BENCHMARK(BM_PlainFillUniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanlineFillUniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketUniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFillSerpentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanlineFillSerpentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketSerpentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketVsScanline32Uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketVsScanline32Serpentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineDisc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowUniform)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
