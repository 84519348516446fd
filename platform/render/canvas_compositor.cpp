#include "platform/render/canvas_compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "platform/pixel_texture.h"

namespace bw {
namespace {

// The arithmetic of the three blitters SDL 2's software renderer picks for these pictures on an
// RGBA32 target. Each keeps SDL's own rounding, so the composed pixels are SDL's pixels.

// Per-pixel alpha between two surfaces of one layout (SDL's MMX blitter).
inline void BlendSameLayout(const uint8_t* s, uint8_t* d) {
    unsigned a = s[3];
    if (a == 0) return;
    if (a == 255) {
        uint32_t v;
        std::memcpy(&v, s, 4);
        std::memcpy(d, &v, 4);
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(((s[c] * a) >> 8) + ((d[c] * (255 - a)) >> 8));
    d[3] = static_cast<uint8_t>(((s[3] * 255u) >> 8) + ((d[3] * (255 - a)) >> 8));
}

// Per-pixel alpha from an ARGB surface onto an ABGR one, two channels at once in one word.
inline void BlendSwappedLayout(const uint8_t* s, uint8_t* d) {
    uint32_t alpha = s[3];
    if (alpha == 0) return;
    if (alpha == 255) {
        std::memcpy(d, s, 4);
        return;
    }
    uint32_t s1 = (uint32_t{s[2]} << 16) | s[0];
    uint32_t sg = uint32_t{s[1]} << 8;
    uint32_t dw =
        uint32_t{d[0]} | (uint32_t{d[1]} << 8) | (uint32_t{d[2]} << 16) | (uint32_t{d[3]} << 24);
    uint32_t dalpha = dw >> 24;
    uint32_t d1 = dw & 0xff00ff;
    d1 = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
    uint32_t dg = dw & 0xff00;
    dg = (dg + ((sg - dg) * alpha >> 8)) & 0xff00;
    dalpha = alpha + (dalpha * (alpha ^ 0xFF) >> 8);
    uint32_t out = d1 | dg | (dalpha << 24);
    d[0] = static_cast<uint8_t>(out);
    d[1] = static_cast<uint8_t>(out >> 8);
    d[2] = static_cast<uint8_t>(out >> 16);
    d[3] = static_cast<uint8_t>(out >> 24);
}

// SDL's general blitter, with colour and alpha modulation.
inline void BlendGeneral(const uint8_t* s, uint8_t* d, const uint8_t* mod, bool modColor,
                         bool modAlpha) {
    // A clear texel stays clear through modulation and leaves the target as it was.
    if (s[3] == 0) return;
    uint32_t sr = s[0], sg = s[1], sb = s[2], sa = s[3];
    if (modColor) {
        sr = sr * mod[0] / 255;
        sg = sg * mod[1] / 255;
        sb = sb * mod[2] / 255;
    }
    if (modAlpha) sa = sa * mod[3] / 255;
    if (sa < 255) {
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
    }
    d[0] = static_cast<uint8_t>(sr + ((255 - sa) * d[0]) / 255);
    d[1] = static_cast<uint8_t>(sg + ((255 - sa) * d[1]) / 255);
    d[2] = static_cast<uint8_t>(sb + ((255 - sa) * d[2]) / 255);
    d[3] = static_cast<uint8_t>(sa + ((255 - sa) * d[3]) / 255);
}

enum class Blitter { SameLayout, SwappedLayout, General };

// Target pixels [begin, end) of a row that all sample one texel, at byte `offset` of the source
// row. A magnified picture samples each texel for many pixels running: each run is looked at
// once, and within it a pixel over what the one before had is given what that one got.
struct Run {
    int begin = 0, end = 0, offset = 0;
};

void RunsOf(const std::vector<int>& cols, std::vector<Run>& runs) {
    runs.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
        int at = static_cast<int>(i);
        if (!runs.empty() && runs.back().offset == cols[i])
            runs.back().end = at + 1;
        else
            runs.push_back({at, at + 1, cols[i]});
    }
}

// The runs of a row whose texels are not clear, worked out once for each source row: every
// blitter leaves the target as it was under a clear texel, and a grid or a sparse layer is
// mostly clear.
class RowRuns {
public:
    void Reset(const std::vector<Run>& runs, int sourceRows) {
        runs_ = &runs;
        pool_.clear();
        ranges_.assign(static_cast<size_t>(sourceRows), {-1, 0});
    }
    std::span<const Run> Of(int row, const uint8_t* src) {
        auto& [first, count] = ranges_[static_cast<size_t>(row)];
        if (first < 0) {
            first = static_cast<int>(pool_.size());
            // Without a branch: clear and shown texels alternate all along a grid's rows, and
            // a mispredicted jump at each run cost more than the copy of every run.
            pool_.resize(pool_.size() + runs_->size());
            Run* kept = pool_.data() + first;
            size_t n = 0;
            for (const Run& run : *runs_) {
                kept[n] = run;
                n += src[run.offset + 3] != 0;
            }
            pool_.resize(static_cast<size_t>(first) + n);
            count = static_cast<int>(n);
        }
        return {pool_.data() + first, static_cast<size_t>(count)};
    }

private:
    const std::vector<Run>* runs_ = nullptr;
    std::vector<Run> pool_;
    std::vector<std::pair<int, int>> ranges_;  // first run in the pool and how many, per row
};

// Blends one row: the texel of each run, at `src + run.offset` and not clear, onto its target
// pixels from `dst`. Each blitter gives the same pixel for the same texel over the same pixel,
// so a run under an opaque texel is filled and the rest worked out once for each pixel value.
template <Blitter B>
void BlendRuns(const uint8_t* src, std::span<const Run> runs, uint8_t* dst, const uint8_t* mod,
               bool modColor, bool modAlpha) {
    for (const Run& run : runs) {
        const uint8_t* s = src + run.offset;
        uint8_t* d = dst + static_cast<size_t>(run.begin) * 4;
        uint8_t* end = dst + static_cast<size_t>(run.end) * 4;
        if constexpr (B != Blitter::General) {
            if (s[3] == 255) {
                for (; d < end; d += 4)
                    std::memcpy(d, s, 4);
                continue;
            }
        }
        uint32_t lastIn = 0, lastOut = 0;
        bool have = false;
        for (; d < end; d += 4) {
            uint32_t in;
            std::memcpy(&in, d, 4);
            if (have && in == lastIn) {
                std::memcpy(d, &lastOut, 4);
                continue;
            }
            if constexpr (B == Blitter::SameLayout)
                BlendSameLayout(s, d);
            else if constexpr (B == Blitter::SwappedLayout)
                BlendSwappedLayout(s, d);
            else
                BlendGeneral(s, d, mod, modColor, modAlpha);
            lastIn = in;
            std::memcpy(&lastOut, d, 4);
            have = true;
        }
    }
}

void BlendRowWith(Blitter b, const uint8_t* src, std::span<const Run> runs, uint8_t* dst,
                  const uint8_t* mod, bool modColor, bool modAlpha) {
    switch (b) {
        case Blitter::SameLayout:
            BlendRuns<Blitter::SameLayout>(src, runs, dst, mod, modColor, modAlpha);
            break;
        case Blitter::SwappedLayout:
            BlendRuns<Blitter::SwappedLayout>(src, runs, dst, mod, modColor, modAlpha);
            break;
        case Blitter::General:
            BlendRuns<Blitter::General>(src, runs, dst, mod, modColor, modAlpha);
            break;
    }
}

// Nearest sampling as all of SDL's scalers step: 16.16 fixed point from the middle of the first
// pixel.
inline uint32_t Step(int src, int dst) {
    return (static_cast<uint32_t>(src) << 16) / static_cast<uint32_t>(dst);
}
inline int Sample(uint32_t inc, int i) {
    return static_cast<int>((inc / 2 + static_cast<uint32_t>(i) * inc) >> 16);
}

// The tiled picture the renderer would build, one pattern column or row at a time: pixel
// centres, tiles from the bottom-left corner. Worked out only for the columns and rows a region
// reaches, each as the whole pattern's would be.
int PatternColumn(const ComposeOp& op, int i) {
    const PixelTexture& tex = *op.texture;
    float fx = std::fmod(static_cast<float>(i) + 0.5f, op.tilePixelsX) / op.tilePixelsX;
    return std::clamp(static_cast<int>(fx * tex.width()), 0, tex.width() - 1);
}
int PatternRow(const ComposeOp& op, int j) {
    const PixelTexture& tex = *op.texture;
    float fromBottom = static_cast<float>(op.patternH - 1 - j) + 0.5f;
    float fy = std::fmod(fromBottom, op.tilePixelsY) / op.tilePixelsY;
    return std::clamp(static_cast<int>(fy * tex.height()), 0, tex.height() - 1);
}

// SDL's clipping of a stretched blit: the destination is cut to the clip and the source cut in
// proportion, both rounded to whole pixels.
struct ScaledRects {
    PixelBox src, dst;  // as x0, y0 and x1, y1
    bool empty = true;
};
ScaledRects ClipScaled(int srcW, int srcH, int dx, int dy, int dw, int dh, PixelBox clip) {
    double scaleW = static_cast<double>(dw) / srcW;
    double scaleH = static_cast<double>(dh) / srcH;
    double sx0 = 0, sy0 = 0, sx1 = srcW, sy1 = srcH;
    double dx0 = dx, dy0 = dy, dx1 = dx0 + dw, dy1 = dy0 + dh;
    double cw = clip.x1 - clip.x0, ch = clip.y1 - clip.y0;
    dx0 -= clip.x0;
    dx1 -= clip.x0;
    dy0 -= clip.y0;
    dy1 -= clip.y0;
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > cw) {
        sx1 -= (dx1 - cw) / scaleW;
        dx1 = cw;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > ch) {
        sy1 -= (dy1 - ch) / scaleH;
        dy1 = ch;
    }
    dx0 += clip.x0;
    dx1 += clip.x0;
    dy0 += clip.y0;
    dy1 += clip.y0;
    auto round = [](double v) { return static_cast<int>(std::round(v)); };
    int fsx = round(sx0), fsy = round(sy0), fsw = round(sx1 - sx0), fsh = round(sy1 - sy0);
    int fdx = round(dx0), fdy = round(dy0), fdw = round(dx1 - dx0), fdh = round(dy1 - dy0);
    PixelBox src = PixelBox{fsx, fsy, fsx + fsw, fsy + fsh}.Intersect({0, 0, srcW, srcH});
    PixelBox dst = PixelBox{fdx, fdy, fdx + fdw, fdy + fdh}.Intersect(clip);
    ScaledRects r;
    r.src = src;
    r.dst = dst;
    r.empty = src.empty() || dst.empty();
    return r;
}

constexpr int kMaxScaled = 65535;

// Past what SDL's 16.16 steps reach (a canvas zoomed far in), the texel under each pixel's
// centre in exact integer arithmetic: SDL draws nothing of such a picture, and composing it
// costs the pixels of the region only, whatever its size.
bool Large(const ComposeOp& op) {
    return op.w > kMaxScaled || op.h > kMaxScaled;
}
inline int ExactSample(int src, int dst, int i) {
    return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * src /
                            (2 * static_cast<int64_t>(dst)));
}

}  // namespace

