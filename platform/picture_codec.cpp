#include "platform/picture_codec.h"

#include "platform/gif_codec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE first
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

// libpng and libjpeg report errors by longjmp. Every function below that calls setjmp keeps only
// trivially destructible locals, and all state that must survive a jump lives in a job struct
// owned by the caller, so a jump never skips a destructor and never reads a clobbered local.

namespace bw {
namespace {

// Sides beyond this are refused whatever the caller allows, so sizes never overflow.
constexpr uint32_t kLargestSide = 1u << 15;

// Ancillary chunks are skipped unread; should libpng still look into one, it may not take more
// than this, so a bomb in zTXt or iCCP stays small.
constexpr png_alloc_size_t kPngChunkMemory = 256 * 1024;

// libpng's error text, kept in the job (the error pointer) for the message returned.
constexpr size_t kMessageSize = 160;

// A real progressive JPEG has about ten scans; thousands only cost time.
constexpr int kMaxJpegScans = 256;

// Header walking gives up after this many JPEG segments or fill bytes before the frame header.
constexpr int kMaxJpegSegments = 1024;
constexpr int kMaxJpegFillBytes = 4096;

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(const uint8_t* data, size_t size) {
    return size >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data);
}

bool IsJpeg(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t BigEndian16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}

void CopyMessage(char* out, size_t capacity, const char* text) {
    std::snprintf(out, capacity, "%s", text != nullptr ? text : "unknown error");
}

// ---------------------------------------------------------------------------------------------
// Header peeking

// Exactly n bytes at offset, or false.
bool ReadExactly(const ReadAt& read, uint64_t offset, uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        size_t step = read(offset + got, out + got, n - got);
        if (step == 0 || step > n - got) return false;
        got += step;
    }
    return true;
}

