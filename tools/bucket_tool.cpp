#include "tools/bucket_tool.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/numeric.h"
#include "platform/pixel_texture.h"
#include "raster/canvas.h"
#include "tools/mirror_writes.h"
#include "tools/pixel_bytes.h"
#include "tools/symmetry.h"

namespace bw {
namespace {

constexpr Rgba kPreviewRed{1, 0, 0, 1};
constexpr Rgba kPreviewInk{0.1f, 0.1f, 0.12f, 1};

// Keeps the pixels of `mask` that the pattern covers.
void KeepCovered(PixelMask& mask, Dither dither) {
    if (dither == Dither::Off) return;
    const Int2 size = mask.size();
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x)
            if (!DitherCovers(dither, x, y)) mask.Clear(x, y);
}

// Adds the mirror images of every pixel of `mask`: where all writes are one colour, the images
// of what is written are the images of the mask.
void AddImages(PixelMask& mask, const SymmetryAxes& axes) {
    if (!axes.on()) return;
    PixelMask images = mask;
    mask.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x)
            for (Int2 q : ImagesOf(axes, {x, y}))
                images.Set(q.x, q.y);
    });
    mask = std::move(images);
}

}  // namespace

PixelMask PixelsOfColor(const PixelTexture& tex, uint32_t start, Dither dither) {
    PixelMask mask(tex.size());
    const uint8_t* bytes = tex.bytes().data();
    mask.SetWhere([bytes, start](size_t i) { return pixel::At(bytes, i) == start; });
    KeepCovered(mask, dither);
    return mask;
}

void BucketTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas canvas = host.LayerCanvas();
    PixelTexture& layer = canvas.texture();
    if (!layer.Contains(pos.x, pos.y)) return;
    const Rgba fillColor = host.CurrentColor();
    size_t at = static_cast<size_t>(pos.y) * static_cast<size_t>(layer.width()) +
                static_cast<size_t>(pos.x);
    const uint32_t start = pixel::At(layer.bytes().data(), at);
    // Painted pixels must never match the start colour again, or the fill would not end.
    if (ColorsMatchExactly(pixel::ColorOf(start), fillColor)) return;
    // A fill colour stored as the start's very bytes changes no pixel.
    const uint32_t fill = pixel::Of(fillColor);
    const bool aids = OptionChoice(*this, option::kDither) != 0 ||
                      OptionChoice(*this, option::kReplace) != 0 || host.Symmetry().on();
    if (fill != start) {
        if (aids)
            FillWithAids(host, layer, pos, start, fill);
        else
            FillSpans(layer, pos, start, fill);
    }
    layer.Apply();
}

void BucketTool::FillWithAids(ToolHost& host, PixelTexture& layer, Int2 pos, uint32_t start,
                              uint32_t fill) {
    const auto dither = static_cast<Dither>(OptionChoice(*this, option::kDither));
    const auto replace = static_cast<Replace>(OptionChoice(*this, option::kReplace));
    const SymmetryAxes axes = host.Symmetry();
    if (replace == Replace::AllFrames) {
        std::vector<const PixelTexture*> frames = host.FrameLayers();
        if (!frames.empty()) {
            std::vector<PixelMask> masks;
            for (const PixelTexture* tex : frames) {
                masks.push_back(tex ? PixelsOfColor(*tex, start, dither) : PixelMask());
                AddImages(masks.back(), axes);
            }
            // Without images every pixel of the masks holds the touched colour.
            host.FillMasked(std::move(masks), fill,
                            axes.on() ? std::nullopt : std::optional<uint32_t>(start));
            return;
        }
    }
    std::vector<uint8_t> before;
    if (axes.on()) before = layer.bytes();
    PixelMask mask = replace == Replace::Off ? MarkArea(layer, pos, start)
                                             : PixelsOfColor(layer, start, Dither::Off);
    KeepCovered(mask, dither);
    mask.ForEachRun([&](int32_t y, int32_t x0, int32_t x1) { layer.FillSpan(y, x0, x1, fill); });
    mirror::MirrorChanges(layer, before, axes);
}

void BucketTool::FillSpans(PixelTexture& layer, Int2 pos, uint32_t start, uint32_t fill) {
    // Every pixel of the 4-connected area of start-coloured pixels around pos takes the fill
    // colour, and nothing else changes: the same pixels as any flood fill. Painted pixels hold
    // the fill's bytes, which differ from the start's, so the search never comes back to them.
    const uint8_t* bytes = layer.bytes().data();
    spans.Walk(
        layer.size(), pos, false,
        [&](size_t row, int32_t x) {
            return pixel::At(bytes, row + static_cast<size_t>(x)) == start;
        },
        [&](int32_t y, int32_t x0, int32_t x1) { layer.FillSpan(y, x0, x1, fill); });
}

PixelMask BucketTool::MarkArea(const PixelTexture& layer, Int2 pos, uint32_t start) {
    // FillSpans' search, with a pixel already marked counting as painted.
    PixelMask mask(layer.size());
    const uint8_t* bytes = layer.bytes().data();
    const size_t width = static_cast<size_t>(layer.width());
    spans.Walk(
        layer.size(), pos, false,
        [&](size_t row, int32_t x) {
            return pixel::At(bytes, row + static_cast<size_t>(x)) == start &&
                   !mask.Test(x, static_cast<int32_t>(row / width));
        },
        [&](int32_t y, int32_t x0, int32_t x1) { mask.SetSpan(y, x0, x1); });
    return mask;
}

void BucketTool::UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) {
    // A tool made without its aids has nothing to show.
    if (settings.empty()) return;
    tex.SetPixels(empty);
    const auto dither = static_cast<Dither>(OptionChoice(*this, option::kDither));
    const bool replace = OptionChoice(*this, option::kReplace) != 0;
    // A ring with its inside filled; with replace, specks of the inside's colour outside the
    // ring are filled too.
    for (int32_t y = 0; y < tex.height(); ++y) {
        for (int32_t x = 0; x < tex.width(); ++x) {
            const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
            const int32_t d = dx * dx + dy * dy;
            const bool ring = d >= 100 && d < 150;
            const bool inside = d < 100;
            const bool speck = (x == 1 || x == 14) && (y == 1 || y == 14);
            if (ring) tex.SetPixel(x, y, kPreviewInk);
            if ((inside || (replace && speck)) && DitherCovers(dither, x, y))
                tex.SetPixel(x, y, kPreviewRed);
        }
    }
    tex.Apply();
}

}  // namespace bw
