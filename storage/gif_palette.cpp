#include "storage/gif_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

namespace bw {
namespace {

// A pixel's key: its colour as 0xBBGGRR, or this for every see-through pixel.
constexpr uint32_t kTransparentKey = 0xFFFFFFFFu;

uint32_t KeyOf(const uint8_t* p) {
    if (p[3] < GifPalette::kOpaqueFrom) return kTransparentKey;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

uint8_t Channel(uint32_t rgb, int c) {
    return static_cast<uint8_t>(rgb >> (8 * c));
}

// Cells of 4 × 4 × 4 colour values: 64 steps a channel.
constexpr size_t kCells = size_t{1} << 18;

uint32_t CellOf(uint32_t rgb) {
    return (uint32_t{Channel(rgb, 0)} >> 2 << 12) | (uint32_t{Channel(rgb, 1)} >> 2 << 6) |
           (uint32_t{Channel(rgb, 2)} >> 2);
}

uint8_t RoundedMean(uint64_t sum, uint64_t count) {
    return static_cast<uint8_t>((sum + count / 2) / count);
}

int64_t Distance2(const GifPalette::Rgb& a, const GifPalette::Rgb& b) {
    int64_t d = 0;
    for (int c = 0; c < 3; ++c) {
        int64_t e = int64_t{a[c]} - int64_t{b[c]};
        d += e * e;
    }
    return d;
}

// The nearest opaque entry (index 1 on); the lowest index wins a tie.
uint8_t NearestIndex(const std::vector<GifPalette::Rgb>& colors, const GifPalette::Rgb& c) {
    size_t best = 1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 1; i < colors.size(); ++i) {
        int64_t d = Distance2(colors[i], c);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

// The work's colours while there are few: an open-addressing table in first-seen order.
struct GifPalette::Exact {
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kUsed = 1u << 24;
    std::array<uint32_t, kSlots> keys{};
    std::array<uint8_t, kSlots> index{};
    std::array<uint64_t, kSlots> counts{};
    std::vector<uint32_t> order;

    // The slot that holds rgb, or the empty one where it would go.
    size_t Slot(uint32_t rgb) const {
        uint32_t key = rgb | kUsed;
        size_t slot = (key * 0x9E3779B1u) >> 22;
        while (keys[slot] != 0 && keys[slot] != key)
            slot = (slot + 1) & (kSlots - 1);
        return slot;
    }
};

// Once there are too many: pixel counts and colour sums per cell, which colours were seen, and
// each cell's nearest table entry, found when first needed.
struct GifPalette::Histogram {
    std::vector<uint64_t> count = std::vector<uint64_t>(kCells, 0);
    std::vector<std::array<uint64_t, 3>> sum = std::vector<std::array<uint64_t, 3>>(kCells);
    std::vector<uint64_t> seen = std::vector<uint64_t>((size_t{1} << 24) / 64, 0);
    size_t distinct = 0;
    static constexpr uint16_t kUnknown = 0xFFFF;
    std::vector<uint16_t> nearest;
};

GifPalette::GifPalette() : exact_(std::make_unique<Exact>()) {}
GifPalette::~GifPalette() = default;
GifPalette::GifPalette(GifPalette&&) noexcept = default;
GifPalette& GifPalette::operator=(GifPalette&&) noexcept = default;

size_t GifPalette::distinctColors() const {
    return histogram_ ? histogram_->distinct : exact_->order.size();
}

void GifPalette::Add(const uint8_t* rgba, size_t count) {
    if (finished_ || count == 0) return;
    // Pixel art is mostly runs of one colour: a run costs one look-up.
    uint32_t word = Word(rgba);
    uint32_t key = KeyOf(rgba);
    uint64_t run = 0;
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        uint32_t w = Word(rgba);
        if (w == word) {
            ++run;
            continue;
        }
        if (key == kTransparentKey)
            anyTransparent_ = true;
        else
            AddRun(key, run);
        word = w;
        key = KeyOf(rgba);
        run = 1;
    }
    if (key == kTransparentKey)
        anyTransparent_ = true;
    else
        AddRun(key, run);
}

void GifPalette::AddRun(uint32_t rgb, uint64_t count) {
    if (!histogram_) {
        Exact& e = *exact_;
        size_t slot = e.Slot(rgb);
        if (e.keys[slot] != 0) {
            e.counts[slot] += count;
            return;
        }
        if (e.order.size() < kMaxOpaque) {
            e.keys[slot] = rgb | Exact::kUsed;
            e.counts[slot] = count;
            e.order.push_back(rgb);
            e.index[slot] = static_cast<uint8_t>(e.order.size());
            return;
        }
        StartHistogram();
    }
    Histogram& h = *histogram_;
    uint32_t cell = CellOf(rgb);
    h.count[cell] += count;
    for (int c = 0; c < 3; ++c)
        h.sum[cell][c] += count * Channel(rgb, c);
    uint64_t& bits = h.seen[rgb >> 6];
    uint64_t bit = uint64_t{1} << (rgb & 63);
    if ((bits & bit) == 0) {
        bits |= bit;
        ++h.distinct;
    }
}

void GifPalette::StartHistogram() {
    // Every pixel added so far is in the exact table with its count, so the cells start from it
    // as if they had seen each pixel.
    histogram_ = std::make_unique<Histogram>();
    reduced_ = true;
    Exact& e = *exact_;
    for (uint32_t rgb : e.order) {
        size_t slot = e.Slot(rgb);
        uint64_t count = e.counts[slot];
        AddRun(rgb, count);
    }
}

void GifPalette::Finish() {
    if (finished_) return;
    finished_ = true;
    colors_.assign(1, Rgb{0, 0, 0});
    if (!reduced_) {
        for (uint32_t rgb : exact_->order)
            colors_.push_back({Channel(rgb, 0), Channel(rgb, 1), Channel(rgb, 2)});
        return;
    }
    MedianCut();
    histogram_->nearest.assign(kCells, Histogram::kUnknown);
}

void GifPalette::MedianCut() {
    struct Entry {
        Rgb mean;
        uint64_t count;
        std::array<uint64_t, 3> sum;
    };
    const Histogram& h = *histogram_;
    std::vector<Entry> entries;
    for (size_t cell = 0; cell < kCells; ++cell) {
        uint64_t n = h.count[cell];
        if (n == 0) continue;
        const auto& s = h.sum[cell];
        entries.push_back(
            {{RoundedMean(s[0], n), RoundedMean(s[1], n), RoundedMean(s[2], n)}, n, s});
    }

    // Error of entries [begin, end): the weighted squared spread of their means, per channel.
    struct Moments {
        uint64_t n = 0;
        std::array<uint64_t, 3> m1{}, m2{};
        void Add(const Entry& e) {
            n += e.count;
            for (int c = 0; c < 3; ++c) {
                m1[c] += e.count * e.mean[c];
                m2[c] += e.count * e.mean[c] * e.mean[c];
            }
        }
        double Spread(int c) const {
            if (n == 0) return 0;
            double s = static_cast<double>(m1[c]);
            return static_cast<double>(m2[c]) - s * s / static_cast<double>(n);
        }
        double Error() const { return Spread(0) + Spread(1) + Spread(2); }
    };
    struct Box {
        size_t begin, end;
        Moments moments;
    };
    auto makeBox = [&](size_t begin, size_t end) {
        Box b{begin, end, {}};
        for (size_t i = begin; i < end; ++i)
            b.moments.Add(entries[i]);
        return b;
    };

    std::vector<Box> boxes{makeBox(0, entries.size())};
    std::vector<Moments> prefix;
    while (boxes.size() < kMaxOpaque) {
        size_t pick = boxes.size();
        double worst = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) continue;
            double e = boxes[i].moments.Error();
            if (e > worst) {
                worst = e;
                pick = i;
            }
        }
        if (pick == boxes.size()) break;
        Box box = boxes[pick];
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (box.moments.Spread(c) > box.moments.Spread(axis)) axis = c;
        // Cell means are all different, so this order is strict and the same everywhere.
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  entries.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [axis](const Entry& a, const Entry& b) {
                      for (int k = 0; k < 3; ++k) {
                          int c = (axis + k) % 3;
                          if (a.mean[c] != b.mean[c]) return a.mean[c] < b.mean[c];
                      }
                      return false;
                  });
        prefix.assign(1, Moments{});
        for (size_t i = box.begin; i < box.end; ++i) {
            Moments m = prefix.back();
            m.Add(entries[i]);
            prefix.push_back(m);
        }
        const Moments& all = prefix.back();
        size_t cut = box.begin + 1;
        double least = std::numeric_limits<double>::infinity();
        for (size_t k = 1; k < prefix.size() - 1; ++k) {
            Moments right;
            right.n = all.n - prefix[k].n;
            for (int c = 0; c < 3; ++c) {
                right.m1[c] = all.m1[c] - prefix[k].m1[c];
                right.m2[c] = all.m2[c] - prefix[k].m2[c];
            }
            double e = prefix[k].Error() + right.Error();
            if (e < least) {
                least = e;
                cut = box.begin + k;
            }
        }
        boxes[pick] = makeBox(box.begin, cut);
        boxes.push_back(makeBox(cut, box.end));
    }

