#include "platform/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <string>

namespace bw {
namespace {

// The NETSCAPE2.0 application block: sub-block 1, loop count 0 (for ever), little-endian.
constexpr GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr GifByteType kLoopForever[] = {1, 0, 0};

std::string GifReason(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

}  // namespace

GifEncoder::~GifEncoder() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifEncoder::Write(GifFileType* gif, const uint8_t* data, int length) {
    auto* self = static_cast<GifEncoder*>(gif->UserData);
    if (length <= 0) return 0;
    try {
        self->out_.insert(self->out_.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        self->outOfMemory_ = true;
        return 0;
    } catch (const std::length_error&) {
        self->outOfMemory_ = true;
        return 0;
    }
    return length;
}

Status GifEncoder::Failed(const char* what) {
    std::string reason = outOfMemory_ ? "out of memory" : GifReason(gif_ ? gif_->Error : 0);
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    return Error{std::string("GIF encoding failed ") + what + ": " + reason};
}

Status GifEncoder::Start(Int2 screen, const std::vector<Rgb>& colors, int transparent) {
    if (gif_ != nullptr) return Error{"the GIF is started already"};
    if (screen.x <= 0 || screen.y <= 0 || screen.x > kLargestSide || screen.y > kLargestSide)
        return Error{"a GIF is 1 to 65535 pixels on a side"};
    if (colors.empty() || colors.size() > kMaxColors) return Error{"a GIF has 1 to 256 colours"};
    if (transparent >= static_cast<int>(colors.size())) return Error{"no such transparent colour"};

    int bits = 1;
    while ((size_t{1} << bits) < colors.size())
        ++bits;
    int tableSize = 1 << bits;
    std::vector<GifColorType> table(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i)
        table[i] = GifColorType{colors[i][0], colors[i][1], colors[i][2]};

    int error = 0;
    gif_ = EGifOpen(this, Write, &error);
    if (gif_ == nullptr) return Error{"cannot start the GIF encoder: " + GifReason(error)};
    out_.clear();
    outOfMemory_ = false;
    screen_ = screen;
    transparent_ = transparent;
    pending_ = 0;

    // The extensions below need GIF89a, which giflib only picks by itself for whole-file writes.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    if (map == nullptr) return Failed("at its colour table");
    // giflib keeps its own copy of the table.
    int put =
        EGifPutScreenDesc(gif_, screen.x, screen.y, 8, transparent >= 0 ? transparent : 0, map);
    GifFreeMapObject(map);
    if (put != GIF_OK) return Failed("at its header");
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
        return Failed("at its loop");
    }
    return {};
}

Status GifEncoder::StartFrame(int delayHundredths) {
    if (gif_ == nullptr) return Error{"the GIF is not started"};
    if (pending_ != 0) return Error{"the GIF's last frame is unfinished"};
    GraphicsControlBlock control{};
    // Cleared to the background (see-through) before the next frame, so a transparent pixel
    // never shows the frame before it.
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delayHundredths, 0, 65535);
    control.TransparentColor = transparent_ >= 0 ? transparent_ : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) != GIF_OK) {
        return Failed("at a frame's timing");
    }
    if (EGifPutImageDesc(gif_, 0, 0, screen_.x, screen_.y, false, nullptr) != GIF_OK)
        return Failed("at a frame");
    pending_ = static_cast<uint64_t>(screen_.x) * static_cast<uint64_t>(screen_.y);
    return {};
}

Status GifEncoder::AddPixels(uint8_t* indices, size_t count) {
    if (gif_ == nullptr) return Error{"the GIF is not started"};
    if (count > pending_) return Error{"more pixels than the GIF's frame holds"};
    // giflib takes an int count; long runs go in pieces.
    while (count > 0) {
        int piece = static_cast<int>(std::min<size_t>(count, 1u << 30));
        if (EGifPutLine(gif_, indices, piece) != GIF_OK) return Failed("in a frame's pixels");
        indices += piece;
        count -= static_cast<size_t>(piece);
        pending_ -= static_cast<uint64_t>(piece);
    }
    return {};
}

Result<Bytes> GifEncoder::Finish() {
    if (gif_ == nullptr) return Error{"the GIF is not started"};
    if (pending_ != 0) return Error{"the GIF's last frame is unfinished"};
    int error = 0;
    int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (closed != GIF_OK || outOfMemory_)
        return Error{"GIF encoding failed at its end: " +
                     (outOfMemory_ ? std::string("out of memory") : GifReason(error))};
    return std::move(out_);
}

}  // namespace bw
