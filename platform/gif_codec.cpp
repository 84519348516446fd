/*
 * Writes and reads animated GIFs in memory through giflib. The encoder is a small state machine:
 * Start writes the header and the endless loop, then each StartFrame must be followed by AddPixels
 * until the frame is full, and Finish hands over the bytes; pending_ counts the pixels still owed
 * and guards that order. The decoder walks the file's records, draws each frame onto one running
 * screen, and stores a full RGBA copy of it, bottom row first. Failures come back as Error values,
 * with running out of memory told apart from damaged data.
 */
#include "platform/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace bw {
namespace {

// The NETSCAPE2.0 application block: sub-block 1, loop count 0 (for ever), little-endian.
constexpr GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
// Neither array has a terminating zero, so sizeof gives the exact block length.
constexpr GifByteType kLoopForever[] = {1, 0, 0};

// giflib has no text for some codes and returns null, which must not reach std::string.
std::string GifReason(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "giflib error " + std::to_string(code);
}

}  // namespace

// Closing an unfinished GIF still writes its trailer through Write into out_, which exists here
// because members are destroyed after this body.
GifEncoder::~GifEncoder() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

int GifEncoder::Write(GifFileType* gif, const uint8_t* data, int length) {
    auto* self = static_cast<GifEncoder*>(gif->UserData);
    if (length <= 0) return 0;
    // An exception must not travel through giflib's C code. Returning 0 makes giflib report a
    // failed write, and the flag keeps the true reason for the message.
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

// The reason is read before the close, which frees gif_. Afterwards the encoder counts as not
// started, so Start may be called again.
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
    // A negative index means no transparency. The index must be one of the caller's colours, not
    // one of the black entries that pad the table.
    if (transparent >= static_cast<int>(colors.size())) return Error{"no such transparent colour"};

    // giflib takes colour tables whose size is a power of two. Five colours need 3 bits and get a
    // table of 8; a single colour still gets 2 entries.
    int bits = 1;
    while ((size_t{1} << bits) < colors.size())
        ++bits;
    int tableSize = 1 << bits;
    std::vector<GifColorType> table(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i)
        table[i] = GifColorType{colors[i][0], colors[i][1], colors[i][2]};

    int error = 0;
    // giflib keeps this pointer as UserData and Write casts it back, so the encoder must stay at
    // the same address until the GIF is closed.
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
    // Freed before the result is checked, so the failure path does not leak it.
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
    // The format stores the delay in 16 bits, in hundredths of a second.
    control.DelayTime = std::clamp(delayHundredths, 0, 65535);
    control.TransparentColor = transparent_ >= 0 ? transparent_ : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) != GIF_OK) {
        return Failed("at a frame's timing");
    }
    // Each frame covers the whole screen, is not interlaced and, with no table of its own, uses
    // the shared one.
    if (EGifPutImageDesc(gif_, 0, 0, screen_.x, screen_.y, false, nullptr) != GIF_OK)
        return Failed("at a frame");
    // Widened before multiplying: 65535 by 65535 is 4294836225, too large for an int.
    pending_ = static_cast<uint64_t>(screen_.x) * static_cast<uint64_t>(screen_.y);
    return {};
}

