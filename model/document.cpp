/*
 * Holds the frames, layer settings, palette, tags, name and default time, and sends a notice for
 * each change. The setters first bring input within limits and return silently if nothing differs;
 * the others return silently on an index out of range. Notices go out through Tell after the state
 * is updated, so handlers see the new values. Tags refer to frames by position, so inserting,
 * removing and replacing frames adjust them before the notice.
 */
#include "model/document.h"

#include <algorithm>
#include <utility>

namespace bw {

Document::Document() {
    for (int32_t k = 0; k < kLayerSlots; ++k)
        layers_[static_cast<size_t>(k)].name = DefaultLayerName(k);
}

std::string Document::DefaultLayerName(int32_t slot) {
    return "Layer " + std::to_string(slot + 1);
}

int32_t Document::IndexOf(const StoredImage* frame) const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].get() == frame) return static_cast<int32_t>(i);
    return -1;
}

void Document::InsertFrame(int32_t index, ImagePtr frame) {
    if (index < 0 || index > frameCount() || !frame) return;
    // The work's time is written into the frame, so a later SetTiming does not change frames
    // already here.
    frame->duration = frame->duration > 0 ? std::min(frame->duration, kMaxTiming) : timing_;
    frames_.insert(frames_.begin() + index, std::move(frame));
    // So that taking the frame out again gives every tag back as it was.
    for (FrameTag& tag : tags_) {
        // Inserting at a tag's start pushes the tag along: 1..3 becomes 2..4 for index 1, 1..4 for
        // index 2 or 3, and stays for index 4.
        if (tag.from >= index) ++tag.from;
        if (tag.to >= index) ++tag.to;
    }
    Change c;
    c.what = Change::What::Frames;
    c.edit = Change::FrameEdit::Inserted;
    c.index = index;
    Tell(c);
}

ImagePtr Document::RemoveFrame(int32_t index) {
    if (index < 0 || index >= frameCount()) return nullptr;
    // Taken out before the erase so the frame is still alive while handlers read c.frame.
    ImagePtr gone = std::move(frames_[static_cast<size_t>(index)]);
    frames_.erase(frames_.begin() + index);
    for (FrameTag& tag : tags_) {
        // The two tests differ on purpose: removing a tag's first frame leaves its start, now the
        // next frame, and shortens its end. Removing 1 from 1..3 gives 1..2.
        if (tag.from > index) --tag.from;
        if (tag.to >= index) --tag.to;
    }
    std::erase_if(tags_, [](const FrameTag& tag) { return tag.to < tag.from; });
    Change c;
    c.what = Change::What::Frames;
    c.edit = Change::FrameEdit::Removed;
    c.index = index;
    c.frame = gone.get();
    Tell(c);
    return gone;
}

// Tags keep their positions, so a swap changes which frames they cover.
void Document::SwapFrames(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= frameCount() || b >= frameCount() || a == b) return;
    std::swap(frames_[static_cast<size_t>(a)], frames_[static_cast<size_t>(b)]);
    Change c;
    c.what = Change::What::Frames;
    c.edit = Change::FrameEdit::Swapped;
    c.index = a;
    c.other = b;
    Tell(c);
}

void Document::SetFrames(std::vector<ImagePtr> frames) {
    for (const ImagePtr& frame : frames)
        if (frame)
            frame->duration = frame->duration > 0 ? std::min(frame->duration, kMaxTiming) : timing_;
    // The new list has to be in place before the tags are checked, as they are measured against
    // its length.
    frames_ = std::move(frames);
    KeepTagsWithinFrames();
    Change c;
    c.what = Change::What::Frames;
    c.edit = Change::FrameEdit::Replaced;
    Tell(c);
}

void Document::SetLayer(int32_t slot, LayerInfo info) {
    if (slot < 0 || slot >= kLayerSlots) return;
    if (layers_[static_cast<size_t>(slot)] == info) return;
    layers_[static_cast<size_t>(slot)] = std::move(info);
    Change c;
    c.what = Change::What::Layers;
    c.layer = slot;
    Tell(c);
}

void Document::SetLayers(const std::array<LayerInfo, kLayerSlots>& layers) {
    if (layers_ == layers) return;
    layers_ = layers;
    Change c;
    c.what = Change::What::Layers;
    Tell(c);
}

void Document::SetPalette(std::vector<Rgba> colors) {
    if (palette_ == colors) return;
    palette_ = std::move(colors);
    Change c;
    c.what = Change::What::Palette;
    Tell(c);
}

void Document::SetTiming(int32_t milliseconds) {
    milliseconds = std::clamp(milliseconds, int32_t{1}, kMaxTiming);
    if (milliseconds == timing_) return;
    timing_ = milliseconds;
    Change c;
    c.what = Change::What::Timing;
    Tell(c);
}

int32_t Document::DurationAt(int32_t index) const {
    if (index < 0 || index >= frameCount()) return timing_;
    const int32_t d = frames_[static_cast<size_t>(index)]->duration;
    return d > 0 ? std::min(d, kMaxTiming) : timing_;
}

void Document::SetDuration(const StoredImage& frame, int32_t milliseconds) {
    // The lookup also turns the caller's const reference into the list's own writable frame.
    const int32_t index = IndexOf(&frame);
    if (index < 0) return;
    StoredImage& f = *frames_[static_cast<size_t>(index)];
    milliseconds = std::clamp(milliseconds, int32_t{1}, kMaxTiming);
    if (f.duration == milliseconds) return;
    f.duration = milliseconds;
    Change c;
    c.what = Change::What::Timing;
    c.frame = &f;
    c.index = index;
    Tell(c);
}

void Document::KeepTagsWithinFrames() {
    const int32_t n = frameCount();
    std::erase_if(tags_, [n](const FrameTag& tag) {
        return tag.from < 0 || tag.to < tag.from || tag.to >= n;
    });
    // Past the limit, the earliest tags in the list are kept.
    if (tags_.size() > kMaxTags) tags_.resize(kMaxTags);
}

void Document::SetTags(std::vector<FrameTag> tags) {
    // After the swap, tags holds the old list. Comparing after the trimming means a list that
    // differs only in dropped tags sends no notice.
    std::swap(tags, tags_);
    KeepTagsWithinFrames();
    if (tags == tags_) return;
    Change c;
    c.what = Change::What::Tags;
    Tell(c);
}

void Document::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    Change c;
    c.what = Change::What::Name;
    Tell(c);
}

void Document::PixelsChanged(const StoredImage& frame, int32_t slot, PixelRect rect) {
    Change c;
    c.what = Change::What::Pixels;
    c.frame = &frame;
    c.layer = slot;
    c.rect = rect;
    Tell(c);
}

// A layer of -1 and an empty rectangle stand for the frame as a whole.
void Document::FrameChanged(const StoredImage& frame) {
    PixelsChanged(frame, -1, {});
}

// For callers that changed frames' layers directly, as the canvas step does; there is no
// comparison, so it always tells.
void Document::LayersChanged() {
    Change c;
    c.what = Change::What::Layers;
    Tell(c);
}

void Document::Tell(const Change& change) {
    // Counted up first, so a handler already finds the new revision.
    ++revision_;
    notices_.Notify(change);
}

}  // namespace bw
