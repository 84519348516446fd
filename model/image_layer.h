#pragma once

#include <memory>

#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// One layer of a frame: its pixels. What undo needs of it is kept by the history.
class ImageLayer {
public:
    // A layer of the given size; its pixels are left for the caller to fill.
    explicit ImageLayer(Int2 size);
    // A layer showing pixels already made.
    explicit ImageLayer(TexturePtr pixels);

    TexturePtr tex;
    bool visible = true;
    Int2 size;
};

// Shared by the frame that holds the layer and by the history's steps that change it, so that a
// step taken back later still finds the layer it was made on.
using LayerPtr = std::shared_ptr<ImageLayer>;

}  // namespace bw
