#pragma once

#include <cstdint>
#include <vector>

#include "model/pixel_block.h"
#include "model/stored_image.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

class PixelEditor;

// Shows the selection on the canvas: its outline marching along the pixels' edges, and floating
// pixels over the layer they float over, as a commit would leave them (the layer itself keeps
// its pixels until then). Follows what the editor shows and selects.
class SelectionOverlay {
public:
    // The outline's texture has this many texels on a side of the frame at most (and at least
    // two a pixel), so that its lines are thin on any frame.
    static constexpr int32_t kOutlineTexels = 512;
    // The outline steps on this often, in seconds.
    static constexpr double kMarchSeconds = 0.2;

    explicit SelectionOverlay(PixelEditor& editor) : editor_(editor) {}

    // Shows the selection of the frame shown as it is now.
    void Refresh();
    // Shows the outline of an area being selected in place of the selection; an empty mask ends
    // that.
    void ShowDraft(const std::vector<uint8_t>& mask);
    // When the outline next steps on, while one shows.
    double NextStepDue() const;
    void Step(double now);

    // Texels of the outline's texture per frame pixel.
    int32_t scale() const { return scale_; }
    const TexturePtr& outline() const { return outline_; }

private:
    void DrawOutline(const PixelBlock* mask);
    void Paint();
    void ShowFloating();
    void Restore();

    PixelEditor& editor_;
    TexturePtr outline_;
    int32_t scale_ = 1;
    Int2 frameSize_;
    // The outline's texels, by index into the texture, and how far it has marched.
    std::vector<uint32_t> edges_;
    int32_t phase_ = 0;
    double nextStep_ = 0;
    bool showing_ = false;
    std::vector<uint8_t> draft_;
    // The floating pixels composed over their layer, and the layer view that shows them: the
    // layer's own, or the first, where the frame's layers show composed (composedFrame_), from
    // a frame like the one shown with that layer in its place.
    TexturePtr composed_;
    TexturePtr picture_;
    StoredImage shadow_;
    int32_t swappedSlot_ = -1;
    bool composedFrame_ = false;
    std::vector<uint8_t> scratch_;
};

}  // namespace bw
