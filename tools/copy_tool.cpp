#include "tools/copy_tool.h"

#include <algorithm>
#include <cstring>

#include "editor/pixel_editor.h"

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

void CopyTool::OnFirstTouch(Int2 pos) {
    PixelEditor& editor = *PixelEditor::instance;
    pos1 = pos;
    editor.previewLayer->SetActive(true);
    // Dimmed whatever the current colour: the selection is cut out of a darkened canvas.
    empty = editor.GetEmptyColors(kTransparent);
    preview = editor.previewLayer->texture;
    preview->SetPixels(empty);
    preview->Apply();
    drawing = true;
}

void CopyTool::OnDrag() {
    // A drag this tool did not start (the dropper hands a stroke over) has no preview to draw.
    if (!drawing) return;
    PixelEditor& editor = *PixelEditor::instance;
    preview->SetPixels(empty);
    preview->Apply();
    if (preview->width() == 0 || preview->height() == 0) return;

    // The selection goes back to transparent row by row on the bytes, the same as a
    // transparent write of each pixel, and the corners are written over it.
    Selected r = Selection(pos1, editor.touchPosG, preview->size());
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

void CopyTool::OnRelease() {
    PixelEditor& editor = *PixelEditor::instance;
    // Nothing of the preview is committed; from here CurrentTex is the layer itself.
    editor.previewLayer->SetActive(false);
    if (!drawing) return;

    PixelTexture& layer = editor.CurrentTex();
    if (layer.width() > 0 && layer.height() > 0) {
        Selected r = Selection(pos1, editor.touchPosG, layer.size());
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
        editor.pasteTex = copy;

        if (kPasteToolIndex < static_cast<int>(editor.toolButtons.size()) &&
            editor.toolButtons[kPasteToolIndex])
            editor.toolButtons[kPasteToolIndex]->interactable = true;
        if (kPasteToolIndex < static_cast<int>(editor.tools.size()))
            editor.SetTool(kPasteToolIndex);
    }
    drawing = false;
}

}  // namespace bw
