#include "storage/gif_export.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "storage/save_load.h"

namespace bw {

GifExport::GifExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
                     int32_t frameMilliseconds)
    : frames_(std::move(frames)),
      saveName_(std::move(saveName)),
      scale_(std::max(scale, 1)),
      delay_(DelayHundredths(frameMilliseconds)) {
    std::vector<Int2> sizes;
    for (const ImagePtr& frame : frames_) {
        Int2 size = frame ? frame->size : Int2{};
        sizes.push_back(size);
        cell_ = {std::max(cell_.x, size.x), std::max(cell_.y, size.y)};
    }
    if (cell_.x <= 0 || cell_.y <= 0) return;
    scanSteps_ = PlanExportSteps(sizes, kExportStepPixels, false);
    encodeSteps_ = PlanExportSteps(std::vector<Int2>(frames_.size(), ScaledSize(cell_, scale_)),
                                   kExportStepPixels, false);
}

GifExport::~GifExport() = default;

int GifExport::DelayHundredths(int32_t milliseconds) {
    int32_t ms = std::max(milliseconds, 0);
    int32_t hundredths = ms / 10;
    int32_t rest = ms % 10;
    if (rest > 5 || (rest == 5 && hundredths % 2 == 1)) ++hundredths;
    return std::max(hundredths, 2);
}

size_t GifExport::StepCount() const {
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
    std::vector<uint8_t> pixels;
    for (const RowPiece& piece : step) {
        const ImagePtr& frame = frames_[piece.picture];
        if (!frame || frame->size.x <= 0 || frame->size.y <= 0 || !frame->layers[0])
            return Error{"frame " + std::to_string(piece.picture + 1) + " has no pixels"};
        // The rows are counted from the top; frames keep theirs from the bottom.
        const int32_t h = frame->size.y;
        const size_t count =
            static_cast<size_t>(frame->size.x) * static_cast<size_t>(piece.endRow - piece.firstRow);
        pixels.resize(count * 4);
        SaveLoad::FlattenRows(*frame, h - piece.endRow, h - piece.firstRow, pixels.data());
        palette_.Add(pixels.data(), count);
    }
    if (&step != &scanSteps_.back()) return {};

    palette_.Finish();
    bool padded = std::any_of(frames_.begin(), frames_.end(),
                              [this](const ImagePtr& f) { return !f || f->size != cell_; });
    int transparent = palette_.anyTransparent() || padded ? int{GifPalette::kTransparentIndex} : -1;
    return encoder_.Start(ScaledSize(cell_, scale_), palette_.colors(), transparent);
}

Status GifExport::Encode(const ExportStep& step) {
    const Int2 screen = ScaledSize(cell_, scale_);
    for (const RowPiece& piece : step) {
        const StoredImage& frame = *frames_[piece.picture];
        const int32_t w = frame.size.x;
        const int32_t h = frame.size.y;
        if (piece.firstRow == 0) {
            if (Status started = encoder_.StartFrame(delay_); !started) return started;
            current_ = piece.picture;
            std::vector<uint8_t> pixels = SaveLoad::Flatten(frame);
            indices_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            palette_.Map(pixels.data(), indices_.size(), indices_.data());
            row_.assign(static_cast<size_t>(screen.x), GifPalette::kTransparentIndex);
        }
        if (current_ != piece.picture) return Error{"a frame was started out of order"};
        for (int32_t r = piece.firstRow; r < piece.endRow; ++r) {
            // The screen's rows from the top; the frame sits at its bottom-left corner.
            const int32_t y = cell_.y - 1 - r / scale_;
            if (r == piece.firstRow || r % scale_ == 0) {
                const size_t drawn = static_cast<size_t>(w) * static_cast<size_t>(scale_);
                if (y < h)
                    ScaleRow(indices_.data() + static_cast<size_t>(y) * static_cast<size_t>(w), w,
                             1, scale_, row_.data());
                else
                    std::memset(row_.data(), GifPalette::kTransparentIndex, drawn);
            }
            if (Status added = encoder_.AddPixels(row_.data(), row_.size()); !added) return added;
        }
    }
    return {};
}

Status GifExport::Finish() {
    Result<Bytes> gif = encoder_.Finish();
    if (!gif) return gif.error();
    return SaveLoad::SaveFile(*gif, FileName());
}

std::string GifExport::FileFor(size_t) const {
    return FileName();
}

std::string GifExport::DoneText() const {
    Line line = DoneLine();
    return line.compose(line.part);
}

ExportJob::Line GifExport::DoneLine() const {
    std::string how;
    if (palette_.reduced()) {
        how = ": " + std::to_string(palette_.distinctColors()) + " colours reduced to " +
              std::to_string(palette_.colors().size() - 1) + " by median cut";
    }
    return {saveName_, [how](const std::string& name) { return "Saved " + name + ".gif" + how; }};
}

}  // namespace bw
