#include "ui/animation_menu.h"

#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/numeric.h"
#include "platform/widgets.h"
#include "ui/animation_image.h"

namespace bw {
namespace {

// A display size scaled from the canvas square down to a side of `side` units.
Float2 Scaled(Int2 canvas, float side) {
    return {
        static_cast<float>(TruncToInt(static_cast<float>(canvas.x) / units::kCanvasSide * side)),
        static_cast<float>(TruncToInt(static_cast<float>(canvas.y) / units::kCanvasSide * side))};
}

// Gives each clone of the template its own names: "base" becomes "base.N", and "base.part"
// becomes "base.N.part", so scripts can tell the thumbnails apart. A clone already named for
// another index is renamed.
void NameClone(Widget& clone, const std::string& base, int index, int oldIndex = -1) {
    if (base.empty()) return;
    std::string name = base + "." + std::to_string(index);
    std::string from = oldIndex < 0 ? base : base + "." + std::to_string(oldIndex);
    std::string prefix = from + ".";
    clone.ForEach([&](Widget& w) {
        if (w.name() == from)
            w.SetName(name);
        else if (w.name().starts_with(prefix))
            w.SetName(name + w.name().substr(from.size()));
    });
}

}  // namespace

void AnimationMenu::Initialize() {
    timing = kDefaultTiming;
    initialized = true;
}

void AnimationMenu::OnOpen() {
    animating = false;
    DisplayImages();
    UpdateSelected();
}

void AnimationMenu::OnClose() {
    if (animating) StopAnimation();
    ClearImages();
}

void AnimationMenu::DisplayImages() {
    ClearImages();
    if (!imagePrefab) return;
    const int n = static_cast<int>(editor->images.size());
    images.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (AnimationImage* image = BuildThumbnail(i)) images.push_back(image);
    LayOutStripEnd();
}

AnimationImage* AnimationMenu::BuildThumbnail(int i) {
    Widget* prefab = imagePrefab->widget();
    const StoredImage& frame = *editor->images[static_cast<size_t>(i)];
    Widget* clone = prefab->Clone(prefab->parent());
    NameClone(*clone, prefab->name(), i);
    clone->SetActive(true);
    clone->localScale = {1, 1};

    clone->anchoredPosition = {static_cast<float>(kPitch * i + kMargin), 0};

    auto* image = clone->GetComponent<AnimationImage>();
    if (!image) return nullptr;
    image->animationMenu = this;
    image->index = i;
    image->size = frame.size;

    Int2 canvas = PixelEditor::GetCanvasSize(image->size);
    Log::Write(PairKey(canvas.x, canvas.y));
    Float2 layerSize = Scaled(canvas, kThumbSide);
    if (image->backdrop) image->backdrop->SetSize(layerSize);

    int count = 0;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
        TextureView* view = image->layers[static_cast<size_t>(k)];
        const ImageLayer* layer = frame.layers[static_cast<size_t>(k)].get();
        if (!view) continue;
        if (layer) {
            // Shown whatever the layer's visible flag: the strip shows what the frame holds.
            view->SetActive(true);
            view->texture = layer->tex;
            if (image->layerIndicator) image->layerIndicator->texture = layer->tex;
            view->SetSize(layerSize);
            ++count;
        } else {
            view->SetActive(false);
        }
    }
    if (image->layerIndicator) image->layerIndicator->SetActive(count > 1);
    return image;
}

void AnimationMenu::PlaceThumbnail(AnimationImage& image, int i) {
    if (image.index != i) NameClone(*image.widget(), imagePrefab->widget()->name(), i, image.index);
    image.index = i;
    image.widget()->anchoredPosition = {static_cast<float>(kPitch * i + kMargin), 0};
}

void AnimationMenu::PlaceFrom(size_t first) {
    for (size_t i = first; i < images.size(); ++i)
        PlaceThumbnail(*images[i], static_cast<int>(i));
}

