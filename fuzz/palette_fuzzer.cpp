// Feeds arbitrary bytes to the palette readers (GIMP, JASC and .hex) and to the typed-colour
// parser. Besides the sanitizers' findings it stops on broken promises: a refusal without a
// sentence or of more than one line, a palette outside 2 to 256 colours or with channels that are
// no 8-bit values, or one that does not come back the same once written in its format again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/palette.h"
#include "platform/pixel_texture.h"
#include "storage/palette_files.h"

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

bool EightBit(float channel) {
    return channel >= 0 && channel <= 1 &&
           bw::PixelTexture::ToFloat(bw::PixelTexture::ToByte(channel)) == channel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace pf = bw::palette_file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (pf::Format format : {pf::Format::Gpl, pf::Format::JascPal, pf::Format::Hex}) {
        bw::Result<std::vector<bw::Rgba>> read = pf::Read(format, text);
        if (!read) {
            const std::string& why = read.error().message;
            Check(!why.empty() && why.find('\n') == std::string::npos);
            continue;
        }
        Check(read->size() >= bw::palette::kMinColors && read->size() <= bw::palette::kMaxColors);
        for (const bw::Rgba& c : *read)
            Check(EightBit(c.r) && EightBit(c.g) && EightBit(c.b) && EightBit(c.a));
        std::string again;
        switch (format) {
            case pf::Format::Gpl:
                again = pf::WriteGpl(*read, "fuzz");
                break;
            case pf::Format::JascPal:
                again = pf::WriteJascPal(*read);
                break;
            case pf::Format::Hex:
                again = pf::WriteHex(*read);
                break;
        }
        bw::Result<std::vector<bw::Rgba>> back = pf::Read(format, again);
        Check(back.ok() && *back == *read);
    }
    // The hex field's parser takes a short line; anything it takes it writes back the same.
    if (std::optional<bw::Rgba> typed = pf::ParseHexColor(text.substr(0, 16))) {
        std::optional<bw::Rgba> back = pf::ParseHexColor(pf::HexColorText(*typed));
        Check(back && *back == *typed);
    }
    return 0;
}