bool CanvasCompositor::Supports(const std::vector<ComposeOp>& ops) {
    for (const ComposeOp& op : ops) {
        if (!op.texture || op.texture->width() <= 0 || op.texture->height() <= 0) return false;
        if (op.kind == ComposeOp::Kind::Tiled) {
            if (op.patternW <= 0 || op.patternH <= 0) return false;
            if (!(op.tilePixelsX > 0) || !(op.tilePixelsY > 0)) return false;
            bool mods =
                op.mod[0] != 255 || op.mod[1] != 255 || op.mod[2] != 255 || op.mod[3] != 255;
            if (!mods) {
                // SDL blends such a picture with one of two blitters depending on whether it
                // was ever stretched; they agree only on fully opaque and clear texels.
                const auto& b = op.texture->appliedBytes();
                for (size_t i = 3; i < b.size(); i += 4)
                    if (b[i] != 0 && b[i] != 255) return false;
            }
        }
    }
    return true;
}

PixelBox CanvasCompositor::RowsOnScreen(const ComposeOp& op, int first, int last) {
    if (op.kind == ComposeOp::Kind::Tiled || op.texture->height() <= 0 || op.h <= 0)
        return {op.x, op.y, op.x + op.w, op.y + op.h};
    // Texture row r (bottom first) lands on screen rows from the top of the rectangle, flipped;
    // one row more each way covers the sampling's rounding.
    int th = op.texture->height();
    double k = static_cast<double>(op.h) / th;
    int top = op.y + static_cast<int>(std::floor((th - last) * k)) - 1;
    int bottom = op.y + static_cast<int>(std::ceil((th - first) * k)) + 1;
    return {op.x, top, op.x + op.w, bottom};
}

