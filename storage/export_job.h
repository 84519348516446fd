#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/frame_picture.h"
#include "model/stored_image.h"
#include "platform/result.h"
#include "platform/services.h"
#include "storage/export_steps.h"

namespace bw {

class PngRowEncoder;

// What an export is asked to write: the frames as they are when it starts, the safe file name,
// the scale, and for the kinds that keep them each frame's time and the tags.
struct ExportRequest {
    std::vector<ImagePtr> frames;
    std::string saveName;
    int32_t scale = 1;
    // The time of a frame without one of its own.
    int32_t frameMilliseconds = 0;
    // Each frame's time, in the order of `frames`; missing ones take frameMilliseconds.
    std::vector<int32_t> durations{};
    std::vector<FrameTag> tags{};
    // The tag playback plays, or -1; the GIF writes only its frames when gifTagOnly is set.
    int32_t currentTag = -1;
    bool gifTagOnly = false;
    // The sheet's JSON with `frames` as an object keyed by name rather than an array.
    bool sheetHash = false;
    // The whole work file, for the kind that exports it; made only when asked for.
    std::function<Result<Bytes>()> workFile{};
    // The work's layer slots: which show, at what opacity.
    LayerInfos layers{};

    int32_t DurationOf(size_t frame) const {
        return frame < durations.size() ? durations[frame] : frameMilliseconds;
    }
};

// One kind of export, done a step at a time so that a long one never holds up a frame. The save
// menu runs every kind alike (SaveMenu::RunExport): a step per frame under a progress line, and
// the failure rule: a failed step ends the export there, what was written stays, the menu stays
// open and says which file failed. The kinds, with their buttons, are listed in the scene's
// export table (app/export_table.h): every frame as PNG files (below), an animated GIF
// (storage/gif_export.h) and a sprite sheet (storage/sheet_export.h). A step does a bounded
// amount of work (storage/export_steps.h), so a step may be part of a frame or several frames.
class ExportJob {
public:
    // A status line with a part that may be shortened in its middle to fit (a name), and the
    // line made from that part.
    struct Line {
        std::string part;
        std::function<std::string(const std::string&)> compose;
    };

    virtual ~ExportJob() = default;

    // Called once before the first step: how many steps there are, at least one.
    virtual size_t StepCount() const = 0;
    // Called once for each step, in order, a frame apart; an error ends the export there.
    virtual Status RunStep(size_t step) = 0;
    // Called after the last step went well, for kinds that write their file at the end.
    virtual Status Finish() { return {}; }

    // The file a step writes (or helps build), for the progress line and a failure's message.
    virtual std::string FileFor(size_t step) const = 0;
    // The status line once everything is written, e.g. "Saved 3 pictures to …/Brackwen".
    virtual std::string DoneText() const = 0;
    // The same line as the menu fits it into its box; by default DoneText, cut at its end.
    virtual Line DoneLine() const;
    // The short line over the canvas once the menu has closed: the file written, its size in
    // pixels and its frames, e.g. "Saved cat.gif (64 × 64, 4 frames)"; by default DoneText.
    virtual std::string ToastText() const { return DoneText(); }
};

// "(64 × 64, 4 frames)": a picture's size, and how many frames it holds.
std::string SizeAndFrames(Int2 size, size_t frames);

// Makes one kind's job for a request; each kind's class is made from an ExportRequest.
using ExportJobMaker = std::unique_ptr<ExportJob> (*)(const ExportRequest& request);
template <typename Job>
std::unique_ptr<ExportJob> MakeExportJob(const ExportRequest& request) {
    return std::make_unique<Job>(request);
}

// Every frame as a PNG file of its own in the save folder: name.png for one frame, name_000.png,
// name_001.png and so on for several, each pixel made a square of `scale` pixels. The frames are
// held from the start, so the list can change without changing what is written. A step writes
// one frame; at a large scale a frame takes several steps, the file written at the last.
class PngFramesExport : public ExportJob {
public:
    PngFramesExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale = 1);
    explicit PngFramesExport(const ExportRequest& r)
        : PngFramesExport(r.frames, r.saveName, r.scale) {
        layers_ = r.layers;
    }
    ~PngFramesExport() override;

    size_t StepCount() const override;
    // Called for each step: at scale 1 it flattens, encodes and writes frame `step`.
    Status RunStep(size_t step) override;
    std::string FileFor(size_t step) const override;
    std::string DoneText() const override;
    std::string ToastText() const override;

private:
    size_t FrameOf(size_t step) const;

    std::vector<ImagePtr> frames_;
    std::string saveName_;
    int32_t scale_;
    LayerInfos layers_{};
    // Scaled frames only: the steps, and the frame being encoded.
    std::vector<ExportStep> steps_;
    std::vector<uint8_t> flat_;
    std::vector<uint8_t> row_;
    std::unique_ptr<PngRowEncoder> encoder_;
};

}  // namespace bw
