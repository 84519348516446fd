/*
 * Builds frames by deep copy, from a single picture, or as a blank. Pixels are written into new
 * layers first and applied once at the end, so no texture is shared with the source.
 */
#include "model/stored_image.h"

#include <vector>

namespace bw {

StoredImage::StoredImage() = default;

StoredImage::StoredImage(const StoredImage& oldImage) : size(oldImage.size) {
    for (int k = 0; k < kLayerSlots; ++k) {
        const ImageLayer* old = oldImage.layers[k].get();
        // An empty slot stays empty, and the other layers keep their slot numbers.
        if (!old) continue;
        auto layer = std::make_shared<ImageLayer>(size);
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y)
                layer->tex->SetPixel(x, y, old->tex->GetPixel(x, y));
        layer->tex->Apply();
        layers[k] = std::move(layer);
    }
    blank = oldImage.blank;
    duration = oldImage.duration;
}

StoredImage::StoredImage(const PixelTexture& oldTex) : size(oldTex.size()) {
    auto layer = std::make_shared<ImageLayer>(size);
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            layer->tex->SetPixel(x, y, oldTex.GetPixel(x, y));
    layer->tex->Apply();
    layers[0] = std::move(layer);
    blank = false;
}

void StoredImage::InitializeBlank(Int2 newSize) {
    // A new layer replaces the old one instead of being resized, so whoever still holds the old
    // layer keeps its pixels.
    layers[0] = std::make_shared<ImageLayer>(newSize);
    size = newSize;
    ImageLayer& layer = *layers[0];
    std::vector<Rgba> pixels = layer.tex->GetPixels();
    for (Rgba& p : pixels)
        p = kTransparent;
    layer.tex->SetPixels(pixels);
    layer.tex->Apply();
    blank = true;
}

}  // namespace bw
