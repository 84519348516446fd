// Hostile files through the readers that bring frames in: each must be read or refused in time
// proportional to its size, without taking the memory it claims. The time shown is the read alone
// (manual time); beside it, in the same loop:
//
//   one_pass_ms   zlib's crc32 over the same bytes: the cost of touching the file once, the
//                 yardstick; vs_one_pass is the read's time over it
//   result        the frames read, or 0 when the file was refused
//   peak_rss_mb   the process's peak resident memory after the case: it only grows, and it
//                 holds the hostile files this program makes in memory (up to 290 MiB)
//
// and for scale, a sound GIF of 64 frames of 256 x 256 through this reader and through giflib's
// own DGifSlurp.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gif_codec.h"
#include "platform/picture_codec.h"
#include "storage/frame_import.h"

namespace bw {
namespace {

void U16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// 9-bit literal codes with a clear code before the table would widen them.
Bytes Lzw(const std::vector<uint8_t>& indices) {
    Bytes out;
    uint32_t bits = 0;
    int count = 0, since = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    for (uint8_t i : indices) {
        if (since++ == 250) put(256), since = 1;
        put(i);
    }
    put(257);
    if (count > 0) out.push_back(static_cast<uint8_t>(bits));
    Bytes blocks = {8};
    for (size_t at = 0; at < out.size(); at += 255) {
        const size_t n = std::min<size_t>(255, out.size() - at);
        blocks.push_back(static_cast<uint8_t>(n));
        blocks.insert(blocks.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                      out.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// A GIF of `frames` frames whose pixels are `pw` x `ph`, on a w x h screen; the descriptors state
// claimedW x claimedH (or the pixels' size).
Bytes Gif(int w, int h, int frames, int claimedW = 0, int claimedH = 0, size_t comment = 0,
          int pw = 0, int ph = 0) {
    pw = pw ? pw : w;
    ph = ph ? ph : h;
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    U16(out, w), U16(out, h);
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 768; ++i)
        out.push_back(static_cast<uint8_t>(i * 37));
    // A comment of `comment` bytes, in sub-blocks of 255, before the frames.
    if (comment > 0) {
        out.insert(out.end(), {0x21, 0xFE});
        for (size_t left = comment; left > 0;) {
            const size_t n = std::min<size_t>(255, left);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), n, 'x');
            left -= n;
        }
        out.push_back(0);
    }
    std::vector<uint8_t> indices(static_cast<size_t>(pw) * ph);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    const Bytes pixels = Lzw(indices);
    for (int f = 0; f < frames; ++f) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x08, 10, 0, 0, 0, 0x2C});
        U16(out, 0), U16(out, 0), U16(out, claimedW ? claimedW : pw),
            U16(out, claimedH ? claimedH : ph);
        out.push_back(0);
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    out.push_back(0x3B);
    return out;
}

Bytes Json(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const Bytes& SheetPicture() {
    static const Bytes png = [] {
        std::vector<uint8_t> p(64 * 32 * 4, 200);
        return *EncodePngRgba(p.data(), 64, 32);
    }();
    return png;
}

void Measure(benchmark::State& state, const Bytes& file, bool sheet) {
    double readMs = 0, onePassMs = 0;
    size_t frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Result<ImportedFrames> got =
            sheet ? FramesFromSheet(
                        file, "s.json",
                        [](const std::string&) -> Result<Bytes> { return SheetPicture(); })
                  : FramesFromGif(file);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(crc32(0, file.data(), static_cast<uInt>(file.size())));
        auto t2 = std::chrono::steady_clock::now();
        frames = got ? got->frames.size() : 0;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        readMs += Ms(t1 - t0);
        onePassMs += Ms(t2 - t1);
        ++runs;
    }
    state.counters["file_mb"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["one_pass_ms"] = onePassMs / static_cast<double>(runs);
    state.counters["vs_one_pass"] = readMs / onePassMs;
    state.counters["result"] = static_cast<double>(frames);
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_Hostile(benchmark::State& state, const char* name, bool sheet,
                std::function<Bytes()> make) {
    static std::string madeFor;
    static Bytes made;
    if (madeFor != name) {
        made = make();
        madeFor = name;
    }
    Measure(state, made, sheet);
}

// A few runs each: a refusal in microseconds would otherwise be run until its manual time adds
// up, each run paying the yardstick's pass over megabytes.
#define HOSTILE(name, sheet, make)                          \
    BENCHMARK_CAPTURE(BM_Hostile, name, #name, sheet, make) \
        ->UseManualTime()                                   \
        ->Iterations(5)                                     \
        ->Unit(benchmark::kMillisecond)

HOSTILE(gif_screen_65535x65535, false, [] { return Gif(65535, 65535, 1, 1, 1, 0, 1, 1); });
HOSTILE(gif_frame_claiming_65535x65535, false,
        [] { return Gif(16, 16, 1, 65535, 65535, 0, 16, 16); });
HOSTILE(gif_100000_frames, false, [] { return Gif(1, 1, 100000); });
// Past the pixel budget of a work (2^25: 512 frames of 256 x 256) it is refused at frame 513.
HOSTILE(gif_512_frames_of_256x256, false, [] { return Gif(256, 256, 512); });
HOSTILE(gif_4096_frames_of_256x256, false, [] { return Gif(256, 256, 4096); });
HOSTILE(gif_64mb_comment, false, [] { return Gif(4, 4, 1, 0, 0, size_t{64} << 20); });
HOSTILE(sheet_100000_frames, true, [] {
    std::string s = "{\"frames\": [";
    for (int i = 0; i < 100000; ++i)
        s += std::string(i ? "," : "") + "{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}}";
    return Json(s + "], \"meta\": {\"image\": \"s.png\"}}");
});
HOSTILE(sheet_8mb_nesting, true, [] { return Json(std::string(8u << 20, '[')); });
HOSTILE(sheet_8mb_string, true, [] {
    return Json("{\"frames\": [], \"x\": \"" + std::string((8u << 20) - 40, 'a') + "\"}");
});

// For scale: a sound GIF through this reader and through giflib's own reading of it whole.
const Bytes& SoundGif() {
    static const Bytes gif = Gif(256, 256, 64);
    return gif;
}

void BM_SoundGif(benchmark::State& state) {
    for (auto _ : state) {
        Result<ImportedFrames> got = FramesFromGif(SoundGif());
        benchmark::DoNotOptimize(got);
    }
    state.counters["file_mb"] = static_cast<double>(SoundGif().size()) / (1 << 20);
}
BENCHMARK(BM_SoundGif)->Unit(benchmark::kMillisecond);

struct Source {
    const Bytes* bytes;
    size_t at = 0;
    static int Read(GifFileType* gif, GifByteType* out, int n) {
        auto* self = static_cast<Source*>(gif->UserData);
        const size_t take = std::min(static_cast<size_t>(n), self->bytes->size() - self->at);
        std::memcpy(out, self->bytes->data() + self->at, take);
        self->at += take;
        return static_cast<int>(take);
    }
};

void BM_SoundGifGiflibSlurp(benchmark::State& state) {
    for (auto _ : state) {
        Source source{&SoundGif()};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, Source::Read, &error);
        benchmark::DoNotOptimize(DGifSlurp(gif));
        DGifCloseFile(gif, &error);
    }
}
BENCHMARK(BM_SoundGifGiflibSlurp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