    for (const Box& b : boxes) {
        uint64_t n = 0;
        std::array<uint64_t, 3> s{};
        for (size_t i = b.begin; i < b.end; ++i) {
            n += entries[i].count;
            for (int c = 0; c < 3; ++c)
                s[c] += entries[i].sum[c];
        }
        colors_.push_back({RoundedMean(s[0], n), RoundedMean(s[1], n), RoundedMean(s[2], n)});
    }
}

uint8_t GifPalette::NearestForCell(uint32_t cell) {
    Histogram& h = *histogram_;
    uint16_t& known = h.nearest[cell];
    if (known == Histogram::kUnknown) {
        uint64_t n = h.count[cell];
        Rgb mean;
        if (n == 0) {
            // A colour that was never added: the cell's centre.
            mean = {static_cast<uint8_t>(((cell >> 12) & 63) * 4 + 2),
                    static_cast<uint8_t>(((cell >> 6) & 63) * 4 + 2),
                    static_cast<uint8_t>((cell & 63) * 4 + 2)};
        } else {
            mean = {RoundedMean(h.sum[cell][0], n), RoundedMean(h.sum[cell][1], n),
                    RoundedMean(h.sum[cell][2], n)};
        }
        known = NearestIndex(colors_, mean);
    }
    return static_cast<uint8_t>(known);
}

void GifPalette::Map(const uint8_t* rgba, size_t count, uint8_t* indices) {
    if (!finished_ || count == 0) return;
    uint32_t word = ~Word(rgba);  // differs from the first pixel
    uint8_t index = 0;
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        uint32_t w = Word(rgba);
        if (w != word) {
            word = w;
            uint32_t key = KeyOf(rgba);
            if (key == kTransparentKey) {
                index = kTransparentIndex;
            } else if (reduced_) {
                index = NearestForCell(CellOf(key));
            } else {
                size_t slot = exact_->Slot(key);
                index = exact_->keys[slot] != 0
                            ? exact_->index[slot]
                            : (colors_.size() > 1
                                   ? NearestIndex(colors_, {Channel(key, 0), Channel(key, 1),
                                                            Channel(key, 2)})
                                   : kTransparentIndex);
            }
        }
        indices[i] = index;
    }
}

}  // namespace bw
