#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/change.h"
#include "model/selection.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// What is being edited, as against the work itself: the current frame, layer, tool, colour and tag,
// each tool's settings by its stable id, the grid and onion-skin switches, the copy buffer, the
// view, the mirror axes and the selection. Kept with the work (all but the axes and the
// selection) so that the editor comes back as it was left; every change counts the revision up
// and is told to the subscribers.
class Session {
public:
    // Mirror drawing: which axes are on, and where each lies, at twice its place in frame pixels
    // from the frame's left (x2) or bottom (y2) edge, so that half pixels are whole numbers.
    // Editing state only: the work file does not keep it, and a new run starts without it.
    struct Symmetry {
        enum class Mode : uint8_t { Off, Vertical, Horizontal, Both };
        Mode mode = Mode::Off;
        int32_t x2 = 0;
        int32_t y2 = 0;
        bool vertical() const { return mode == Mode::Vertical || mode == Mode::Both; }
        bool horizontal() const { return mode == Mode::Horizontal || mode == Mode::Both; }
        friend bool operator==(const Symmetry&, const Symmetry&) = default;
    };

    // Where the canvas is panned to (layout units from its place at rest) and its zoom.
    struct View {
        Float2 offset;
        float scale = 1;
        friend bool operator==(const View&, const View&) = default;
    };

    // How the onion skin shows the frames around the current one: those before and/or after
    // it, 1 to 3 each way, at an opacity of 10 to 90 %, plain or tinted (red before, blue after),
    // and whether the first frame shows the last one (and the last the first) as its neighbour.
    // The defaults are the onion skin as it always was: the frame before, plain, at 35 %.
    struct OnionOptions {
        bool previous = true;
        bool next = false;
        int32_t frames = 1;
        int32_t opacity = 35;
        bool tinted = false;
        bool loop = false;
        static constexpr int32_t kMostFrames = 3;
        static constexpr int32_t kLeastOpacity = 10, kMostOpacity = 90;
        // The same options, each held within its range.
        OnionOptions Held() const;
        friend bool operator==(const OnionOptions&, const OnionOptions&) = default;
    };
    // The precision cursor: whether it is on, and where its crosshair sits from the finger, in
    // dp (x to the right, y up): 60 dp above and left of it unless set otherwise.
    struct Precision {
        bool on = false;
        Float2 offsetDp{-60, 60};
        static constexpr float kMostOffsetDp = 120;
        friend bool operator==(const Precision&, const Precision&) = default;
    };

    int32_t currentImage() const { return currentImage_; }
    int32_t currentLayer() const { return currentLayer_; }
    // Tools by their index in the editor's tool list.
    int32_t currentTool() const { return currentTool_; }
    int32_t prevTool() const { return prevTool_; }
    int32_t currentCol() const { return currentCol_; }
    bool grid() const { return grid_; }
    bool onion() const { return onion_; }
    const TexturePtr& copyBuffer() const { return copyBuffer_; }
    const View& view() const { return view_; }
    const OnionOptions& onionOptions() const { return onionOptions_; }
    const Precision& precision() const { return precision_; }
    // The tag that playback plays, by its place in the work's tags; -1 for every frame.
    int32_t currentTag() const { return currentTag_; }
    const Symmetry& symmetry() const { return symmetry_; }
    // The current values of every tool's settings, by tool id.
    const std::map<std::string, std::vector<float>>& toolValues() const { return toolValues_; }

    void SetCurrentImage(int32_t index) { Set(currentImage_, index); }
    void SetCurrentLayer(int32_t slot) { Set(currentLayer_, slot); }
    void SetTools(int32_t current, int32_t previous);
    void SetCurrentCol(int32_t index) { Set(currentCol_, index); }
    void SetCurrentTag(int32_t index) { Set(currentTag_, index < 0 ? -1 : index); }
    void SetGrid(bool on) { Set(grid_, on); }
    void SetOnion(bool on) { Set(onion_, on); }
    void SetCopyBuffer(TexturePtr buffer);
    void SetSymmetry(Symmetry symmetry) { Set(symmetry_, symmetry); }
    // A view does not count as a change of what is kept.
    void SetView(View view) { view_ = view; }
    // The page of swatches on show, when the palette has more colours than the swatches; a
    // page turned is, like the view, no change of what is kept.
    int32_t palettePage() const { return palettePage_; }
    void SetPalettePage(int32_t page) { palettePage_ = page; }
    // While frames play, the frame playback returns to; playback moves the current frame on and
    // back again, which is no change of what is kept.
    const std::optional<int32_t>& playback() const { return playback_; }
    void SetPlayback(std::optional<int32_t> returnsTo) { playback_ = returnsTo; }
    void SetToolValues(const std::string& toolId, std::vector<float> values);
    // The onion skin's options and the precision cursor are the user's ways of working, which
    // the app keeps beside the work rather than in it: no change of what the work file keeps.
    void SetOnionOptions(const OnionOptions& options);
    void SetPrecision(const Precision& precision);

    // What is selected and what floats over the current frame. The history's steps set it; it
    // is not kept with the work (a floating part is committed first), so a change of it is told
    // as its own kind and counts no revision.
    const Selection& selection() const { return selection_; }
    void SetSelection(Selection selection);

    // Tells the subscribers a line for the user (a stroke on a locked layer, say); no change of
    // what is kept.
    void Say(const std::string& text);
    // Tells the subscribers a short line on what an action did or why it did nothing ("Saved
    // cat.gif", "Nothing to undo"), which goes by itself in a moment; no change of what is kept.
    void Toast(const std::string& text);

    uint64_t revision() const { return revision_; }
    ChangeNotifier& notices() { return notices_; }

private:
    template <typename T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed();

    int32_t currentImage_ = 0;
    int32_t currentLayer_ = 0;
    int32_t currentTool_ = 0;
    int32_t prevTool_ = 0;
    int32_t currentCol_ = 0;
    int32_t currentTag_ = -1;
    bool grid_ = true;
    bool onion_ = false;
    TexturePtr copyBuffer_;
    Selection selection_;
    View view_;
    OnionOptions onionOptions_;
    Precision precision_;
    int32_t palettePage_ = 0;
    Symmetry symmetry_;
    std::optional<int32_t> playback_;
    std::map<std::string, std::vector<float>> toolValues_;
    uint64_t revision_ = 0;
    ChangeNotifier notices_;
};

}  // namespace bw
