#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/services.h"

namespace bw {

// PNG of the texture's written pixels: 8-bit RGBA, top row first as PNG stores it.
Result<Bytes> EncodePng(const PixelTexture& texture);
// Same from raw RGBA8 rows, bottom row first.
Result<Bytes> EncodePngRgba(const uint8_t* bottomUpRgba, int32_t width, int32_t height);

// Decodes PNG or JPEG bytes into a new texture of the picture's size. Pictures wider or taller
// than maxSide (or than 32768 whatever maxSide says) are refused before any pixel memory is
// taken; corrupt data is an error, never a crash. A file that ends before its last pixel row is
// an error too, so an import never shows half a picture; only a lost end marker is forgiven.
Result<TexturePtr> DecodePicture(const Bytes& bytes, int32_t maxSide);

// Width and height from the start of a PNG or JPEG file. `read` fills up to n bytes from the
// given offset and returns how many it gave; only the headers are read.
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* out, size_t n)>;
std::optional<Int2> ReadPictureSize(const ReadAt& read);

}  // namespace bw
