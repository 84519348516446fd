#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/pixel_texture.h"
#include "platform/types.h"

// Pixels as their four stored bytes in memory order (R, G, B, A) read as one 32-bit value: two
// stored colours are equal exactly when these values are, and PixelTexture::FillSpan writes them.
namespace bw::pixel {

// The bytes a colour is stored as.
inline uint32_t Of(const Rgba& c) {
    uint8_t b[4] = {PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b),
                    PixelTexture::ToByte(c.a)};
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

inline Rgba ColorOf(uint32_t pixel) {
    uint8_t b[4];
    std::memcpy(b, &pixel, 4);
    return {PixelTexture::ToFloat(b[0]), PixelTexture::ToFloat(b[1]), PixelTexture::ToFloat(b[2]),
            PixelTexture::ToFloat(b[3])};
}

inline uint8_t AlphaOf(uint32_t pixel) {
    uint8_t b[4];
    std::memcpy(b, &pixel, 4);
    return b[3];
}

// Pixel `index` of RGBA8 bytes.
inline uint32_t At(const uint8_t* bytes, size_t index) {
    uint32_t v;
    std::memcpy(&v, bytes + index * 4, 4);
    return v;
}

}  // namespace bw::pixel
