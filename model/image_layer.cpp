/*
 * Builds a layer from a size, or around a texture that must not be null.
 */
#include "model/image_layer.h"

namespace bw {

ImageLayer::ImageLayer(Int2 size_) : tex(MakeTexture(size_.x, size_.y)), size(size_) {}

// `tex` is declared before `size`, so it is set by the time its size is read.
ImageLayer::ImageLayer(TexturePtr pixels) : tex(std::move(pixels)), size(tex->size()) {}

}  // namespace bw
