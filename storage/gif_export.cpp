/*
 * Turns a list of frames into one animated GIF through numbered steps that have to run once each,
 * in order from 0. The constructors settle the frames, their delays, the size of the picture and
 * two plans of steps. The scan steps feed flattened rows to the palette, and the last of them
 * closes the palette and starts the encoder. The encode steps then pass palette indices, scaled up
 * row by row, to the encoder. Finish ends the stream and saves the file.
 */
#include "storage/gif_export.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "storage/save_load.h"

namespace bw {

// `frames` is copied on and not moved, because its size is read in the same argument list and the
// order of evaluation there is not fixed.
GifExport::GifExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
                     int32_t frameMilliseconds)
    : GifExport(frames, std::move(saveName), scale,
                std::vector<int32_t>(frames.size(), frameMilliseconds)) {}

namespace {

// Falls back to all the frames when the tag is not asked for, when its index is out of range, or
// when it gives an empty sequence.
std::vector<ImagePtr> ExportedFrames(const ExportRequest& r) {
    if (!r.gifTagOnly || r.currentTag < 0 || static_cast<size_t>(r.currentTag) >= r.tags.size())
        return r.frames;
    std::vector<ImagePtr> out;
    for (size_t i :
         GifExport::TagSequence(r.tags[static_cast<size_t>(r.currentTag)], r.frames.size()))
        out.push_back(r.frames[i]);
    return out.empty() ? r.frames : out;
}

// Uses the same test and the same TagSequence as ExportedFrames, so while a tag is played, entry i
// is the time of exported frame i, repeats included.
std::vector<int32_t> ExportedTimes(const ExportRequest& r) {
    std::vector<int32_t> out;
    if (!r.gifTagOnly || r.currentTag < 0 || static_cast<size_t>(r.currentTag) >= r.tags.size()) {
        for (size_t i = 0; i < r.frames.size(); ++i)
            out.push_back(r.DurationOf(i));
        return out;
    }
    for (size_t i :
         GifExport::TagSequence(r.tags[static_cast<size_t>(r.currentTag)], r.frames.size()))
        out.push_back(r.DurationOf(i));
    return out;
}

}  // namespace

GifExport::GifExport(const ExportRequest& r)
    : GifExport(ExportedFrames(r), r.saveName, r.scale, ExportedTimes(r)) {
    // A delegating constructor cannot initialise members itself, so the layers are set here,
    // before any step reads pixels.
    layers_ = r.layers;
}

std::vector<size_t> GifExport::TagSequence(const FrameTag& tag, size_t frameCount) {
    std::vector<size_t> out;
    // A tag that does not lie wholly within the frames gives an empty sequence.
    if (tag.from < 0 || tag.to < tag.from || static_cast<size_t>(tag.to) >= frameCount) return out;
    const auto from = static_cast<size_t>(tag.from), to = static_cast<size_t>(tag.to);
    switch (tag.direction) {
        case FrameTag::Direction::Forward:
            for (size_t i = from; i <= to; ++i)
                out.push_back(i);
            break;
        case FrameTag::Direction::Reverse:
            // The test comes before the decrement, so an unsigned index stops cleanly even when
            // `from` is 0.
            for (size_t i = to + 1; i-- > from;)
                out.push_back(i);
            break;
        case FrameTag::Direction::PingPong:
            for (size_t i = from; i <= to; ++i)
                out.push_back(i);
            // Starts below `to` and stops above `from`: a tag over 1 to 3 gives 1, 2, 3, 2, and a
            // tag of a single frame gives it once.
            for (size_t i = to; i-- > from + 1;)
                out.push_back(i);
            break;
    }
    return out;
}

// Rounding the running total keeps errors from adding up. Three times of 25 give totals due of 2,
// 5 and 8 hundredths, hence delays of 2, 3 and 3.
std::vector<int> GifExport::Delays(const std::vector<int32_t>& milliseconds) {
    std::vector<int> out;
    out.reserve(milliseconds.size());
    int64_t total = 0, written = 0;
    for (int32_t ms : milliseconds) {
        total += std::max(ms, 0);
        // The running total in hundredths, rounded half to even.
        int64_t due = total / 10;
        const int64_t rest = total % 10;
        if (rest > 5 || (rest == 5 && due % 2 == 1)) ++due;
        // The minimum can push `written` ahead of the total, and later frames pay it back: 10, 10
        // and 40 milliseconds become 2, 2 and 2.
        const int64_t delay = std::max<int64_t>(due - written, 2);
        // A GIF delay is a 16-bit field. What is cut off here stays due, since `written` adds only
        // what was stored.
        out.push_back(static_cast<int>(std::min<int64_t>(delay, 65535)));
        written += out.back();
    }
    return out;
}

