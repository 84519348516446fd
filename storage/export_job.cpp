/*
 * Writes each frame as a PNG file in steps that a caller can spread over many screen frames. At
 * scale 1 a step is a whole frame, handed to SaveLoad::SaveImage. At larger scales the constructor
 * plans bands of output rows; RunStep flattens a frame at its first band, feeds enlarged rows to a
 * row encoder and writes the file after the last band. The flattened pixels and the encoder carry
 * over from step to step, so the steps of a frame must run in order.
 */
#include "storage/export_job.h"

#include <algorithm>
#include <utility>

#include "platform/picture_codec.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw {

// The part is empty and the composer ignores its argument, so there is no name to shorten. The
// text is captured by value, so the line does not depend on the job still being there.
ExportJob::Line ExportJob::DoneLine() const {
    return {"", [text = DoneText()](const std::string&) { return text; }};
}

PngFramesExport::PngFramesExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale)
    : frames_(std::move(frames)), saveName_(std::move(saveName)), scale_(std::max(scale, 1)) {
    // At scale 1 steps_ stays empty and a step's number is the frame's number, which StepCount and
    // FrameOf rely on.
    if (scale_ == 1) return;
    std::vector<Int2> sizes;
    // A null frame is planned as 0 × 0, so it still gets a step of its own and RunStep can fail
    // there by name.
    for (const ImagePtr& frame : frames_)
        sizes.push_back(frame ? ScaledSize(frame->size, scale_) : Int2{});
    steps_ = PlanExportSteps(sizes, kPngStepPixels, true);
}

// Defined here because the header only forward-declares PngRowEncoder, and unique_ptr needs the
// full type to delete it.
PngFramesExport::~PngFramesExport() = default;

size_t PngFramesExport::StepCount() const {
    return scale_ == 1 ? frames_.size() : steps_.size();
}

size_t PngFramesExport::FrameOf(size_t step) const {
    if (scale_ == 1) return step;
    // The first piece speaks for the whole step, since the plan was made with one picture per
    // step. A step past the end gives frames_.size(), which RunStep rejects.
    return step < steps_.size() ? steps_[step].front().picture : frames_.size();
}

Status PngFramesExport::RunStep(size_t step) {
    const size_t f = FrameOf(step);
    if (f >= frames_.size() || !frames_[f]) return Error{"there is no such frame"};
    const StoredImage& frame = *frames_[f];
    const std::string fileName = SaveMenu::FileNameFor(saveName_, f, frames_.size());
    if (scale_ == 1) return SaveLoad::SaveImage(frame, fileName, layers_);

    const int32_t width = frame.size.x;
    const int32_t height = frame.size.y;
    const Int2 scaled = ScaledSize(frame.size, scale_);
    for (const RowPiece& piece : steps_[step]) {
        if (piece.firstRow == 0) {
            if (width <= 0 || height <= 0) return Error{"the frame has no pixels"};
            if (!frame.layers[0]) return Error{"the frame has no base layer"};
            flat_ = SaveLoad::Flatten(frame, layers_);
            row_.assign(static_cast<size_t>(scaled.x) * 4, 0);
            encoder_ = std::make_unique<PngRowEncoder>();
            if (Status started = encoder_->Start(scaled.x, scaled.y, true); !started) {
                encoder_.reset();
                return started;
            }
        }
        if (!encoder_) return Error{"the frame's picture was not started"};
        for (int32_t r = piece.firstRow; r < piece.endRow; ++r) {
            // Files run top row first, frames bottom row first; each row comes `scale` times.
            const int32_t y = height - 1 - r / scale_;
            // With scale 3 and height 4, file rows 0 to 2 come from y = 3 and rows 9 to 11 from y
            // = 0. The widened row is reused until r reaches the next multiple of the scale.
            if (r == piece.firstRow || r % scale_ == 0)
                ScaleRow(flat_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                         width, 4, scale_, row_.data());
            if (Status wrote = encoder_->WriteRow(row_.data()); !wrote) {
                encoder_.reset();
                return wrote;
            }
        }
        // The encoder is dropped before its result is checked, so a failure leaves no half-used
        // encoder behind.
        if (piece.endRow == scaled.y) {
            Result<Bytes> png = encoder_->Finish();
            encoder_.reset();
            flat_ = {};
            if (!png) return png.error();
            return SaveLoad::SaveFile(*png, fileName + ".png");
        }
    }
    return {};
}

std::string PngFramesExport::FileFor(size_t step) const {
    return SaveMenu::FileNameFor(saveName_, FrameOf(step), frames_.size()) + ".png";
}

std::string PngFramesExport::DoneText() const {
    size_t n = frames_.size();
    std::string folder = SaveLoad::savePath;
    // Only the last folder's name is shown; a path without a slash is shown whole.
    size_t slash = folder.rfind('/');
    std::string scaled = scale_ > 1 ? " at " + std::to_string(scale_) + "\u00d7" : "";
    return "Saved " + std::to_string(n) + (n == 1 ? " picture" : " pictures") + scaled +
           " to \u2026/" + (slash == std::string::npos ? folder : folder.substr(slash + 1));
}

std::string SizeAndFrames(Int2 size, size_t frames) {
    return "(" + std::to_string(size.x) + " \u00d7 " + std::to_string(size.y) + ", " +
           std::to_string(frames) + (frames == 1 ? " frame)" : " frames)");
}

std::string PngFramesExport::ToastText() const {
    const size_t n = frames_.size();
    if (n == 0) return DoneText();
    // Frames of one size say it; frames of several sizes say how many there are.
    const Int2 first = frames_.front() ? frames_.front()->size : Int2{};
    // A null frame counts as a different size, so the line then gives only the frame count.
    bool alike = true;
    for (const ImagePtr& f : frames_)
        alike = alike && f && f->size == first;
    const std::string names =
        n == 1 ? FileFor(0) : FileFor(0) + " \u2026 " + FileFor(StepCount() - 1);
    if (!alike) return "Saved " + names + " (" + std::to_string(n) + " frames)";
    std::string size = SizeAndFrames(ScaledSize(first, scale_), n);
    // One frame needs no count.
    if (n == 1) size = size.substr(0, size.find(',')) + ")";
    return "Saved " + names + " " + size;
}

}  // namespace bw