void AnimationMenu::LayOutStripEnd() {
    const int n = static_cast<int>(images.size());
    if (plusButton) plusButton->anchoredPosition = {static_cast<float>(kPitch * n + kMargin), 0};
    if (contentBox) {
        contentBox->SetWidth(static_cast<float>(kPitch * n + 200));
        // A shorter strip must not stay scrolled past its new end.
        if (auto* scroll = dynamic_cast<ScrollView*>(contentBox->parent())) scroll->ClampContent();
    }
}

bool AnimationMenu::StripMatches(size_t framesBefore) const {
    return imagePrefab && images.size() == framesBefore;
}

void AnimationMenu::ClearImages() {
    for (AnimationImage* image : images)
        if (image && image->widget()) image->widget()->Destroy();
    images.clear();
    selectedImage = nullptr;
    marked = nullptr;
}

void AnimationMenu::Select(AnimationImage* image) {
    selectedImage = image;
    selected = image->index;
}

void AnimationMenu::UpdateSelected() {
    // SetSelected(true) writes `selected` again (through SetImage); read the target first.
    const int32_t target = selected;
    // Every thumbnail but the target ends deselected. Only two can be selected now: the one
    // marked last time, and the one a tap selected since; the rest are deselected already.
    for (AnimationImage* image : {marked, selectedImage})
        if (image && image->index != target && image->selected) image->SetSelected(false);
    marked = nullptr;
    if (target < 0 || target >= static_cast<int32_t>(images.size())) return;
    AnimationImage* image = images[static_cast<size_t>(target)];
    image->SetSelected(true);
    SetPreview(image);
    marked = image;
}

void AnimationMenu::ShowSelection() {
    if (!isOpen()) return;
    // As UpdateSelected, without selecting the frame again: the editor has just done that.
    for (AnimationImage* image : {marked, selectedImage}) {
        if (image && image->index != selected && image->selected) {
            image->selected = false;
            if (image->marker) image->marker->SetActive(false);
        }
    }
    marked = nullptr;
    if (selected < 0 || selected >= static_cast<int32_t>(images.size())) return;
    AnimationImage* image = images[static_cast<size_t>(selected)];
    image->selected = true;
    if (image->marker) image->marker->SetActive(true);
    selectedImage = image;
    SetPreview(image);
    marked = image;
}

void AnimationMenu::SetPreview(AnimationImage* image) {
    Float2 previewSize = Scaled(PixelEditor::GetCanvasSize(image->size), kPreviewSide);
    if (previewBackdrop) previewBackdrop->SetSize(previewSize);
    for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
        TextureView* preview = previewLayers[static_cast<size_t>(k)];
        if (!preview) continue;
        TextureView* thumb = image->layers[static_cast<size_t>(k)];
        if (thumb && thumb->active()) {
            preview->texture = thumb->texture;
            preview->SetSize(previewSize);
            preview->SetActive(true);
        } else {
            preview->SetActive(false);
        }
    }
}

// Frame edits change the strip where the frame list changed: one thumbnail is built, destroyed
// or moved, and those after it shift, so a new frame costs the same however long the strip is.
// Should the strip not match the frame list it is built again whole.

void AnimationMenu::NewImage() {
    FrameHistory::Scope undoable(*editor);
    if (editor->images.empty()) return;
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(editor->images.back()->size);
    const size_t before = editor->images.size();
    editor->AddImage(image);
    if (!StripMatches(before)) {
        DisplayImages();
    } else if (AnimationImage* thumb = BuildThumbnail(static_cast<int>(before))) {
        images.push_back(thumb);
        LayOutStripEnd();
    }
    UpdateSelected();
}

void AnimationMenu::CopyImage() {
    FrameHistory::Scope undoable(*editor);
    if (selected < 0 || selected >= static_cast<int32_t>(editor->images.size())) return;
    auto copy = std::make_shared<StoredImage>(*editor->images[static_cast<size_t>(selected)]);
    const size_t before = editor->images.size();
    const int at = selected + 1;
    editor->AddImage(copy, at);
    if (!StripMatches(before)) {
        DisplayImages();
    } else if (AnimationImage* thumb = BuildThumbnail(at)) {
        images.insert(images.begin() + at, thumb);
        PlaceFrom(static_cast<size_t>(at) + 1);
        LayOutStripEnd();
    }
    UpdateSelected();
}

