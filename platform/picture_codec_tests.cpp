/*
 * Tests the PNG and JPEG codec against pictures put together here with zlib, libjpeg and
 * hand-written bytes, so a mistake shared by the encoder and the decoder cannot cancel out. A
 * PngPicture holds raw samples: WritePng turns them into a file, DecodePicture reads that file,
 * and TopDown of the result must equal ExpectedTopDown of the same samples. JPEG pictures go
 * through WriteJpeg and are compared with a tolerance or only by size. Refusals are checked for
 * cost as well: the replaced operator new records its largest request in one shared counter, which
 * a test resets after building its files and reads straight after the decode. Resident memory and
 * time are bounded by MemoryRiseKiB and by child processes with an alarm. Header parsing is tested
 * through CountingReader, which counts what ReadPictureSize asks for.
 */
#include "platform/picture_codec.h"

#include <gtest/gtest.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>
// clang-format on
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/hostile_pictures.h"

// The largest single operator-new request since the last reset: textures and row tables come
// through here, so a refused picture must never show a request of its pixel size.
namespace {
// Shared by the whole process and atomic, because operator new can run on any thread. It counts
// requests made by the test code too, not just those of the decoder.
std::atomic<size_t> largestRequest{0};
}  // namespace

// Kept out of line so the compiler never pairs an inlined malloc with a delete it can see.
[[gnu::noinline]] void* operator new(size_t n) {
    // Raises the maximum without a lock. When another thread changes the value first, the failed
    // exchange reloads `seen`, so the loop ends as soon as the stored maximum is at least n and
    // can never lower it.
    size_t seen = largestRequest.load(std::memory_order_relaxed);
    while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to hand it to
// free.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace bw {
namespace {

// Call this after the input files are built: writing them makes large requests of its own, which
// would otherwise be counted against the decode being measured.
size_t ResetLargestRequest() {
    return largestRequest.exchange(0);
}
size_t LargestRequest() {
    return largestRequest.load();
}

// ---------------------------------------------------------------------------------------------
// Writing test pictures without the code under test

void Put32(Bytes& out, uint32_t v) {
    // Most significant byte first, as PNG stores its numbers: 300 becomes 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The length field counts only the data, while the checksum covers the type and the data but not
// the length. An empty chunk such as IEND therefore takes 12 bytes. `type` must have at least four
// characters, since exactly four are copied.
Bytes PngChunk(const char* type, const Bytes& data) {
    Bytes out;
    Put32(out, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    return out;
}

Bytes Zlib(const Bytes& raw) {
    // `size` goes in as the room available, here the worst case for this input, and comes back as
    // the bytes really written, which the resize below cuts to.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns Bytes.
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A zlib stream of `count` zero bytes, made without holding them all.
Bytes ZlibOfZeros(size_t count) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    // One block of zeros serves as input for each round, so a 192 MiB stream needs 1 MiB of input
    // memory.
    Bytes zeros(1 << 20, 0);
    Bytes out;
    Bytes buffer(1 << 16);
    size_t left = count;
    int flush = Z_NO_FLUSH;
    do {
        size_t step = std::min(left, zeros.size());
        left -= step;
        // The last round must say Z_FINISH, or the stream would lack its final block and checksum.
        // With a count of 0 the first round is also the last and gives a valid empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(step);
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room. By then it has taken all of its input, and next_in can be
        // pointed back at the same zeros.
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Makes 13 bytes of data: two 4-byte sides, depth, colour type, compression 0, filter method 0 and
// the interlace flag. Nothing is checked, so tests can write sizes and depths that are not
// allowed.
Bytes Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, bool interlaced) {
    Bytes data;
    Put32(data, width);
    Put32(data, height);
    data.insert(data.end(), {depth, colorType, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
    return PngChunk("IHDR", data);
}

// A PNG described sample by sample, top row first, together with the RGBA8 pixels a correct
// decoder must produce for it.
struct PngPicture {
    // Used only to label failures.
    const char* name;
    uint32_t width;
    uint32_t height;
    uint8_t depth;
    uint8_t colorType;
    bool interlaced = false;
    // Stored unscaled at the picture's own depth, width * height * ChannelCount values in all.
    std::vector<uint16_t> samples;  // channel values, or palette indices
    Bytes palette;                  // RGB triples
    // Alpha of the first palette entries; it may be shorter than the palette, and the entries
    // beyond it are opaque.
    Bytes paletteAlpha;
    std::vector<uint16_t> transparent;  // tRNS key colour of grey or RGB pictures
};

// Colour types 0, 2, 3 and 4 are named; 6, which is RGBA, takes the default. A palette picture has
// one channel because its samples are indices.
int ChannelCount(uint8_t colorType) {
    switch (colorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 4;
    }
}

// Sixteen bits are rounded to the nearest value: 128 gives 65407 / 65535 = 0 and 129 gives 65662 /
// 65535 = 1. For 1, 2 and 4 bits the divisors 1, 3 and 15 divide 255 evenly, so nothing is
// rounded: the 2-bit value 2 becomes 170.
uint8_t To8(uint32_t v, int depth) {
    if (depth == 16) return static_cast<uint8_t>((v * 255 + 32767) / 65535);
    if (depth == 8) return static_cast<uint8_t>(v);
    return static_cast<uint8_t>(v * 255 / ((1u << depth) - 1));
}

// One scanline (with filter byte None) of the pixels (x0, y), (x0 + step, y), ...
Bytes PackRow(const PngPicture& p, uint32_t y, uint32_t x0, uint32_t step) {
    int channels = ChannelCount(p.colorType);
    // The braces make a row of one byte with value 0; parentheses would make an empty row without
    // its filter byte.
    Bytes row{0};
    uint32_t bits = 0, acc = 0;
    for (uint32_t x = x0; x < p.width; x += step) {
        for (int c = 0; c < channels; ++c) {
            uint32_t v = p.samples[(size_t{y} * p.width + x) * channels + c];
            if (p.depth == 16) {
                Put16(row, v);
            } else if (p.depth == 8) {
                row.push_back(static_cast<uint8_t>(v));
            } else {
                // Earlier samples move to the higher bits, so the leftmost pixel ends up in the
                // top bits of the byte. Depths 1, 2 and 4 divide 8, so `bits` always lands on
                // exactly 8 and no sample is split between two bytes.
                acc = (acc << p.depth) | v;
                bits += p.depth;
                if (bits == 8) {
                    row.push_back(static_cast<uint8_t>(acc));
                    acc = bits = 0;
                }
            }
        }
    }
    // Pads the last byte on the right. A 1-bit row of 13 pixels fills one byte and leaves 5 bits,
    // which move up by 3.
    if (bits > 0) row.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return row;
}

// Gives the scanlines before compression. An interlaced picture is stored as up to seven smaller
// pictures one after the other. For 3x3 that is six scanlines holding 1, 1, 2, 1, 1 and 3 pixels,
// nine in total.
Bytes ImageData(const PngPicture& p) {
    Bytes raw;
    auto append = [&raw](const Bytes& row) { raw.insert(raw.end(), row.begin(), row.end()); };
    if (!p.interlaced) {
        for (uint32_t y = 0; y < p.height; ++y)
            append(PackRow(p, y, 0, 1));
        return raw;
    }
    // Adam7: x start, y start, x step, y step of each pass.
    const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : passes) {
        // A pass without columns must add nothing at all, but PackRow would still return its
        // filter byte and shift what follows. With width 3 the second pass, starting at column 4,
        // is skipped. A pass without rows needs no check, as the loop below does not run.
        if (pass[0] >= p.width) continue;
        for (uint32_t y = pass[1]; y < p.height; y += pass[3])
            append(PackRow(p, y, pass[0], pass[2]));
    }
    return raw;
}

// The order matters: the extra chunks come before PLTE, where gAMA, iCCP and sRGB have to be, PLTE
// comes before tRNS, and both come before IDAT. Fill in either paletteAlpha or transparent, not
// both, since each writes a tRNS chunk of its own.
Bytes WritePng(const PngPicture& p, const std::vector<Bytes>& extraChunks = {}) {
    Bytes file = kPngSignature;
    auto append = [&file](const Bytes& b) { file.insert(file.end(), b.begin(), b.end()); };
    append(Ihdr(p.width, p.height, p.depth, p.colorType, p.interlaced));
    for (const Bytes& chunk : extraChunks)
        append(chunk);
    // An empty palette writes no chunk, which is how a palette picture without its PLTE is made
    // further down.
    if (!p.palette.empty()) append(PngChunk("PLTE", p.palette));
    if (!p.paletteAlpha.empty()) append(PngChunk("tRNS", p.paletteAlpha));
    if (!p.transparent.empty()) {
        Bytes key;
        for (uint16_t v : p.transparent)
            Put16(key, v);
        append(PngChunk("tRNS", key));
    }
    append(PngChunk("IDAT", Zlib(ImageData(p))));
    append(PngChunk("IEND", {}));
    return file;
}

// Works from the samples alone and never looks at file bytes, so the result does not depend on
// packing, filters or interlacing.
Bytes ExpectedTopDown(const PngPicture& p) {
    int channels = ChannelCount(p.colorType);
    Bytes out;
    for (size_t i = 0; i < size_t{p.width} * p.height; ++i) {
        const uint16_t* s = &p.samples[i * channels];
        uint8_t r, g, b, a = 255;
        if (p.colorType == 3) {
            r = p.palette[s[0] * 3];
            g = p.palette[s[0] * 3 + 1];
            b = p.palette[s[0] * 3 + 2];
            // Entries beyond the end of paletteAlpha keep the alpha of 255 set above.
            if (s[0] < p.paletteAlpha.size()) a = p.paletteAlpha[s[0]];
        } else if (channels <= 2) {
            r = g = b = To8(s[0], p.depth);
            if (channels == 2) a = To8(s[1], p.depth);
            // The key is compared with the raw sample, before scaling. Two different 16-bit greys
            // can become the same 8-bit value, and only the one equal to the key may turn
            // see-through.
            if (!p.transparent.empty() && s[0] == p.transparent[0]) a = 0;
        } else {
            r = To8(s[0], p.depth);
            g = To8(s[1], p.depth);
            b = To8(s[2], p.depth);
            if (channels == 4) a = To8(s[3], p.depth);
            // All three channels must match the key; a pixel sharing only one or two of them stays
            // opaque.
            if (!p.transparent.empty() && s[0] == p.transparent[0] && s[1] == p.transparent[1] &&
                s[2] == p.transparent[2]) {
                a = 0;
            }
        }
        out.insert(out.end(), {r, g, b, a});
    }
    return out;
}

// Fills the picture with a pattern that depends on x, y and the channel, so swapped axes, channels
// or rows tend to show. For example, at depth 8 pixel (1, 0) of an RGB picture is 7, 12, 17.
PngPicture MakePng(const char* name, uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType,
                   bool interlaced = false) {
    PngPicture p{name, w, h, depth, colorType, interlaced, {}, {}, {}, {}};
    int channels = ChannelCount(colorType);
    // An 8-bit palette gets 200 entries instead of 256, and the samples are taken modulo this
    // number, so each index has an entry. For 16-bit samples the number is not used.
    uint32_t levels = colorType == 3 ? std::min(1u << depth, 200u) : (1u << depth);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                uint32_t v = depth == 16 ? (x * 7919u + y * 104729u + c * 31337u) & 0xFFFFu
                                         : (x * 7u + y * 13u + c * 5u) % levels;
                p.samples.push_back(static_cast<uint16_t>(v));
            }
        }
    }
    if (colorType == 3) {
        for (uint32_t i = 0; i < levels; ++i) {
            // Red and blue wrap around at 256, but green is 255 - i and differs for each of the at
            // most 200 entries, so a wrong index always gives a wrong colour.
            p.palette.insert(p.palette.end(),
                             {static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i),
                              static_cast<uint8_t>(i * 91)});
        }
    }
    return p;
}

PngPicture WithPaletteAlpha(PngPicture p) {
    p.paletteAlpha = {0, 128, 255, 7};  // entry 0 is see-through but keeps its colour
    return p;
}

PngPicture WithKey(PngPicture p) {
    // The first pixel's colour becomes see-through wherever it occurs.
    p.transparent.assign(p.samples.begin(), p.samples.begin() + ChannelCount(p.colorType));
    return p;
}

// Rows of a bottom-up texture turned into file order, top row first.
Bytes TopDown(const PixelTexture& t) {
    Bytes out;
    size_t stride = static_cast<size_t>(t.width()) * 4;
    // y has to be signed: the loop ends when it reaches -1. A texture of height 0 gives no bytes.
    for (int32_t y = t.height() - 1; y >= 0; --y) {
        auto row = t.bytes().begin() + static_cast<ptrdiff_t>(y * stride);
        out.insert(out.end(), row, row + static_cast<ptrdiff_t>(stride));
    }
    return out;
}

struct JpegPicture {
    uint32_t width;
    uint32_t height;
    // Must agree with `components`: JCS_RGB goes with 3, JCS_GRAYSCALE with 1 and JCS_CMYK with 4.
    J_COLOR_SPACE space;
    int components;
    bool progressive = false;
    int quality = 100;
    Bytes samples;  // top row first, `components` bytes a pixel
    // Marker code and body of extra segments, written in this order ahead of the first pixel row.
    std::vector<std::pair<int, Bytes>> markers;
};

struct JpegWriteErrors {
    // Must stay the first member: libjpeg keeps only a pointer to it, and TestJpegErrorExit casts
    // that pointer back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg expects error_exit not to return, so this jumps back to the setjmp in RunJpegWrite,
// which must still be running at that moment.
[[noreturn]] void TestJpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegWriteErrors*>(cinfo->err)->jump, 1);
}

// Lives in WriteJpeg, outside the function that calls setjmp. Locals of that function changed
// after setjmp would have no defined value after a jump, while these members do, so they can still
// be cleaned up.
struct JpegWriteJob {
    jpeg_compress_struct cinfo{};
    JpegWriteErrors errors{};
    const JpegPicture* picture = nullptr;
    // Starts out null with size 0, which tells jpeg_mem_dest to allocate the buffer itself.
    // WriteJpeg frees it with free, whether or not the write worked.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Returns false when libjpeg reports an error anywhere below. A jump runs no destructors, so no
// local here may own memory.
bool RunJpegWrite(JpegWriteJob* job) {
    if (setjmp(job->errors.jump)) return false;
    const JpegPicture& p = *job->picture;
    jpeg_create_compress(&job->cinfo);
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = p.width;
    job->cinfo.image_height = p.height;
    job->cinfo.input_components = p.components;
    job->cinfo.in_color_space = p.space;
    // Needs in_color_space set beforehand, as it derives the file's own components from it. It
    // also resets the encoding parameters, so quality, sampling and progression have to be set
    // afterwards.
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, p.quality, TRUE);
    // By default the two colour channels are stored at half resolution. Factors of 1 keep them at
    // full size, so colours do not bleed across the edge between two halves.
    for (int c = 0; c < job->cinfo.num_components; ++c) {
        job->cinfo.comp_info[c].h_samp_factor = 1;
        job->cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (p.progressive) jpeg_simple_progression(&job->cinfo);
    jpeg_start_compress(&job->cinfo, TRUE);
    // Extra markers can be written only after jpeg_start_compress and before the first scanline.
    for (const auto& [marker, body] : p.markers) {
        jpeg_write_marker(&job->cinfo, marker, body.data(), static_cast<unsigned>(body.size()));
    }
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // Rows lie end to end without padding. The cast is there because libjpeg's row type is not
        // const; when compressing, it only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(p.samples.data()) +
                       size_t{job->cinfo.next_scanline} * p.width * p.components;
        // Moves next_scanline forward, which is what ends the loop.
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    return true;
}

Bytes WriteJpeg(const JpegPicture& p) {
    JpegWriteJob job;
    job.picture = &p;
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it. jpeg_std_error fills in the whole table, so error_exit is replaced after this
    // call.
    job.cinfo.err = jpeg_std_error(&job.errors.pub);
    job.errors.pub.error_exit = TestJpegErrorExit;
    bool ok = RunJpegWrite(&job);
    Bytes out;
    if (ok) out.assign(job.buffer, job.buffer + job.size);
    // Runs after a failure too, since an interrupted compressor still holds its memory. The output
    // was copied above, before its buffer is freed.
    jpeg_destroy_compress(&job.cinfo);
    std::free(job.buffer);
    EXPECT_TRUE(ok) << "the test's JPEG writer failed";
    return out;
}

// Top half of the first colour, bottom half of the second, a ramp across.
JpegPicture TwoToneJpeg(uint32_t w, uint32_t h, J_COLOR_SPACE space, int components,
                        const Bytes& top, const Bytes& bottom) {
    JpegPicture p{w, h, space, components, false, 100, {}, {}};
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // An odd height gives the extra row to the bottom: with h = 9, rows 0 to 3 are top and
            // rows 4 to 8 are bottom. DecodesJpegKindsUpTheRightWay divides its rows in the same
            // way.
            const Bytes& c = y < h / 2 ? top : bottom;
            p.samples.insert(p.samples.end(), c.begin(), c.end());
        }
    }
    return p;
}

