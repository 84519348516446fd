#include "platform/pixel_texture.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/numeric.h"

namespace bw {
namespace {
std::atomic<uint64_t> nextTextureId{1};

size_t ByteCount(int32_t width, int32_t height) {
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
}
}  // namespace

PixelTexture::PixelTexture(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(ByteCount(width, height), 0),
      applied_(bytes_),
      id_(nextTextureId++) {}

uint8_t PixelTexture::ToByte(float channel) {
    // NaN fails both comparisons and lands on 0.
    float clamped = channel >= 1.0f ? 1.0f : (channel > 0.0f ? channel : 0.0f);
    return static_cast<uint8_t>(RoundHalfToEven(clamped * 255.0f));
}

Rgba PixelTexture::GetPixel(int32_t x, int32_t y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

void PixelTexture::SetPixel(int32_t x, int32_t y, const Rgba& color) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

std::vector<Rgba> PixelTexture::GetPixels() const {
    std::vector<Rgba> out(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &bytes_[i * 4];
        out[i] = {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
    }
    return out;
}

void PixelTexture::SetPixels(const std::vector<Rgba>& pixels) {
    size_t count = std::min(pixels.size(), static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &bytes_[i * 4];
        p[0] = ToByte(pixels[i].r);
        p[1] = ToByte(pixels[i].g);
        p[2] = ToByte(pixels[i].b);
        p[3] = ToByte(pixels[i].a);
    }
}

void PixelTexture::SetBytes(const std::vector<uint8_t>& bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), bytes_.size()), bytes_.begin());
}

void PixelTexture::Apply() {
    applied_ = bytes_;
    ++appliedVersion_;
}

}  // namespace bw
