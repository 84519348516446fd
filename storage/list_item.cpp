#include "storage/list_item.h"

#include <algorithm>

#include "platform/widgets.h"
#include "storage/file_menu.h"

namespace bw {
namespace {

template <typename T>
T* Remap(T* w, const CloneMap& map) {
    if (!w) return nullptr;
    auto it = map.find(w);
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace

void ListItem::Awake() {
    auto* button = dynamic_cast<Button*>(widget());
    if (!button) return;
    // The row owns this component, so the handler never outlives it.
    button->onClick = [this] {
        if (onPress) onPress(*this);
    };
}

std::unique_ptr<Component> ListItem::CloneFor(const CloneMap& map) const {
    auto copy = std::make_unique<ListItem>();
    copy->index = index;
    copy->height = height;
    copy->thumbnail = Remap(thumbnail, map);
    copy->checkMark = Remap(checkMark, map);
    copy->text = Remap(text, map);
    copy->path = path;
    copy->selected = selected;
    copy->fileMenu = fileMenu;
    copy->onPress = onPress;
    copy->placeholder = Remap(placeholder, map);
    return copy;
}

void ListItem::Tap() {
    SetSelected(!selected);
}

void ListItem::SetSelected(bool newSelected) {
    selected = newSelected;
    if (checkMark) checkMark->SetActive(selected);
    if (!fileMenu) return;
    if (selected)
        fileMenu->AddSelected(path);
    else
        fileMenu->RemoveSelected(path);
}

void ListItem::ShowThumbnail(TexturePtr texture) {
    if (placeholder) placeholder->SetActive(!texture);
    if (!thumbnail) return;
    thumbnail->SetActive(texture != nullptr);
    if (!texture) return;
    // The template's size is the box; a picture that is not square keeps its shape inside it.
    Float2 box = thumbnail->sizeDelta;
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    float fit = std::min(box.x / w, box.y / h);
    thumbnail->sizeDelta = {w * fit, h * fit};
    thumbnail->texture = std::move(texture);
}

}  // namespace bw