PixelBox CanvasCompositor::AreaOnScreen(const ComposeOp& op, const PixelTexture::Area& area) {
    PixelBox rows = RowsOnScreen(op, area.y0, area.y1);
    if (op.kind == ComposeOp::Kind::Tiled || op.texture->width() <= 0 || op.w <= 0) return rows;
    // Texel column c lands on screen columns from the left of the rectangle, unflipped; one
    // column more each way covers the sampling's rounding.
    double k = static_cast<double>(op.w) / op.texture->width();
    rows.x0 = op.x + static_cast<int>(std::floor(area.x0 * k)) - 1;
    rows.x1 = op.x + static_cast<int>(std::ceil(area.x1 * k)) + 1;
    return rows;
}

void CanvasCompositor::Compose(const std::vector<ComposeOp>& ops,
                               const std::vector<ComposeFill>& base, PixelBox clip, int surfaceW,
                               int surfaceH, PixelBox region, uint8_t* out, size_t stride) {
    for (const ComposeFill& f : base) {
        PixelBox b = f.box.Intersect(region);
        if (b.empty()) continue;
        uint32_t v;
        std::memcpy(&v, f.rgba, 4);
        std::vector<uint32_t> line(static_cast<size_t>(b.x1 - b.x0), v);
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(out + static_cast<size_t>(y - region.y0) * stride +
                            static_cast<size_t>(b.x0 - region.x0) * 4,
                        line.data(), line.size() * 4);
    }
    PixelBox area = region.Intersect(clip);
    if (area.empty()) return;

    std::vector<int> cols;
    std::vector<Run> runs;
    RowRuns rowRuns;
    for (const ComposeOp& op : ops) {
        bool modColor = op.mod[0] != 255 || op.mod[1] != 255 || op.mod[2] != 255;
        bool modAlpha = op.mod[3] != 255;
        bool mods = modColor || modAlpha;
        const PixelTexture& tex = *op.texture;
        const uint8_t* texels = tex.appliedBytes().data();
        int tw = tex.width(), th = tex.height();
        if (op.w <= 0 || op.h <= 0) continue;

        if (op.kind == ComposeOp::Kind::FlippedTexture) {
            // Stretched into a new surface (ARGB when stretched), flipped, then blended in place.
            bool scaled = op.w != tw || op.h != th;
            Blitter b =
                mods ? Blitter::General : (scaled ? Blitter::SwappedLayout : Blitter::SameLayout);
            PixelBox box = area.Intersect({op.x, op.y, op.x + op.w, op.y + op.h});
            if (box.empty()) continue;
            const bool large = Large(op);
            uint32_t incX = large ? 0 : Step(tw, op.w), incY = large ? 0 : Step(th, op.h);
            auto sampleX = [&](int i) {
                return large ? ExactSample(tw, op.w, i) : Sample(incX, i);
            };
            auto sampleY = [&](int i) {
                return large ? ExactSample(th, op.h, i) : Sample(incY, i);
            };
            cols.resize(static_cast<size_t>(box.x1 - box.x0));
            for (int x = box.x0; x < box.x1; ++x)
                cols[static_cast<size_t>(x - box.x0)] = (scaled ? sampleX(x - op.x) : x - op.x) * 4;
            RunsOf(cols, runs);
            rowRuns.Reset(runs, th);
            for (int y = box.y0; y < box.y1; ++y) {
                int flipped = op.h - 1 - (y - op.y);
                int sy = scaled ? sampleY(flipped) : flipped;
                const uint8_t* srcRow = texels + static_cast<size_t>(sy) * tw * 4;
                uint8_t* dst = out + static_cast<size_t>(y - region.y0) * stride +
                               static_cast<size_t>(box.x0 - region.x0) * 4;
                BlendRowWith(b, srcRow, rowRuns.Of(sy, srcRow), dst, op.mod, modColor, modAlpha);
            }
            continue;
        }

        // A tiled picture: drawn as it is, stretched through a temporary surface when it
        // reaches past the target's edges, or stretched straight into the clip otherwise.
        // The runs of pattern row j, over the texture row it shows.
        auto rowOf = [&](int j) {
            int row = PatternRow(op, j);
            return rowRuns.Of(row, texels + static_cast<size_t>(row) * tw * 4);
        };
        auto rowStart = [&](int j) {
            return texels + static_cast<size_t>(PatternRow(op, j)) * tw * 4;
        };
        auto colOffset = [&](int i) { return PatternColumn(op, i) * 4; };
        bool scaled = op.w != op.patternW || op.h != op.patternH;
        bool outside = op.x < 0 || op.y < 0 || op.x + op.w > surfaceW || op.y + op.h > surfaceH;
        const bool large = Large(op);
        if (!scaled || outside || large) {
            Blitter b = mods ? Blitter::General : Blitter::SameLayout;
            PixelBox box = area.Intersect({op.x, op.y, op.x + op.w, op.y + op.h});
            if (box.empty()) continue;
            uint32_t incX = large ? 0 : Step(op.patternW, op.w);
            uint32_t incY = large ? 0 : Step(op.patternH, op.h);
            auto sampleX = [&](int i) {
                return large ? ExactSample(op.patternW, op.w, i) : Sample(incX, i);
            };
            auto sampleY = [&](int i) {
                return large ? ExactSample(op.patternH, op.h, i) : Sample(incY, i);
            };
            cols.resize(static_cast<size_t>(box.x1 - box.x0));
            for (int x = box.x0; x < box.x1; ++x)
                cols[static_cast<size_t>(x - box.x0)] =
                    colOffset(scaled ? sampleX(x - op.x) : x - op.x);
            RunsOf(cols, runs);
            rowRuns.Reset(runs, th);
            for (int y = box.y0; y < box.y1; ++y) {
                int j = scaled ? sampleY(y - op.y) : y - op.y;
                uint8_t* dst = out + static_cast<size_t>(y - region.y0) * stride +
                               static_cast<size_t>(box.x0 - region.x0) * 4;
                BlendRowWith(b, rowStart(j), rowOf(j), dst, op.mod, modColor, modAlpha);
            }
            continue;
        }
        ScaledRects r = ClipScaled(op.patternW, op.patternH, op.x, op.y, op.w, op.h, clip);
        if (r.empty) continue;
        int fsw = r.src.x1 - r.src.x0, fsh = r.src.y1 - r.src.y0;
        int fdw = r.dst.x1 - r.dst.x0, fdh = r.dst.y1 - r.dst.y0;
        if (fsw > kMaxScaled || fsh > kMaxScaled || fdw > kMaxScaled || fdh > kMaxScaled) continue;
        uint32_t incX = Step(fsw, fdw), incY = Step(fsh, fdh);
        PixelBox box = area.Intersect(r.dst);
        if (box.empty()) continue;
        cols.resize(static_cast<size_t>(box.x1 - box.x0));
        for (int x = box.x0; x < box.x1; ++x)
            cols[static_cast<size_t>(x - box.x0)] =
                colOffset(r.src.x0 + Sample(incX, x - r.dst.x0));
        RunsOf(cols, runs);
        rowRuns.Reset(runs, th);
        for (int y = box.y0; y < box.y1; ++y) {
            int j = r.src.y0 + Sample(incY, y - r.dst.y0);
            uint8_t* dst = out + static_cast<size_t>(y - region.y0) * stride +
                           static_cast<size_t>(box.x0 - region.x0) * 4;
            BlendRowWith(Blitter::General, rowStart(j), rowOf(j), dst, op.mod, modColor, modAlpha);
        }
    }
}

}  // namespace bw
