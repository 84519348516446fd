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
    // Called to show the menu: builds the strip and selects the current frame.
    void Open() override;
    // Called to hide the menu: stops playback and destroys the thumbnails.
    void Close() override;
    // Called once per frame while open: advances playback.
    void Update() override;
    double NextFrameDue() const override;

    void DisplayImages();
    void ClearImages();
    void Select(AnimationImage* image);
    void SetPreview(AnimationImage* image);
    void UpdateSelected();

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

private:
    float currentTime = 0;
    int32_t lastSelected = 0;
};

}  // namespace bw
