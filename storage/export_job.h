#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/stored_image.h"
#include "platform/result.h"

namespace bw {

// One kind of export, done a step at a time so that a long one never holds up a frame. The save
// menu runs every kind alike (SaveMenu::RunExport): a step per frame under a progress line, and
// the failure rule: a failed step ends the export there, what was written stays, the menu stays
// open and says which file failed. Every frame as PNG files is the kind there is; an animated GIF
// would add a frame to its encoder at each step and write the file in Finish, a sprite sheet
// would draw a frame into the sheet at each step and encode and write it in Finish.
class ExportJob {
public:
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
};

// Every frame as a PNG file of its own in the save folder: name.png for one frame, name_000.png,
// name_001.png and so on for several. The frames are held from the start, so the list can change
// without changing what is written.
class PngFramesExport : public ExportJob {
public:
    PngFramesExport(std::vector<ImagePtr> frames, std::string saveName);

    size_t StepCount() const override { return frames_.size(); }
    // Called for frame `step`: flattens, encodes and writes it.
    Status RunStep(size_t step) override;
    std::string FileFor(size_t step) const override;
    std::string DoneText() const override;

private:
    std::vector<ImagePtr> frames_;
    std::string saveName_;
};

}  // namespace bw
