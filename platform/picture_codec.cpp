#include "platform/picture_codec.h"

namespace bw {

Result<Bytes> EncodePng(const PixelTexture&) { return Error{"PNG encoding is not available yet"}; }
Result<Bytes> EncodePngRgba(const uint8_t*, int32_t, int32_t) {
    return Error{"PNG encoding is not available yet"};
}
Result<TexturePtr> DecodePicture(const Bytes&, int32_t) {
    return Error{"picture decoding is not available yet"};
}
std::optional<Int2> ReadPictureSize(const ReadAt&) { return std::nullopt; }

}  // namespace bw
