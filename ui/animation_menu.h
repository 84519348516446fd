#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/change.h"
#include "model/document.h"
#include "model/stored_image.h"
#include "ui/menu.h"

namespace bw {

class AnimationImage;
class Button;
class Label;
class TextField;
class TextureView;

// The frames as a strip of thumbnails: select, add, copy, delete, move and play them, give each
// frame its time, and name ranges of them as tags, shown as bands over the strip. Playback plays
// the current tag in its direction, or every frame, each for its own time.
class AnimationMenu : public Menu {
public:
    // Called at the first opening.
    void Initialize() override;
    // Called when the scene is made: the strip follows the work's frame list and the editor's
    // current frame from then on.
    void Awake() override;
    // Called once per frame while open: advances playback.
    void Update() override;
    double NextFrameDue() const override;

    void DisplayImages();
    void ClearImages();
    void Select(AnimationImage* image);
    void SetPreview(AnimationImage* image);
    void UpdateSelected();
    // Marks the thumbnail of `selected` and shows it in the preview, without selecting a frame:
    // the editor calls it whenever its current frame changes.
    void ShowSelection();

    // Frame editing, bound to the menu's buttons.
    void NewImage();
    void CopyImage();
    void DeleteImage();
    void MoveImage(int amount);

    // The timing field: its text changed, and its editing ended. Both read the field itself. The
    // field sets the current frame's time: shown at once, and kept as one step of the history
    // when its editing ends (or another action of the menu begins).
    void OnChange(const std::string& newValue);
    void OnSubmit(const std::string& newValue);
    // Gives every frame, and the frames made from now on, the current frame's time.
    void SetTimingForAll();

    void PlayAnimation();
    void StopAnimation();

    // ---- Tags, each one step of the history ----
    // A tag over the current frame, which becomes the current tag.
    void AddTag();
    // The current tag begins (ends) at the current frame, stretched or shrunk to it.
    void SetTagFrom();
    void SetTagTo();
    // Forward, reverse, ping-pong, forward...
    void TurnTagDirection();
    void DeleteTag();
    // The tag name field changed: the current tag shows the name at once; it is kept as one step
    // when the editing ends.
    void OnTagNameChange(const std::string& newValue);
    void OnTagNameSubmit(const std::string& newValue);
    // Steps through the tags and "every frame" (-1); a tag chosen shows its first frame when the
    // current one lies outside it.
    void ChooseTag(int amount);
    // The tag controls in place of the preview and playback, or back.
    void ShowTagPanel(bool shown);
    bool tagPanelShown() const { return tagPanelShown_; }
    // The current tag, or null for every frame.
    const FrameTag* currentTag() const;
    // Keeps the edits of the fields as steps of the history.
    void KeepEdits();

    // Strip layout, in layout units: thumbnail pitch and margin, and the largest picture sizes.
    static constexpr int kPitch = 180;
    static constexpr int kMargin = 10;
    static constexpr float kThumbSide = 160;
    static constexpr float kPreviewSide = 300;
    static constexpr int32_t kMaxTiming = 9999;
    // The time per frame of a new work.
    static constexpr int32_t kDefaultTiming = 100;
    // The current frame's time, which the field shows.
    int32_t timing() const;
    // Band layout over the strip: each band's height and the rows they stack in.
    static constexpr float kBandHeight = 26;
    static constexpr int kBandRows = 3;

    AnimationImage* imagePrefab = nullptr;
    Widget* contentBox = nullptr;
    TextField* timingInput = nullptr;
    Widget* plusButton = nullptr;
    std::array<TextureView*, StoredImage::kLayerSlots> previewLayers{};
    std::vector<Button*> imageButtons;
    Widget* pauseButton = nullptr;
    std::vector<AnimationImage*> images;
    int32_t selected = 0;
    AnimationImage* selectedImage = nullptr;
    bool animating = false;

    // Optional: the checkerboard behind the preview, sized like it.
    Widget* previewBackdrop = nullptr;

    // Scene inputs, may be null: the preview and playback controls, the tag controls shown in
    // their place, the button that swaps them, the tag's name field, the line that says what
    // the current tag is, the direction button's caption, and the band template (a picture
    // with a label) cloned for each tag over the strip.
    Widget* playbackPanel = nullptr;
    Widget* tagPanel = nullptr;
    Button* tagsButton = nullptr;
    TextField* tagNameInput = nullptr;
    Label* tagInfo = nullptr;
    Label* tagDirectionText = nullptr;
    Widget* tagBandPrefab = nullptr;
    Rgba tagBandIdle{0.42f, 0.33f, 0.7f, 0.9f};
    Rgba tagBandActive{0.31f, 0.616f, 1.0f, 0.9f};
    // The bands shown now, by tag.
    const std::vector<Widget*>& tagBands() const { return bands_; }

protected:
    // Called when the menu opens: builds the strip and selects the current frame.
    void OnOpen() override;
    // Called when the menu closes: stops playback and destroys the thumbnails.
    void OnClose() override;
    // It shows the banner where that hides while drawing.
    Policy policy() const override { return {.showsBanner = true}; }

private:
    // Clones and fills the thumbnail of frame i, placed at i; logs the frame's canvas size.
    AnimationImage* BuildThumbnail(int i);
    // Moves a built thumbnail to strip position i: its index, place and names.
    void PlaceThumbnail(AnimationImage& image, int i);
    void PlaceFrom(size_t first);
    // The plus control after the last thumbnail, and the content's width.
    void LayOutStripEnd();
    // Called when the work's frame list changed: the thumbnails follow.
    void OnFramesChanged(const Change& change);
    // Called when the editor's current frame may have changed: the selection follows.
    void FollowCurrentFrame();
    // Called when a frame's time may have changed: the field shows the current frame's.
    void ShowTiming();
    bool editingTiming_ = false;
    // Keeps a typed time as one step.
    void KeepDurationEdit();
    void KeepTagEdit();
    // Replaces the tags as one step; the current tag becomes `current`.
    void ChangeTags(std::vector<FrameTag> tags, int32_t current);
    // The bands over the strip and the tag controls, from the tags as they are.
    void ShowTags();
    void ClearBands();
    // The frame playback moves to after `from`, within the current tag in its direction.
    int32_t NextPlayedFrame(int32_t from);
    // The frame whose time is being typed, and its time before.
    struct DurationEdit {
        ImagePtr frame;
        int32_t before;
    };
    std::optional<DurationEdit> durationEdit_;
    // The tags before a name was typed.
    std::optional<std::vector<FrameTag>> tagsBeforeEdit_;
    bool editingTagName_ = false;
    bool tagPanelShown_ = false;
    std::vector<Widget*> bands_;
    // The current tag the bands were last shown for.
    int32_t shownTag_ = -1;
    // Ping-pong's way: +1 or -1.
    int32_t playStep_ = 1;

    ChangeNotifier::Subscription frameNotices_;
    ChangeNotifier::Subscription sessionNotices_;
    // Playback stops at the next step when the frame list changed under it.
    bool stopPlayback_ = false;

    float currentTime = 0;
    int32_t lastSelected = 0;
    // The thumbnail whose marker UpdateSelected turned on last.
    AnimationImage* marked = nullptr;
};

}  // namespace bw
