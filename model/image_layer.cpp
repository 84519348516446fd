#include "model/image_layer.h"

namespace bw {

ImageLayer::ImageLayer(Int2 size_) : tex(MakeTexture(size_.x, size_.y)), size(size_) {}

void ImageLayer::SaveToStack() {
    prevTex.Push(tex->bytes());
    nextTex.Clear();
}

void ImageLayer::Undo() {
    if (prevTex.empty()) return;
    nextTex.Push(tex->bytes());
    tex->SetBytes(prevTex.Pop());
    tex->Apply();
}

void ImageLayer::Redo() {
    if (nextTex.empty()) return;
    prevTex.Push(tex->bytes());
    tex->SetBytes(nextTex.Pop());
    tex->Apply();
}

}  // namespace bw
