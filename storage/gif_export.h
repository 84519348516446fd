#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/stored_image.h"
#include "platform/gif_codec.h"
#include "storage/export_job.h"
#include "storage/export_steps.h"
#include "storage/gif_palette.h"

namespace bw {

// The work as one animated GIF, name.gif in the save folder: every frame in order (or the current
// tag's frames in the order it plays them once), each shown for its own time, looping for ever,
// each pixel a square of `scale` pixels. The picture is the largest frame's size; a smaller frame
// sits at its bottom-left corner with see-through pixels around it. The colours are GifPalette's.
//
// The first steps read the frames' colours, the later ones encode them; the file is written in
// Finish, so a failure leaves no part of a GIF behind.
class GifExport : public ExportJob {
public:
    GifExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
              int32_t frameMilliseconds);
    GifExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
              const std::vector<int32_t>& milliseconds);
    explicit GifExport(const ExportRequest& r);
    ~GifExport() override;

    size_t StepCount() const override;
    // Called for each step: reads the colours of some frames, or encodes some rows.
    Status RunStep(size_t step) override;
    // Called after the last step: ends the file and writes it.
    Status Finish() override;
    std::string FileFor(size_t step) const override;
    std::string ToastText() const override;
    std::string DoneText() const override;
    Line DoneLine() const override;

    // A frame's time as GIF stores it: hundredths of a second, rounded half to even, at least
    // 2 (browsers show shorter delays as a tenth of a second).
    static int DelayHundredths(int32_t milliseconds);
    // Every frame's delay: each the rounded running total less the delays before it, so that
    // the running sum stays within half a hundredth of the true total, but at least 2.
    static std::vector<int> Delays(const std::vector<int32_t>& milliseconds);
    // The frames a tag plays in one round, in its direction: forward, backward, or there and
    // back without repeating its ends.
    static std::vector<size_t> TagSequence(const FrameTag& tag, size_t frameCount);

    // After the colours are read: how they were chosen.
    const GifPalette& palette() const { return palette_; }

private:
    Status Scan(const ExportStep& step);
    LayerInfos layers_{};
    // Adds the rows' colours to the palette; false when they were one colour too many.
    bool Read(const RowPiece& piece);
    Status Encode(const ExportStep& step);
    std::string FileName() const { return saveName_ + ".gif"; }

    std::vector<ImagePtr> frames_;
    std::string saveName_;
    int32_t scale_;
    std::vector<int> delays_;
    // The picture before scaling: the largest frame's width and height.
    Int2 cell_;
    std::vector<ExportStep> scanSteps_;
    std::vector<ExportStep> encodeSteps_;
    GifPalette palette_;
    GifEncoder encoder_;
    // Each frame's indices from the reading of its colours, while they are exact.
    std::vector<std::vector<uint8_t>> scanned_;
    std::vector<uint8_t> scratch_;
    // The frame being encoded: its pixels as indices, bottom row first, and one screen row.
    size_t current_ = 0;
    std::vector<uint8_t> indices_;
    std::vector<uint8_t> row_;
};

}  // namespace bw
