#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/ellipse.h"

#include "platform/numeric.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"

namespace bw::raster {

namespace {
constexpr Rgba kCircleMarker{0, 1, 0, 0.5f};
constexpr Rgba kEllipseMarker{1, 0, 0, 0.5f};
}  // namespace

void GCircle(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color) {
    PixelTexture& tex = canvas.texture();
    float rx = static_cast<float>(std::abs(pos2.x - pos1.x) + 1) * 0.5f;
    float ry = static_cast<float>(std::abs(pos2.y - pos1.y) + 1) * 0.5f;
    Int2 minPos{std::min(pos1.x, pos2.x), std::min(pos1.y, pos2.y)};
    Int2 maxPos{std::max(pos1.x, pos2.x), std::max(pos1.y, pos2.y)};
    const Mirror mirror{minPos, maxPos};

    if (ry >= 2 && rx >= 2) {
        Rgba marker = rx == ry ? kCircleMarker : kEllipseMarker;
        tex.SetPixel(pos1.x, pos1.y, marker);
        tex.SetPixel(pos2.x, pos2.y, marker);
        tex.SetPixel(pos1.x, pos2.y, marker);
        tex.SetPixel(pos2.x, pos1.y, marker);
    }

    float cx = static_cast<float>(pos2.x + pos1.x) * 0.5f;
    float cy = static_cast<float>(pos2.y + pos1.y) * 0.5f;
    int lastLeftColumn = FloorToInt(cx);

    // The upper-left quarter only; circle mode mirrors every point into the other three.
    Int2 prev{minPos.x, TruncToInt(cy)};
    for (int x = minPos.x; lastLeftColumn >= x; ++x) {
        int d = FloorToInt(static_cast<float>(x) - cx);
        float h = CalculateCircleY(static_cast<float>(d), rx, ry);
        Int2 point{x, FloorToInt(cy + h)};
        WalkRoundedLine(canvas, prev, point, color, mirror);
        prev = point;
    }

    if (rx == ry) {
        // The same quarter parametrised by row fills the steep part of a circle.
        prev = {TruncToInt(cx), maxPos.y};
        for (int x = minPos.x; lastLeftColumn >= x; ++x) {
            int t = CeilToInt(static_cast<float>(x) - cx);
            float h = CalculateCircleY(static_cast<float>(t), rx, ry);
            Int2 point{CeilToInt(cx - h), FloorToInt(cy - static_cast<float>(t))};
            WalkRoundedLine(canvas, prev, point, color, mirror);
            prev = point;
        }
        if (rx >= 2) Symmetrize(canvas, minPos, maxPos, CeilToInt(rx), color);
    }

    tex.Apply();
}

float CalculateCircleY(float x, float a, float b) {
    float xx = x * x;
    float aa = a * a;
    float q = xx / aa;
    float bb = b * b;
    float one = 1.0f - q;
    float prod = bb * one;
    return std::sqrt(prod);
}

void Symmetrize(Canvas canvas, Int2 minPos, Int2 maxPos, int a, Rgba color) {
    if (a < 0) return;
    // Drawn means "differs from the backdrop". Outside erase mode the backdrop has alpha 0, so
    // this is alpha >= 0.01; in erase mode the cut-out is thinned instead of the dimmed backdrop,
    // which would otherwise be cleared over the whole corner region and erased from the layer.
    Rgba backdrop = PreviewBackdrop(color);
    const PixelTexture& tex = canvas.texture();
    const Mirror mirror{minPos, maxPos};
    const std::vector<uint8_t>& bytes = tex.bytes();
    auto drawn = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= tex.width() || y >= tex.height()) return false;
        // The alpha that GetPixel would read, without converting the other channels.
        size_t index = (static_cast<size_t>(y) * static_cast<size_t>(tex.width()) + x) * 4 + 3;
        return std::fabs(PixelTexture::ToFloat(bytes[index]) - backdrop.a) >= 0.01f;
    };
    // (c - k, c - i) mirrors (i, k) across the diagonal through the box's top-left corner.
    int c = minPos.x + maxPos.y;
    int height = tex.height();

    // Outer corners of steps whose mirror across the diagonal is missing.
    for (int i = minPos.x; i <= minPos.x + a; ++i) {
        for (int k = maxPos.y - a; k <= maxPos.y; ++k) {
            if (drawn(i, k) && drawn(i + 1, k) && drawn(i, k - 1) && !drawn(c - k, c - i))
                SetCirclePixel(canvas, i, k, mirror, backdrop);
        }
    }
    // Inner corners of steps.
    for (int i = minPos.x; i <= minPos.x + a; ++i) {
        for (int k = maxPos.y - a; k <= maxPos.y; ++k) {
            if (i >= 1 && drawn(i, k) && k <= height - 2 && drawn(i - 1, k) && drawn(i, k + 1))
                SetCirclePixel(canvas, i, k, mirror, backdrop);
        }
    }
}

}  // namespace bw::raster
