#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"
#include "platform/types.h"

struct GifFileType;

namespace bw {

// An animated GIF written a part at a time into memory, with giflib: one colour table for every
// frame, frames that replace each other (each is cleared before the next), and a loop for ever.
// Pixels are indices into the colour table, rows from the top as GIF stores them.
class GifEncoder {
public:
    using Rgb = std::array<uint8_t, 3>;
    // The largest colour table a GIF has.
    static constexpr size_t kMaxColors = 256;
    // GIF stores sizes in 16 bits.
    static constexpr int32_t kLargestSide = 65535;

    GifEncoder() = default;
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Starts the file: the screen's size and the colour table (1 to 256 entries; it is padded to
    // a power of two with black). Index `transparent` of the table is see-through in every frame
    // (-1: none).
    Status Start(Int2 screen, const std::vector<Rgb>& colors, int transparent);
    // Starts a frame that covers the whole screen and is shown for `delayHundredths` of a second.
    Status StartFrame(int delayHundredths);
    // Adds the frame's next pixels, in order (rows need not be whole); giflib may mask them in
    // place, which leaves valid indices as they are.
    Status AddPixels(uint8_t* indices, size_t count);
    // Ends the file; the bytes, or an error when a frame is unfinished or writing failed.
    Result<Bytes> Finish();

private:
    static int Write(GifFileType* gif, const uint8_t* data, int length);
    Status Failed(const char* what);

    GifFileType* gif_ = nullptr;
    Bytes out_;
    bool outOfMemory_ = false;
    Int2 screen_;
    int transparent_ = -1;
    // Pixels the current frame still needs.
    uint64_t pending_ = 0;
};

// An animated GIF read back as the frames a viewer shows: each frame drawn over what the frames
// before it left (after their disposal: left as they are, cleared to see-through, or put back as
// they were), at the picture's full size. Every size and count is checked against the limits
// before memory is taken for it, so a hostile file costs no more than a picture of the limits.
struct GifLimits {
    int32_t maxSide = 256;
    size_t maxFrames = 4096;
    // Pixels of all frames together.
    uint64_t maxPixels = uint64_t{1} << 25;
};

struct DecodedGif {
    Int2 size;
    struct Frame {
        // RGBA8, bottom row first, as pixel textures hold them.
        std::vector<uint8_t> pixels;
        // Milliseconds: the frame's delay, or 100 where it has none (as browsers show it).
        int32_t milliseconds = 100;
    };
    std::vector<Frame> frames;
};

// The frames, or why the bytes are not a GIF within the limits. Only `maxFrames` frames are
// read; with `allFrames` false the rest of the file is not looked at (a thumbnail), otherwise a
// file with more frames is refused.
Result<DecodedGif> DecodeGif(const Bytes& bytes, const GifLimits& limits, bool allFrames = true);

// Whether the bytes begin as a GIF does.
bool LooksLikeGif(const uint8_t* data, size_t size);

}  // namespace bw