GifExport::GifExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
                     const std::vector<int32_t>& milliseconds)
    : frames_(std::move(frames)),
      saveName_(std::move(saveName)),
      scale_(std::max(scale, 1)),
      delays_(Delays(milliseconds)) {
    // Gives every frame a delay: missing ones become 10 hundredths, surplus ones are dropped.
    delays_.resize(frames_.size(), 10);
    std::vector<Int2> sizes;
    for (const ImagePtr& frame : frames_) {
        // A null frame counts as 0 x 0, which keeps the sizes in step with the frame numbers.
        Int2 size = frame ? frame->size : Int2{};
        sizes.push_back(size);
        cell_ = {std::max(cell_.x, size.x), std::max(cell_.y, size.y)};
    }
    // Leaves the plans empty, which RunStep reports as an error.
    if (cell_.x <= 0 || cell_.y <= 0) return;
    scanSteps_ = PlanExportSteps(sizes, kScanStepPixels, false);
    scanned_.resize(frames_.size());
    // Each frame is encoded over the whole scaled picture, whatever its own size.
    encodeSteps_ = PlanExportSteps(std::vector<Int2>(frames_.size(), ScaledSize(cell_, scale_)),
                                   kGifStepPixels, false);
}

GifExport::~GifExport() = default;

// Rounds one time on its own, with halves going to the even side: 25 gives 2 and 35 gives 4.
int GifExport::DelayHundredths(int32_t milliseconds) {
    int32_t ms = std::max(milliseconds, 0);
    int32_t hundredths = ms / 10;
    int32_t rest = ms % 10;
    if (rest > 5 || (rest == 5 && hundredths % 2 == 1)) ++hundredths;
    return std::max(hundredths, 2);
}

size_t GifExport::StepCount() const {
    // At least one step, so that a work without pixels still reaches the error in RunStep.
    return std::max<size_t>(scanSteps_.size() + encodeSteps_.size(), 1);
}

Status GifExport::RunStep(size_t step) {
    if (scanSteps_.empty()) return Error{"the work has no pixels"};
    if (step < scanSteps_.size()) return Scan(scanSteps_[step]);
    step -= scanSteps_.size();
    if (step >= encodeSteps_.size()) return Error{"there is no such step"};
    return Encode(encodeSteps_[step]);
}

Status GifExport::Scan(const ExportStep& step) {
    for (const RowPiece& piece : step) {
        const ImagePtr& frame = frames_[piece.picture];
        if (!frame || frame->size.x <= 0 || frame->size.y <= 0 || !frame->layers[0])
            return Error{"frame " + std::to_string(piece.picture + 1) + " has no pixels"};
        if (Read(piece)) continue;
        // One colour too many: everything read so far is read again, now into the reduction.
        scanned_ = {};
        // Replays the pieces from the first up to and including the one that failed. They are
        // matched by address, which works because `step` refers into scanSteps_ and is not a copy.
        bool reached = false;
        for (const ExportStep& earlier : scanSteps_) {
            for (const RowPiece& again : earlier) {
                (void)Read(again);
                if (&again == &piece) reached = true;
                if (reached) break;
            }
            if (reached) break;
        }
    }
    // Only the last scan step goes on, when every colour has been seen.
    if (&step != &scanSteps_.back()) return {};

    palette_.Finish();
    // A frame smaller than the picture needs the see-through index for its surroundings even if no
    // pixel of its own is see-through.
    bool padded = std::any_of(frames_.begin(), frames_.end(),
                              [this](const ImagePtr& f) { return !f || f->size != cell_; });
    int transparent = palette_.anyTransparent() || padded ? int{GifPalette::kTransparentIndex} : -1;
    return encoder_.Start(ScaledSize(cell_, scale_), palette_.colors(), transparent);
}

