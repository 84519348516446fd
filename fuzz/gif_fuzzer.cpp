// Feeds arbitrary bytes to the GIF reader that brings animations in as frames. Besides the
// sanitizers' findings it stops on broken promises: frames past the limits, an error without a
// message, or a first frame that the thumbnail reading does not give alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gif_codec.h"

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bw::Bytes bytes(data, data + size);
    // Smaller limits than the app's keep each run quick; the checks are the same.
    const bw::GifLimits limits{.maxSide = 256, .maxFrames = 64, .maxPixels = uint64_t{1} << 20};
    bw::Result<bw::DecodedGif> all = bw::DecodeGif(bytes, limits);
    bw::Result<bw::DecodedGif> first =
        bw::DecodeGif(bytes, {.maxSide = 256, .maxFrames = 1, .maxPixels = 1 << 20}, false);
    if (!all) Check(!all.error().message.empty());
    if (!first) {
        Check(!first.error().message.empty());
        Check(!all);
        return 0;
    }
    for (const bw::Result<bw::DecodedGif>* g : {&all, &first}) {
        if (!*g) continue;
        const bw::DecodedGif& gif = **g;
        Check(gif.size.x >= 1 && gif.size.x <= 256 && gif.size.y >= 1 && gif.size.y <= 256);
        Check(!gif.frames.empty() && gif.frames.size() <= limits.maxFrames);
        for (const bw::DecodedGif::Frame& f : gif.frames) {
            Check(f.pixels.size() == static_cast<size_t>(gif.size.x) * gif.size.y * 4);
            Check(f.milliseconds >= 1 && f.milliseconds <= 9999);
        }
    }
    Check(first->frames.size() == 1);
    if (all) Check(all->frames[0].pixels == first->frames[0].pixels);
    return 0;
}
