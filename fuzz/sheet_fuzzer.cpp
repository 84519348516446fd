// Feeds arbitrary bytes to the sheet reader as the JSON beside a sheet picture of 64 x 32 (and
// to the grid cutter as a picture). Besides the sanitizers' findings it stops on broken
// promises: frames or tags past the limits, an error without a message, or frames whose pixels
// are not their size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/picture_codec.h"
#include "storage/frame_import.h"

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

const bw::Bytes& SheetPicture() {
    static const bw::Bytes png = [] {
        std::vector<uint8_t> pixels(64 * 32 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7);
        return *bw::EncodePngRgba(pixels.data(), 64, 32);
    }();
    return png;
}

void CheckFrames(const bw::ImportedFrames& got) {
    Check(!got.frames.empty() && got.frames.size() <= bw::frame_import::kMaxFrames);
    for (const bw::ImagePtr& f : got.frames) {
        Check(f->size.x >= 1 && f->size.x <= 256 && f->size.y >= 1 && f->size.y <= 256);
        Check(f->layers[0] && f->layers[0]->tex->size() == f->size);
        Check(f->duration >= 0 && f->duration <= 9999);
    }
    for (const bw::FrameTag& t : got.tags)
        Check(t.from >= 0 && t.from <= t.to && static_cast<size_t>(t.to) < got.frames.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bw::Bytes bytes(data, data + size);
    bw::Result<bw::ImportedFrames> sheet = bw::FramesFromSheet(
        bytes, "fuzz.json", [](const std::string& name) -> bw::Result<bw::Bytes> {
            if (name.find('/') != std::string::npos) std::abort();  // it never leaves the folder
            return SheetPicture();
        });
    if (sheet)
        CheckFrames(*sheet);
    else
        Check(!sheet.error().message.empty());
    for (bw::Int2 cell : {bw::Int2{1, 1}, bw::Int2{7, 5}}) {
        bw::Result<bw::ImportedFrames> grid = bw::FramesFromGrid(bytes, cell);
        if (grid)
            CheckFrames(*grid);
        else
            Check(!grid.error().message.empty());
    }
    return 0;
}
