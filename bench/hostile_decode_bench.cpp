// Hostile files of up to 64 MiB through the import decoder: each must be decoded or refused in
// about 50 ms. The time shown is the decode alone (manual time); beside it, in the same loop:
//
//   one_pass_ms   zlib's crc32 over the same bytes: the cost of touching the file once, the
//                 yardstick; vs_one_pass is the decode's time over it
//   result        1 when the file decoded (to its rows), 0 when it was refused
//
// and two plain pictures for scale: a 256 x 256 PNG through this decoder and through libpng's
// own simplified reader; and the 64 GB bomb loaded from disk through the desktop gallery, beside
// a plain read of the same file into memory, which the gallery does first.

#include <benchmark/benchmark.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/hostile_pictures.h"
#include "platform/picture_codec.h"

namespace bw {
namespace {

constexpr size_t kFile = (64u << 20) - 4096;
constexpr uint32_t kSide = 256;

Bytes NormalPng() {
    std::vector<uint8_t> p(size_t{kSide} * kSide * 4);
    uint32_t seed = 7;
    for (size_t i = 0; i < p.size(); ++i) {
        // Runs of a colour with some noise, like a drawn sprite with shading.
        if (i % 64 == 0) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
        }
        p[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (seed >> (8 * (i % 4))) & 0xF8);
    }
    return *EncodePngRgba(p.data(), kSide, kSide);
}

struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

struct JpegJob {
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    std::vector<uint8_t> rgb;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool RunJpeg(JpegJob* job, bool progressive) {
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_compress(&job->cinfo);
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = kSide;
    job->cinfo.image_height = kSide;
    job->cinfo.input_components = 3;
    job->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->cinfo);
    if (progressive) jpeg_simple_progression(&job->cinfo);
    jpeg_start_compress(&job->cinfo, TRUE);
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        JSAMPROW row = job->rgb.data() + size_t{job->cinfo.next_scanline} * kSide * 3;
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    return true;
}

Bytes Jpeg(bool progressive) {
    JpegJob job;
    job.rgb.resize(size_t{kSide} * kSide * 3);
    for (size_t i = 0; i < job.rgb.size(); ++i)
        job.rgb[i] = static_cast<uint8_t>(i * 7 + i / 777);
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = JpegFail;
    bool ok = RunJpeg(&job, progressive);
    Bytes out;
    if (ok) out.assign(job.buffer, job.buffer + job.size);
    jpeg_destroy_compress(&job.cinfo);
    std::free(job.buffer);
    return out;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Measure(benchmark::State& state, const Bytes& file) {
    double decodeMs = 0, onePassMs = 0;
    bool decoded = false;
    int64_t runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Result<TexturePtr> t = DecodePicture(file, 256);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(hostile::Crc(file.data(), file.size()));
        auto t2 = std::chrono::steady_clock::now();
        decoded = static_cast<bool>(t);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        decodeMs += Ms(t1 - t0);
        onePassMs += Ms(t2 - t1);
        ++runs;
    }
    state.counters["file_mb"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["one_pass_ms"] = onePassMs / static_cast<double>(runs);
    state.counters["vs_one_pass"] = decodeMs / onePassMs;
    state.counters["result"] = decoded ? 1 : 0;
}

// Made once for all the runs the library does of one case, and one 64 MiB file at a time.
void BM_Hostile(benchmark::State& state, const char* name, std::function<Bytes()> make) {
    static std::string madeFor;
    static Bytes made;
    if (madeFor != name) {
        made = make();
        madeFor = name;
    }
    Measure(state, made);
}

Bytes Tail() {
    return hostile::ChunksAfterHeader(NormalPng());
}

BENCHMARK_CAPTURE(BM_Hostile, png_data_inflating_to_64gb, "png_data_inflating_to_64gb",
                  [] { return hostile::PngBomb(kSide, uint64_t{64} << 30, kFile); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, png_interlaced_inflating_to_64gb, "png_interlaced_inflating_to_64gb",
                  [] { return hostile::PngBomb(kSide, uint64_t{64} << 30, kFile, true); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, png_of_empty_deflate_blocks, "png_of_empty_deflate_blocks",
                  [] { return hostile::PngOfEmptyBlocks(kSide, kFile); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, png_millions_of_empty_idat, "png_millions_of_empty_idat",
                  [] { return hostile::PngWithManyChunks(kSide, "IDAT", 0, kFile, Tail()); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, png_millions_of_text_chunks, "png_millions_of_text_chunks",
                  [] { return hostile::PngWithManyChunks(kSide, "tEXt", 4, kFile, Tail()); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, png_one_64mb_text_chunk, "png_one_64mb_text_chunk",
                  [] {
                      Bytes tail = Tail();
                      Bytes file = hostile::PngStart(kSide, kSide);
                      Bytes text(kFile - file.size() - tail.size() - 12, 'a');
                      hostile::AppendChunk(file, "tEXt", text.data(), text.size());
                      file.insert(file.end(), tail.begin(), tail.end());
                      return file;
                  })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, jpeg_64mb_stray_bytes_before_scan,
                  "jpeg_64mb_stray_bytes_before_scan",
                  [] {
                      Bytes jpeg = Jpeg(false);
                      return hostile::JpegWithJunkBefore(jpeg, 0xDA, 1, kFile - jpeg.size());
                  })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, jpeg_progressive_64mb_between_scans,
                  "jpeg_progressive_64mb_between_scans",
                  [] {
                      Bytes jpeg = Jpeg(true);
                      return hostile::JpegWithJunkBefore(jpeg, 0xDA, 2, kFile - jpeg.size());
                  })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hostile, jpeg_followed_by_64mb, "jpeg_followed_by_64mb",
                  [] {
                      Bytes jpeg = Jpeg(false);
                      jpeg.resize(kFile, 0x5A);
                      return jpeg;
                  })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// For scale: a real picture of the largest size through this decoder.
void BM_PlainPicture(benchmark::State& state) {
    Bytes png = NormalPng();
    Measure(state, png);
}
BENCHMARK(BM_PlainPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same picture through libpng's simplified reader: a plain implementation.
void BM_PlainPictureLibpngSimplified(benchmark::State& state) {
    Bytes png = NormalPng();
    std::vector<uint8_t> out(size_t{kSide} * kSide * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
            state.SkipWithError("libpng refused the picture");
            return;
        }
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainPictureLibpngSimplified)->Unit(benchmark::kMillisecond);

// The 64 GB bomb as the file browser meets it: read from disk by the desktop gallery.
void BM_BombThroughTheGallery(benchmark::State& state) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("bw_bomb_" + std::to_string(::getpid()) + ".png"))
                           .string();
    {
        Bytes bomb = hostile::PngBomb(kSide, uint64_t{64} << 30, kFile);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bomb.data()),
                   static_cast<std::streamsize>(bomb.size()));
    }
    DesktopGallery gallery(std::filesystem::temp_directory_path().string());
    DesktopFileSystem files;
    bool loaded = false;
    double loadMs = 0, readMs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Result<TexturePtr> t = gallery.LoadPicture(path, 105);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(files.ReadFile(path));
        auto t2 = std::chrono::steady_clock::now();
        loaded = t.ok();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        loadMs += Ms(t1 - t0);
        readMs += Ms(t2 - t1);
        ++runs;
    }
    // The yardstick here is reading the file into memory, which the gallery must do first.
    state.counters["read_file_ms"] = readMs / static_cast<double>(runs);
    state.counters["vs_read_file"] = loadMs / readMs;
    state.counters["result"] = loaded ? 1 : 0;
    std::filesystem::remove(path);
}
BENCHMARK(BM_BombThroughTheGallery)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw
