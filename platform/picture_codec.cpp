#include "platform/picture_codec.h"

#include <png.h>

namespace bw {

Result<Bytes> EncodePng(const PixelTexture&) { return Error{"PNG encoding is not available yet"}; }
Result<Bytes> EncodePngRgba(const uint8_t* px, int32_t w, int32_t h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, px, -w * 4, nullptr)) return Error{"png"};
    Bytes out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, px, -w * 4, nullptr)) return Error{"png"};
    out.resize(size);
    return out;
}
Result<TexturePtr> DecodePicture(const Bytes&, int32_t) {
    return Error{"picture decoding is not available yet"};
}
std::optional<Int2> ReadPictureSize(const ReadAt&) { return std::nullopt; }

}  // namespace bw
