#include "tools/bucket_tool.h"

#include "platform/numeric.h"
#include "raster/pixel_writes.h"

namespace bw {

void BucketTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas layer = host.LayerCanvas();
    pixels = raster::GetPixels(layer);
    width = layer.size.x;
    height = layer.size.y;
    fillColor = host.CurrentColor();
    size_t at =
        static_cast<size_t>(pos.y) * static_cast<size_t>(width) + static_cast<size_t>(pos.x);
    // Painted pixels must never match the start colour again, or the fill would not end.
    if (ColorsMatchExactly(pixels[at], fillColor)) return;
    FillSpans(pos, pixels[at]);
    raster::SetPixels(layer, pixels);
}

void BucketTool::FillSpans(Int2 pos, Rgba startColor) {
    // Every pixel of the 4-connected area of exact start-colour pixels around pos takes the
    // fill colour, and nothing else changes: the same pixels as any flood fill.
    auto matches = [&](int32_t x, int32_t y) {
        return ColorsMatchExactly(
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)],
            startColor);
    };
    seeds.clear();
    // The tapped pixel's own span.
    int32_t x0 = pos.x, x1 = pos.x;
    while (x0 > 0 && matches(x0 - 1, pos.y))
        --x0;
    while (x1 + 1 < width && matches(x1 + 1, pos.y))
        ++x1;
    Rgba* row = &pixels[static_cast<size_t>(pos.y) * static_cast<size_t>(width)];
    for (int32_t x = x0; x <= x1; ++x)
        row[x] = fillColor;
    seeds.push_back({pos.y + 1, x0, x1});
    seeds.push_back({pos.y - 1, x0, x1});

    while (!seeds.empty()) {
        Seed s = seeds.back();
        seeds.pop_back();
        if (s.y < 0 || s.y >= height) continue;
        row = &pixels[static_cast<size_t>(s.y) * static_cast<size_t>(width)];
        int32_t x = s.x0;
        // A span may start left of the one above or below it.
        if (ColorsMatchExactly(row[x], startColor)) {
            while (x > 0 && ColorsMatchExactly(row[x - 1], startColor))
                --x;
        }
        while (x <= s.x1) {
            if (!ColorsMatchExactly(row[x], startColor)) {
                ++x;
                continue;
            }
            int32_t start = x;
            while (x < width && ColorsMatchExactly(row[x], startColor)) {
                row[x] = fillColor;
                ++x;
            }
            int32_t end = x - 1;
            seeds.push_back({s.y + 1, start, end});
            seeds.push_back({s.y - 1, start, end});
        }
    }
}

}  // namespace bw
