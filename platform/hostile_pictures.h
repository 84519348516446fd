#pragma once

// Hostile picture files made at run time, for the tests and benchmarks of bounded decoding:
// each is at most `fileBytes` long and lies about how much work it is.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bw::hostile {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

inline uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0) {
    uLong c = crc;
    while (n > 0) {
        uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
        c = crc32(c, data, step);
        data += step;
        n -= step;
    }
    return static_cast<uint32_t>(c);
}

// A chunk around `data`, its CRC correct.
inline void AppendChunk(Bytes& out, const char* type, const uint8_t* data, size_t n) {
    Put32(out, static_cast<uint32_t>(n));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + n);
    Put32(out, Crc(out.data() + typeAt, n + 4));
}

inline Bytes PngStart(uint32_t width, uint32_t height, bool interlaced = false) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
    AppendChunk(out, "IHDR", ihdr.data(), ihdr.size());
    return out;
}

inline void PngEnd(Bytes& out) {
    AppendChunk(out, "IEND", nullptr, 0);
}

// A zlib stream of zeros whose inflated length is about `inflated` bytes, at most `limit` bytes
// long, made quickly: one flushed block of zeros repeated, as the inflater sees no difference.
inline Bytes ZerosStream(uint64_t inflated, size_t limit, bool finish = true) {
    constexpr size_t kPiece = 16u << 20;
    Bytes zeros(kPiece, 0);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
    auto run = [&z](uint8_t* in, size_t n, int flush) {
        Bytes out(deflateBound(&z, static_cast<uLong>(n)) + 64);
        z.next_in = in;
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    // The first piece carries the stream header; after a full flush every later piece stands
    // alone, so copies of the second one each inflate to kPiece more zeros.
    Bytes stream = run(zeros.data(), kPiece, Z_FULL_FLUSH);
    Bytes piece = run(zeros.data(), kPiece, Z_FULL_FLUSH);
    Bytes end = finish ? run(nullptr, 0, Z_FINISH) : Bytes{};
    deflateEnd(&z);
    uint64_t copies = inflated / kPiece > 0 ? inflated / kPiece - 1 : 0;
    size_t room = limit > stream.size() + end.size() ? limit - stream.size() - end.size() : 0;
    copies = std::min<uint64_t>(copies, room / piece.size());
    stream.reserve(stream.size() + copies * piece.size() + end.size());
    for (uint64_t i = 0; i < copies; ++i)
        stream.insert(stream.end(), piece.begin(), piece.end());
    stream.insert(stream.end(), end.begin(), end.end());
    return stream;
}

// A `side` × `side` RGBA picture whose one IDAT inflates to about `inflated` bytes of zeros:
// its rows are all there (and see-through black), followed by far more zeros than rows.
inline Bytes PngBomb(uint32_t side, uint64_t inflated, size_t fileBytes, bool interlaced = false) {
    Bytes out = PngStart(side, side, interlaced);
    Bytes stream = ZerosStream(inflated, fileBytes - out.size() - 24);
    AppendChunk(out, "IDAT", stream.data(), stream.size());
    PngEnd(out);
    return out;
}

// Image data that inflates to nothing for as long as the file goes: empty fixed-code blocks.
inline Bytes PngOfEmptyBlocks(uint32_t side, size_t fileBytes) {
    Bytes out = PngStart(side, side);
    size_t blocks = (fileBytes - out.size() - 32) * 8 / 10;
    Bytes stream = {0x78, 0x01};
    stream.reserve(stream.size() + blocks * 10 / 8 + 8);
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t value, int count) {
        acc |= value << bits;
        bits += count;
        while (bits >= 8) {
            stream.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    // Not final, fixed codes, end of block: ten bits that produce no byte.
    for (size_t i = 0; i < blocks; ++i) {
        put(0, 1);
        put(1, 2);
        put(0, 7);
    }
    if (bits > 0) stream.push_back(static_cast<uint8_t>(acc));
    AppendChunk(out, "IDAT", stream.data(), stream.size());
    PngEnd(out);
    return out;
}

// As many chunks of the given type and length as fit, between the header and a real picture's
// image data (`idatOfPicture` holds the IDAT chunks and IEND of a picture of that size).
inline Bytes PngWithManyChunks(uint32_t side, const char* type, size_t length, size_t fileBytes,
                               const Bytes& tail) {
    Bytes out = PngStart(side, side);
    Bytes data(length, 'a');
    Bytes chunk;
    AppendChunk(chunk, type, data.data(), data.size());
    size_t count = (fileBytes - out.size() - tail.size()) / chunk.size();
    out.reserve(out.size() + count * chunk.size() + tail.size());
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The chunks after IHDR of a PNG file: what PngWithManyChunks needs as its tail.
inline Bytes ChunksAfterHeader(const Bytes& png) {
    constexpr size_t kAfterIhdr = 8 + 12 + 13;
    return png.size() > kAfterIhdr ? Bytes(png.begin() + kAfterIhdr, png.end()) : Bytes{};
}

// A JPEG with `junk` bytes that are no marker inserted before the marker at `at` (a scan, or
// the second scan of a progressive file): the decoder steps over them one by one.
inline Bytes JpegWithJunkBefore(const Bytes& jpeg, uint8_t marker, int occurrence, size_t junk) {
    int seen = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != marker) continue;
        if (++seen < occurrence) continue;
        Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(i));
        out.resize(out.size() + junk, 0x00);
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
        return out;
    }
    return jpeg;
}

}  // namespace bw::hostile
