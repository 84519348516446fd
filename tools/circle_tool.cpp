/*
 * Turns a drag into an ellipse that is redrawn from scratch at each step. The first touch opens
 * the stroke and clears the dragged flag; each drag restarts the preview, draws the outline,
 * optionally fills it and then mirrors it. The release passes its last changes to the stroke's
 * Finish as a callback. Filling finds the outline by reading stored pixels back, so the outline
 * must be drawn first and in the same colour.
 */
#include "tools/circle_tool.h"

#include <algorithm>
#include <cstdlib>

#include "raster/ellipse.h"
#include "tools/pixel_bytes.h"
#include "tools/tool_options.h"

namespace bw {

namespace {
constexpr Rgba kPreviewRed{1, 0, 0, 1};
}  // namespace

void ClearBoxCorners(PixelTexture& tex, Int2 from, Int2 to, Rgba backdrop) {
    // A box from (3,3) to (3,8) is a straight line; clearing its corners would erase the line's
    // ends.
    if (std::abs(to.x - from.x) < 1 || std::abs(to.y - from.y) < 1) return;
    tex.SetPixel(from.x, from.y, backdrop);
    tex.SetPixel(to.x, to.y, backdrop);
    tex.SetPixel(from.x, to.y, backdrop);
    tex.SetPixel(to.x, from.y, backdrop);
}

void FillBetweenOutline(PixelTexture& tex, Int2 from, Int2 to, Rgba color) {
    // The box may reach past the texture, and the bytes are read by raw index, so the scan range
    // is clamped.
    const int minX = std::max(std::min(from.x, to.x), 0);
    const int maxX = std::min(std::max(from.x, to.x), tex.width() - 1);
    const int minY = std::max(std::min(from.y, to.y), 0);
    const int maxY = std::min(std::max(from.y, to.y), tex.height() - 1);
    const uint32_t ink = pixel::Of(color);
    const uint8_t* bytes = tex.bytes().data();
    auto corner = [&](int x, int y) {
        // Compares with the unclamped box: with x running from -2 to 5, column 0 is a cut edge,
        // not a corner, and its ink counts.
        return (x == std::min(from.x, to.x) || x == std::max(from.x, to.x)) &&
               (y == std::min(from.y, to.y) || y == std::max(from.y, to.y));
    };
    auto inked = [&](int x, int y) {
        const size_t i =
            static_cast<size_t>(y) * static_cast<size_t>(tex.width()) + static_cast<size_t>(x);
        return !corner(x, y) && pixel::At(bytes, i) == ink;
    };
    for (int y = minY; y <= maxY; ++y) {
        int first = minX;
        while (first <= maxX && !inked(first, y))
            ++first;
        // Also taken when the box lies wholly beside the texture, where minX exceeds maxX.
        if (first > maxX) continue;
        int last = maxX;
        // Needs no bound, as it stops at first at the latest.
        while (!inked(last, y))
            --last;
        // Ink at 3 and 9 fills 4 to 8; a single inked pixel fills nothing.
        for (int x = first + 1; x < last; ++x)
            tex.SetPixel(x, y, color);
    }
}

void CircleTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    stroke.Begin(host, pos, false);
    color = host.CurrentColor();
    dragged = false;
}

void CircleTool::OnDrag(ToolHost& host, Int2 pos, Int2) {
    if (!stroke.Restart()) return;
    // Read again at each drag; the release reuses this value.
    color = host.CurrentColor();
    dragged = true;
    DrawEllipse(host, pos, false);
}

void CircleTool::DrawEllipse(ToolHost& host, Int2 to, bool releasing) {
    PixelTexture& preview = *stroke.preview;
    raster::GCircle(host.CurrentCanvas(), stroke.pos1, to, color);
    if (releasing) ClearBoxCorners(preview, stroke.pos1, to, stroke.empty[0]);
    if (OptionChoice(*this, option::kFilled) != 0) {
        FillBetweenOutline(preview, stroke.pos1, to, color);
        preview.Apply();
    }
    stroke.Mirror();
}

void CircleTool::OnRelease(ToolHost& host, Int2 pos) {
    stroke.Finish(host, [this, &host, pos] {
        if (dragged && (OptionChoice(*this, option::kFilled) != 0 || stroke.axes.on())) {
            // Drawn again from the box, so that the corners leave the ellipse before it is
            // filled and mirrored.
            stroke.Restart();
            DrawEllipse(host, pos, true);
            return;
        }
        // Neither the markers nor outline pixels in the box's corners are committed. The corners
        // go back to the backdrop, the dimmed one in erase mode, so the layer's corners stay.
        ClearBoxCorners(*stroke.preview, stroke.pos1, pos, stroke.empty[0]);
    });
}

void CircleTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    // A tool made without its aids has nothing to show.
    if (settings.empty()) return;
    tex.SetPixels(empty);
    const Int2 a{1, 1}, b{14, 14};
    raster::GCircle(raster::Canvas::Of(tex), a, b, kPreviewRed);
    ClearBoxCorners(tex, a, b, kTransparent);
    if (OptionChoice(*this, option::kFilled) != 0) FillBetweenOutline(tex, a, b, kPreviewRed);
    tex.Apply();
}

}  // namespace bw
