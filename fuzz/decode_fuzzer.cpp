// Feeds arbitrary bytes to the picture decoder and the header reader. Besides the sanitizers'
// findings it stops on broken promises: a decoded picture larger than allowed, an error
// without a message, or a header size that disagrees with the decoded one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/picture_codec.h"

namespace {

std::optional<bw::Int2> SizeFromHeader(const uint8_t* data, size_t size, size_t perCall) {
    bw::ReadAt read = [=](uint64_t offset, uint8_t* out, size_t n) -> size_t {
        if (offset >= size) return 0;
        size_t count = n < perCall ? n : perCall;
        if (count > size - offset) count = static_cast<size_t>(size - offset);
        std::memcpy(out, data + offset, count);
        return count;
    };
    return bw::ReadPictureSize(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<bw::Int2> header = SizeFromHeader(data, size, SIZE_MAX);
    if (SizeFromHeader(data, size, 1) != header) std::abort();
    if (header && (header->x <= 0 || header->y <= 0)) std::abort();

    bw::Bytes bytes(data, data + size);
    for (int32_t maxSide : {256, 1024}) {
        bw::Result<bw::TexturePtr> picture = bw::DecodePicture(bytes, maxSide);
        if (!picture) {
            if (picture.error().message.empty()) std::abort();
            continue;
        }
        const bw::PixelTexture& t = **picture;
        if (t.width() <= 0 || t.height() <= 0 || t.width() > maxSide || t.height() > maxSide) {
            std::abort();
        }
        if (t.bytes().size() != static_cast<size_t>(t.width()) * t.height() * 4) std::abort();
        if (header && *header != t.size()) std::abort();
    }
    return 0;
}
