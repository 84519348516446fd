#include "storage/gif_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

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

// Cells of 8 × 8 × 8 colour values: 32 steps a channel.
constexpr int kCellBits = 5;
constexpr int kCellShift = 8 - kCellBits;
constexpr uint32_t kCellSteps = 1u << kCellBits;
constexpr size_t kCells = size_t{1} << (3 * kCellBits);

uint32_t CellOf(uint32_t rgb) {
    return (uint32_t{Channel(rgb, 0)} >> kCellShift << (2 * kCellBits)) |
           (uint32_t{Channel(rgb, 1)} >> kCellShift << kCellBits) |
           (uint32_t{Channel(rgb, 2)} >> kCellShift);
}

// A cell's position on channel c, 0 to 31.
uint32_t CellStep(uint32_t cell, int c) {
    return (cell >> ((2 - c) * kCellBits)) & (kCellSteps - 1);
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

// The nearest opaque entry (index 1 on); the lowest index wins a tie. Entries are tried outward
// from the colour's red in red order, and a side stops once red alone is farther than the best:
// the same answer as trying all, in a fraction of the time.
class NearestSearch {
public:
    explicit NearestSearch(std::vector<GifPalette::Rgb> colors) : colors_(std::move(colors)) {
        for (size_t i = 1; i < colors_.size(); ++i)
            byRed_.push_back(static_cast<uint8_t>(i));
        std::sort(byRed_.begin(), byRed_.end(), [this](uint8_t a, uint8_t b) {
            return colors_[a][0] != colors_[b][0] ? colors_[a][0] < colors_[b][0] : a < b;
        });
    }

    uint8_t Find(const GifPalette::Rgb& c) const {
        if (byRed_.empty()) return GifPalette::kTransparentIndex;
        size_t up = static_cast<size_t>(
            std::lower_bound(byRed_.begin(), byRed_.end(), c[0],
                             [&](uint8_t i, uint8_t red) { return colors_[i][0] < red; }) -
            byRed_.begin());
        size_t down = up;  // entries below `down` are still to try
        uint8_t best = byRed_[up < byRed_.size() ? up : up - 1];
        int64_t bestDistance = Distance2(colors_[best], c);
        auto consider = [&](uint8_t i) {
            int64_t d = Distance2(colors_[i], c);
            if (d < bestDistance || (d == bestDistance && i < best)) {
                bestDistance = d;
                best = i;
            }
        };
        auto redGap = [&](uint8_t i) {
            int64_t d = int64_t{colors_[i][0]} - int64_t{c[0]};
            return d * d;
        };
        while (up < byRed_.size() || down > 0) {
            if (up < byRed_.size()) {
                if (redGap(byRed_[up]) > bestDistance)
                    up = byRed_.size();
                else
                    consider(byRed_[up++]);
            }
            if (down > 0) {
                if (redGap(byRed_[down - 1]) > bestDistance)
                    down = 0;
                else
                    consider(byRed_[--down]);
            }
        }
        return best;
    }

private:
    std::vector<GifPalette::Rgb> colors_;
    std::vector<uint8_t> byRed_;
};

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
    std::vector<uint32_t> order;
    // The last pixels looked up, by a hash of their bytes: drawn pictures repeat a few colours,
    // and a hit costs no branch that goes wrong. An entry starts with bytes that hash elsewhere,
    // so it never matches before it is filled.
    static constexpr int kCacheBits = 6;
    std::array<uint32_t, size_t{1} << kCacheBits> cacheWord{};
    std::array<uint8_t, size_t{1} << kCacheBits> cacheIndex{};

    Exact() {
        for (size_t h = 0; h < cacheWord.size(); ++h)
            cacheWord[h] = CacheSlot(0) == h ? 1 : 0;
    }
    static size_t CacheSlot(uint32_t word) { return (word * 0x9E3779B1u) >> (32 - kCacheBits); }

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
    std::unique_ptr<NearestSearch> search;
};

GifPalette::GifPalette() : exact_(std::make_unique<Exact>()) {}
GifPalette::~GifPalette() = default;
GifPalette::GifPalette(GifPalette&&) noexcept = default;
GifPalette& GifPalette::operator=(GifPalette&&) noexcept = default;

