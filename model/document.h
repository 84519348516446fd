#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/change.h"
#include "model/stored_image.h"
#include "platform/types.h"

namespace bw {

// What a layer slot is across every frame of the work.
struct LayerInfo {
    std::string name;
    bool visible = true;
    bool locked = false;
    // 0 to 100 percent.
    int32_t opacity = 100;

    friend bool operator==(const LayerInfo&, const LayerInfo&) = default;
};

// A named range of frames (a walk, a jump) that plays in its own direction, as game engines read
// them from a sheet.
struct FrameTag {
    enum class Direction : uint8_t { Forward = 0, Reverse = 1, PingPong = 2 };
    std::string name;
    // The first and last frame, both included.
    int32_t from = 0;
    int32_t to = 0;
    Direction direction = Direction::Forward;

    friend bool operator==(const FrameTag&, const FrameTag&) = default;
};

// The work: its name, its frames with their layer slots and their times, what each slot is
// across the frames, the palette, the time a new frame gets and the tags over the frames. Every
// change goes through its operations, which count the revision up and tell the subscribers what
// changed; pixels are written by the tools and the history, which report them with
// PixelsChanged.
class Document {
public:
    static constexpr int kLayerSlots = StoredImage::kLayerSlots;
    static constexpr int32_t kDefaultTiming = 100;
    static constexpr int32_t kMaxTiming = 9999;
    static constexpr size_t kMaxTags = 256;
    // Names of the work and of its tags: 24 characters of up to four bytes each.
    static constexpr size_t kMaxNameBytes = 96;

    Document();

    // ---- Frames ----
    const std::vector<ImagePtr>& frames() const { return frames_; }
    int32_t frameCount() const { return static_cast<int32_t>(frames_.size()); }
    // The frame's index, or -1 when it is not in the work.
    int32_t IndexOf(const StoredImage* frame) const;
    // `index` from 0 to the frame count. A frame without a time of its own gets timing(); the
    // tags after `index` move one on, and one that holds the frames on both sides grows.
    void InsertFrame(int32_t index, ImagePtr frame);
    // The tags after `index` move one back; one that held only the frame goes.
    ImagePtr RemoveFrame(int32_t index);
    void SwapFrames(int32_t a, int32_t b);
    void SetFrames(std::vector<ImagePtr> frames);

    // ---- Layers across frames ----
    const std::array<LayerInfo, kLayerSlots>& layers() const { return layers_; }
    void SetLayer(int32_t slot, LayerInfo info);
    void SetLayers(const std::array<LayerInfo, kLayerSlots>& layers);
    static std::string DefaultLayerName(int32_t slot);

    // ---- Palette ----
    const std::vector<Rgba>& palette() const { return palette_; }
    void SetPalette(std::vector<Rgba> colors);

    // ---- Timing ----
    // The time a new frame gets, and what a file without times of its own gives every frame.
    int32_t timing() const { return timing_; }
    void SetTiming(int32_t milliseconds);
    // The time of the frame at `index`, 1 to kMaxTiming; timing() for an index off the list.
    int32_t DurationAt(int32_t index) const;
    // A frame of the work gets its own time, held within 1 to kMaxTiming.
    void SetDuration(const StoredImage& frame, int32_t milliseconds);

    // ---- Tags ----
    const std::vector<FrameTag>& tags() const { return tags_; }
    // Tags whose frames are not all in the work, past kMaxTags, are left out.
    void SetTags(std::vector<FrameTag> tags);

    // ---- Name ----
    const std::string& name() const { return name_; }
    void SetName(std::string name);

    // ---- Pixels ----
    // Called after pixels of a frame's layer changed, with the rectangle they changed in.
    void PixelsChanged(const StoredImage& frame, int32_t slot, PixelRect rect);
    // A frame's own flag changed (it is no longer blank).
    void FrameChanged(const StoredImage& frame);
    // The layers of the frames moved, came or went (the layer commands call it).
    void LayersChanged();

    // Counts every change; equal revisions mean the same work.
    uint64_t revision() const { return revision_; }
    ChangeNotifier& notices() { return notices_; }

private:
    void Tell(const Change& change);
    // Drops the tags that no longer lie within the frames.
    void KeepTagsWithinFrames();

    std::string name_;
    std::vector<ImagePtr> frames_;
    std::vector<FrameTag> tags_;
    std::array<LayerInfo, kLayerSlots> layers_;
    std::vector<Rgba> palette_;
    int32_t timing_ = kDefaultTiming;
    uint64_t revision_ = 0;
    ChangeNotifier notices_;
};

}  // namespace bw