std::optional<Int2> CheckedSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        return std::nullopt;
    }
    return Int2{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// Signature, IHDR length and type, width, height: the first 24 bytes of a PNG.
constexpr size_t kPngHeadSize = 24;

std::optional<Int2> PngSizeFromHead(const uint8_t* head) {
    if (!IsPng(head, kPngHeadSize)) return std::nullopt;
    if (BigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
    return CheckedSize(BigEndian32(head + 16), BigEndian32(head + 20));
}

bool IsJpegFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<Int2> ReadJpegSize(const ReadAt& read) {
    uint64_t position = 2;  // after SOI
    int fillBytes = 0;
    for (int segment = 0; segment < kMaxJpegSegments;) {
        // Marker, then the segment length for markers that carry one.
        uint8_t head[4];
        if (!ReadExactly(read, position, head, 2)) return std::nullopt;
        if (head[0] != 0xFF) return std::nullopt;
        uint8_t marker = head[1];
        if (marker == 0xFF) {
            // A fill byte: the marker starts one byte later.
            if (++fillBytes > kMaxJpegFillBytes) return std::nullopt;
            position += 1;
            continue;
        }
        ++segment;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            position += 2;  // TEM and RSTn stand alone
            continue;
        }
        // Stray byte stuffing, a second SOI, EOI or scan data before any frame header, or a
        // reserved code: not a picture we can size.
        if (marker < 0xC0 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return std::nullopt;
        }
        if (!ReadExactly(read, position + 2, head + 2, 2)) return std::nullopt;
        uint32_t length = BigEndian16(head + 2);
        if (length < 2) return std::nullopt;
        if (IsJpegFrameHeader(marker)) {
            // Precision, height, width.
            uint8_t frame[5];
            if (length < 2 + sizeof frame) return std::nullopt;
            if (!ReadExactly(read, position + 4, frame, sizeof frame)) return std::nullopt;
            return CheckedSize(BigEndian16(frame + 3), BigEndian16(frame + 1));
        }
        position += 2 + uint64_t{length};  // skip the body unread
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// PNG encoding

}  // namespace

// Named outside this file by PngRowEncoder, which keeps one between rows.
struct PngWriteJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<png_bytep> rows;
    Bytes out;
    char message[kMessageSize] = {};

    ~PngWriteJob() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

namespace {

void PngError(png_structp png, png_const_charp text) {
    auto* message = static_cast<char*>(png_get_error_ptr(png));
    CopyMessage(message, kMessageSize, text);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool AppendBytes(Bytes& out, const uint8_t* data, size_t n) noexcept {
    try {
        out.insert(out.end(), data, data + n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

void PngWriteToMemory(png_structp png, png_bytep data, size_t n) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    if (!AppendBytes(job->out, data, n)) png_error(png, "out of memory");
}

void PngFlushNothing(png_structp) {}

// Called inside a setjmp guard.
void StartPngWrite(PngWriteJob* job, int filters) {
    png_set_write_fn(job->png, job, PngWriteToMemory, PngFlushNothing);
    png_set_IHDR(job->png, job->info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One fixed filter skips libpng's per-row trial of all five, and zlib level 4 skips the
    // slow lazy matching. Measured on 64 frames of 256x256 (bench/png_export_bench.cpp): about
    // half the time of libpng's defaults with smaller files for drawn pictures, and a sixth of
    // the time with files about a tenth larger for photo-like ones.
    png_set_filter(job->png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_level(job->png, 4);
    png_set_compression_strategy(job->png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(job->png, 64 * 1024);
    png_write_info(job->png, job->info);
}

bool RunPngWrite(PngWriteJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    StartPngWrite(job, PNG_FILTER_SUB);
    png_write_image(job->png, job->rows.data());
    png_write_end(job->png, nullptr);
    return true;
}

bool RunPngStart(PngWriteJob* job, int filters) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    StartPngWrite(job, filters);
    return true;
}

bool RunPngRow(PngWriteJob* job, const uint8_t* row) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_write_row(job->png, row);
    return true;
}

bool RunPngEnd(PngWriteJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_write_end(job->png, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shared by both decoders

Status CheckSide(uint32_t width, uint32_t height, uint32_t maxSide) {
    if (width == 0 || height == 0) return Error{"the picture has no pixels"};
    if (width > maxSide || height > maxSide) {
        return Error{"the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels, more than " + std::to_string(maxSide) + " on a side"};
    }
    return {};
}

Result<TexturePtr> AllocateTexture(uint32_t width, uint32_t height) {
    try {
        return MakeTexture(static_cast<int32_t>(width), static_cast<int32_t>(height));
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory for a picture of that size"};
    }
}

// Row pointers that put the file's top row, which comes first, at the texture's top.
Status PointRowsBottomUp(PixelTexture& texture, std::vector<uint8_t*>& rows) {
    try {
        rows.resize(static_cast<size_t>(texture.height()));
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory for a picture of that size"};
    }
    size_t stride = static_cast<size_t>(texture.width()) * 4;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = texture.mutableBytes() + (rows.size() - 1 - i) * stride;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// PNG decoding
//
// libpng's reader inflates image data to the end of the stream, so data that inflates far past
// the last row would take as long as it inflates. Instead the file is walked here first: only
// the chunks that decide pixels are handed to libpng's progressive reader, no more image data
// than a picture of the header's size can need, and feeding stops at the last row.

// Adam7: x start, y start, x step, y step of each pass.
constexpr uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Pieces of image data handed over at a time; feeding stops within one piece of the last row.
constexpr size_t kPngFeedPiece = 64 * 1024;

// Slack on top of twice the filtered rows: deflate at its worst (stored blocks) adds a few
// bytes per 64 KiB, fixed Huffman codes at most an eighth, and chunk headers 12 bytes each.
constexpr uint64_t kPngDataSlack = 64 * 1024;

// The filtered rows of a picture as its header describes it: what the image data inflates to.
uint64_t PngRawBytes(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType,
                     bool interlaced) {
    uint64_t channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    // Unknown kinds are refused by libpng; until then they count as the widest.
    uint64_t bits = bitDepth >= 1 && bitDepth <= 16 ? channels * bitDepth : 64;
    auto rows = [bits](uint64_t columns, uint64_t count) {
        return columns == 0 ? 0 : count * (1 + (columns * bits + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    uint64_t total = 0;
    for (const auto& p : kAdam7) {
        uint64_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        uint64_t count = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += rows(columns, count);
    }
    return total;
}

bool IsChunkType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// What libpng is given of one file: byte ranges in file order.
struct PngFeed {
    struct Span {
        size_t begin = 0;
        size_t end = 0;       // what is there of the chunk
        size_t chunkEnd = 0;  // where the chunk says it ends, past the file's end when cut
        bool imageData = false;
    };
    std::vector<Span> spans;
    uint64_t dataBudget = 0;
};

// Walks the chunks: the signature, IHDR, PLTE, tRNS and IEND met before the image data, then
// the first unbroken run of IDAT. Other chunks change no stored pixel and are left out unread;
// a critical chunk libpng does not know would make it refuse the file, so it is refused here.
Status PlanPngFeed(const Bytes& bytes, PngFeed& feed) {
    feed.spans.push_back({0, kPngSignature.size(), kPngSignature.size(), false});
    size_t position = kPngSignature.size();
    bool first = true;
    bool inImageData = false;
    uint64_t imageDataSeen = 0;
    while (bytes.size() - position >= 8) {
        const uint8_t* head = bytes.data() + position;
        uint32_t length = BigEndian32(head);
        const uint8_t* type = head + 4;
        if (length > 0x7fffffffu) return Error{"a chunk is longer than PNG allows"};
        for (int i = 0; i < 4; ++i) {
            bool letter = (type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z');
            if (!letter) return Error{"a chunk has no valid name"};
        }
        bool imageData = IsChunkType(type, "IDAT");
        // Image data ends at the first other chunk, as libpng reads it.
        if (inImageData && !imageData) break;
        uint64_t chunkEnd = uint64_t{position} + 12 + length;
        PngFeed::Span span{
            position, static_cast<size_t>(std::min<uint64_t>(chunkEnd, bytes.size())),
            static_cast<size_t>(std::min<uint64_t>(chunkEnd, std::numeric_limits<size_t>::max())),
            imageData};
        if (first) {
            if (!IsChunkType(type, "IHDR") || length != 13 || bytes.size() - position < 8 + 13) {
                return Error{"the file does not start with its header chunk"};
            }
            const uint8_t* ihdr = head + 8;
            feed.dataBudget = 2 * PngRawBytes(BigEndian32(ihdr), BigEndian32(ihdr + 4), ihdr[8],
                                              ihdr[9], ihdr[12] != 0) +
                              kPngDataSlack;
            first = false;
            feed.spans.push_back(span);
        } else if (imageData) {
            inImageData = true;
            feed.spans.push_back(span);
            // Past the budget the feeding stops anyway; a flood of empty chunks is not walked.
            imageDataSeen += span.end - span.begin;
            if (imageDataSeen > feed.dataBudget) break;
        } else if (IsChunkType(type, "IHDR")) {
            if (length != 13) return Error{"the file has a broken second header chunk"};
            feed.spans.push_back(span);
        } else if (IsChunkType(type, "PLTE") || IsChunkType(type, "tRNS")) {
            // libpng ignores longer ones (a palette picture then lacks its palette).
            if (length <= 3 * 256) feed.spans.push_back(span);
        } else if (IsChunkType(type, "IEND")) {
            feed.spans.push_back(span);
        } else if ((type[0] & 0x20) == 0) {
            return Error{"the file has a critical chunk of unknown kind"};
        }
        if (chunkEnd >= bytes.size()) break;
        position = static_cast<size_t>(chunkEnd);
    }
    return {};
}

struct PngReadJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Bytes* bytes = nullptr;
    PngFeed feed;
    uint32_t maxSide = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int lastPass = 0;
    bool done = false;
    // Where feeding stood when the last row came: the span and its end inside the file.
    size_t doneSpan = 0;
    uint64_t dataFed = 0;
    bool overBudget = false;
    TexturePtr texture;
    std::vector<png_bytep> rows;
    char message[kMessageSize] = {};

    ~PngReadJob() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// Called by libpng when the chunks before the image data are in: sets the conversion to RGBA8
// and takes the pixel memory.
void PngInfoReady(png_structp png, png_infop info) {
    auto* job = static_cast<PngReadJob*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // libpng's own limits refuse these already; this keeps the promise local.
    if (width == 0 || height == 0 || width > job->maxSide || height > job->maxSide) {
        png_error(png, "picture size out of range");
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    job->lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != size_t{width} * 4) {
        png_error(png, "unsupported pixel layout");
    }
    job->width = width;
    job->height = height;
    bool failed = false;
    try {
        job->texture = MakeTexture(static_cast<int32_t>(width), static_cast<int32_t>(height));
        job->rows.resize(height);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) png_error(png, "not enough memory for a picture of that size");
    size_t stride = size_t{width} * 4;
    for (size_t i = 0; i < height; ++i) {
        job->rows[i] = job->texture->mutableBytes() + (height - 1 - i) * stride;
    }
}

// Called by libpng for every row of every pass; new_row is null where a pass leaves the row as
// it was. The last call is for the last row of the last pass.
void PngRowReady(png_structp png, png_bytep newRow, png_uint_32 rowNumber, int pass) {
    auto* job = static_cast<PngReadJob*>(png_get_progressive_ptr(png));
    if (rowNumber >= job->height || job->rows.empty()) png_error(png, "row out of range");
    if (newRow != nullptr) png_progressive_combine_row(png, job->rows[rowNumber], newRow);
    if (rowNumber + 1 == job->height && pass == job->lastPass) job->done = true;
}

bool RunPngFeed(PngReadJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_set_progressive_read_fn(job->png, job, PngInfoReady, PngRowReady, nullptr);
    png_set_user_limits(job->png, job->maxSide, job->maxSide);
    png_set_chunk_malloc_max(job->png, kPngChunkMemory);
    png_set_chunk_cache_max(job->png, 64);
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Lets mutated inputs reach the pixel code instead of failing every checksum.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    const std::vector<PngFeed::Span>& spans = job->feed.spans;
    for (size_t s = 0; s < spans.size() && !job->done; ++s) {
        size_t at = spans[s].begin;
        while (at < spans[s].end && !job->done) {
            size_t piece = std::min(spans[s].end - at, kPngFeedPiece);
            if (spans[s].imageData) {
                if (job->dataFed + piece > job->feed.dataBudget) {
                    job->overBudget = true;
                    return true;
                }
                job->dataFed += piece;
            }
            png_process_data(job->png, job->info, const_cast<png_bytep>(job->bytes->data() + at),
                             piece);
            at += piece;
        }
        job->doneSpan = s;
    }
    return true;
}

// The CRC of a chunk whose end libpng was never given.
bool ChunkIntact(const Bytes& bytes, const PngFeed::Span& span) {
    if (span.end != span.chunkEnd) return false;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // As libpng is told to for the chunks it reads.
    (void)bytes;
    return true;
#else
    uLong crc = crc32(0, nullptr, 0);
    size_t body = span.end - span.begin - 8;  // type and data
    const uint8_t* p = bytes.data() + span.begin + 4;
    while (body > 0) {
        uInt step = static_cast<uInt>(std::min<size_t>(body, 1u << 30));
        crc = crc32(crc, p, step);
        p += step;
        body -= step;
    }
    return crc == BigEndian32(bytes.data() + span.end - 4);
#endif
}

Result<TexturePtr> DecodePng(const Bytes& bytes, uint32_t maxSide) {
    // Sized from IHDR first so an oversized picture gets a plain message; libpng checks again.
    std::optional<Int2> size;
    if (bytes.size() >= kPngHeadSize) size = PngSizeFromHead(bytes.data());
    if (size) {
        Status s =
            CheckSide(static_cast<uint32_t>(size->x), static_cast<uint32_t>(size->y), maxSide);
        if (!s) return s.error();
    }
    auto job = std::make_unique<PngReadJob>();
    job->bytes = &bytes;
    job->maxSide = maxSide;
    try {
        if (Status planned = PlanPngFeed(bytes, job->feed); !planned)
            return Error{"bad PNG: " + planned.error().message};
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory to read the PNG"};
    }
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job->message, PngError, PngWarning);
    if (job->png == nullptr) return Error{"cannot start the PNG decoder"};
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) return Error{"cannot start the PNG decoder"};

    if (!RunPngFeed(job.get())) return Error{std::string("bad PNG: ") + job->message};
    if (job->overBudget) {
        return Error{"bad PNG: more image data than a picture of its size can hold"};
    }
    if (!job->done || !job->texture) return Error{"bad PNG: the file ends early"};
    // The chunk that held the last row was fed only in part; its checksum still counts.
    const PngFeed::Span& last = job->feed.spans[job->doneSpan];
    if (last.imageData && !ChunkIntact(bytes, last)) {
        return Error{last.end != last.chunkEnd ? "bad PNG: the file ends early"
                                               : "bad PNG: IDAT: CRC error"};
    }
    job->texture->Apply();
    return std::move(job->texture);
}

// ---------------------------------------------------------------------------------------------
// JPEG decoding

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool lostData = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// The file as libjpeg's input, handed over a piece at a time so that what the decoder reads is
// counted. Bytes it skips (application and comment segments) are free; bytes it reads (tables,
// scans and stray bytes between markers, which it steps over one by one) count against a
// budget that grows with the picture's size once the frame header is known.
struct JpegSource {
    jpeg_source_mgr pub{};
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;  // where the next piece starts
    size_t lastPiece = 0;
    size_t skippedInPiece = 0;
    uint64_t read = 0;
    uint64_t budget = 0;
};

// Tables, a frame header and stray bytes before the first scan: real files need a few KiB.
constexpr uint64_t kJpegHeaderBudget = 1u << 20;
// Entropy-coded data tops out near 3.3 bytes a sample, doubled by byte stuffing; progressive
// scans add a little. Eight a sample, plus the header budget, leaves room for every real file.
constexpr uint64_t kJpegBytesPerSample = 8;
constexpr size_t kJpegPiece = 16 * 1024;

struct JpegReadJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};
    JpegSource source{};
    bool created = false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool cmyk = false;
    std::vector<uint8_t*> rows;

    ~JpegReadJob() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void JpegSourceStart(j_decompress_ptr) {}
void JpegSourceEnd(j_decompress_ptr) {}

boolean JpegSourceFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->read += src->lastPiece - src->skippedInPiece;
    src->lastPiece = src->skippedInPiece = 0;
    if (src->read > src->budget) {
        auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        CopyMessage(error->message, sizeof error->message,
                    "more data than a picture of its size can hold");
        std::longjmp(error->jump, 1);
    }
    if (src->position >= src->size) {
        // As libjpeg's own memory source does: a warning, then an end marker to stop on.
        static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
        cinfo->err->msg_code = JWRN_JPEG_EOF;
        (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
        src->pub.next_input_byte = kEnd;
        src->pub.bytes_in_buffer = sizeof kEnd;
        return TRUE;
    }
    size_t n = std::min(kJpegPiece, src->size - src->position);
    src->pub.next_input_byte = src->data + src->position;
    src->pub.bytes_in_buffer = n;
    src->position += n;
    src->lastPiece = n;
    return TRUE;
}

void JpegSourceSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    auto n = static_cast<size_t>(count);
    if (n <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += n;
        src->pub.bytes_in_buffer -= n;
        if (src->lastPiece > 0) src->skippedInPiece += n;
        return;
    }
    // Past this piece: the rest of it and everything up to the target go unread.
    if (src->lastPiece > 0) src->skippedInPiece += src->pub.bytes_in_buffer;
    n -= src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    src->position =
        n < src->size - std::min(src->position, src->size) ? src->position + n : src->size;
}

// Warnings stay off stderr. Those that mean coded data was lost or unreadable make the picture
// fail; the rest (stray bytes between segments, odd version numbers) are common and harmless.
bool LosesPixels(int code) {
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC;
}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    int code = cinfo->err->msg_code;
    if (LosesPixels(code)) {
        if (!error->lostData) (*cinfo->err->format_message)(cinfo, error->message);
        error->lostData = true;
    }
    cinfo->err->num_warnings++;
}

void JpegOutputNothing(j_common_ptr) {}

void JpegProgressMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        CopyMessage(error->message, sizeof error->message, "too many scans");
        std::longjmp(error->jump, 1);
    }
}

bool RunJpegReadHeader(JpegReadJob* job, uint32_t maxSide) {
    if (setjmp(job->error.jump)) return false;
    jpeg_create_decompress(&job->cinfo);
    job->created = true;
    job->cinfo.progress = &job->progress;
    // Only multi-scan buffers consult this; the side check before decoding bounds them too.
    job->cinfo.mem->max_memory_to_use = static_cast<long>(
        std::min<uint64_t>(uint64_t{maxSide} * maxSide * 16 + (64u << 20), 0x7fffffff));
    job->source.data = job->data;
    job->source.size = job->size;
    job->source.budget = kJpegHeaderBudget;
    job->source.pub.init_source = JpegSourceStart;
    job->source.pub.fill_input_buffer = JpegSourceFill;
    job->source.pub.skip_input_data = JpegSourceSkip;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = JpegSourceEnd;
    job->cinfo.src = &job->source.pub;
    jpeg_read_header(&job->cinfo, TRUE);
    job->width = job->cinfo.image_width;
    job->height = job->cinfo.image_height;
    job->source.budget = job->source.read + kJpegHeaderBudget +
                         kJpegBytesPerSample * job->width * job->height *
                             static_cast<uint64_t>(std::max(job->cinfo.num_components, 1));
    J_COLOR_SPACE in = job->cinfo.jpeg_color_space;
    job->cmyk = in == JCS_CMYK || in == JCS_YCCK;
    job->cinfo.out_color_space = job->cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    job->cinfo.scale_num = 1;
    job->cinfo.scale_denom = 1;
    job->cinfo.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&job->cinfo);
    return true;
}

bool RunJpegReadRows(JpegReadJob* job) {
    if (setjmp(job->error.jump)) return false;
    jpeg_start_decompress(&job->cinfo);
    if (job->cinfo.output_width != job->width || job->cinfo.output_height != job->height ||
        job->cinfo.output_components != 4) {
        CopyMessage(job->error.message, sizeof job->error.message, "unsupported pixel layout");
        return false;
    }
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        JDIMENSION line = job->cinfo.output_scanline;
        JSAMPROW row = job->rows[line];
        if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
            CopyMessage(job->error.message, sizeof job->error.message, "the file ends early");
            return false;
        }
        if (job->cmyk) {
            // Each ink becomes the light it lets through, 255 minus the ink; Adobe files store
            // that already.
            bool inverted = job->cinfo.saw_Adobe_marker;
            for (uint32_t x = 0; x < job->width; ++x) {
                uint8_t* p = row + x * 4;
                uint32_t light[4];
                for (int i = 0; i < 4; ++i)
                    light[i] = inverted ? p[i] : 255u - p[i];
                for (int i = 0; i < 3; ++i) {
                    p[i] = static_cast<uint8_t>((light[i] * light[3] + 127) / 255);
                }
                p[3] = 255;
            }
        }
        if (job->error.lostData) return false;
    }
    return !job->error.lostData;
}

Result<TexturePtr> DecodeJpeg(const Bytes& bytes, uint32_t maxSide) {
    auto job = std::make_unique<JpegReadJob>();
    job->data = bytes.data();
    job->size = bytes.size();
    job->cinfo.err = jpeg_std_error(&job->error.pub);
    job->error.pub.error_exit = JpegErrorExit;
    job->error.pub.emit_message = JpegEmitMessage;
    job->error.pub.output_message = JpegOutputNothing;
    job->progress.progress_monitor = JpegProgressMonitor;

    if (!RunJpegReadHeader(job.get(), maxSide) || job->error.lostData) {
        return Error{std::string("bad JPEG: ") + job->error.message};
    }
    if (Status s = CheckSide(job->width, job->height, maxSide); !s) return s.error();
    Result<TexturePtr> texture = AllocateTexture(job->width, job->height);
    if (!texture) return texture;
    if (Status s = PointRowsBottomUp(**texture, job->rows); !s) return s.error();
    if (!RunJpegReadRows(job.get())) return Error{std::string("bad JPEG: ") + job->error.message};
    (*texture)->Apply();
    return texture;
}

}  // namespace

Result<Bytes> EncodePng(const PixelTexture& texture) {
    if (texture.bytes().empty()) return Error{"cannot encode an empty picture as PNG"};
    return EncodePngRgba(texture.bytes().data(), texture.width(), texture.height());
}

Result<Bytes> EncodePngRgba(const uint8_t* bottomUpRgba, int32_t width, int32_t height) {
    if (bottomUpRgba == nullptr || width <= 0 || height <= 0) {
        return Error{"cannot encode an empty picture as PNG"};
    }
    if (static_cast<uint32_t>(width) > kLargestSide ||
        static_cast<uint32_t>(height) > kLargestSide) {
        return Error{"the picture is too large to encode as PNG"};
    }
    PngWriteJob job;
    job.width = static_cast<uint32_t>(width);
    job.height = static_cast<uint32_t>(height);
    try {
        job.rows.resize(job.height);
    } catch (const std::bad_alloc&) {
        return Error{"out of memory while writing PNG"};
    }
    size_t stride = size_t{job.width} * 4;
    for (size_t i = 0; i < job.height; ++i) {
        // PNG stores the top row first; the texture's top row is its last.
        job.rows[i] = const_cast<png_bytep>(bottomUpRgba + (job.height - 1 - i) * stride);
    }
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job.message, PngError, PngWarning);
    if (job.png == nullptr) return Error{"cannot start the PNG encoder"};
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) return Error{"cannot start the PNG encoder"};
    if (!RunPngWrite(&job)) return Error{std::string("PNG encoding failed: ") + job.message};
    return std::move(job.out);
}

PngRowEncoder::PngRowEncoder() = default;
PngRowEncoder::~PngRowEncoder() = default;

Status PngRowEncoder::Start(int32_t width, int32_t height, bool rowsRepeat) {
    job_.reset();
    rowsLeft_ = 0;
    if (width <= 0 || height <= 0) return Error{"cannot encode an empty picture as PNG"};
    if (width > kLargestSide || height > kLargestSide)
        return Error{"the picture would be " + std::to_string(width) + "x" +
                     std::to_string(height) + " pixels, more than PNG readers take (" +
                     std::to_string(kLargestSide) + " on a side)"};
    auto job = std::make_unique<PngWriteJob>();
    job->width = static_cast<uint32_t>(width);
    job->height = static_cast<uint32_t>(height);
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job->message, PngError, PngWarning);
    if (job->png == nullptr) return Error{"cannot start the PNG encoder"};
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) return Error{"cannot start the PNG encoder"};
    // A row that repeats the one above becomes all zeros under the Up filter; libpng then picks
    // that filter for it by itself.
    int filters = rowsRepeat ? (PNG_FILTER_SUB | PNG_FILTER_UP) : PNG_FILTER_SUB;
    if (!RunPngStart(job.get(), filters))
        return Error{std::string("PNG encoding failed: ") + job->message};
    job_ = std::move(job);
    rowsLeft_ = static_cast<uint32_t>(height);
    return {};
}

