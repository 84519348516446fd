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

// The work: its frames with their layer slots, what each slot is across the frames, the palette
// and the time per frame. Every change goes through its operations, which count the revision up
// and tell the subscribers what changed; pixels are written by the tools and the history, which
// report them with PixelsChanged.
class Document {
public:
    static constexpr int kLayerSlots = StoredImage::kLayerSlots;
    static constexpr int32_t kDefaultTiming = 100;
    static constexpr int32_t kMaxTiming = 9999;

    Document();

    // ---- Frames ----
    const std::vector<ImagePtr>& frames() const { return frames_; }
    int32_t frameCount() const { return static_cast<int32_t>(frames_.size()); }
    // The frame's index, or -1 when it is not in the work.
    int32_t IndexOf(const StoredImage* frame) const;
    // `index` from 0 to the frame count.
    void InsertFrame(int32_t index, ImagePtr frame);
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
    int32_t timing() const { return timing_; }
    void SetTiming(int32_t milliseconds);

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

    std::vector<ImagePtr> frames_;
    std::array<LayerInfo, kLayerSlots> layers_;
    std::vector<Rgba> palette_;
    int32_t timing_ = kDefaultTiming;
    uint64_t revision_ = 0;
    ChangeNotifier notices_;
};

}  // namespace bw
