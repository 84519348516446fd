#include "tools/freehand_stroke.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/line_walks.h"
#include "tools/brush_size.h"
#include "tools/pixel_bytes.h"
#include "tools/pixel_tool.h"

namespace bw {

// ---- Pixel-perfect corners ---------------------------------------------------------------------

CornerFilter::Step CornerFilter::Add(Int2 p) {
    Step out;
    if (count_ > 0 && kept_[count_ - 1] == p) return out;
    out.draw = true;
    if (count_ == 2) {
        const Int2 a = kept_[0], b = kept_[1];
        // b is the corner of an L from a to p when a and p touch diagonally and b shares a
        // column with one of them and a row with the other.
        const bool diagonal = std::abs(a.x - p.x) == 1 && std::abs(a.y - p.y) == 1;
        const bool corner = (b.x == a.x && b.y == p.y) || (b.y == a.y && b.x == p.x);
        if (diagonal && corner) {
            out.dropCorner = true;
            out.corner = b;
            kept_[1] = p;
            return out;
        }
        kept_[0] = kept_[1];
        kept_[1] = p;
        return out;
    }
    kept_[count_++] = p;
    return out;
}

// ---- The stroke --------------------------------------------------------------------------------

FreehandStroke::Aids FreehandStroke::AidsOf(const PixelTool& tool, const ToolHost& host) {
    Aids a;
    a.radius = BrushRadius(tool);
    a.pixelPerfect = a.radius == 0 && OptionChoice(tool, option::kPixelPerfect) != 0;
    a.dither = static_cast<Dither>(OptionChoice(tool, option::kDither));
    a.shade = OptionChoice(tool, option::kShade) != 0;
    a.lighter = OptionChoice(tool, option::kShadeDirection) == 0;
    a.axes = host.Symmetry();
    return a;
}

void FreehandStroke::Begin(ToolHost& host, const Aids& aids, Int2 pos, Rgba color) {
    const raster::Canvas canvas = host.CurrentCanvas();
    tex_ = canvas.tex;
    texId_ = tex_ ? tex_->id() : 0;
    size_ = canvas.size;
    aids_ = aids;
    color_ = color;
    corners_.Reset();
    before_.clear();
    palette_.clear();
    shaded_ = PixelMask();
    covers_.clear();
    if (!tex_) return;
    if (aids_.pixelPerfect || aids_.shade) before_ = tex_->bytes();
    if (aids_.pixelPerfect)
        covers_.assign(static_cast<size_t>(tex_->width()) * static_cast<size_t>(tex_->height()), 0);
    if (aids_.shade) {
        shaded_ = PixelMask(tex_->size());
        for (const Rgba& c : host.Palette())
            palette_.push_back(pixel::Of(c));
    }
    Step(pos);
    last_ = pos;
    tex_->Apply();
}

void FreehandStroke::Drag(ToolHost& host, const Aids& aids, Int2 from, Int2 to, Rgba color) {
    const raster::Canvas canvas = host.CurrentCanvas();
    if (!tex_ || canvas.tex != tex_ || tex_->id() != texId_ || from != last_) {
        Begin(host, aids, from, color);
        if (!tex_) return;
    }
    color_ = color;
    raster::WalkTruncated(from, to, [this](int x, int y) { Step({x, y}); });
    last_ = to;
    tex_->Apply();
}

void FreehandStroke::End() {
    tex_ = nullptr;
    texId_ = 0;
    before_.clear();
    before_.shrink_to_fit();
    covers_.clear();
    covers_.shrink_to_fit();
    shaded_ = PixelMask();
}

void FreehandStroke::Step(Int2 p) {
    if (!aids_.pixelPerfect) {
        Paint(p);
        return;
    }
    const CornerFilter::Step s = corners_.Add(p);
    if (!s.draw) return;
    if (s.dropCorner) GiveBack(s.corner);
    Paint(p);
}

void FreehandStroke::Paint(Int2 p) {
    const int r = aids_.radius;
    // The images of the brush, each reached by one of the reflections: a pixel of an image is
    // written where the pattern covers the pixel of the stroke it reflects, so that the images
    // are the stroke's own mirror images, also where a pattern is not symmetric about an axis.
    const SymmetryAxes& a = aids_.axes;
    auto reflect = [&a](int k, Int2 t) {
        if (k & 1) t.x = a.x2 - 1 - t.x;
        if (k & 2) t.y = a.y2 - 1 - t.y;
        return t;
    };
    Int2 done[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        if (((k & 1) && !a.vertical) || ((k & 2) && !a.horizontal)) continue;
        const Int2 q = reflect(k, p);
        if (std::find(done, done + count, q) != done + count) continue;
        done[count++] = q;
        if (r <= 0) {
            if (!covers_.empty() && tex_->Contains(q.x, q.y)) {
                uint16_t& n =
                    covers_[static_cast<size_t>(q.y) * static_cast<size_t>(tex_->width()) +
                            static_cast<size_t>(q.x)];
                if (n < UINT16_MAX) ++n;
            }
            if (DitherCovers(aids_.dither, p.x, p.y)) Write(q.x, q.y);
            continue;
        }
        // Widened so that a far image or a large brush cannot overflow; the square is cut to
        // the frame, which also bounds the work.
        const int x0 = static_cast<int>(std::max<long long>(0LL, 0LL + q.x - r));
        const int x1 = static_cast<int>(std::min<long long>(size_.x - 1LL, 0LL + q.x + r));
        const int y0 = static_cast<int>(std::max<long long>(0LL, 0LL + q.y - r));
        const int y1 = static_cast<int>(std::min<long long>(size_.y - 1LL, 0LL + q.y + r));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Int2 s = reflect(k, {x, y});
                if (DitherCovers(aids_.dither, s.x, s.y)) Write(x, y);
            }
        }
    }
}