Status PngRowEncoder::WriteRow(const uint8_t* rgba) {
    if (!job_ || rowsLeft_ == 0 || rgba == nullptr) return Error{"no PNG row is due"};
    if (!RunPngRow(job_.get(), rgba)) {
        std::string message = job_->message;
        job_.reset();
        return Error{"PNG encoding failed: " + message};
    }
    --rowsLeft_;
    return {};
}

Result<Bytes> PngRowEncoder::Finish() {
    if (!job_ || rowsLeft_ != 0) return Error{"the PNG is unfinished"};
    std::unique_ptr<PngWriteJob> job = std::move(job_);
    if (!RunPngEnd(job.get())) return Error{std::string("PNG encoding failed: ") + job->message};
    return std::move(job->out);
}

Result<TexturePtr> DecodePicture(const Bytes& bytes, int32_t maxSide) {
    if (maxSide <= 0) return Error{"no picture size is allowed"};
    uint32_t limit = std::min(static_cast<uint32_t>(maxSide), kLargestSide);
    if (IsPng(bytes.data(), bytes.size())) return DecodePng(bytes, limit);
    if (IsJpeg(bytes.data(), bytes.size())) return DecodeJpeg(bytes, limit);
    if (LooksLikeGif(bytes.data(), bytes.size())) {
        // A GIF's first frame, as a viewer shows it: its thumbnail.
        Result<DecodedGif> gif =
            DecodeGif(bytes, {.maxSide = static_cast<int32_t>(limit), .maxFrames = 1}, false);
        if (!gif) return gif.error();
        return MakeTexture(gif->size.x, gif->size.y, std::move(gif->frames[0].pixels));
    }
    return Error{"not a PNG or JPEG picture"};
}

std::optional<Int2> ReadPictureSize(const ReadAt& read) {
    if (!read) return std::nullopt;
    uint8_t head[kPngHeadSize];
    if (!ReadExactly(read, 0, head, 3)) return std::nullopt;
    if (IsJpeg(head, 3)) return ReadJpegSize(read);
    if (head[0] == 'G') {
        // "GIF87a" or "GIF89a", then the picture's width and height, little-endian.
        if (!ReadExactly(read, 3, head + 3, 7) || !LooksLikeGif(head, 6)) return std::nullopt;
        return CheckedSize(head[6] | uint32_t{head[7]} << 8, head[8] | uint32_t{head[9]} << 8);
    }
    if (head[0] != kPngSignature[0]) return std::nullopt;
    if (!ReadExactly(read, 3, head + 3, kPngHeadSize - 3)) return std::nullopt;
    return PngSizeFromHead(head);
}

}  // namespace bw
