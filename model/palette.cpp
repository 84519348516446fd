/*
 * Lists the distinct colours of a picture or of the whole work in the order first met, and sets
 * the palette for its command. ColorsOfWork hands each layer, hidden ones too, to AddPicture,
 * which passes pixels to Add until a new colour no longer fits.
 */
#include "model/palette.h"

#include "model/document.h"
#include "platform/pixel_texture.h"

namespace bw::palette {

Rgba FromBytes(const uint8_t* rgba) {
    if (rgba[3] == 0) return kTransparent;
    return {PixelTexture::ToFloat(rgba[0]), PixelTexture::ToFloat(rgba[1]),
            PixelTexture::ToFloat(rgba[2]), PixelTexture::ToFloat(rgba[3])};
}

bool ColorsInOrder::Add(const uint8_t* rgba) {
    // Pixels with zero alpha share key 0 whatever their colour, matching FromBytes, so
    // transparency is listed once. Opaque red packs to 0xFF0000FF.
    const uint32_t key = rgba[3] == 0 ? 0u
                                      : uint32_t{rgba[0]} | uint32_t{rgba[1]} << 8 |
                                            uint32_t{rgba[2]} << 16 | uint32_t{rgba[3]} << 24;
    // Checked before the limit, so a colour already listed never marks a full list as cut.
    if (seen_.count(key)) return true;
    if (colors_.size() >= kMaxColors) {
        cut_ = true;
        return false;
    }
    seen_.insert(key);
    colors_.push_back(FromBytes(rgba));
    return true;
}

void ColorsInOrder::AddPicture(const uint8_t* bottomUpRgba, int32_t width, int32_t height) {
    if (!bottomUpRgba || width <= 0 || height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Rows are stored bottom up, so starting at the last one reads the picture from its top.
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = bottomUpRgba + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            // Once the list is full only whether more colours exist is left to learn.
            if (!Add(row + static_cast<size_t>(x) * 4)) return;
    }
}

ColorsInOrder ColorsOfWork(const Document& document) {
    ColorsInOrder found;
    for (const ImagePtr& frame : document.frames()) {
        for (const LayerPtr& layer : frame->layers) {
            if (!layer) continue;
            const Int2 size = layer->tex->size();
            found.AddPicture(layer->tex->bytes().data(), size.x, size.y);
            if (found.cut()) return found;
        }
    }
    return found;
}

}  // namespace bw::palette

namespace bw {

void SetPaletteCommand::Do(Document& document) {
    document.SetPalette(after_);
}

void SetPaletteCommand::Undo(Document& document) {
    document.SetPalette(before_);
}

}  // namespace bw
