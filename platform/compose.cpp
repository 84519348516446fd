/*
 * Flattens a stack of straight-alpha RGBA8 pictures into one. Two shortcuts come first: with
 * nothing shown the output is cleared, and a lone shown picture at full opacity is copied.
 * Otherwise the shown pictures are gathered and each pixel is blended up through them in floats.
 * The output must not overlap a picture, since the copy is a memcpy.
 */
#include "platform/compose.h"

#include <array>
#include <cstring>

#include "platform/pixel_texture.h"

namespace bw {

void ComposeOver(const ComposeLayer* layers, size_t count, size_t pixels, uint8_t* out) {
    // One picture at full opacity is itself.
    size_t shown = 0;
    const ComposeLayer* only = nullptr;
    for (size_t l = 0; l < count; ++l)
        if (layers[l].opacity > 0) ++shown, only = &layers[l];
    if (shown == 0) {
        std::memset(out, 0, pixels * 4);
        return;
    }
    // The copy also keeps colours under a zero alpha, which the blend below would turn into zeros.
    if (shown == 1 && only->opacity >= 100) {
        std::memcpy(out, only->rgba, pixels * 4);
        return;
    }
    // The same floats as PixelTexture::ToFloat and the opacity's share, looked up rather than
    // divided again for every pixel of every layer.
    static const std::array<float, 256> kFloat = [] {
        std::array<float, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = PixelTexture::ToFloat(static_cast<uint8_t>(v));
        return t;
    }();
    std::array<const uint8_t*, kMostLayers> rgba{};
    std::array<float, kMostLayers> share{};
    size_t used = 0;
    // Hidden pictures take no slot, so the limit counts shown ones and drops the topmost beyond
    // it.
    for (size_t l = 0; l < count && used < kMostLayers; ++l)
        if (layers[l].opacity > 0) {
            rgba[used] = layers[l].rgba;
            share[used++] = static_cast<float>(layers[l].opacity) / 100.0f;
        }
    for (size_t i = 0; i < pixels; ++i) {
        float r = 0, g = 0, b = 0, a = 0;
        for (size_t l = 0; l < used; ++l) {
            const uint8_t* p = rgba[l] + i * 4;
            const float sa = kFloat[p[3]] * share[l];
            if (sa <= 0.0f) continue;
            const float sr = kFloat[p[0]], sg = kFloat[p[1]], sb = kFloat[p[2]];
            if (a <= 0.0f) {
                r = sr, g = sg, b = sb, a = sa;
                continue;
            }
            // Opaque 10 under 200 at alpha 128: sa is 0.502 and below 0.498, so r is 100.4 + 5.0,
            // stored as 105.
            const float below = a * (1.0f - sa);
            const float oa = sa + below;
            r = (sr * sa + r * below) / oa;
            g = (sg * sa + g * below) / oa;
            b = (sb * sa + b * below) / oa;
            a = oa;
        }
        uint8_t* q = out + i * 4;
        q[0] = PixelTexture::ToByte(r);
        q[1] = PixelTexture::ToByte(g);
        q[2] = PixelTexture::ToByte(b);
        q[3] = PixelTexture::ToByte(a);
    }
}

}  // namespace bw
