#include "tools/paste_tool.h"

#include <algorithm>
#include <cstring>

#include "raster/pixel_writes.h"
#include "tools/mirror_writes.h"

namespace bw {

void PasteTool::OnFirstTouch(ToolHost& host, Int2) {
    // The paste button is enabled by the first copy, so a buffer is there; without one there is
    // nothing to show, and the release only hides the preview.
    if (!host.PasteBuffer()) return;
    host.ShowPreview(true);
    preview = host.PreviewTexture();
    // Never erase mode: the backdrop is transparent.
    empty = raster::GetEmptyColors(preview->size(), kWhite);
    pasteTex = host.PasteBuffer();
    axes = host.Symmetry();
    // Under the finger as it is now, as every later drag shows it.
    ShowBuffer(host.TouchPixel());
    drawing = true;
}

void PasteTool::OnDrag(ToolHost&, Int2 pos, Int2) {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    ShowBuffer(pos);
}

void PasteTool::OnRelease(ToolHost& host, Int2) {
    host.SetPreviewTint(kWhite);
    if (!drawing) {
        host.ShowPreview(false);
        return;
    }
    // The backdrop is transparent, so only the buffer's other pixels reach the layer.
    host.GFinalize(false);
    drawing = false;
}

void PasteTool::ShowBuffer(Int2 at) {
    preview->SetPixels(empty);
    preview->Apply();

    // Buffer pixel (i, j) goes to (tx + i, ty + j), less the width (height) once where that
    // reaches past the right (top) edge. A buffer larger than the frame can still reach past it
    // after that; those pixels are dropped. Where two buffer pixels land on one place the later
    // one in column-major order wins, which is the one with the larger i and the larger j; rows
    // in ascending order, each copied left segment first, give the same result.
    const int w = preview->width();
    const int h = preview->height();
    const int bw = pasteTex->width();
    const int bh = pasteTex->height();
    const Int2 t = at;
    // Buffer columns that land without wrapping, and those that land after one wrap.
    const int plainFrom = std::max(0, -t.x);
    const int plainTo = std::clamp(w - t.x, 0, bw);
    const int wrapFrom = std::clamp(w - t.x, 0, bw);
    const int wrapTo = std::clamp(2 * w - t.x, 0, bw);

    scratch = preview->bytes();
    const uint8_t* src = pasteTex->bytes().data();
    for (int j = 0; j < bh; ++j) {
        int b = t.y + j;
        if (b >= h) b -= h;
        if (b < 0 || b >= h) continue;
        const uint8_t* from = src + static_cast<size_t>(j) * bw * 4;
        uint8_t* row = scratch.data() + static_cast<size_t>(b) * w * 4;
        if (plainTo > plainFrom)
            std::memcpy(row + static_cast<size_t>(t.x + plainFrom) * 4,
                        from + static_cast<size_t>(plainFrom) * 4,
                        static_cast<size_t>(plainTo - plainFrom) * 4);
        if (wrapTo > wrapFrom)
            std::memcpy(row + static_cast<size_t>(t.x + wrapFrom - w) * 4,
                        from + static_cast<size_t>(wrapFrom) * 4,
                        static_cast<size_t>(wrapTo - wrapFrom) * 4);
    }
    preview->SetBytes(scratch);
    // The backdrop is transparent: the buffer's other pixels are what gets mirrored.
    mirror::MirrorDrawn(*preview, 0, axes);
    preview->Apply();
}

}  // namespace bw