JpegPicture PatternJpeg(uint32_t w, uint32_t h, bool progressive) {
    JpegPicture p{w, h, JCS_RGB, 3, progressive, 90, {}, {}};
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Red and green repeat every 32 pixels because the products wrap at 256. No test
            // compares decoded pixels with these samples, since quality 90 does not keep them
            // exactly.
            p.samples.insert(p.samples.end(),
                             {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                              static_cast<uint8_t>((x ^ y) * 16)});
        }
    }
    return p;
}

// A deterministic texture with every kind of byte, see-through pixels with colour included.
TexturePtr NoiseTexture(int32_t w, int32_t h, uint32_t seed) {
    TexturePtr t = MakeTexture(w, h);
    // The generator below turns a state of 0 into 0 for good; adding 1 keeps seed 0 out of that.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < t->bytes().size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        t->mutableBytes()[i] = static_cast<uint8_t>(state);
    }
    // Byte 3 is the alpha of pixel 0 and byte 19 that of pixel 4, so every fourth pixel becomes
    // see-through while its colour bytes stay random. An encoder that cleared the colour of such
    // pixels would fail the round trip.
    for (size_t i = 3; i < t->bytes().size(); i += 16)
        t->mutableBytes()[i] = 0;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Independent decoders on the machine

std::optional<Bytes> RunCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    Bytes out;
    uint8_t buffer[4096];
    size_t n;
    // The output is binary and may hold zero bytes, so it is taken by count. It is read to its end
    // before pclose, which waits for the command to finish.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    int status = pclose(pipe);
    // A missing program or a failed script ends with a nonzero status; whatever it printed until
    // then is dropped.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