size_t GifPalette::distinctColors() const {
    return histogram_ ? histogram_->distinct : exact_->order.size();
}

bool GifPalette::Add(const uint8_t* rgba, size_t count, uint8_t* indices) {
    if (finished_ || count == 0) return true;
    if (histogram_) {
        AddToCells(rgba, count);
        return true;
    }
    if (AddExact(rgba, count, indices)) return true;
    // One colour too many: from here on the colours are counted in cells, from the first pixel.
    histogram_ = std::make_unique<Histogram>();
    reduced_ = true;
    anyTransparent_ = false;
    return false;
}

bool GifPalette::AddExact(const uint8_t* rgba, size_t count, uint8_t* indices) {
    Exact& e = *exact_;
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        const uint32_t w = Word(rgba);
        const size_t h = Exact::CacheSlot(w);
        if (e.cacheWord[h] != w) {
            uint8_t index = kTransparentIndex;
            const uint32_t key = KeyOf(rgba);
            if (key == kTransparentKey) {
                anyTransparent_ = true;
            } else {
                const size_t slot = e.Slot(key);
                if (e.keys[slot] == 0) {
                    if (e.order.size() == kMaxOpaque) return false;
                    e.keys[slot] = key | Exact::kUsed;
                    e.order.push_back(key);
                    e.index[slot] = static_cast<uint8_t>(e.order.size());
                }
                index = e.index[slot];
            }
            e.cacheWord[h] = w;
            e.cacheIndex[h] = index;
        }
        if (indices) indices[i] = e.cacheIndex[h];
    }
    return true;
}

void GifPalette::AddToCells(const uint8_t* rgba, size_t count) {
    Histogram& h = *histogram_;
    const uint8_t* const end = rgba + count * 4;
    while (rgba < end) {
        const uint32_t word = Word(rgba);
        const uint8_t* start = rgba;
        do {
            rgba += 4;
        } while (rgba < end && Word(rgba) == word);
        const uint64_t run = static_cast<uint64_t>(rgba - start) / 4;
        const uint32_t key = KeyOf(start);
        if (key == kTransparentKey) {
            anyTransparent_ = true;
            continue;
        }
        CountInCells(h, key, run);
    }
}