void FreehandStroke::GiveBack(Int2 p) {
    for (Int2 q : ImagesOf(aids_.axes, p)) {
        if (!tex_->Contains(q.x, q.y) || q.x >= size_.x || q.y >= size_.y) continue;
        const size_t i = static_cast<size_t>(q.y) * static_cast<size_t>(tex_->width()) +
                         static_cast<size_t>(q.x);
        if (i < covers_.size() && covers_[i] > 0 && --covers_[i] > 0) continue;
        tex_->FillSpan(q.y, q.x, q.x + 1, BeforeAt(q.x, q.y));
        shaded_.Clear(q.x, q.y);
    }
}

uint32_t FreehandStroke::BeforeAt(int32_t x, int32_t y) const {
    const size_t i =
        static_cast<size_t>(y) * static_cast<size_t>(tex_->width()) + static_cast<size_t>(x);
    return (i + 1) * 4 <= before_.size() ? pixel::At(before_.data(), i) : 0;
}

void FreehandStroke::Write(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= size_.x || y >= size_.y || !tex_->Contains(x, y)) return;
    if (!aids_.shade) {
        tex_->SetPixel(x, y, color_);
        return;
    }
    if (shaded_.Test(x, y)) return;
    shaded_.Set(x, y);
    uint32_t next;
    if (ShadeOf(BeforeAt(x, y), next)) tex_->FillSpan(y, x, x + 1, next);
}

bool FreehandStroke::ShadeOf(uint32_t px, uint32_t& out) const {
    // Transparent is no shade: empty pixels stay empty, and no step leads to one.
    if (pixel::AlphaOf(px) == 0) return false;
    const auto it = std::find(palette_.begin(), palette_.end(), px);
    if (it == palette_.end()) return false;
    const long at = it - palette_.begin();
    const long to = aids_.lighter ? at + 1 : at - 1;
    if (to < 0 || to >= static_cast<long>(palette_.size())) return false;
    const uint32_t step = palette_[static_cast<size_t>(to)];
    if (pixel::AlphaOf(step) == 0) return false;
    out = step;
    return true;
}

}  // namespace bw
