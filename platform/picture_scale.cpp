/*
 * Shrinks a picture by point sampling. The target size is compared with the source's: if they
 * match, the same texture goes back, otherwise a new one is filled and applied.
 */
#include "platform/picture_scale.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace bw {

Int2 FittedSize(Int2 size, int32_t maxSide) {
    if (size.x <= 0 || size.y <= 0 || maxSide <= 0) return {0, 0};
    if (size.x <= maxSide && size.y <= maxSide) return size;
    // Whole numbers only, so every build gets the same size.
    int64_t longer = std::max(size.x, size.y);
    auto side = [&](int32_t s) {
        // Adding half the divisor rounds halves up: 128 of 256 into 105 gives (13440 + 128) / 256
        // = 53.
        return static_cast<int32_t>(
            std::max<int64_t>(1, (s * int64_t{maxSide} + longer / 2) / longer));
    };
    return {side(size.x), side(size.y)};
}

TexturePtr ScaledToFit(TexturePtr picture, int32_t maxSide) {
    if (!picture) return nullptr;
    Int2 from = picture->size();
    Int2 to = FittedSize(from, maxSide);
    // Tested before the empty check, so a 0 × 0 picture comes back as itself, not as null.
    if (to == from) return picture;
    if (to.x <= 0 || to.y <= 0) return nullptr;
    TexturePtr out;
    try {
        out = MakeTexture(to.x, to.y);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const uint8_t* src = picture->bytes().data();
    uint8_t* dst = out->mutableBytes();
    for (int32_t y = 0; y < to.y; ++y) {
        // The centre of new row y, (y + ½) · from ÷ to, floored, in whole numbers.
        int64_t sy = (int64_t{2} * y + 1) * from.y / (int64_t{2} * to.y);
        for (int32_t x = 0; x < to.x; ++x) {
            // Stays below from.x because 2x + 1 < 2 · to.x: from 256 to 64, the last column reads
            // 127 · 256 / 128 = 254.
            int64_t sx = (int64_t{2} * x + 1) * from.x / (int64_t{2} * to.x);
            std::memcpy(dst + (static_cast<size_t>(y) * to.x + x) * 4,
                        src + (static_cast<size_t>(sy) * from.x + static_cast<size_t>(sx)) * 4, 4);
        }
    }
    out->Apply();
    return out;
}

}  // namespace bw
