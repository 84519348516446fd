#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/services.h"

namespace bw {

// PNG of the texture's written pixels: 8-bit RGBA, top row first as PNG stores it.
Result<Bytes> EncodePng(const PixelTexture& texture);
// Same from raw RGBA8 rows, bottom row first.
Result<Bytes> EncodePngRgba(const uint8_t* bottomUpRgba, int32_t width, int32_t height);

struct PngWriteJob;

// A PNG written a row at a time, top row first, with the same settings as EncodePngRgba, so a
// picture larger than memory should hold at once can still be written: only the compressed
// bytes are kept.
class PngRowEncoder {
public:
    // libpng's readers refuse wider or taller pictures unless told otherwise.
    static constexpr int32_t kLargestSide = 1000000;

    PngRowEncoder();
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    // Starts an 8-bit RGBA picture. With rowsRepeat, rows that equal the one above (a picture
    // scaled up) compress to almost nothing.
    Status Start(int32_t width, int32_t height, bool rowsRepeat = false);
    // The next row from the top: width RGBA pixels.
    Status WriteRow(const uint8_t* rgba);
    // The file, once every row is written.
    Result<Bytes> Finish();

private:
    std::unique_ptr<PngWriteJob> job_;
    uint32_t rowsLeft_ = 0;
};

// Decodes PNG or JPEG bytes (or a GIF's first frame) into a new texture of the picture's size.
// Pictures wider or taller than maxSide (or than 32768 whatever maxSide says) are refused before
// any pixel memory is taken; corrupt data is an error, never a crash. A file that ends before its
// last pixel row is an error too, so an import never shows half a picture; only a lost end marker
// is forgiven.
Result<TexturePtr> DecodePicture(const Bytes& bytes, int32_t maxSide);

// Width and height from the start of a PNG, JPEG or GIF file. `read` fills up to n bytes from the
// given offset and returns how many it gave; only the headers are read.
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* out, size_t n)>;
std::optional<Int2> ReadPictureSize(const ReadAt& read);

}  // namespace bw