struct OutsideDecode {
    std::string tool;
    std::string header;  // "MODE W H" where the tool tells it
    Bytes rgbaTopDown;
};

std::optional<OutsideDecode> DecodeOutside(const std::string& path) {
    // The script goes to the shell in double quotes and so may use only single quotes itself. The
    // path is put in single quotes, so it must not contain one. The doubled backslash reaches
    // Python as \n, which ends the header line.
    const char* script =
        "import sys;from PIL import Image;im=Image.open(sys.argv[1]);im.load();"
        "sys.stdout.buffer.write(('%s %d %d\\n'%(im.mode,im.size[0],im.size[1])).encode()"
        "+im.convert('RGBA').tobytes())";
    // An interpreter without PIL exits with an error, and the next one is tried, then ImageMagick.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string command =
            std::string(python) + " -c \"" + script + "\" '" + path + "' 2>/dev/null";
        if (std::optional<Bytes> out = RunCommand(command)) {
            // The first newline ends the header. Pixel bytes may have the same value, but they
            // come later.
            auto newline = std::find(out->begin(), out->end(), '\n');
            if (newline == out->end()) continue;
            return OutsideDecode{"PIL", std::string(out->begin(), newline),
                                 Bytes(newline + 1, out->end())};
        }
    }
    if (std::optional<Bytes> out =
            RunCommand("convert '" + path + "' -depth 8 rgba:- 2>/dev/null")) {
        return OutsideDecode{"ImageMagick", "", *out};
    }
    return std::nullopt;
}

std::string TempPath(const char* extension) {
    // Keeps names apart within one process, while the process id keeps test processes running side
    // by side apart.
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("bw_codec_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + extension))
        .string();
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts as well, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// Encoding

TEST(PictureCodec, EncodedPixelsComeBackExactly) {
    // Single pixels, single rows and single columns are the edge cases; 256x256 also shows that a
    // side equal to the limit of 256 is accepted.
    const Int2 sizes[] = {{1, 1}, {3, 2}, {2, 3}, {17, 5}, {64, 1}, {1, 64}, {256, 256}};
    for (Int2 size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        TexturePtr t = NoiseTexture(size.x, size.y, static_cast<uint32_t>(size.x * 31 + size.y));
        Result<Bytes> png = EncodePng(*t);
        ASSERT_TRUE(png) << png.error().message;
        Result<TexturePtr> back = DecodePicture(*png, 256);
        ASSERT_TRUE(back) << back.error().message;
        ASSERT_EQ((*back)->size(), t->size());
        EXPECT_EQ((*back)->bytes(), t->bytes());
    }
}

TEST(PictureCodec, EncodesWrittenPixelsNotAppliedOnes) {
    TexturePtr t = MakeTexture(2, 2);
    t->SetPixel(1, 0, Rgba(1, 0, 0, 1));  // never applied
    Result<Bytes> png = EncodePng(*t);
    ASSERT_TRUE(png);
    Result<TexturePtr> back = DecodePicture(*png, 16);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)->GetPixel(1, 0), Rgba(1, 0, 0, 1));
}

TEST(PictureCodec, RawRowsEncodeLikeTheTexture) {
    TexturePtr t = NoiseTexture(9, 4, 5);
    Result<Bytes> fromTexture = EncodePng(*t);
    // The raw rows are passed in the texture's own order, bottom row first, so EncodePngRgba has
    // to flip them exactly as EncodePng does.
    Result<Bytes> fromRows = EncodePngRgba(t->bytes().data(), 9, 4);
    ASSERT_TRUE(fromTexture);
    ASSERT_TRUE(fromRows);
    EXPECT_EQ(*fromTexture, *fromRows);
}

TEST(PictureCodec, WritesEightBitRgbaHeader) {
    TexturePtr t = NoiseTexture(300, 7, 1);
    Result<Bytes> png = EncodePng(*t);
    ASSERT_TRUE(png);
    // 33 bytes are the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, checksum
    // 4. The width of 300 appears below as 0, 0, 1, 44, which also checks the byte order.
    ASSERT_GE(png->size(), 33u);
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), png->begin()));
    EXPECT_EQ(Bytes(png->begin() + 8, png->begin() + 16), (Bytes{0, 0, 0, 13, 'I', 'H', 'D', 'R'}));
    EXPECT_EQ(
        Bytes(png->begin() + 16, png->begin() + 29),
        (Bytes{0, 0, 1, 44, 0, 0, 0, 7, /*depth*/ 8, /*RGBA*/ 6, 0, 0, /*not interlaced*/ 0}));
}

TEST(PictureCodec, AnotherDecoderSeesTheTopRowFirst) {
    // Each row its own colour, so a flip or a shift shows.
    TexturePtr t = NoiseTexture(5, 4, 9);
    for (int32_t y = 0; y < 4; ++y)
        t->SetPixel(0, y, Rgba(static_cast<float>(y) / 3.0f, 0, 1, 1));
    Result<Bytes> png = EncodePng(*t);
    ASSERT_TRUE(png);
    std::string path = TempPath(".png");
    ASSERT_TRUE(WriteWholeFile(path, *png));
    std::optional<OutsideDecode> outside = DecodeOutside(path);
    // Removed before anything can skip or end the test, so no temporary file stays behind.
    std::filesystem::remove(path);
    if (!outside) GTEST_SKIP() << "neither python3 with PIL nor ImageMagick is on this machine";
    SCOPED_TRACE(outside->tool);
    if (!outside->header.empty()) {
        EXPECT_EQ(outside->header, "RGBA 5 4");
    }
    EXPECT_EQ(outside->rgbaTopDown, TopDown(*t));
    // The top row is the texture's last one, y = 3.
    ASSERT_GE(outside->rgbaTopDown.size(), 4u);
    EXPECT_EQ(outside->rgbaTopDown[0], 255);
}

