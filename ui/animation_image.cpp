#include "ui/animation_image.h"

#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

// The clone's counterpart of a template widget; a widget outside the template stays as it is.
template <typename T>
T* Remap(const CloneMap& map, T* w) {
    if (!w) return nullptr;
    auto it = map.find(w);
    return it == map.end() ? w : static_cast<T*>(it->second);
}

}  // namespace

void AnimationImage::Tap() {
    if (!animationMenu || animationMenu->animating) return;
    SetSelected(true);
    if (selected) animationMenu->UpdateSelected();
}

void AnimationImage::SetSelected(bool newSelected) {
    selected = newSelected;
    if (marker) marker->SetActive(selected);
    if (!selected) return;
    if (animationMenu) animationMenu->Select(this);
    if (animationMenu) animationMenu->editor->SetImage(index);
}

std::unique_ptr<Component> AnimationImage::CloneFor(const CloneMap& map) const {
    auto copy = std::make_unique<AnimationImage>();
    copy->index = index;
    copy->size = size;
    for (size_t k = 0; k < layers.size(); ++k)
        copy->layers[k] = Remap(map, layers[k]);
    copy->marker = Remap(map, marker);
    copy->layerIndicator = Remap(map, layerIndicator);
    copy->backdrop = Remap(map, backdrop);
    copy->selected = selected;
    copy->animationMenu = animationMenu;
    // The cloned button still calls the template's thumbnail; point it at the copy.
    if (auto it = map.find(widget()); it != map.end())
        if (auto* button = dynamic_cast<Button*>(it->second))
            button->onClick = [self = copy.get()] { self->Tap(); };
    return copy;
}

}  // namespace bw