void GifPalette::CountInCells(Histogram& h, uint32_t rgb, uint64_t pixels) {
    uint32_t cell = CellOf(rgb);
    h.count[cell] += pixels;
    for (int c = 0; c < 3; ++c)
        h.sum[cell][c] += pixels * Channel(rgb, c);
    uint64_t& bits = h.seen[rgb >> 6];
    uint64_t bit = uint64_t{1} << (rgb & 63);
    if ((bits & bit) == 0) {
        bits |= bit;
        ++h.distinct;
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

namespace {

// One occupied cell of the histogram: its mean colour, its pixel count and channel sums.
struct CellEntry {
    uint32_t cell;
    std::array<uint8_t, 3> mean;
    uint64_t count;
    std::array<uint64_t, 3> sum;
};

// Counts and first and second moments of the cells' means; the error is the weighted squared
// distance of those means from their mean.
struct Moments {
    uint64_t n = 0;
    std::array<uint64_t, 3> m1{}, m2{};
    void Add(const CellEntry& e) {
        n += e.count;
        for (int c = 0; c < 3; ++c) {
            m1[c] += e.count * e.mean[c];
            m2[c] += e.count * e.mean[c] * e.mean[c];
        }
    }
    void Add(const Moments& o) {
        n += o.n;
        for (int c = 0; c < 3; ++c) {
            m1[c] += o.m1[c];
            m2[c] += o.m2[c];
        }
    }
    Moments Minus(const Moments& o) const {
        Moments r;
        r.n = n - o.n;
        for (int c = 0; c < 3; ++c) {
            r.m1[c] = m1[c] - o.m1[c];
            r.m2[c] = m2[c] - o.m2[c];
        }
        return r;
    }
    double Error() const {
        if (n == 0) return 0;
        double e = 0;
        for (int c = 0; c < 3; ++c) {
            double s = static_cast<double>(m1[c]);
            e += static_cast<double>(m2[c]) - s * s / static_cast<double>(n);
        }
        return e;
    }
};

// The entries [begin, end) that become one colour.
struct Box {
    size_t begin, end;
    Moments moments;
};

Box MakeBox(const std::vector<CellEntry>& entries, size_t begin, size_t end) {
    Box b{begin, end, {}};
    for (size_t i = begin; i < end; ++i)
        b.moments.Add(entries[i]);
    return b;
}

// The box of two or more cells with the largest error, or boxes.size() when there is none.
size_t WorstBox(const std::vector<Box>& boxes) {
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
    return pick;
}

// The best cut between two cell steps on any channel: the least error left on both sides.
// Cells differ, so a box of two or more has a cut on some channel.
struct Cut {
    int axis = -1;
    uint32_t at = 0;
    Moments left;
};

Cut BestCut(const std::vector<CellEntry>& entries, const Box& box) {
    Cut best;
    double least = 0;
    for (int c = 0; c < 3; ++c) {
        std::array<Moments, kCellSteps> steps{};
        for (size_t i = box.begin; i < box.end; ++i)
            steps[CellStep(entries[i].cell, c)].Add(entries[i]);
        Moments below;
        for (uint32_t k = 1; k < kCellSteps; ++k) {
            below.Add(steps[k - 1]);
            if (below.n == 0 || below.n == box.moments.n) continue;
            double e = below.Error() + box.moments.Minus(below).Error();
            if (best.axis < 0 || e < least) {
                best = {c, k, below};
                least = e;
            }
        }
    }
    return best;
}

// The mean of the box's pixels.
std::array<uint8_t, 3> BoxColour(const std::vector<CellEntry>& entries, const Box& b) {
    uint64_t n = 0;
    std::array<uint64_t, 3> s{};
    for (size_t i = b.begin; i < b.end; ++i) {
        n += entries[i].count;
        for (int c = 0; c < 3; ++c)
            s[c] += entries[i].sum[c];
    }
    return {RoundedMean(s[0], n), RoundedMean(s[1], n), RoundedMean(s[2], n)};
}

}  // namespace

void GifPalette::MedianCut() {
    const Histogram& h = *histogram_;
    std::vector<CellEntry> entries;
    for (size_t cell = 0; cell < kCells; ++cell) {
        uint64_t n = h.count[cell];
        if (n == 0) continue;
        const auto& s = h.sum[cell];
        entries.push_back({static_cast<uint32_t>(cell),
                           {RoundedMean(s[0], n), RoundedMean(s[1], n), RoundedMean(s[2], n)},
                           n,
                           s});
    }

    std::vector<Box> boxes{MakeBox(entries, 0, entries.size())};
    while (boxes.size() < kMaxOpaque) {
        const size_t pick = WorstBox(boxes);
        if (pick == boxes.size()) break;
        const Box box = boxes[pick];
        const Cut cut = BestCut(entries, box);
        if (cut.axis < 0) break;
        // Stable, so the order (and so the table) is the same in every build.
        auto middle = std::stable_partition(
            entries.begin() + static_cast<std::ptrdiff_t>(box.begin),
            entries.begin() + static_cast<std::ptrdiff_t>(box.end),
            [&cut](const CellEntry& e) { return CellStep(e.cell, cut.axis) < cut.at; });
        size_t split = static_cast<size_t>(middle - entries.begin());
        boxes[pick] = Box{box.begin, split, cut.left};
        boxes.push_back(Box{split, box.end, box.moments.Minus(cut.left)});
    }
    for (const Box& b : boxes)
        colors_.push_back(BoxColour(entries, b));
}

uint8_t GifPalette::NearestForCell(uint32_t cell) {
    Histogram& h = *histogram_;
    uint16_t& known = h.nearest[cell];
    if (known == Histogram::kUnknown) {
        uint64_t n = h.count[cell];
        Rgb mean;
        if (n == 0) {
            // A colour that was never added: the cell's centre.
            for (int c = 0; c < 3; ++c)
                mean[c] = static_cast<uint8_t>((CellStep(cell, c) << kCellShift) +
                                               (1u << (kCellShift - 1)));
        } else {
            mean = {RoundedMean(h.sum[cell][0], n), RoundedMean(h.sum[cell][1], n),
                    RoundedMean(h.sum[cell][2], n)};
        }
        if (!h.search) h.search = std::make_unique<NearestSearch>(colors_);
        known = h.search->Find(mean);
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
