#pragma once

#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Selects a rectangle and copies it into the copy buffer.
class CopyTool : public PixelTool {
public:
    // The marks on the selection's four corners.
    static constexpr Rgba kCornerColor{0, 1, 0, 0.5f};

    // Called when the stroke's first touch is confirmed: fixes one corner and dims the canvas.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: shows the selection undimmed.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: hides the preview and, after a first touch, copies the
    // selection and switches to the paste tool.
    void OnRelease(ToolHost& host, Int2 pos) override;

private:
    Int2 pos1;
    std::vector<Rgba> empty;
    TexturePtr preview;
    bool drawing = false;
};

}  // namespace bw
