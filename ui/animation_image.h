#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/frame_picture.h"
#include "model/stored_image.h"
#include "platform/engine.h"
#include "platform/types.h"

namespace bw {

class AnimationMenu;
class TextureView;

// One thumbnail of the animation strip, made by cloning the strip's template.
class AnimationImage : public Component {
public:
    // Called when a tap lands on the thumbnail.
    void Tap();
    // Marks the thumbnail as (not) selected; selecting it makes its frame the current frame.
    void SetSelected(bool newSelected);

    // Called when the template is cloned: the copy points at the clone's own views.
    std::unique_ptr<Component> CloneFor(const CloneMap& map) const override;
    // A thumbnail only answers taps and the menu's calls: a long strip costs a frame nothing.
    bool StepsEachFrame() const override { return false; }

    int32_t index = 0;
    Int2 size;
    std::array<TextureView*, StoredImage::kLayerSlots> layers{};
    Widget* marker = nullptr;
    TextureView* layerIndicator = nullptr;
    bool selected = false;
    AnimationMenu* animationMenu = nullptr;

    // Optional: the checkerboard behind the layers, sized like them.
    Widget* backdrop = nullptr;
    // The frame's layers composed, when they are not shown one by one.
    FramePicture picture;
};

}  // namespace bw