TEST(PictureCodec, RefusesPicturesItCannotEncode) {
    uint8_t pixel[4] = {1, 2, 3, 4};
    struct Case {
        const uint8_t* data;
        int32_t width;
        int32_t height;
    };
    // The buffer holds a single pixel, so the width of 1 << 20 has to be refused from the numbers
    // alone, before any row is read.
    const Case cases[] = {{nullptr, 1, 1}, {pixel, 0, 1},  {pixel, 1, 0},
                          {pixel, -1, 1},  {pixel, 1, -5}, {pixel, 1 << 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Result<Bytes> png = EncodePngRgba(c.data, c.width, c.height);
        ASSERT_FALSE(png);
        EXPECT_FALSE(png.error().message.empty());
    }
    PixelTexture empty(0, 0);
    EXPECT_FALSE(EncodePng(empty));
}

// ---------------------------------------------------------------------------------------------
// Decoding PNG

TEST(PictureCodec, DecodesEveryPngPixelFormatToRgba) {
    // Width 13 is no multiple of 8, so low depths end in a partly filled byte: 13 bits take 2
    // bytes, 26 bits take 4 and 52 bits take 7. At 13x7 each of the seven interlace passes holds
    // pixels.
    const PngPicture cases[] = {
        MakePng("palette 1-bit", 13, 7, 1, 3),
        MakePng("palette 2-bit", 13, 7, 2, 3),
        MakePng("palette 4-bit", 13, 7, 4, 3),
        WithPaletteAlpha(MakePng("palette 8-bit with alpha", 13, 7, 8, 3)),
        WithPaletteAlpha(MakePng("palette 8-bit interlaced", 13, 7, 8, 3, true)),
        MakePng("grey 1-bit", 13, 7, 1, 0),
        MakePng("grey 2-bit", 13, 7, 2, 0),
        MakePng("grey 4-bit", 13, 7, 4, 0),
        MakePng("grey 8-bit", 13, 7, 8, 0),
        MakePng("grey 16-bit", 13, 7, 16, 0),
        WithKey(MakePng("grey 8-bit with key", 13, 7, 8, 0)),
        WithKey(MakePng("grey 2-bit with key", 13, 7, 2, 0)),
        WithKey(MakePng("grey 16-bit with key", 13, 7, 16, 0)),
        MakePng("grey-alpha 8-bit", 13, 7, 8, 4),
        MakePng("grey-alpha 16-bit", 13, 7, 16, 4),
        MakePng("RGB 8-bit", 13, 7, 8, 2),
        WithKey(MakePng("RGB 8-bit with key", 13, 7, 8, 2)),
        MakePng("RGB 16-bit", 13, 7, 16, 2),
        WithKey(MakePng("RGB 16-bit with key", 13, 7, 16, 2)),
        MakePng("RGBA 8-bit", 13, 7, 8, 6),
        MakePng("RGBA 16-bit", 13, 7, 16, 6),
        MakePng("RGBA 8-bit interlaced", 13, 7, 8, 6, true),
        MakePng("RGBA 16-bit interlaced", 9, 10, 16, 6, true),
        MakePng("RGBA 1x1 interlaced", 1, 1, 8, 6, true),
        MakePng("grey 1-bit interlaced 3x3", 3, 3, 1, 0, true),
    };
    for (const PngPicture& p : cases) {
        SCOPED_TRACE(p.name);
        Result<TexturePtr> t = DecodePicture(WritePng(p), 64);
        ASSERT_TRUE(t) << t.error().message;
        ASSERT_EQ((*t)->size(),
                  Int2(static_cast<int32_t>(p.width), static_cast<int32_t>(p.height)));
        EXPECT_EQ(TopDown(**t), ExpectedTopDown(p));
    }
}

// Every size up to 9 on a side, where Adam7's passes are empty in every combination: the
// last row of the last pass ends the picture, whichever passes hold pixels.
TEST(PictureCodec, DecodesInterlacedPicturesOfEverySmallSize) {
    for (uint32_t w = 1; w <= 9; ++w) {
        for (uint32_t h = 1; h <= 9; ++h) {
            for (uint8_t depth : {uint8_t{1}, uint8_t{8}}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " depth " +
                             std::to_string(depth));
                // Depth 8 is tested as RGBA and depth 1 as grey, where the rows of a pass can be
                // as short as one bit.
                PngPicture p = MakePng("interlaced", w, h, depth, depth == 8 ? 6 : 0, true);
                Result<TexturePtr> t = DecodePicture(WritePng(p), 64);
                ASSERT_TRUE(t) << t.error().message;
                EXPECT_EQ(TopDown(**t), ExpectedTopDown(p));
            }
        }
    }
}

TEST(PictureCodec, KeepsStoredValuesWhateverTheColourChunksSay) {
    // Gamma, colour profile and sRGB chunks must not change the pixels.
    PngPicture p = MakePng("RGBA", 6, 6, 8, 6);
    Bytes gamma;
    // gAMA stores gamma times 100000, so this is a gamma of 1.0.
    Put32(gamma, 100000);
    // A one-letter profile name, its closing zero and compression method 0. The data after it is
    // 300 equal bytes and no real colour profile, and even so the picture has to decode.
    Bytes profile = {'x', 0, 0};
    Bytes compressed = Zlib(Bytes(300, 7));
    profile.insert(profile.end(), compressed.begin(), compressed.end());
    Result<TexturePtr> t = DecodePicture(
        WritePng(p, {PngChunk("gAMA", gamma), PngChunk("iCCP", profile), PngChunk("sRGB", {0})}),
        64);
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(TopDown(**t), ExpectedTopDown(p));
}

