/*
 * Sends a stroke down one of two paths: with no aid on, straight to the raster brushes, otherwise
 * through FreehandStroke, which then keeps the stroke to its end even if the aids are switched off
 * midway. The settings preview has a similar split between a plain band and one painted pixel by
 * pixel with the aids.
 */
#include "tools/pencil_tool.h"

#include <algorithm>

#include "platform/numeric.h"
#include "raster/brush.h"
#include "raster/line_walks.h"
#include "tools/brush_size.h"
#include "tools/tool_options.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};
// The colours the preview shades its band's right half with: one step lighter or darker.
constexpr Rgba kPreviewLighter{1, 0.6f, 0.6f, 1};
constexpr Rgba kPreviewDarker{0.5f, 0, 0, 1};
// The points the preview's arc passes through, left to right.
constexpr Int2 kArc[] = {{0, 3}, {3, 8}, {6, 11}, {9, 12}, {12, 10}, {15, 6}};
}  // namespace

void PencilTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const FreehandStroke::Aids aids = FreehandStroke::AidsOf(*this, host);
    if (!aids.any()) {
        // OnDrag chooses its path by stroke.active(), so a stroke still open from before must end
        // here, or the drags after this plain touch would go to it.
        stroke.End();
        raster::GPixelBrush(host.CurrentCanvas(), pos, BrushRadius(*this), host.CurrentColor());
        return;
    }
    stroke.Begin(host, aids, pos, host.CurrentColor());
}

void PencilTool::OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) {
    const FreehandStroke::Aids aids = FreehandStroke::AidsOf(*this, host);
    if (!stroke.active() && !aids.any()) {
        raster::GLineOldBrush(host.CurrentCanvas(), lastPos, pos, BrushRadius(*this),
                              host.CurrentColor());
        return;
    }
    stroke.Drag(host, aids, lastPos, pos, host.CurrentColor());
}

void PencilTool::OnRelease(ToolHost&, Int2) {
    stroke.End();
}

void PencilTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    const bool pixelPerfect = OptionChoice(*this, option::kPixelPerfect) != 0;
    const auto dither = static_cast<Dither>(OptionChoice(*this, option::kDither));
    const bool shade = OptionChoice(*this, option::kShade) != 0;
    const float size = currentValues.empty() ? 0.0f : currentValues[0];
    const int n = TruncToInt(size);
    // Pixel-perfect matters only for a one-pixel brush: at size 0 it swaps the band for the arc,
    // while at size 2 with no other aid the plain band is enough.
    if (!(pixelPerfect && n == 0) && dither == Dither::Off && !shade) {
        DrawBandPreview(tex, empty, size);
        return;
    }
    tex.SetPixels(empty);
    const Rgba step =
        OptionChoice(*this, option::kShadeDirection) == 0 ? kPreviewLighter : kPreviewDarker;
    auto paint = [&](int x, int y) {
        // The arc and the band both paint through here, so dither and shade act alike on either.
        if (!tex.Contains(x, y) || !DitherCovers(dither, x, y)) return;
        tex.SetPixel(x, y, shade && x >= tex.width() / 2 ? step : kPreviewRed);
    };
    if (pixelPerfect && n == 0) {
        for (Int2 p : PixelPerfectArc())
            paint(p.x, p.y);
    } else {
        for (int y = std::max(7 - n, 0); y <= std::min(n + 7, tex.height() - 1); ++y)
            for (int x = 0; x < tex.width(); ++x)
                paint(x, y);
    }
    tex.Apply();
}

void DrawBandPreview(PixelTexture& tex, const std::vector<Rgba>& empty, float value) {
    tex.SetPixels(empty);
    // A value of 2.9 gives n = 2 and rows 5 to 9. At -1 the first row would be 8 and the last 6,
    // so only the blank remains.
    int n = TruncToInt(value);
    // Rows past the texture are dropped, so a value beyond the setting's range cannot write
    // outside it.
    int first = std::max(7 - n, 0);
    int last = std::min(n + 7, tex.height() - 1);
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, kPreviewRed);
    tex.Apply();
}

// Gathers the pixels in a list instead of painting them, since a corner may have to be taken back
// once the next pixel is known.
std::vector<Int2> PixelPerfectArc() {
    std::vector<Int2> out;
    // One filter runs through all the segments, so a corner where two of them meet is judged like
    // any other.
    CornerFilter corners;
    auto step = [&](int x, int y) {
        const CornerFilter::Step s = corners.Add({x, y});
        if (!s.draw) return;
        // The corner given back is always the pixel drawn just before.
        if (s.dropCorner && !out.empty() && out.back() == s.corner) out.pop_back();
        out.push_back({x, y});
    };
    for (size_t i = 0; i + 1 < std::size(kArc); ++i)
        raster::WalkTruncated(kArc[i], kArc[i + 1], step);
    return out;
}

}  // namespace bw
