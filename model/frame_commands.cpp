#include "model/frame_commands.h"

#include <algorithm>

#include "model/document.h"

namespace bw {

// The frames are found by what they are, not by where they were: a change of the list made
// outside the history (a work read back, set-up code) cannot make a step act on another frame.

void InsertFrameCommand::Do(Document& document) {
    if (document.IndexOf(frame_.get()) >= 0) return;
    document.InsertFrame(std::clamp(index_, 0, document.frameCount()), frame_);
}

void InsertFrameCommand::Undo(Document& document) {
    document.RemoveFrame(document.IndexOf(frame_.get()));
}

void RemoveFrameCommand::Do(Document& document) {
    tagsBefore_ = document.tags();
    if (frame_) {
        document.RemoveFrame(document.IndexOf(frame_.get()));
        return;
    }
    frame_ = document.RemoveFrame(index_);
}

void RemoveFrameCommand::Undo(Document& document) {
    if (!frame_ || document.IndexOf(frame_.get()) >= 0) return;
    document.InsertFrame(std::clamp(index_, 0, document.frameCount()), frame_);
    document.SetTags(tagsBefore_);
}

size_t RemoveFrameCommand::memoryBytes() const {
    size_t bytes = sizeof *this + tagsBefore_.size() * sizeof(FrameTag);
    if (frame_)
        for (const auto& layer : frame_->layers)
            if (layer) bytes += layer->tex->bytes().size();
    return bytes;
}

void SwapFramesCommand::Do(Document& document) {
    if (!first_) {
        if (a_ < 0 || b_ < 0 || a_ >= document.frameCount() || b_ >= document.frameCount()) return;
        first_ = document.frames()[static_cast<size_t>(a_)].get();
        second_ = document.frames()[static_cast<size_t>(b_)].get();
    }
    document.SwapFrames(document.IndexOf(first_), document.IndexOf(second_));
}

}  // namespace bw