TEST(PictureCodec, RefusesOversizedPicturesBeforeTakingPixelMemory) {
    struct Case {
        const char* name;
        Bytes file;
        int32_t maxSide;
    };
    PngPicture wide = MakePng("wide", 300, 200, 8, 6);
    PngPicture tall = MakePng("tall", 20, 257, 8, 2);
    JpegPicture jpeg = PatternJpeg(300, 40, false);
    // As RGBA8 this picture would need 40 GB, while its file is tiny. With the limit at the
    // largest int both sides are within bounds, so the refusal has to come from something other
    // than the side check.
    Bytes bombHeader = kPngSignature;
    for (const Bytes& chunk : {Ihdr(100000, 100000, 8, 6, false), PngChunk("IDAT", Zlib(Bytes(64))),
                               PngChunk("IEND", {})}) {
        bombHeader.insert(bombHeader.end(), chunk.begin(), chunk.end());
    }
    const Case cases[] = {
        {"PNG 300x200 at 256", WritePng(wide), 256},
        {"PNG 300x200 at 299", WritePng(wide), 299},
        {"PNG 20x257 at 256", WritePng(tall), 256},
        {"PNG 100000x100000 at 1024", bombHeader, 1024},
        {"PNG 100000x100000 at the largest int", bombHeader, 0x7fffffff},
        {"JPEG 300x40 at 256", WriteJpeg(jpeg), 256},
        {"anything at 0", WritePng(wide), 0},
        {"anything at -1", WritePng(wide), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file was built before this point, so only requests made during the decode are
        // counted.
        ResetLargestRequest();
        Result<TexturePtr> t = DecodePicture(c.file, c.maxSide);
        ASSERT_FALSE(t);
        EXPECT_FALSE(t.error().message.empty());
        // 16 KiB is less than the pixels of the smallest picture here, 20 * 257 * 4 = 20560 bytes,
        // so taking pixel memory before refusing would show.
        EXPECT_LT(LargestRequest(), 16u * 1024) << t.error().message;
    }
    // The same pictures are taken when allowed, and then the pixels do show in the count.
    ResetLargestRequest();
    Result<TexturePtr> allowed = DecodePicture(WritePng(wide), 300);
    ASSERT_TRUE(allowed) << allowed.error().message;
    EXPECT_GE(LargestRequest(), 300u * 200 * 4);
    EXPECT_TRUE(DecodePicture(WritePng(tall), 257));
    EXPECT_TRUE(DecodePicture(WriteJpeg(jpeg), 300));
}

TEST(PictureCodec, SaysHowLargeARefusedPictureIs) {
    Result<TexturePtr> t = DecodePicture(WritePng(MakePng("wide", 300, 200, 8, 6)), 256);
    ASSERT_FALSE(t);
    EXPECT_NE(t.error().message.find("300x200"), std::string::npos) << t.error().message;
}

// Takes the IDAT body as it is, compressed or not, and gives it a correct checksum, so a refusal
// has to come from the contents. The header is always 8-bit RGBA without interlacing, so each row
// takes 1 + 4 * w bytes.
Bytes PngWithIdat(uint32_t w, uint32_t h, const Bytes& idat) {
    Bytes file = kPngSignature;
    for (const Bytes& chunk :
         {Ihdr(w, h, 8, 6, false), PngChunk("IDAT", idat), PngChunk("IEND", {})}) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

TEST(PictureCodec, RefusesSmallHeadersOverBrokenBodies) {
    Bytes halfRows;
    // Eight rows of 65 bytes, 520 of the 1040 that a 16x16 picture needs. The zlib stream itself
    // is complete, so only the row count gives it away.
    for (int y = 0; y < 8; ++y) {
        halfRows.push_back(0);
        halfRows.insert(halfRows.end(), 16 * 4, static_cast<uint8_t>(y));
    }
    // Sixteen rows filled with 1. That is also a valid filter type, so only the first row, given
    // type 9, is wrong.
    Bytes badFilter(16 * (1 + 16 * 4), 1);
    badFilter[0] = 9;
    Bytes flipped = WritePng(MakePng("RGBA", 16, 16, 8, 6));
    // The signature and IHDR take 33 bytes and the IDAT length and type 8 more, so image data
    // starts at byte 41 and byte 60 is well inside it.
    flipped[60] ^= 0x40;  // inside IDAT: the checksum no longer matches
    Bytes noIdat = kPngSignature;
    for (const Bytes& chunk : {Ihdr(16, 16, 8, 6, false), PngChunk("IEND", {})}) {
        noIdat.insert(noIdat.end(), chunk.begin(), chunk.end());
    }
    Bytes withPalette = WritePng(MakePng("palette", 16, 16, 8, 3));
    PngPicture noPalette = MakePng("palette", 16, 16, 8, 3);
    noPalette.palette.clear();
    Bytes badDepth = kPngSignature;
    for (const Bytes& chunk :
         {Ihdr(16, 16, 5, 6, false), PngChunk("IDAT", Zlib(badFilter)), PngChunk("IEND", {})}) {
        badDepth.insert(badDepth.end(), chunk.begin(), chunk.end());
    }

    // JPEG has no checksums, so a broken body shows only as missing data or missing tables.
    Bytes jpeg = WriteJpeg(PatternJpeg(32, 32, false));
    size_t scan = 0;
    // The last match is kept on purpose. A table could hold the same two bytes by chance, but
    // tables come before the scan, and in the coded data after it a 0xFF is followed by a zero
    // byte.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
    }
    ASSERT_GT(scan, 0u);
    // 14 bytes are the scan marker (2) and its header for three components (12); ten bytes of
    // image data follow and are overwritten below.
    Bytes jpegNoise(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(scan + 14 + 10));
    for (size_t i = scan + 14; i < jpegNoise.size(); ++i)
        jpegNoise[i] = static_cast<uint8_t>(i * 37);
    Bytes missingTable = jpeg;
    // After the marker (2), the length (2), the component count and the first component's number,
    // offset 6 holds its table numbers: the high half for DC and the low half for AC.
    missingTable[scan + 6] = 0x33;  // the first component's tables are numbered 3, never defined

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"IDAT of noise", PngWithIdat(16, 16, Bytes(200, 0xA5))},
        {"IDAT with half the rows", PngWithIdat(16, 16, Zlib(halfRows))},
        {"IDAT with an unknown filter", PngWithIdat(16, 16, Zlib(badFilter))},
        {"IDAT with a flipped bit", flipped},
        {"no IDAT", noIdat},
        {"palette picture without PLTE", WritePng(noPalette)},
        {"bit depth 5", badDepth},
        {"JPEG of 10 noise bytes", jpegNoise},
        {"JPEG scan with undefined tables", missingTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<TexturePtr> t = DecodePicture(c.file, 64);
        ASSERT_FALSE(t);
        EXPECT_FALSE(t.error().message.empty());
    }
    // The same palette picture with its PLTE decodes, so the case without it is refused for the
    // missing palette.
    EXPECT_TRUE(DecodePicture(withPalette, 64));
}

// Truncated files are refused; a cut that leaves every pixel row (only the end chunk or
// marker lost) may still decode, but then to exactly the full picture.
void ExpectCutsRefused(const Bytes& file, size_t tolerance) {
    // `tolerance` is the number of bytes at the end that carry no pixels. With 12, only the twelve
    // cuts from size - 12 to size - 1 may decode, which is also why at most `tolerance` successes
    // are allowed.
    Result<TexturePtr> whole = DecodePicture(file, 256);
    ASSERT_TRUE(whole) << whole.error().message;
    size_t decoded = 0;
    for (size_t cut = 0; cut < file.size(); ++cut) {
        Bytes part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
        Result<TexturePtr> t = DecodePicture(part, 256);
        if (!t) continue;
        ++decoded;
        EXPECT_GE(cut + tolerance, file.size()) << "decoded a file cut at " << cut;
        EXPECT_EQ((*t)->bytes(), (*whole)->bytes()) << "cut at " << cut;
    }
    EXPECT_LE(decoded, tolerance);
}

TEST(PictureCodec, RefusesTruncatedPngAtEveryCut) {
    // IEND is 12 bytes; losing it loses no pixel.
    ExpectCutsRefused(*EncodePng(*NoiseTexture(24, 24, 3)), 12);
    ExpectCutsRefused(WritePng(MakePng("interlaced", 24, 24, 8, 6, true)), 12);
    ExpectCutsRefused(WritePng(WithPaletteAlpha(MakePng("palette", 24, 24, 4, 3))), 12);
}

TEST(PictureCodec, RefusesTruncatedJpegAtEveryCut) {
    // The tolerance of 2 is the end marker, 0xFF 0xD9.
    ExpectCutsRefused(WriteJpeg(PatternJpeg(32, 24, false)), 2);
    ExpectCutsRefused(WriteJpeg(PatternJpeg(32, 24, true)), 2);
}

// How far the resident memory rises during `work`, in KiB. Linux lets the high-water mark be
// reset, so an earlier peak cannot hide this one; elsewhere the process peak is used.
long StatusKiB(const char* field) {
    // Finds a line such as "VmRSS:  1234 kB"; atol skips the blanks and stops at the unit. Gives
    // -1 when the file cannot be opened or has no such field.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long value = -1;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, length) == 0) value = std::atol(line + length);
    }
    std::fclose(f);
    return value;
}

