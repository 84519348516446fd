#pragma once

// The yardstick for export speed: libpng with nothing set but what a PNG needs, writing to memory.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace bw::bench {

struct PlainWriter {
    std::vector<uint8_t> out;
    static void Write(png_structp png, png_bytep data, size_t n) {
        auto* self = static_cast<PlainWriter*>(png_get_io_ptr(png));
        self->out.insert(self->out.end(), data, data + n);
    }
    static void Flush(png_structp) {}
};

// Encodes side × side RGBA rows with libpng's defaults; false when libpng reports an error.
inline bool PlainEncode(png_structp png, png_infop info, PlainWriter* writer, png_bytepp rows,
                        png_uint_32 side) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, writer, PlainWriter::Write, PlainWriter::Flush);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace bw::bench
