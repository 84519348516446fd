/*
 * Flood-fills the tapped one-colour area and darkens its pixels that have another colour, or the
 * frame's end, below or to the right. OnFirstTouch takes two copies of the layer: Spread tests
 * colours in startPixels and writes shadow into pixels, which goes back in one piece once pending
 * is empty. Mirrored images follow last.
 */
#include "tools/shadow_tool.h"

#include "platform/numeric.h"
#include "raster/pixel_writes.h"
#include "tools/mirror_writes.h"

namespace bw {

void ShadowTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    const raster::Canvas layer = host.LayerCanvas();
    // With symmetry the images of what changed are written after it.
    const SymmetryAxes axes = host.Symmetry();
    std::vector<uint8_t> before;
    // Must be copied before SetPixels overwrites the layer, as MirrorChanges needs the earlier
    // bytes to tell what changed.
    if (axes.on()) before = layer.tex->bytes();
    pixels = raster::GetPixels(layer);
    startPixels = raster::GetPixels(layer);
    // IndexOf multiplies by width, so this has to be set before the first lookup below.
    width = layer.size.x;
    height = layer.size.y;
    // A fully clear pixel has no area to shade; leaving here means the layer is not written at
    // all.
    if (pixels[IndexOf(pos)].a == 0.0f) return;

    visited.assign(pixels.size(), 0);
    startColor = pixels[IndexOf(pos)];
    shadowColor = {0.75f * startColor.r, 0.75f * startColor.g, 0.75f * startColor.b, startColor.a};
    drawUp = false;
    drawDown = true;
    drawLeft = false;
    drawRight = true;

    pending.clear();
    pending.push_back(pos);
    while (!pending.empty()) {
        Int2 next = pending.back();
        pending.pop_back();
        Spread(next);
    }
    raster::SetPixels(layer, pixels);
    if (!axes.on()) return;
    mirror::MirrorChanges(*layer.tex, before, axes);
    layer.tex->Apply();
}

void ShadowTool::Spread(Int2 pos) {
    if (pos.x < 0 || pos.y < 0 || pos.x >= width || pos.y >= height) return;
    size_t index = IndexOf(pos);
    if (visited[index]) return;
    visited[index] = 1;
    // Pixels of another colour are marked visited too, but add no neighbours, which is what ends
    // the spread at the area's border.
    if (!ColorsMatchExactly(startPixels[index], startColor)) return;

    upColor = blank;
    downColor = blank;
    leftColor = blank;
    rightColor = blank;
    farUp = false;
    farDown = false;
    farLeft = false;
    farRight = false;
    // y grows upwards, so up is y + 1. Beyond the frame there is no colour to read, and the far
    // flag makes that side count as an edge.
    if (pos.y + 1 < height)
        upColor = startPixels[IndexOf({pos.x, pos.y + 1})];
    else
        farUp = true;
    if (pos.y - 1 >= 0)
        downColor = startPixels[IndexOf({pos.x, pos.y - 1})];
    else
        farDown = true;
    if (pos.x - 1 >= 0)
        leftColor = startPixels[IndexOf({pos.x - 1, pos.y})];
    else
        farLeft = true;
    if (pos.x + 1 < width)
        rightColor = startPixels[IndexOf({pos.x + 1, pos.y})];
    else
        farRight = true;

    if (drawUp && (farUp || !ColorsMatchExactly(upColor, startColor))) pixels[index] = shadowColor;
    // The shadow is assigned, not multiplied in, so a corner pixel with both a lower and a right
    // edge is no darker than the rest.
    if (drawDown && (farDown || !ColorsMatchExactly(downColor, startColor)))
        pixels[index] = shadowColor;
    if (drawLeft && (farLeft || !ColorsMatchExactly(leftColor, startColor)))
        pixels[index] = shadowColor;
    if (drawRight && (farRight || !ColorsMatchExactly(rightColor, startColor)))
        pixels[index] = shadowColor;

    // Positions beyond the frame or already handled would end at once; leaving them off keeps
    // the stack small and changes nothing, since visited is never cleared during a tap.
    if (!farRight && !visited[index + 1]) pending.push_back({pos.x + 1, pos.y});
    // The far flag is tested first because at x = 0 index - 1 would be the end of the row below,
    // or lie before the start of visited.
    if (!farLeft && !visited[index - 1]) pending.push_back({pos.x - 1, pos.y});
    if (!farDown && !visited[index - static_cast<size_t>(width)])
        pending.push_back({pos.x, pos.y - 1});
    if (!farUp && !visited[index + static_cast<size_t>(width)])
        pending.push_back({pos.x, pos.y + 1});
}

}  // namespace bw
