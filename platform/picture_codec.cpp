#include "platform/picture_codec.h"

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
#include <memory>
#include <new>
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

bool RunPngWrite(PngWriteJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_set_write_fn(job->png, job, PngWriteToMemory, PngFlushNothing);
    png_set_IHDR(job->png, job->info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One fixed filter skips libpng's per-row trial of all five, and zlib level 4 skips the
    // slow lazy matching. Measured on 64 frames of 256x256 (bench/png_export_bench.cpp): about
    // half the time of libpng's defaults with smaller files for drawn pictures, and a sixth of
    // the time with files about a tenth larger for photo-like ones.
    png_set_filter(job->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(job->png, 4);
    png_set_compression_strategy(job->png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(job->png, 64 * 1024);
    png_write_info(job->png, job->info);
    png_write_image(job->png, job->rows.data());
    png_write_end(job->png, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PNG decoding

struct PngReadJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    uint32_t maxSide = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    int channels = 0;
    int bitDepth = 0;
    std::vector<png_bytep> rows;
    char message[kMessageSize] = {};

    ~PngReadJob() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

void PngReadFromMemory(png_structp png, png_bytep out, size_t n) {
    auto* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
    if (n > job->size - job->position) png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->position, n);
    job->position += n;
}

bool RunPngReadHeader(PngReadJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_set_read_fn(job->png, job, PngReadFromMemory);
    png_set_user_limits(job->png, job->maxSide, job->maxSide);
    png_set_chunk_malloc_max(job->png, kPngChunkMemory);
    png_set_chunk_cache_max(job->png, 64);
    // Pixels are taken as stored, so text, colour profiles and the like are skipped unread;
    // tRNS is still kept.
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Lets mutated inputs reach the pixel code instead of failing every checksum.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(job->png, job->info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(job->png, job->info, &width, &height, &bitDepth, &colorType, &interlace, nullptr,
                 nullptr);
    // libpng's own limits refuse these already; this keeps the promise local.
    if (width == 0 || height == 0 || width > job->maxSide || height > job->maxSide) {
        png_error(job->png, "picture size out of range");
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (png_get_valid(job->png, job->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(job->png);
    if (bitDepth == 16) png_set_scale_16(job->png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(job->png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 &&
        !png_get_valid(job->png, job->info, PNG_INFO_tRNS)) {
        png_set_add_alpha(job->png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);

    job->width = width;
    job->height = height;
    job->rowBytes = png_get_rowbytes(job->png, job->info);
    job->channels = png_get_channels(job->png, job->info);
    job->bitDepth = png_get_bit_depth(job->png, job->info);
    return true;
}

bool RunPngReadRows(PngReadJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    // Not followed by png_read_end: once every row is in, a missing IEND loses nothing.
    png_read_image(job->png, job->rows.data());
    return true;
}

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

Result<TexturePtr> DecodePng(const Bytes& bytes, uint32_t maxSide) {
    // Sized from IHDR first so an oversized picture gets a plain message; libpng checks again.
    std::optional<Int2> size;
    if (bytes.size() >= kPngHeadSize) size = PngSizeFromHead(bytes.data());
    if (size) {
        Status s =
            CheckSide(static_cast<uint32_t>(size->x), static_cast<uint32_t>(size->y), maxSide);
        if (!s) return s.error();
    }
    PngReadJob job;
    job.data = bytes.data();
    job.size = bytes.size();
    job.maxSide = maxSide;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.message, PngError, PngWarning);
    if (job.png == nullptr) return Error{"cannot start the PNG decoder"};
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) return Error{"cannot start the PNG decoder"};

    if (!RunPngReadHeader(&job)) return Error{std::string("bad PNG: ") + job.message};
    if (job.channels != 4 || job.bitDepth != 8 || job.rowBytes != size_t{job.width} * 4) {
        return Error{"bad PNG: unsupported pixel layout"};
    }
    Result<TexturePtr> texture = AllocateTexture(job.width, job.height);
    if (!texture) return texture;
    if (Status s = PointRowsBottomUp(**texture, job.rows); !s) return s.error();
    if (!RunPngReadRows(&job)) return Error{std::string("bad PNG: ") + job.message};
    (*texture)->Apply();
    return texture;
}

// ---------------------------------------------------------------------------------------------
// JPEG decoding

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool lostData = false;
    char message[JMSG_LENGTH_MAX] = {};
};

struct JpegReadJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};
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
    jpeg_mem_src(&job->cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&job->cinfo, TRUE);
    job->width = job->cinfo.image_width;
    job->height = job->cinfo.image_height;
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

Result<TexturePtr> DecodePicture(const Bytes& bytes, int32_t maxSide) {
    if (maxSide <= 0) return Error{"no picture size is allowed"};
    uint32_t limit = std::min(static_cast<uint32_t>(maxSide), kLargestSide);
    if (IsPng(bytes.data(), bytes.size())) return DecodePng(bytes, limit);
    if (IsJpeg(bytes.data(), bytes.size())) return DecodeJpeg(bytes, limit);
    return Error{"not a PNG or JPEG picture"};
}

std::optional<Int2> ReadPictureSize(const ReadAt& read) {
    if (!read) return std::nullopt;
    uint8_t head[kPngHeadSize];
    if (!ReadExactly(read, 0, head, 3)) return std::nullopt;
    if (IsJpeg(head, 3)) return ReadJpegSize(read);
    if (head[0] != kPngSignature[0]) return std::nullopt;
    if (!ReadExactly(read, 3, head + 3, kPngHeadSize - 3)) return std::nullopt;
    return PngSizeFromHead(head);
}

}  // namespace bw
