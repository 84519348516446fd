#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/change.h"
#include "model/stored_image.h"
#include "ui/menu.h"

namespace bw {

class AnimationImage;
class Button;
class TextField;
class TextureView;

// The frames as a strip of thumbnails: select, add, copy, delete, move and play them.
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

    // The timing field: its text changed, and its editing ended. Both read the field itself.
    void OnChange(const std::string& newValue);
    void OnSubmit(const std::string& newValue);

    void PlayAnimation();
    void StopAnimation();

    // Strip layout, in layout units: thumbnail pitch and margin, and the largest picture sizes.
    static constexpr int kPitch = 180;
    static constexpr int kMargin = 10;
    static constexpr float kThumbSide = 160;
    static constexpr float kPreviewSide = 300;
    static constexpr int32_t kMaxTiming = 9999;
    // The time per frame of a new work.
    static constexpr int32_t kDefaultTiming = 100;
    // Milliseconds per frame during playback: the work's.
    int32_t timing() const;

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
    // Called when the work's time per frame changed: the field shows it.
    void ShowTiming();
    bool editingTiming_ = false;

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
