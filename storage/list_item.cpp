/*
 * Ties one list row's button, check mark and thumbnail to its selection state and the file menu. A
 * click goes out through `onPress`, while selection changes run through `SetSelected`, which
 * updates the mark and the menu's selected paths together. Showing a thumbnail stores the texture
 * and then fits the widget to the picture's shape; dropping it brings the placeholder back.
 */
#include "storage/list_item.h"

#include <algorithm>

#include "platform/widgets.h"
#include "storage/file_menu.h"

namespace bw {
namespace {

// A widget missing from the map becomes null, so a copy never points back into the source row. The
// cast relies on the map pairing each widget with a clone of the same type.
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
        // Read at click time, so `onPress` may be set or replaced after Awake.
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
    copy->thumbnailState = thumbnailState;
    copy->pictureSize = pictureSize;
    // Without this, a copy of an already fitted row would take the shrunken size for its box.
    copy->thumbnailBox_ = thumbnailBox_;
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

Float2 ListItem::ThumbnailSize() const {
    if (!thumbnail) return {};
    // The template's size is the box; a picture that is not square keeps its shape inside it.
    Float2 box = thumbnailBox_.x > 0 ? thumbnailBox_ : thumbnail->sizeDelta;
    Int2 shape = pictureSize;
    if ((shape.x <= 0 || shape.y <= 0) && thumbnail->texture) shape = thumbnail->texture->size();
    if (shape.x <= 0 || shape.y <= 0) return box;
    float w = static_cast<float>(shape.x), h = static_cast<float>(shape.y);
    // The smaller ratio wins: a 200 × 50 picture in a 100 × 100 box gives min(0.5, 2), so 100 ×
    // 25. Smaller pictures are enlarged.
    float fit = std::min(box.x / w, box.y / h);
    return {w * fit, h * fit};
}

void ListItem::FitThumbnail() {
    if (!thumbnail) return;
    // Saved once, before the first resize overwrites `sizeDelta`; otherwise each fit would start
    // from the last result.
    if (thumbnailBox_.x <= 0) thumbnailBox_ = thumbnail->sizeDelta;
    thumbnail->sizeDelta = ThumbnailSize();
}

void ListItem::ShowThumbnail(TexturePtr texture) {
    thumbnailState = texture ? Thumbnail::kShown : Thumbnail::kFailed;
    if (placeholder) placeholder->SetActive(!texture);
    if (!thumbnail) return;
    thumbnail->SetActive(texture != nullptr);
    if (!texture) return;
    if (pictureSize.x <= 0 || pictureSize.y <= 0) pictureSize = texture->size();
    thumbnail->texture = std::move(texture);
    FitThumbnail();
}

void ListItem::DropThumbnail() {
    thumbnailState = Thumbnail::kNotLoaded;
    if (placeholder) placeholder->SetActive(true);
    if (!thumbnail) return;
    thumbnail->texture = nullptr;
    thumbnail->SetActive(false);
}

}  // namespace bw
