#include "model/image_layer.h"

namespace bw {

ImageLayer::ImageLayer(Int2 size_) : tex(MakeTexture(size_.x, size_.y)), size(size_) {}

void ImageLayer::SaveToStack() {
    prevTex.Push(tex->bytes());
}

void ImageLayer::Undo() {
    if (prevTex.empty()) return;
    tex->SetBytes(prevTex.Pop());
    tex->Apply();
}

}  // namespace bw
