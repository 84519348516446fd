#include "tools/bucket_tool.h"

#include <cstring>

#include "platform/numeric.h"
#include "platform/pixel_texture.h"
#include "raster/canvas.h"

namespace bw {
namespace {

uint32_t PixelAt(const uint8_t* bytes, size_t index) {
    uint32_t v;
    std::memcpy(&v, bytes + index * 4, 4);
    return v;
}

Rgba ColorOf(uint32_t pixel) {
    uint8_t b[4];
    std::memcpy(b, &pixel, 4);
    return {PixelTexture::ToFloat(b[0]), PixelTexture::ToFloat(b[1]), PixelTexture::ToFloat(b[2]),
            PixelTexture::ToFloat(b[3])};
}

// The bytes a colour is stored as.
uint32_t PixelOf(const Rgba& c) {
    uint8_t b[4] = {PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b),
                    PixelTexture::ToByte(c.a)};
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

}  // namespace

void BucketTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas canvas = host.LayerCanvas();
    PixelTexture& layer = canvas.texture();
    if (!layer.Contains(pos.x, pos.y)) return;
    const Rgba fillColor = host.CurrentColor();
    size_t at = static_cast<size_t>(pos.y) * static_cast<size_t>(layer.width()) +
                static_cast<size_t>(pos.x);
    const uint32_t start = PixelAt(layer.bytes().data(), at);
    // Painted pixels must never match the start colour again, or the fill would not end.
    if (ColorsMatchExactly(ColorOf(start), fillColor)) return;
    // A fill colour stored as the start's very bytes changes no pixel.
    const uint32_t fill = PixelOf(fillColor);
    if (fill != start) FillSpans(layer, pos, start, fill);
    layer.Apply();
}

void BucketTool::FillSpans(PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill) {
    // Every pixel of the 4-connected area of start-coloured pixels around pos takes the fill
    // colour, and nothing else changes: the same pixels as any flood fill. Painted pixels hold
    // the fill's bytes, which differ from the start's, so the search never comes back to them.
    const uint8_t* bytes = layer.bytes().data();
    spans.Walk(
        layer.size(), pos, false,
        [&](size_t row, int32_t x) {
            return PixelAt(bytes, row + static_cast<size_t>(x)) == start;
        },
        [&](int32_t y, int32_t x0, int32_t x1) { layer.FillSpan(y, x0, x1, fill); });
}

}  // namespace bw
