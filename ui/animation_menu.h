#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
    // Called at the first opening: playback starts at 100 ms per frame.
    void Initialize() override;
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
    // The time per frame until the menu is first opened.
    static constexpr int32_t kDefaultTiming = 100;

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
    int32_t timing = 0;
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
    // Whether the strip shows the frame list as it was before an edit of it.
    bool StripMatches(size_t framesBefore) const;

    float currentTime = 0;
    int32_t lastSelected = 0;
    // The thumbnail whose marker UpdateSelected turned on last.
    AnimationImage* marked = nullptr;
};

}  // namespace bw