void AnimationMenu::DeleteImage() {
    FrameHistory::Scope undoable(*editor);
    if (editor->images.size() <= 1) return;
    const size_t before = editor->images.size();
    const int gone = selected;
    editor->RemoveImage(gone);
    if (!StripMatches(before) || gone < 0 || gone >= static_cast<int>(images.size()) ||
        editor->images.size() + 1 != before) {
        DisplayImages();
    } else {
        AnimationImage* thumb = images[static_cast<size_t>(gone)];
        if (thumb == marked) marked = nullptr;
        if (thumb == selectedImage) selectedImage = nullptr;
        thumb->widget()->Destroy();
        images.erase(images.begin() + gone);
        PlaceFrom(static_cast<size_t>(gone));
        LayOutStripEnd();
    }
    if (selected >= static_cast<int32_t>(images.size()))
        selected = static_cast<int32_t>(images.size()) - 1;
    UpdateSelected();
}

void AnimationMenu::MoveImage(int amount) {
    FrameHistory::Scope undoable(*editor);
    if (selected < 0 || selected >= static_cast<int32_t>(editor->images.size())) return;
    const int from = selected;
    selected = editor->SwapImages(from, from + amount);
    if (!StripMatches(editor->images.size())) {
        DisplayImages();
    } else if (selected != from) {
        // The two thumbnails trade places and keep what they show.
        std::swap(images[static_cast<size_t>(from)], images[static_cast<size_t>(selected)]);
        PlaceThumbnail(*images[static_cast<size_t>(from)], from);
        PlaceThumbnail(*images[static_cast<size_t>(selected)], selected);
    }
    UpdateSelected();
}

void AnimationMenu::OnChange(const std::string&) {
    if (!timingInput) return;
    if (timingInput->text().empty()) {
        timing = 1;
    } else if (std::optional<int32_t> v = ParseInt32(timingInput->text())) {
        timing = *v;
    } else {
        timingInput->SetTextWithoutNotify(FormatInt(timing));
    }
    if (timing <= 0) {
        timing = 1;
        timingInput->SetTextWithoutNotify("1");
    }
    if (timing > kMaxTiming) {
        timing = kMaxTiming;
        timingInput->SetTextWithoutNotify(FormatInt(kMaxTiming));
    }
}

void AnimationMenu::OnSubmit(const std::string&) {
    if (!timingInput || !timingInput->text().empty()) return;
    timing = 1;
    timingInput->SetTextWithoutNotify("1");
}

void AnimationMenu::PlayAnimation() {
    for (Button* b : imageButtons)
        if (b) b->interactable = false;
    if (pauseButton) pauseButton->SetActive(true);
    if (timingInput) timingInput->interactable = false;
    lastSelected = selected;
    currentTime = static_cast<float>(timing) / 1000.0f;
    animating = true;
}

void AnimationMenu::StopAnimation() {
    for (Button* b : imageButtons)
        if (b) b->interactable = true;
    if (pauseButton) pauseButton->SetActive(false);
    if (timingInput) timingInput->interactable = true;
    selected = lastSelected;
    UpdateSelected();
    animating = false;
}

double AnimationMenu::NextFrameDue() const {
    // The step that moves playback on is the first whose elapsed time uses up currentTime.
    return animating ? engine().time() + static_cast<double>(currentTime) : Engine::kNever;
}

void AnimationMenu::Update() {
    if (!animating) return;
    currentTime -= engine().deltaTime();
    if (currentTime > 0) return;
    selected += 1;
    if (selected >= static_cast<int32_t>(images.size())) selected = 0;
    UpdateSelected();
    currentTime = static_cast<float>(timing) / 1000.0f;
}

}  // namespace bw
