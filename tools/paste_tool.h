#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/pixel_tool.h"

namespace bw {

// Shows the copy buffer under the finger and commits it on release, with its mirror images
// under symmetry.
class PasteTool : public PixelTool {
public:
    // Called when the stroke's first touch is confirmed: shows the copy buffer at once.
    void OnFirstTouch(ToolHost& host, Int2 pos) override;
    // Called when the stroke reaches another pixel: moves the copy buffer under the finger.
    void OnDrag(ToolHost& host, Int2 pos, Int2 lastPos) override;
    // Called when the stroke ends: commits the preview, or only hides it without a first touch.
    void OnRelease(ToolHost& host, Int2 pos) override;

private:
    // Resets the preview and writes the copy buffer with its bottom-left pixel at `at`.
    void ShowBuffer(Int2 at);

    std::vector<Rgba> empty;
    TexturePtr preview;
    TexturePtr pasteTex;
    bool drawing = false;
    // The axes the buffer is mirrored across, as they were at the first touch.
    SymmetryAxes axes;
    // The preview's bytes while the buffer is written into them, kept between drags.
    std::vector<uint8_t> scratch;
};

}  // namespace bw
