/*
 * Turns 16 × 16 character art into textures: IconTexture takes the rows from IconArt and each
 * character's colour from IconColor, then keeps the finished texture in a static cache.
 */
#include "app/icons.h"

#include <array>
#include <cstring>

namespace bw {
namespace {

// Placeholder art: a framed square, until the icon set is drawn.
const char* const kPlaceholder[16] = {
    "................", ".##############.", ".#............#.", ".#............#.",
    ".#............#.", ".#............#.", ".#............#.", ".#............#.",
    ".#............#.", ".#............#.", ".#............#.", ".#............#.",
    ".#............#.", ".#............#.", ".##############.", "................",
};

}  // namespace

const char* const* IconArt(Icon) { return kPlaceholder; }

Rgba IconColor(char c) {
    switch (c) {
        case '#': return {0.93f, 0.94f, 0.96f, 1};
        default: return kTransparent;
    }
}

TexturePtr IconTexture(Icon icon) {
    static std::array<TexturePtr, static_cast<size_t>(Icon::Count)> cache;
    // A reference into the cache, so assigning t below fills the icon's slot. Icon::Count would
    // index past the end.
    TexturePtr& t = cache[static_cast<size_t>(icon)];
    if (t) return t;
    const char* const* art = IconArt(icon);
    t = MakeTexture(16, 16);
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x) {
            // A row shorter than 16 characters is padded with transparent pixels.
            char c = x < static_cast<int>(std::strlen(art[row])) ? art[row][x] : '.';
            t->SetPixel(x, 15 - row, IconColor(c));
        }
    t->Apply();
    return t;
}

}  // namespace bw