// For a frame 10 high, rows 0 to 4 from the top are rows 6 to 10 from the bottom, and their
// indices are stored from the same offset.
bool GifExport::Read(const RowPiece& piece) {
    const StoredImage& frame = *frames_[piece.picture];
    // The rows are counted from the top; frames keep theirs from the bottom.
    const int32_t h = frame.size.y;
    const size_t width = static_cast<size_t>(frame.size.x);
    const size_t count = width * static_cast<size_t>(piece.endRow - piece.firstRow);
    const uint8_t* pixels =
        SaveLoad::FlatRows(frame, h - piece.endRow, h - piece.firstRow, scratch_, layers_);
    // While the colours are exact, their indices come with the reading and are kept.
    uint8_t* indices = nullptr;
    if (!palette_.reduced()) {
        std::vector<uint8_t>& kept = scanned_[piece.picture];
        kept.resize(width * static_cast<size_t>(h));
        indices = kept.data() + width * static_cast<size_t>(h - piece.endRow);
    }
    return palette_.Add(pixels, count, indices);
}

Status GifExport::Encode(const ExportStep& step) {
    const Int2 screen = ScaledSize(cell_, scale_);
    for (const RowPiece& piece : step) {
        const StoredImage& frame = *frames_[piece.picture];
        const int32_t w = frame.size.x;
        const int32_t h = frame.size.y;
        if (piece.firstRow == 0) {
            if (Status started = encoder_.StartFrame(delays_[piece.picture]); !started)
                return started;
            current_ = piece.picture;
            if (!scanned_.empty()) {
                // Moving frees each frame's indices as the encoding goes on, so a frame can be
                // encoded only once. An empty scanned_ means the colours were reduced, and the
                // frame is flattened again and mapped.
                indices_ = std::move(scanned_[current_]);
            } else {
                const uint8_t* pixels = SaveLoad::FlatRows(frame, 0, h, scratch_, layers_);
                indices_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
                palette_.Map(pixels, indices_.size(), indices_.data());
            }
            // ScaleRow fills only the frame's own width, so the columns to its right keep this
            // see-through index.
            row_.assign(static_cast<size_t>(screen.x), GifPalette::kTransparentIndex);
        }
        // indices_ holds one frame at a time, so a piece from the middle of a frame needs that
        // frame's first piece to have come before it.
        if (current_ != piece.picture) return Error{"a frame was started out of order"};
        // At scale 1 a frame as wide as the screen gives its rows as they are, without a copy.
        const bool direct = scale_ == 1 && w == screen.x;
        for (int32_t r = piece.firstRow; r < piece.endRow; ++r) {
            // The screen's rows from the top; the frame sits at its bottom-left corner.
            const int32_t y = cell_.y - 1 - r / scale_;
            const uint8_t* source =
                y < h ? indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(w) : nullptr;
            // row_ is rebuilt at the start of a piece and at each new source row; the repeats in
            // between send it again as it is.
            uint8_t* pixels = row_.data();
            if (direct && source) {
                pixels = indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            } else if (r == piece.firstRow || r % scale_ == 0) {
                if (source)
                    ScaleRow(source, w, 1, scale_, row_.data());
                else
                    std::memset(row_.data(), GifPalette::kTransparentIndex,
                                static_cast<size_t>(w) * static_cast<size_t>(scale_));
            }
            if (Status added = encoder_.AddPixels(pixels, row_.size()); !added) return added;
        }
    }
    return {};
}

Status GifExport::Finish() {
    Result<Bytes> gif = encoder_.Finish();
    if (!gif) return gif.error();
    return SaveLoad::SaveFile(*gif, FileName());
}

// All steps build the same file, so the step number does not matter.
std::string GifExport::FileFor(size_t) const {
    return FileName();
}

std::string GifExport::DoneText() const {
    Line line = DoneLine();
    return line.compose(line.part);
}

// Keeps the name apart from the text around it, so that a caller can compose the line with a
// different form of the name. The lambda owns its copy of `how`, which outlives this call.
ExportJob::Line GifExport::DoneLine() const {
    std::string how;
    if (palette_.reduced()) {
        // Short, so the name keeps some room on a small screen.
        how = ": " + std::to_string(palette_.distinctColors()) + " colours, median cut to " +
              std::to_string(palette_.colors().size() - 1);
    }
    return {saveName_, [how](const std::string& name) { return "Saved " + name + ".gif" + how; }};
}

// Gives the scaled size and the number of exported frames, in which a ping-pong's repeats count.
std::string GifExport::ToastText() const {
    return "Saved " + FileName() + " " +
           SizeAndFrames({cell_.x * scale_, cell_.y * scale_}, frames_.size());
}

}  // namespace bw
