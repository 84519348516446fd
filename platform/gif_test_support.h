/*
 * Loads the whole file into giflib's structures first, then replays the saved frames in order on
 * one RGBA canvas. Each frame's result is a copy of that canvas, so what an earlier frame painted
 * stays visible under later ones until something covers or clears it. The decoder gets its input
 * through a small cursor over the caller's bytes, so no temporary file is needed.
 */
#pragma once

// Reads a GIF back with giflib's decoder for tests: the screen, the loop, each frame's timing and
// pixels as a viewer shows them (RGBA8, top row first), and the colour table.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bw::testing {

struct ReadGifFrame {
    // This and the next two stay -1 when the frame has no graphics control block. Palette indexes
    // are never negative, so a transparent index of -1 hides no pixel.
    int delayHundredths = -1;
    int disposal = -1;
    int transparent = -1;
    int left = 0, top = 0, width = 0, height = 0;
    // What the screen shows with this frame: RGBA8, top row first.
    std::vector<uint8_t> screen;
};

struct ReadGif {
    int width = 0, height = 0;
    // The NETSCAPE2.0 loop count (0: for ever), or nothing without the block.
    std::optional<int> loops;
    std::vector<std::array<uint8_t, 3>> colors;
    std::vector<ReadGifFrame> frames;
};

// The read position giflib pulls from. It borrows the bytes, so they must outlive the decoder.
struct GifSource {
    const Bytes* bytes;
    size_t at = 0;
    static int Read(GifFileType* gif, GifByteType* out, int n) {
        auto* self = static_cast<GifSource*>(gif->UserData);
        // Near the end fewer bytes than asked are handed over: with 10 bytes, 8 of them read and 5
        // wanted, 2 are copied. The position never passes the size, so the subtraction cannot
        // wrap.
        size_t take = std::min(static_cast<size_t>(n), self->bytes->size() - self->at);
        std::memcpy(out, self->bytes->data() + self->at, take);
        self->at += take;
        return static_cast<int>(take);
    }
};

// Nothing when giflib cannot read the bytes.
inline std::optional<ReadGif> DecodeGif(const Bytes& bytes) {
    GifSource source{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifSource::Read, &error);
    if (!gif) return std::nullopt;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    ReadGif out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    if (gif->SColorMap)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            out.colors.push_back({c.Red, c.Green, c.Blue});
        }
    std::vector<uint8_t> screen(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        // Stops one block short, because the loop count sits in the block after the one with the
        // name.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                // The count is stored low byte first: 0x2C then 0x01 gives 44 + 256 = 300.
                if (data.ByteCount == 3 && data.Bytes[0] == 1)
                    out.loops = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        ReadGifFrame frame;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, f, &control) == GIF_OK) {
            frame.delayHundredths = control.DelayTime;
            frame.disposal = control.DisposalMode;
            frame.transparent = control.TransparentColor;
        }
        const GifImageDesc& d = image.ImageDesc;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.width = d.Width;
        frame.height = d.Height;
        // A frame's own table takes precedence over the shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (index == frame.transparent) continue;
                size_t at = (static_cast<size_t>(d.Top + y) * out.width + d.Left + x) * 4;
                if (at + 4 > screen.size() || !map || index >= map->ColorCount) continue;
                screen[at] = map->Colors[index].Red;
                screen[at + 1] = map->Colors[index].Green;
                screen[at + 2] = map->Colors[index].Blue;
                screen[at + 3] = 255;
            }
        // Copied before the disposal below, so this frame keeps its picture while the next one
        // starts from the cleared rectangle.
        frame.screen = screen;
        if (frame.disposal == DISPOSE_BACKGROUND)
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    size_t at = (static_cast<size_t>(d.Top + y) * out.width + d.Left + x) * 4;
                    if (at + 4 <= screen.size()) std::memset(&screen[at], 0, 4);
                }
        out.frames.push_back(std::move(frame));
    }
    // Closing frees giflib's tables and rasters; the result holds copies of everything it needs.
    DGifCloseFile(gif, &error);
    return out;
}

}  // namespace bw::testing
