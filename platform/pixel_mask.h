#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/types.h"

namespace bw {

// One bit for each pixel of a width × height picture, in the picture's order (rows from the
// bottom up, index y·w + x): which pixels an edit writes. 8 KB for a 256 × 256 frame, so an edit
// of many frames keeps its pixels cheaply for undo.
class PixelMask {
public:
    PixelMask() = default;
    explicit PixelMask(Int2 size)
        : size_(size.x > 0 && size.y > 0 ? size : Int2{}),
          words_((static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) + 63) / 64, 0) {}

    Int2 size() const { return size_; }
    bool Contains(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(size_.x) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(size_.y);
    }
    // Outside the picture a pixel is never set, and setting it does nothing.
    bool Test(int32_t x, int32_t y) const {
        if (!Contains(x, y)) return false;
        size_t i = Index(x, y);
        return (words_[i / 64] >> (i % 64)) & 1;
    }
    void Set(int32_t x, int32_t y) {
        if (!Contains(x, y)) return;
        size_t i = Index(x, y);
        words_[i / 64] |= uint64_t{1} << (i % 64);
    }
    void Clear(int32_t x, int32_t y) {
        if (!Contains(x, y)) return;
        size_t i = Index(x, y);
        words_[i / 64] &= ~(uint64_t{1} << (i % 64));
    }
    // Sets columns [x0, x1) of row y, clipped to the picture.
    void SetSpan(int32_t y, int32_t x0, int32_t x1) {
        if (y < 0 || y >= size_.y) return;
        x0 = x0 < 0 ? 0 : x0;
        x1 = x1 > size_.x ? size_.x : x1;
        for (int32_t x = x0; x < x1; ++x)
            Set(x, y);
    }

    // Sets every pixel whose index i (y · w + x) passes test(i), 64 at a time, so that a test
    // that is a plain comparison runs without branches.
    template <typename Test>
    void SetWhere(Test&& test) {
        const size_t n = static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y);
        for (size_t w = 0; w < words_.size(); ++w) {
            const size_t first = w * 64;
            const size_t count = first + 64 < n ? 64 : n - first;
            // The answers as bytes of 0 and 1 first, then eight at a time into eight bits: the
            // product puts byte k of a word in bit 56 + k, with no two terms on one bit.
            uint8_t is[64] = {};
            if (count == 64) {
                // A fixed count, which the compiler can turn into vector compares.
                for (size_t j = 0; j < 64; ++j)
                    is[j] = test(first + j) ? 1 : 0;
            } else {
                for (size_t j = 0; j < count; ++j)
                    is[j] = test(first + j) ? 1 : 0;
            }
            uint64_t word = 0;
            for (size_t k = 0; k < 8; ++k) {
                uint64_t eight;
                std::memcpy(&eight, is + k * 8, 8);
                word |= ((eight * 0x0102040810204080ULL) >> 56) << (k * 8);
            }
            words_[w] |= word;
        }
    }
    // The bits, 64 pixels to a word in index order; the bits past the last pixel are clear.
    const std::vector<uint64_t>& words() const { return words_; }

    bool any() const {
        for (uint64_t w : words_)
            if (w) return true;
        return false;
    }
    size_t count() const {
        size_t n = 0;
        for (uint64_t w : words_)
            n += static_cast<size_t>(std::popcount(w));
        return n;
    }

    // Calls run(y, x0, x1) for every stretch of set pixels [x0, x1) of one row, bottom row first
    // and left to right: the spans a fill writes. Empty words are skipped whole.
    template <typename Run>
    void ForEachRun(Run&& run) const {
        const size_t w = static_cast<size_t>(size_.x);
        for (int32_t y = 0; y < size_.y; ++y) {
            const size_t rowStart = static_cast<size_t>(y) * w;
            const size_t rowEnd = rowStart + w;
            size_t i = rowStart;
            while (i < rowEnd) {
                i = NextWith(i, rowEnd, true);
                if (i >= rowEnd) break;
                size_t j = NextWith(i, rowEnd, false);
                run(y, static_cast<int32_t>(i - rowStart), static_cast<int32_t>(j - rowStart));
                i = j;
            }
        }
    }

    size_t memoryBytes() const { return words_.capacity() * sizeof(uint64_t) + sizeof *this; }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(size_.x) + static_cast<size_t>(x);
    }
    // The first bit index in [from, limit) whose bit is `set`, or limit.
    size_t NextWith(size_t from, size_t limit, bool set) const {
        size_t i = from;
        while (i < limit) {
            uint64_t word = words_[i / 64];
            if (!set) word = ~word;
            word >>= i % 64;
            if (word) {
                size_t at = i + static_cast<size_t>(std::countr_zero(word));
                return at < limit ? at : limit;
            }
            i = (i / 64 + 1) * 64;
        }
        return limit;
    }

    Int2 size_;
    std::vector<uint64_t> words_;
};

}  // namespace bw
