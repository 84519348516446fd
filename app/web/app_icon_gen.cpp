// Writes the web app's icons for its manifest: the pencil of the app's own icon art on a tool
// button's tile, over the theme's background, in whole pixels as the app draws its icons. The
// tile keeps inside the middle four fifths, which launchers that cut icons to a shape show.
// Run at build time with the host's libpng.
//
// Usage: app_icon_gen SIZE OUTPUT.png [SIZE OUTPUT.png ...]
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/icons.h"
#include "app/theme.h"

namespace {

struct Rgb8 {
    unsigned char r, g, b, a;
};

Rgb8 ToBytes(bw::Rgba c) {
    auto byte = [](float v) {
        return static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Whether a pixel centre lies inside a square of side `side` at `origin` with rounded corners.
bool InRoundedSquare(int x, int y, int origin, int side, int radius) {
    const double px = x + 0.5 - origin, py = y + 0.5 - origin;
    if (px < 0 || py < 0 || px >= side || py >= side) return false;
    const double cx = std::fmin(std::fmax(px, radius), side - radius);
    const double cy = std::fmin(std::fmax(py, radius), side - radius);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= double(radius) * radius;
}

bool WriteIcon(int size, const char* path) {
    const Rgb8 background = ToBytes(bw::theme::kBackground);
    const Rgb8 tile = ToBytes(bw::theme::kButton);
    const char* const* art = bw::IconArt(bw::Icon::Pencil);
    // The art's 16 cells at a whole number of pixels each, on a tile a little larger.
    const int cell = size * 5 / 8 / 16;
    const int artSide = cell * 16;
    const int artOrigin = (size - artSide) / 2;
    const int tileSide = artSide + 2 * cell;
    const int tileOrigin = (size - tileSide) / 2;

    std::vector<Rgb8> pixels(static_cast<size_t>(size) * size, background);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb8& p = pixels[static_cast<size_t>(y) * size + x];
            if (InRoundedSquare(x, y, tileOrigin, tileSide, 2 * cell)) p = tile;
            const int col = (x - artOrigin) / cell, row = (y - artOrigin) / cell;
            if (x < artOrigin || y < artOrigin || col >= 16 || row >= 16) continue;
            const char c = static_cast<size_t>(col) < std::strlen(art[row]) ? art[row][col] : '.';
            const bw::Rgba colour = bw::IconColor(c);
            if (colour.a > 0) p = ToBytes(colour);
        }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "app_icon_gen: cannot write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png [SIZE OUTPUT.png ...]\n", argv[0]);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const int size = std::atoi(argv[i]);
        if (size < 48 || size > 1024) {
            std::fprintf(stderr, "app_icon_gen: bad size %s\n", argv[i]);
            return 2;
        }
        if (!WriteIcon(size, argv[i + 1])) return 1;
    }
    return 0;
}
