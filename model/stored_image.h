#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/image_layer.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// One frame of the work: a picture of fixed size with ten layer slots.
class StoredImage {
public:
    static constexpr int kLayerSlots = 10;

    // An empty frame: size (0, 0), all slots empty, not blank. Callers follow with InitializeBlank.
    StoredImage();
    // A deep copy of another frame's pixels: same size, slots and blank flag; every layer is
    // visible and starts without history.
    explicit StoredImage(const StoredImage& oldImage);
    // A one-layer frame holding a copy of a picture; never blank.
    explicit StoredImage(const PixelTexture& oldTex);
    StoredImage& operator=(const StoredImage&) = delete;

    // Gives the frame its size and a transparent layer in slot 0; slots 1 to 9 stay as they are.
    void InitializeBlank(Int2 size);

    std::array<LayerPtr, kLayerSlots> layers;
    Int2 size;
    bool blank = false;
    // How long the frame shows, in milliseconds; 0 until it joins a work, which gives it the
    // work's time for new frames.
    int32_t duration = 0;
};

using ImagePtr = std::shared_ptr<StoredImage>;

}  // namespace bw
