/*
 * Keeps the difference between two pictures of one size as the XOR of their 4-byte pixels, packed
 * into skips, runs and literals. Between builds the packets and the rectangle that encloses the
 * changes; ApplyTo walks the packets and XORs them into a picture. Since XOR undoes itself, the
 * same delta turns the old picture into the new one and the new one back into the old.
 */
#include "model/pixel_delta.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace bw {
namespace {

// A packet is a varint h, then its words: h & 3 is the kind, (h >> 2) + 1 the pixel count.
enum Kind : uint32_t { kSkip = 0, kRun = 1, kLiteral = 2 };

// Copied rather than cast, as a byte pointer need not be aligned for a 32-bit read.
uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Leaves p just past the number, where the packet's words begin.
uint64_t GetVarint(const uint8_t*& p) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        uint8_t b = *p++;
        v |= uint64_t{b & 0x7fu} << shift;
        if (!(b & 0x80)) return v;
    }
}

// The count must be at least 1, as count - 1 would wrap at 0. A run of 5 is 4 · 4 + 1 = 17; counts
// up to 32 fit in one byte.
void PutPacket(std::vector<uint8_t>& out, Kind kind, size_t count) {
    PutVarint(out, (uint64_t{count - 1} << 2) | kind);
}

}  // namespace

PixelDelta PixelDelta::Between(const std::vector<uint8_t>& before,
                               const std::vector<uint8_t>& after, Int2 size) {
    const size_t n = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    assert(before.size() == n * 4 && after.size() == n * 4);
    PixelDelta d;
    d.size_ = size;
    std::vector<uint32_t> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = Word(before.data() + i * 4) ^ Word(after.data() + i * 4);

    int32_t x0 = size.x, y0 = size.y, x1 = 0, y1 = 0;
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && x[j] == 0)
            ++j;
        if (j == n) break;  // nothing changes after the last packet
        if (j > i) PutPacket(d.packed_, kSkip, j - i);
        // A changed stretch ends at the first unchanged pixel; within it, runs of two or more
        // equal values are runs and the rest literals.
        i = j;
        while (i < n && x[i] != 0) {
            size_t k = i + 1;
            while (k < n && x[k] == x[i])
                ++k;
            if (k - i >= 2) {
                PutPacket(d.packed_, kRun, k - i);
                const auto* w = reinterpret_cast<const uint8_t*>(&x[i]);
                d.packed_.insert(d.packed_.end(), w, w + 4);
            } else {
                k = i + 1;
                // A literal stops before an unchanged pixel or a pair of equal values, which is
                // left for a run: 5 7 9 9 0 becomes a literal of 5 7, then a run of two 9s.
                while (k < n && x[k] != 0 && !(k + 1 < n && x[k + 1] == x[k]))
                    ++k;
                PutPacket(d.packed_, kLiteral, k - i);
                const auto* w = reinterpret_cast<const uint8_t*>(&x[i]);
                d.packed_.insert(d.packed_.end(), w, w + (k - i) * 4);
            }
            i = k;
        }
    }
    // Equal pictures give no packets, and changed_ keeps its default.
    if (d.packed_.empty()) return d;
    for (int32_t y = 0; y < size.y; ++y) {
        const uint32_t* row = x.data() + static_cast<size_t>(y) * static_cast<size_t>(size.x);
        int32_t first = 0;
        while (first < size.x && row[first] == 0)
            ++first;
        if (first == size.x) continue;
        int32_t last = size.x - 1;
        // Needs no lower bound, since this row is known to hold a changed pixel.
        while (row[last] == 0)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        // Rows are visited upwards, so the latest changed row is the highest so far.
        y1 = y + 1;
    }
    d.changed_ = {x0, y0, x1, y1};
    d.packed_.shrink_to_fit();
    return d;
}

// The picture must have the size given to Between and be in one of the two states it compared; in
// any other the XOR gives neither.
void PixelDelta::ApplyTo(std::vector<uint8_t>& pixels) const {
    const size_t n = static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y);
    assert(pixels.size() == n * 4);
    (void)n;
    const uint8_t* p = packed_.data();
    const uint8_t* end = p + packed_.size();
    uint8_t* out = pixels.data();
    while (p < end) {
        const uint64_t h = GetVarint(p);
        const size_t count = static_cast<size_t>(h >> 2) + 1;
        switch (static_cast<Kind>(h & 3)) {
            // Nothing is stored for a skip; only out moves on, below the switch.
            case kSkip:
                break;
            case kRun: {
                // A run stores a single word for all its pixels, while a literal stores one for
                // each, so p advances differently.
                const uint32_t w = Word(p);
                p += 4;
                for (size_t k = 0; k < count; ++k) {
                    uint32_t v = Word(out + k * 4) ^ w;
                    std::memcpy(out + k * 4, &v, 4);
                }
                break;
            }
            case kLiteral:
                for (size_t k = 0; k < count; ++k) {
                    uint32_t v = Word(out + k * 4) ^ Word(p + k * 4);
                    std::memcpy(out + k * 4, &v, 4);
                }
                p += count * 4;
                break;
        }
        out += count * 4;
    }
}

}  // namespace bw