// Calls `work` exactly once on either path. In the fallback the result is 0 if the process had
// already used more memory earlier, so a large rise can go unseen there, but none is made up.
template <typename Work>
long MemoryRiseKiB(Work&& work) {
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    // Writing 5 to clear_refs sets the high-water mark back to the present resident size.
    bool reset = clear != nullptr && std::fputs("5", clear) >= 0;
    // The file is closed whatever happened before, and a failing close also counts, since the
    // buffered write may reach the kernel only at that point.
    if (clear != nullptr) reset = std::fclose(clear) == 0 && reset;
    long rssBefore = StatusKiB("VmRSS:");
    if (reset && rssBefore >= 0) {
        work();
        return StatusKiB("VmHWM:") - rssBefore;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    long peakBefore = usage.ru_maxrss;
    work();
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss - peakBefore;
}

TEST(PictureCodec, ChunkBombsStaySmall) {
    // 192 MiB once inflated, against an allowed rise of 2 MiB, so unpacking even a small part of
    // it in memory would fail the test.
    constexpr size_t kInflated = 192u << 20;
    Bytes zeros = ZlibOfZeros(kInflated);
    // Text, profile and palette chunks all begin with a name and a zero byte; `after` holds the
    // fixed fields that follow for the chunk in question.
    auto keyword = [](const char* word, std::initializer_list<uint8_t> after) {
        Bytes b(word, word + std::strlen(word));
        b.push_back(0);
        b.insert(b.end(), after);
        return b;
    };
    Bytes ztxt = keyword("Comment", {0});
    ztxt.insert(ztxt.end(), zeros.begin(), zeros.end());
    Bytes iccp = keyword("profile", {0});
    iccp.insert(iccp.end(), zeros.begin(), zeros.end());
    // Compression flag 1, method 0, then the closing zeros of an empty language tag and an empty
    // translated keyword. The plain variant below has flag 0.
    Bytes itxt = keyword("Comment", {1, 0, 0, 0});
    itxt.insert(itxt.end(), zeros.begin(), zeros.end());
    std::vector<Bytes> manyTexts;
    for (int i = 0; i < 20000; ++i)
        manyTexts.push_back(PngChunk("tEXt", keyword("k", {'v'})));
    // Plain chunks just under libpng's own 8 MB chunk limit, which it would keep in memory.
    Bytes splt = keyword("suggested", {8});
    // With sample depth 8, given above, an entry takes 6 bytes: four channels and a 2-byte
    // frequency. This makes a million entries.
    splt.resize(splt.size() + 6 * 1000000, 3);
    Bytes text = keyword("Comment", {});
    text.resize(text.size() + 7000000, 'a');
    Bytes plainItxt = keyword("Comment", {0, 0, 0, 0});
    plainItxt.resize(plainItxt.size() + 7000000, 'b');

    PngPicture p = MakePng("RGBA", 8, 8, 8, 6);
    Bytes idatBomb = PngWithIdat(8, 8, zeros);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"zTXt", WritePng(p, {PngChunk("zTXt", ztxt)})},
        {"iCCP", WritePng(p, {PngChunk("iCCP", iccp)})},
        {"iTXt", WritePng(p, {PngChunk("iTXt", itxt)})},
        {"6 MB sPLT", WritePng(p, {PngChunk("sPLT", splt)})},
        {"7 MB tEXt", WritePng(p, {PngChunk("tEXt", text)})},
        {"7 MB iTXt", WritePng(p, {PngChunk("iTXt", plainItxt)})},
        {"20000 tEXt", WritePng(p, manyTexts)},
    };
    zeros = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty so the lambda can store its result. *t is the Result, so the assertion
        // below asks whether decoding worked and not whether the optional is filled.
        std::optional<Result<TexturePtr>> t;
        long rise = MemoryRiseKiB([&] { t = DecodePicture(c.file, 1024); });
        ASSERT_TRUE(*t) << t->error().message;
        EXPECT_EQ(TopDown(***t), ExpectedTopDown(p));
        EXPECT_LT(rise, 2 * 1024);
    }
    // Image data that inflates far past its rows: the extra is never inflated.
    std::optional<Result<TexturePtr>> t;
    long rise = MemoryRiseKiB([&] { t = DecodePicture(idatBomb, 1024); });
    EXPECT_LT(rise, 2 * 1024);
    ASSERT_TRUE(*t) << t->error().message;
    // An 8x8 picture needs only 8 * 33 = 264 inflated bytes. They are all zero, filter bytes
    // included, so each pixel is see-through black.
    EXPECT_EQ((**t)->bytes(), Bytes(8 * 8 * 4, 0));
}

