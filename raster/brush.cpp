/*
 * Draws square-brush strokes by running a line walk and stamping a clipped square at each pixel it
 * visits. Stamping only writes pixels, so each stroke applies the texture once after its last
 * stamp, however many squares overlap. A radius of zero or less hands the whole stroke to the
 * one-pixel function and returns.
 */
#include "raster/brush.h"

#include <algorithm>

#include "raster/line_walks.h"
#include "raster/lines.h"
#include "raster/pixel_writes.h"

namespace bw::raster {

void StampSquare(Canvas canvas, Int2 center, int radius, Rgba color) {
    if (radius < 0) return;
    // Widened so a far-off centre or a huge radius cannot overflow; the box is then cut to the
    // frame, which also bounds the work.
    auto lo = [radius](int c) {
        return static_cast<int>(std::max<long long>(0LL, 0LL + c - radius));
    };
    auto hi = [radius](int c, int size) {
        return static_cast<int>(std::min<long long>(size - 1LL, 0LL + c + radius));
    };
    // With centre 1, radius 2 and width 8 the columns are 0 to 3. A square wholly outside gives an
    // empty range, as centre 20 gives 18 to 7, so nothing is written.
    int x0 = lo(center.x), x1 = hi(center.x, canvas.size.x);
    int y0 = lo(center.y), y1 = hi(center.y, canvas.size.y);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            canvas.tex->SetPixel(x, y, color);
}

void GPixelBrush(Canvas canvas, Int2 pos, int radius, Rgba color) {
    if (radius <= 0) {
        GPixel(canvas, pos, color);
        return;
    }
    StampSquare(canvas, pos, radius, color);
    canvas.tex->Apply();
}

void GLineOldBrush(Canvas canvas, Int2 pos1, Int2 pos2, int radius, Rgba color) {
    if (radius <= 0) {
        GLineOld(canvas, pos1, pos2, color);
        return;
    }
    WalkTruncated(pos1, pos2, [&](int x, int y) { StampSquare(canvas, {x, y}, radius, color); });
    canvas.tex->Apply();
}

void GLineBrush(Canvas canvas, Int2 pos1, Int2 pos2, int radius, Rgba color) {
    if (radius <= 0) {
        GLine(canvas, pos1, pos2, color);
        return;
    }
    WalkRounded(pos1, pos2, [&](int x, int y) { StampSquare(canvas, {x, y}, radius, color); });
    canvas.tex->Apply();
}

}  // namespace bw::raster
