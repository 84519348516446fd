#include "model/animation_commands.h"

namespace bw {

// The frames are found by what they are: a frame that left the work meanwhile is not touched.

void SetDurationsCommand::Do(Document& document) {
    for (const FrameTime& t : times_)
        if (t.frame) document.SetDuration(*t.frame, t.after);
    if (timing_) document.SetTiming(timing_->second);
}

void SetDurationsCommand::Undo(Document& document) {
    if (timing_) document.SetTiming(timing_->first);
    for (auto it = times_.rbegin(); it != times_.rend(); ++it)
        if (it->frame) document.SetDuration(*it->frame, it->before);
}

size_t SetTagsCommand::memoryBytes() const {
    size_t bytes = sizeof *this + (before_.size() + after_.size()) * sizeof(FrameTag);
    for (const FrameTag& t : before_)
        bytes += t.name.capacity();
    for (const FrameTag& t : after_)
        bytes += t.name.capacity();
    return bytes;
}

}  // namespace bw