// Takes any run of pixels, which may end in mid-row or span several rows. The buffer is not const
// because giflib masks the indices in place.
Status GifEncoder::AddPixels(uint8_t* indices, size_t count) {
    if (gif_ == nullptr) return Error{"the GIF is not started"};
    // Refused before anything is written, so the frame can still be completed with a correct
    // count.
    if (count > pending_) return Error{"more pixels than the GIF's frame holds"};
    // giflib takes an int count; long runs go in pieces.
    while (count > 0) {
        // A run of 2^30 + 5 pixels goes as one piece of 1073741824 and one of 5.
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
    // Cleared whether or not the close succeeded, so that the destructor does not close it a
    // second time.
    gif_ = nullptr;
    if (closed != GIF_OK || outOfMemory_)
        return Error{"GIF encoding failed at its end: " +
                     (outOfMemory_ ? std::string("out of memory") : GifReason(error))};
    return std::move(out_);
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

struct MemorySource {
    const Bytes* bytes;
    size_t at = 0;
    static int Read(GifFileType* gif, GifByteType* out, int n) {
        auto* self = static_cast<MemorySource*>(gif->UserData);
        if (n <= 0) return 0;
        // The position never passes the end, so the subtraction cannot wrap. At the end the short
        // count tells giflib that the data ran out.
        const size_t take = std::min(static_cast<size_t>(n), self->bytes->size() - self->at);
        std::memcpy(out, self->bytes->data() + self->at, take);
        self->at += take;
        return static_cast<int>(take);
    }
};

// Closes the file however the reading ends.
struct GifReader {
    GifFileType* gif = nullptr;
    ~GifReader() {
        if (gif) DGifCloseFile(gif, nullptr);
    }
    // Reads the error from the open file, so the message is built before the destructor closes it.
    Error Failed(const std::string& what) const {
        return Error{"cannot read the GIF: " + what + ": " + GifReason(gif ? gif->Error : 0)};
    }
};

// The rows of an interlaced frame in the order they are stored: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // For a height of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

Result<DecodedGif> Decode(const Bytes& bytes, const GifLimits& limits, bool allFrames) {
    if (!LooksLikeGif(bytes.data(), bytes.size())) return Error{"cannot read the GIF: not a GIF"};
    // Declared before the reader, so it is still there when the reader closes the file.
    MemorySource source{&bytes};
    int error = 0;
    GifReader r;
    r.gif = DGifOpen(&source, MemorySource::Read, &error);
    if (!r.gif) return Error{"cannot read the GIF: " + GifReason(error)};
    const int width = r.gif->SWidth, height = r.gif->SHeight;
    // Refused before anything the size of the picture is taken.
    if (width < 1 || height < 1 || width > limits.maxSide || height > limits.maxSide)
        return Error{"the GIF is " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
                     " pixels, larger than " + std::to_string(limits.maxSide) + " \u00d7 " +
                     std::to_string(limits.maxSide)};
    const size_t screenPixels = static_cast<size_t>(width) * static_cast<size_t>(height);

    DecodedGif out;
    out.size = {width, height};
    // The screen as the frames leave it, top row first, and as it was before the current frame.
    std::vector<uint8_t> screen(screenPixels * 4, 0), before;
    // One screen width is enough for any row, since a frame that reaches past the screen is
    // refused before its rows are read.
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    bool haveControl = false;
    uint64_t pixels = 0;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(r.gif, &type) != GIF_OK) return r.Failed("a block is damaged");
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(r.gif, &code, &block) != GIF_OK)
                return r.Failed("an extension is damaged");
            // giflib puts the block's length in its first byte; a graphics control block holds
            // four bytes of data after it.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
                if (DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK)
                    return r.Failed("a frame's timing is damaged");
                haveControl = true;
            }
            // The remaining sub-blocks have to be read through before the next record can be.
            // Extensions of other kinds, such as the loop block, are skipped this way.
            while (block) {
                if (DGifGetExtensionNext(r.gif, &block) != GIF_OK)
                    return r.Failed("an extension is damaged");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(r.gif) != GIF_OK) return r.Failed("a frame is damaged");
        if (out.frames.size() >= limits.maxFrames) {
            // Reached only with a limit of zero frames, because otherwise the check at the loop's
            // end stops first.
            if (!allFrames) break;
            return Error{"the GIF has more than " + std::to_string(limits.maxFrames) + " frames"};
        }
        // Each frame is charged as a full screen, since that is what gets stored: ten frames of
        // 100 by 100 count as 100000 pixels, however small the area each one redraws.
        if (pixels + screenPixels > limits.maxPixels)
            return Error{"the GIF's frames hold more than " + std::to_string(limits.maxPixels) +
                         " pixels"};
        pixels += screenPixels;
        const GifImageDesc& d = r.gif->Image;
        if (d.Width < 1 || d.Height < 1 || d.Left < 0 || d.Top < 0 || d.Left + d.Width > width ||
            d.Top + d.Height > height)
            return Error{"cannot read the GIF: frame " + std::to_string(out.frames.size() + 1) +
                         " lies outside the picture"};
        // A frame's own colour table takes precedence over the shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : r.gif->SColorMap;
        if (!map || map->ColorCount < 1)
            return Error{"cannot read the GIF: a frame has no colours"};
        const int transparent = haveControl ? control.TransparentColor : NO_TRANSPARENT_COLOR;
        const int disposal = haveControl ? control.DisposalMode : DISPOSAL_UNSPECIFIED;
        // Saved before drawing, so that this frame can be undone once its picture has been copied
        // out.
        if (disposal == DISPOSE_PREVIOUS) before = screen;
        for (int y : RowOrder(d.Height, d.Interlace)) {
            if (DGifGetLine(r.gif, line.data(), d.Width) != GIF_OK)
                return r.Failed("frame " + std::to_string(out.frames.size() + 1) +
                                "'s pixels are damaged");
            // Rows are counted from the frame's top left corner. On a screen 100 wide, the first
            // row of a frame at left 10, top 5 starts at byte (5 * 100 + 10) * 4 = 2040.
            uint8_t* row = screen.data() + (static_cast<size_t>(d.Top + y) * width + d.Left) * 4;
            for (int x = 0; x < d.Width; ++x) {
                const int index = line[static_cast<size_t>(x)];
                // A see-through pixel, or one past the colour table, leaves what is there.
                if (index == transparent || index >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[index];
                uint8_t* p = row + static_cast<size_t>(x) * 4;
                // A drawn pixel is fully opaque; one that no frame has touched keeps alpha 0.
                p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            }
        }
        DecodedGif::Frame frame;
        frame.pixels.resize(screen.size());
        // Bottom row first.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes,
                        screen.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
        const int delay = haveControl ? control.DelayTime : 0;
        // A delay of 0 or 1 hundredths becomes 100 ms, 5 becomes 50 ms, and 1000 or more is held
        // at 9999 ms.
        frame.milliseconds = delay <= 1 ? 100 : std::min(delay * 10, 9999);
        out.frames.push_back(std::move(frame));
        // Done after the copy, so it affects the next frame and not this one. The frame's
        // rectangle becomes see-through rather than taking the file's background colour.
        if (disposal == DISPOSE_BACKGROUND) {
            for (int y = 0; y < d.Height; ++y)
                std::memset(screen.data() + (static_cast<size_t>(d.Top + y) * width + d.Left) * 4,
                            0, static_cast<size_t>(d.Width) * 4);
        } else if (disposal == DISPOSE_PREVIOUS) {
            screen = std::move(before);
        }
        // A control block applies to the one image after it, so its delay, disposal and
        // transparency must not carry over to a frame that has none.
        haveControl = false;
        control = GraphicsControlBlock{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        // Stops without reading further, so damage after the last wanted frame does not fail a
        // partial read.
        if (!allFrames && out.frames.size() >= limits.maxFrames) break;
    }
    if (out.frames.empty()) return Error{"cannot read the GIF: it has no frames"};
    return out;
}

}  // namespace

bool LooksLikeGif(const uint8_t* data, size_t size) {
    // The size is tested first, so that fewer than six bytes are never compared.
    return size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

// The picture buffers can be large, so a failed allocation is turned into an Error here; the
// reader's destructor has closed the file by then.
Result<DecodedGif> DecodeGif(const Bytes& bytes, const GifLimits& limits, bool allFrames) {
    try {
        return Decode(bytes, limits, allFrames);
    } catch (const std::bad_alloc&) {
        return Error{"cannot read the GIF: not enough memory"};
    } catch (const std::length_error&) {
        return Error{"cannot read the GIF: not enough memory"};
    }
}

}  // namespace bw
