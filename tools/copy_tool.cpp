#include "tools/copy_tool.h"

#include <algorithm>
#include <cstring>

#include "raster/pixel_writes.h"

namespace bw {
namespace {

struct Selected {
    int minX, minY, maxX, maxY;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

// The selection between the two corners, held inside a texture of `size`. The corners are
// inside the frame during a stroke; only a stroke whose first touch is confirmed after the frame
// changed (a quick tap, then the frame arrows) can leave one outside the frame now shown.
Selected Selection(Int2 a, Int2 b, Int2 size) {
    auto clampX = [&](int v) { return std::clamp(v, 0, std::max(size.x - 1, 0)); };
    auto clampY = [&](int v) { return std::clamp(v, 0, std::max(size.y - 1, 0)); };
    return {clampX(std::min(a.x, b.x)), clampY(std::min(a.y, b.y)), clampX(std::max(a.x, b.x)),
            clampY(std::max(a.y, b.y))};
}

}  // namespace

void CopyTool::OnFirstTouch(ToolHost& host, Int2 pos) {
    pos1 = pos;
    host.ShowPreview(true);
    preview = host.PreviewTexture();
    // Dimmed whatever the current colour: the selection is cut out of a darkened canvas.
    empty = raster::GetEmptyColors(preview->size(), kTransparent);
    preview->SetPixels(empty);
    preview->Apply();
    drawing = true;
}

void CopyTool::OnDrag(ToolHost&, Int2 pos, Int2) {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    preview->SetPixels(empty);
    preview->Apply();
    if (preview->width() == 0 || preview->height() == 0) return;

    // The selection goes back to transparent row by row on the bytes, the same as a
    // transparent write of each pixel, and the corners are written over it.
    Selected r = Selection(pos1, pos, preview->size());
    std::vector<uint8_t> bytes = preview->bytes();
    size_t stride = static_cast<size_t>(preview->width()) * 4;
    for (int y = r.minY; y <= r.maxY; ++y) {
        uint8_t* row = bytes.data() + static_cast<size_t>(y) * stride;
        std::memset(row + static_cast<size_t>(r.minX) * 4, 0, static_cast<size_t>(r.width()) * 4);
    }
    preview->SetBytes(bytes);
    preview->SetPixel(r.minX, r.minY, kCornerColor);
    preview->SetPixel(r.maxX, r.maxY, kCornerColor);
    preview->SetPixel(r.minX, r.maxY, kCornerColor);
    preview->SetPixel(r.maxX, r.minY, kCornerColor);
    preview->Apply();
}

void CopyTool::OnRelease(ToolHost& host, Int2 pos) {
    // Nothing of the preview is committed; from here the current canvas is the layer itself.
    host.ShowPreview(false);
    if (!drawing) return;

    PixelTexture& layer = host.CurrentCanvas().texture();
    if (layer.width() > 0 && layer.height() > 0) {
        Selected r = Selection(pos1, pos, layer.size());
        // Stored bytes read back and written again are the same bytes, so the rows are copied
        // as they are.
        std::vector<uint8_t> bytes(static_cast<size_t>(r.width()) * r.height() * 4);
        size_t from = static_cast<size_t>(layer.width()) * 4;
        size_t to = static_cast<size_t>(r.width()) * 4;
        for (int j = 0; j < r.height(); ++j) {
            const uint8_t* src = layer.bytes().data() + static_cast<size_t>(r.minY + j) * from +
                                 static_cast<size_t>(r.minX) * 4;
            std::memcpy(bytes.data() + static_cast<size_t>(j) * to, src, to);
        }
        TexturePtr copy = MakeTexture(r.width(), r.height());
        copy->SetBytes(bytes);
        copy->Apply();
        host.EnablePaste(copy);
    }
    drawing = false;
}

}  // namespace bw