// Files of up to 64 MiB that ask for far more work than their size: inflating data past the
// rows, a flood of chunks, stray bytes a JPEG decoder steps over one by one. Each decodes to its
// rows or is refused after a bounded amount of work; doing all the work they ask for would take
// minutes, so each runs in a child process that is stopped long before that.
TEST(PictureCodecDeathTest, HostileFilesAreDecodedOrRefusedWithoutDoingTheirWork) {
    // Stays 4096 bytes under 64 MiB to leave room for headers and closing chunks; the loop checks
    // the finished size.
    constexpr size_t kFile = (64u << 20) - 4096;
    constexpr uint32_t kSide = 256;
    const Bytes blank(size_t{kSide} * kSide * 4, 0);
    PngPicture small = MakePng("RGBA", kSide, kSide, 8, 6);
    Bytes smallFile = WritePng(small);
    Bytes smallPixels = ExpectedTopDown(small);
    Bytes jpeg = WriteJpeg(PatternJpeg(kSide, kSide, false));
    Bytes progressive = WriteJpeg(PatternJpeg(kSide, kSide, true));
    // Fills the file up to the size limit; the 64 bytes held back cover the length, type and
    // checksum of the text chunk.
    Bytes huge(kFile - smallFile.size() - 64, 'a');

    struct Case {
        const char* name;
        // Builds the file only when its turn comes, so these files of about 64 MiB are not all in
        // memory at once.
        std::function<Bytes()> make;
        // Points at the locals above, which outlive the loop.
        const Bytes* pixels;  // top row first, or null when the file is refused
    };
    const Case cases[] = {
        {"a PNG whose image data inflates to 64 GB",
         [&] { return hostile::PngBomb(kSide, uint64_t{64} << 30, kFile); }, &blank},
        {"the same, interlaced",
         [&] { return hostile::PngBomb(kSide, uint64_t{64} << 30, kFile, true); }, &blank},
        {"image data of empty deflate blocks",
         [&] { return hostile::PngOfEmptyBlocks(kSide, kFile); }, nullptr},
        {"millions of empty IDAT chunks",
         [&] {
             return hostile::PngWithManyChunks(kSide, "IDAT", 0, kFile,
                                               hostile::ChunksAfterHeader(smallFile));
         },
         nullptr},
        {"millions of small text chunks",
         [&] {
             return hostile::PngWithManyChunks(kSide, "tEXt", 4, kFile,
                                               hostile::ChunksAfterHeader(smallFile));
         },
         &smallPixels},
        {"one text chunk of 64 MB",
         [&] {
             Bytes file = hostile::PngStart(kSide, kSide);
             hostile::AppendChunk(file, "tEXt", huge.data(), huge.size());
             Bytes tail = hostile::ChunksAfterHeader(smallFile);
             file.insert(file.end(), tail.begin(), tail.end());
             return file;
         },
         &smallPixels},
        {"a JPEG with 64 MB of stray bytes before its scan",
         [&] { return hostile::JpegWithJunkBefore(jpeg, 0xDA, 1, kFile - jpeg.size()); }, nullptr},
        {"a progressive JPEG with 64 MB of stray bytes between its scans",
         [&] {
             return hostile::JpegWithJunkBefore(progressive, 0xDA, 2, kFile - progressive.size());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.make();
        ASSERT_LE(file.size(), size_t{64} << 20);
        // The child ends with code 0 only if the pixels match, or if the file is refused where
        // `pixels` is null. When 30 seconds pass, the alarm kills it by a signal, which is not an
        // exit with code 0 and fails the test. The file is built before this block, so building it
        // does not use up that time. _Exit leaves at once, without running the exit handlers.
        EXPECT_EXIT(
            {
                alarm(30);
                Result<TexturePtr> t = DecodePicture(file, 256);
                bool right = c.pixels ? t && TopDown(**t) == *c.pixels : !t;
                if (!right) std::fprintf(stderr, "%s\n", t ? "decoded" : t.error().message.c_str());
                std::_Exit(right ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding JPEG

TEST(PictureCodec, DecodesJpegKindsUpTheRightWay) {
    struct Case {
        const char* name;
        JpegPicture picture;
        Bytes top;
        Bytes bottom;
    };
    JpegPicture progressive = TwoToneJpeg(24, 16, JCS_RGB, 3, {250, 20, 20}, {20, 20, 250});
    progressive.progressive = true;
    JpegPicture withExif = TwoToneJpeg(24, 16, JCS_RGB, 3, {0, 0, 0}, {255, 255, 255});
    withExif.markers.push_back({JPEG_APP0 + 1, Bytes(60000, 'E')});
    withExif.markers.push_back({JPEG_COM, Bytes(100, 'c')});
    const Case cases[] = {
        {"baseline RGB",
         TwoToneJpeg(24, 16, JCS_RGB, 3, {255, 255, 255}, {0, 0, 0}),
         {255, 255, 255, 255},
         {0, 0, 0, 255}},
        {"progressive RGB", progressive, {250, 20, 20, 255}, {20, 20, 250, 255}},
        {"greyscale",
         TwoToneJpeg(17, 9, JCS_GRAYSCALE, 1, {200}, {40}),
         {200, 200, 200, 255},
         {40, 40, 40, 255}},
        // Adobe CMYK stores inverted inks: 255 means no ink.
        {"CMYK",
         TwoToneJpeg(16, 16, JCS_CMYK, 4, {255, 0, 0, 255}, {255, 255, 255, 0}),
         {255, 0, 0, 255},
         {0, 0, 0, 255}},
        {"with a 60000-byte APP1", withExif, {0, 0, 0, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<TexturePtr> t = DecodePicture(WriteJpeg(c.picture), 256);
        ASSERT_TRUE(t) << t.error().message;
        const PixelTexture& tex = **t;
        ASSERT_EQ(tex.size(), Int2(static_cast<int32_t>(c.picture.width),
                                   static_cast<int32_t>(c.picture.height)));
        for (int32_t y = 0; y < tex.height(); ++y) {
            // Texture row 0 is the bottom, which the file stores last.
            bool fileTop = y >= tex.height() - tex.height() / 2;
            const Bytes& want = fileTop ? c.top : c.bottom;
            for (int32_t x = 0; x < tex.width(); ++x) {
                const uint8_t* px = &tex.bytes()[(static_cast<size_t>(y) * tex.width() + x) * 4];
                for (int ch = 0; ch < 4; ++ch) {
                    // JPEG is lossy, so colours may be off by up to 6. It stores no alpha, so that
                    // channel must be exactly 255.
                    ASSERT_NEAR(px[ch], want[ch], ch == 3 ? 0 : 6)
                        << "at " << x << "," << y << " channel " << ch;
                }
            }
        }
    }
}

TEST(PictureCodec, RefusesJpegWithBadMarkers) {
    const Bytes soi = {0xFF, 0xD8};
    auto jpeg = [&soi](std::initializer_list<uint8_t> rest) {
        Bytes b = soi;
        b.insert(b.end(), rest);
        return b;
    };
    Bytes good = WriteJpeg(PatternJpeg(16, 16, false));
    // Returns the offset of the 0xFF of the first such marker, starting after the two opening
    // bytes. ASSERT cannot be used in a lambda that returns a value, so a miss is recorded and 0
    // is returned.
    auto find = [&good](uint8_t marker) {
        for (size_t i = 2; i + 1 < good.size(); ++i) {
            if (good[i] == 0xFF && good[i + 1] == marker) return i;
        }
        ADD_FAILURE() << "marker not found";
        return size_t{0};
    };
    // Offsets in a frame segment, counted from its 0xFF: length at 2, sample precision at 4,
    // height at 5 and 6, width at 7 and 8, number of components at 9. The edits below rely on
    // them.
    Bytes precision12 = good;
    precision12[find(0xC0) + 4] = 12;
    Bytes noComponents = good;
    noComponents[find(0xC0) + 9] = 0;
    Bytes badTable = good;
    size_t dht = find(0xC4);
    // After the marker, the length and the table number come 16 counts of codes per length.
    // Setting all to 255 claims 4080 codes, far more than the 256 a table can hold.
    std::fill(badTable.begin() + static_cast<ptrdiff_t>(dht + 5),
              badTable.begin() + static_cast<ptrdiff_t>(dht + 21), 0xFF);
    Bytes hugeFrame = good;
    size_t sof = find(0xC0);
    hugeFrame[sof + 5] = hugeFrame[sof + 7] = 0xEA;  // 60000 on both sides
    hugeFrame[sof + 6] = hugeFrame[sof + 8] = 0x60;
    Bytes zeroWidth = good;
    zeroWidth[sof + 7] = zeroWidth[sof + 8] = 0;
    Bytes stuffing = good;
    stuffing[find(0xDB) + 1] = 0x00;
    Bytes reserved = good;
    reserved[find(0xDB) + 1] = 0x02;
    Bytes noQuantTable = good;
    noQuantTable[find(0xDB) + 1] = 0xE5;  // the tables become an application segment

    struct Case {
        const char* name;
        Bytes file;
    };
    // A segment's length includes its own two bytes, so 0 and 1 are impossible values. In "segment
    // past the end", 0x40 0x00 claims 16384 bytes where three follow.
    const Case cases[] = {
        {"start only", jpeg({0xFF})},
        {"stuffed byte where a marker goes", jpeg({0xFF, 0x00, 0x00, 0x04, 0, 0})},
        {"two starts", jpeg({0xFF, 0xD8, 0xFF, 0xD9})},
        {"end before a frame", jpeg({0xFF, 0xD9})},
        {"scan before a frame", jpeg({0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0})},
        {"segment length 0", jpeg({0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xD9})},
        {"segment length 1", jpeg({0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9})},
        {"segment past the end", jpeg({0xFF, 0xE0, 0x40, 0x00, 1, 2, 3})},
        {"frame header cut short", jpeg({0xFF, 0xC0, 0x00, 0x11, 8, 0})},
        {"12-bit samples", precision12},
        {"no components", noComponents},
        {"broken Huffman table", badTable},
        {"60000x60000 frame", hugeFrame},
        {"zero width", zeroWidth},
        {"stuffing instead of a marker", stuffing},
        {"reserved marker", reserved},
        {"no quantisation table", noQuantTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLargestRequest();
        Result<TexturePtr> t = DecodePicture(c.file, 1024);
        ASSERT_FALSE(t);
        EXPECT_FALSE(t.error().message.empty());
        EXPECT_LT(LargestRequest(), 16u * 1024);
    }
    // The file that the edited cases were made from decodes, so their refusals come from the
    // edits.
    EXPECT_TRUE(DecodePicture(good, 1024));
}

TEST(PictureCodec, RefusesWhatIsNeitherPngNorJpeg) {
    // Some cases stop in the middle of a signature or right after it, so the length has to be
    // checked before the bytes are compared.
    const Bytes cases[] = {
        {},           {0x89},        {0x89, 'P', 'N', 'G'}, {'G', 'I', 'F', '8', '9', 'a'},
        {0xFF, 0xD8}, Bytes(1000, 0)};
    for (const Bytes& c : cases) {
        Result<TexturePtr> t = DecodePicture(c, 64);
        ASSERT_FALSE(t) << c.size() << " bytes";
        EXPECT_FALSE(t.error().message.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Reading the size from the header

struct CountingReader {
    // Not owned; the file has to outlive the reader.
    const Bytes* file;
    // Set to 1, it makes each call return a single byte, as a slow source might.
    size_t maxPerCall = SIZE_MAX;
    size_t bytesGiven = 0;
    size_t calls = 0;
    // Offset just past the last byte handed out. Compared with bytesGiven it shows how much was
    // jumped over.
    uint64_t furthest = 0;

    ReadAt Callback() {
        // The callback keeps a pointer to this object, so the reader must stay where it is for as
        // long as the callback is used.
        return [this](uint64_t offset, uint8_t* out, size_t n) -> size_t {
            ++calls;
            // Nothing is left at or past the end. The check also keeps the subtraction below from
            // wrapping around to a huge unsigned number.
            if (offset >= file->size()) return 0;
            size_t count = std::min<uint64_t>({n, maxPerCall, file->size() - offset});
            std::memcpy(out, file->data() + offset, count);
            bytesGiven += count;
            furthest = std::max<uint64_t>(furthest, offset + count);
            return count;
        };
    }
};

Bytes JpegSegment(uint8_t marker, size_t bodySize) {
    Bytes b = {0xFF, marker};
    // The stored length counts its own two bytes: a body of 14 is written as 16.
    Put16(b, static_cast<uint32_t>(bodySize + 2));
    // The filler is never 0xFF, so a parser that wrongly walks through a body finds no marker
    // there.
    b.resize(b.size() + bodySize, 0x11);
    return b;
}

Bytes Frame(uint8_t marker, uint32_t width, uint32_t height) {
    // The length 0x11 is 17: two bytes for itself, one for precision, four for the sides, one for
    // the component count and three for each of three components. Height comes before width.
    Bytes b = {0xFF, marker, 0x00, 0x11, 8};
    Put16(b, height);
    Put16(b, width);
    b.insert(b.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PictureCodec, ReadsSizesFromHeadersOnly) {
    const Bytes soi = {0xFF, 0xD8};
    JpegPicture bigExif = PatternJpeg(40, 30, false);
    bigExif.markers.push_back({JPEG_APP0 + 1, Bytes(65000, 'x')});
    bigExif.markers.push_back({JPEG_APP0 + 2, Bytes(65000, 'y')});
    struct Case {
        const char* name;
        Bytes file;
        std::optional<Int2> size;
        // Upper limit on the bytes handed out. For PNG it is 24: signature 8, chunk length 4, type
        // 4 and the two sides 8.
        size_t maxBytesRead;
    };
    // The segments that are not frames carry sizes of their own, 1x1, 2x2 and 3x3, so the answer
    // would tell which one was mistaken for a frame. A width of 2^31 is refused because it does
    // not fit the signed Int2.
    const Case cases[] = {
        {"PNG", *EncodePng(*NoiseTexture(300, 17, 1)), Int2(300, 17), 24},
        {"palette PNG", WritePng(MakePng("p", 5, 9, 2, 3)), Int2(5, 9), 24},
        {"JPEG from the writer", WriteJpeg(PatternJpeg(33, 21, false)), Int2(33, 21), 200},
        {"progressive JPEG", WriteJpeg(PatternJpeg(8, 70, true)), Int2(8, 70), 200},
        {"JPEG with 130 kB of APP segments first", WriteJpeg(bigExif), Int2(40, 30), 200},
        {"SOF2 after tables",
         Join({soi, JpegSegment(0xDB, 67), JpegSegment(0xC4, 30), Frame(0xC2, 1000, 2)}),
         Int2(1000, 2), 100},
        {"DHT, JPG and DAC are not frames",
         Join(
             {soi, Frame(0xC4, 1, 1), Frame(0xC8, 2, 2), Frame(0xCC, 3, 3), Frame(0xC1, 640, 480)}),
         Int2(640, 480), 100},
        {"fill bytes before markers",
         Join({soi, {0xFF, 0xFF, 0xFF}, JpegSegment(0xE0, 14), {0xFF, 0xFF}, Frame(0xC0, 7, 5)}),
         Int2(7, 5), 100},
        {"restart and TEM markers stand alone",
         Join({soi, {0xFF, 0xD0, 0xFF, 0x01}, Frame(0xCF, 12, 34)}), Int2(12, 34), 100},
        {"garbage", Bytes(64, 0x42), std::nullopt, 64},
        {"empty", {}, std::nullopt, 0},
        {"PNG signature only", kPngSignature, std::nullopt, 24},
        {"PNG starting with another chunk", Join({kPngSignature, PngChunk("tEXt", Bytes(13, 'a'))}),
         std::nullopt, 24},
        {"PNG of zero width", Join({kPngSignature, Ihdr(0, 5, 8, 6, false)}), std::nullopt, 24},
        {"PNG of width 2^31", Join({kPngSignature, Ihdr(0x80000000u, 5, 8, 6, false)}),
         std::nullopt, 24},
        {"JPEG ending before a frame", Join({soi, JpegSegment(0xE0, 14)}), std::nullopt, 100},
        {"JPEG with a stray byte", Join({soi, JpegSegment(0xE0, 14), {0x00}, Frame(0xC0, 7, 5)}),
         std::nullopt, 100},
        {"JPEG with length 1", Join({soi, {0xFF, 0xE0, 0x00, 0x01}, Frame(0xC0, 7, 5)}),
         std::nullopt, 100},
        {"JPEG scan before a frame", Join({soi, JpegSegment(0xDA, 8), Frame(0xC0, 7, 5)}),
         std::nullopt, 100},
        {"JPEG end before a frame", Join({soi, {0xFF, 0xD9}, Frame(0xC0, 7, 5)}), std::nullopt,
         100},
        {"JPEG second start", Join({soi, soi, Frame(0xC0, 7, 5)}), std::nullopt, 100},
        {"JPEG frame of height 0", Join({soi, Frame(0xC0, 7, 0)}), std::nullopt, 100},
        {"JPEG frame cut short", Join({soi, {0xFF, 0xC0, 0x00, 0x11, 8, 0}}), std::nullopt, 100},
        {"JPEG frame of length 4", Join({soi, {0xFF, 0xC0, 0x00, 0x04, 8, 0, 5, 0, 7}}),
         std::nullopt, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With one byte per call a short read must not be taken for the end of the file. The byte
        // limit stays the same, so nothing may be read over again beyond it.
        for (size_t perCall : {SIZE_MAX, size_t{1}}) {
            CountingReader reader{&c.file, perCall};
            EXPECT_EQ(ReadPictureSize(reader.Callback()), c.size);
            EXPECT_LE(reader.bytesGiven, c.maxBytesRead);
        }
    }
}

TEST(PictureCodec, SkipsJpegSegmentBodiesUnread) {
    JpegPicture p = PatternJpeg(40, 30, false);
    p.markers.push_back({JPEG_APP0 + 1, Bytes(65000, 'x')});
    Bytes file = WriteJpeg(p);
    CountingReader reader{&file};
    EXPECT_EQ(ReadPictureSize(reader.Callback()), Int2(40, 30));
    // It went past the 65000-byte segment but read only headers on the way.
    EXPECT_GT(reader.furthest, 65000u);
    EXPECT_LT(reader.bytesGiven, 100u);
}

TEST(PictureCodec, GivesUpOnEndlessJpegSegments) {
    Bytes file = {0xFF, 0xD8};
    // Each segment is valid and 4 bytes long, and a correct frame follows the last one. The answer
    // still has to be no size, and fewer than 5000 calls means stopping before all segments have
    // been visited.
    for (int i = 0; i < 5000; ++i) {
        Bytes s = JpegSegment(0xE3, 0);
        file.insert(file.end(), s.begin(), s.end());
    }
    Bytes frame = Frame(0xC0, 9, 9);
    file.insert(file.end(), frame.begin(), frame.end());
    CountingReader reader{&file};
    EXPECT_EQ(ReadPictureSize(reader.Callback()), std::nullopt);
    EXPECT_LT(reader.calls, 5000u);

    Bytes fill = {0xFF, 0xD8};
    // Repeated 0xFF bytes are allowed as padding before a marker, so no single one is wrong; only
    // a limit on the number of steps ends the walk.
    fill.resize(fill.size() + 100000, 0xFF);
    CountingReader fillReader{&fill};
    EXPECT_EQ(ReadPictureSize(fillReader.Callback()), std::nullopt);
    EXPECT_LT(fillReader.calls, 10000u);
}

TEST(PictureCodec, SurvivesBrokenReaders) {
    Bytes png = *EncodePng(*NoiseTexture(3, 3, 1));
    // Claims more than it was asked for.
    ReadAt liar = [](uint64_t, uint8_t* out, size_t n) {
        // Writes just the n bytes asked for and lies only in the count, so a caller that trusts it
        // would use bytes that were never filled.
        std::memset(out, 0, n);
        return n + 10;
    };
    EXPECT_EQ(ReadPictureSize(liar), std::nullopt);
    ReadAt nothing = [](uint64_t, uint8_t*, size_t) { return size_t{0}; };
    EXPECT_EQ(ReadPictureSize(nothing), std::nullopt);
    // A ReadAt that holds no function must give no size instead of being called.
    EXPECT_EQ(ReadPictureSize(ReadAt{}), std::nullopt);
}

TEST(PictureCodec, HeaderSizeAgreesWithDecodedSize) {
    // The sides differ in each file, so a swapped width and height would show. All are below the
    // limit of 256, the longest being 250.
    const Bytes files[] = {*EncodePng(*NoiseTexture(31, 7, 2)),
                           WriteJpeg(PatternJpeg(19, 43, true)),
                           WritePng(MakePng("grey", 3, 250, 1, 0, true))};
    for (const Bytes& file : files) {
        CountingReader reader{&file};
        std::optional<Int2> size = ReadPictureSize(reader.Callback());
        Result<TexturePtr> t = DecodePicture(file, 256);
        ASSERT_TRUE(size);
        ASSERT_TRUE(t);
        EXPECT_EQ(*size, (*t)->size());
    }
}

}  // namespace
}  // namespace bw
