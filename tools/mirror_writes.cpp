/*
 * Works in two passes: Collect lists the pixels that a test picks out, with their values, and
 * WriteImages then writes each value at the mirrored places. The two entry points differ only in
 * that test.
 */
#include "tools/mirror_writes.h"

#include "tools/pixel_bytes.h"

namespace bw::mirror {
namespace {

// The value is kept with the place because an image written earlier may have replaced the pixel at
// `at` by the time its turn comes.
struct Written {
    Int2 at;
    uint32_t value;
};

void WriteImages(PixelTexture& tex, const std::vector<Written>& written, const SymmetryAxes& axes) {
    for (const Written& w : written) {
        for (Int2 q : ImagesOf(axes, w.at)) {
            if (q == w.at || !tex.Contains(q.x, q.y)) continue;
            tex.FillSpan(q.y, q.x, q.x + 1, w.value);
        }
    }
}

template <typename Differs>
std::vector<Written> Collect(const PixelTexture& tex, Differs&& differs) {
    std::vector<Written> out;
    const uint8_t* bytes = tex.bytes().data();
    const int32_t w = tex.width(), h = tex.height();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            const uint32_t v = pixel::At(bytes, i);
            if (differs(i, v)) out.push_back({{x, y}, v});
        }
    }
    return out;
}

}  // namespace

void MirrorDrawn(PixelTexture& tex, uint32_t backdrop, const SymmetryAxes& axes) {
    if (!axes.on()) return;
    WriteImages(tex, Collect(tex, [backdrop](size_t, uint32_t v) { return v != backdrop; }), axes);
}

void MirrorChanges(PixelTexture& tex, const std::vector<uint8_t>& before,
                   const SymmetryAxes& axes) {
    // Both buffers are read with the same pixel index, so a snapshot of another length is refused
    // before the lookup could run past its end.
    if (!axes.on() || before.size() != tex.bytes().size()) return;
    const uint8_t* was = before.data();
    WriteImages(tex, Collect(tex, [was](size_t i, uint32_t v) { return v != pixel::At(was, i); }),
                axes);
}

}  // namespace bw::mirror
