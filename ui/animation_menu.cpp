#include "ui/animation_menu.h"

#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/numeric.h"
#include "platform/widgets.h"
#include "ui/animation_image.h"

namespace bw {
namespace {

// A display size scaled from the 720-unit canvas square down to a side of `side` units.
Float2 Scaled(Int2 canvas, float side) {
    return {static_cast<float>(TruncToInt(static_cast<float>(canvas.x) / 720.0f * side)),
            static_cast<float>(TruncToInt(static_cast<float>(canvas.y) / 720.0f * side))};
}

// Gives each clone of the template its own names: "base" becomes "base.N", and "base.part"
// becomes "base.N.part", so scripts can tell the thumbnails apart.
void NameClone(Widget& clone, const std::string& base, int index) {
    if (base.empty()) return;
    std::string name = base + "." + std::to_string(index);
    std::string prefix = base + ".";
    clone.ForEach([&](Widget& w) {
        if (w.name() == base)
            w.SetName(name);
        else if (w.name().starts_with(prefix))
            w.SetName(name + w.name().substr(base.size()));
    });
}

}  // namespace

void AnimationMenu::Initialize() {
    timing = 100;
    initialized = true;
}

void AnimationMenu::Open() {
    if (!initialized) Initialize();
    PixelEditor::instance->covered = true;
    widget()->SetActive(true);
    animating = false;
    DisplayImages();
    UpdateSelected();
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->ShowAd();
}

void AnimationMenu::Close() {
    if (animating) StopAnimation();
    widget()->SetActive(false);
    PixelEditor::instance->covered = false;
    ClearImages();
    if (PixelEditor::instance->hideAds && AdManager::instance) AdManager::instance->HideAd();
}

void AnimationMenu::DisplayImages() {
    ClearImages();
    if (!imagePrefab) return;
    Widget* prefab = imagePrefab->widget();
    const std::vector<ImagePtr>& frames = PixelEditor::instance->images;
    const int n = static_cast<int>(frames.size());
    for (int i = 0; i < n; ++i) {
        const StoredImage& frame = *frames[static_cast<size_t>(i)];
        float x = static_cast<float>(kPitch * i);
        Widget* clone = prefab->Clone(prefab->parent());
        NameClone(*clone, prefab->name(), i);
        clone->SetActive(true);
        clone->anchoredPosition = {x + static_cast<float>(kMargin), 0};
        clone->localScale = {1, 1};

        auto* image = clone->GetComponent<AnimationImage>();
        if (!image) continue;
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
        images.push_back(image);
    }
    if (plusButton) plusButton->anchoredPosition = {static_cast<float>(kPitch * n + kMargin), 0};
    if (contentBox) {
        contentBox->SetWidth(static_cast<float>(kPitch * n + 200));
        // A shorter strip must not stay scrolled past its new end.
        if (auto* scroll = dynamic_cast<ScrollView*>(contentBox->parent())) scroll->ClampContent();
    }
}

void AnimationMenu::ClearImages() {
    for (AnimationImage* image : images)
        if (image && image->widget()) image->widget()->Destroy();
    images.clear();
    selectedImage = nullptr;
}

void AnimationMenu::Select(AnimationImage* image) {
    selectedImage = image;
    selected = image->index;
}

void AnimationMenu::UpdateSelected() {
    // SetSelected(true) writes `selected` again (through SetImage); read the target first.
    const int32_t target = selected;
    for (AnimationImage* image : images) {
        image->SetSelected(image->index == target);
        if (image->index == target) SetPreview(image);
    }
}

void AnimationMenu::ShowSelection() {
    if (!isOpen()) return;
    for (AnimationImage* image : images) {
        image->selected = image->index == selected;
        if (image->marker) image->marker->SetActive(image->selected);
        if (image->selected) {
            selectedImage = image;
            SetPreview(image);
        }
    }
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

void AnimationMenu::NewImage() {
    PixelEditor& editor = *PixelEditor::instance;
    FrameHistory::Scope undoable(editor);
    if (editor.images.empty()) return;
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(editor.images.back()->size);
    editor.AddImage(image);
    DisplayImages();
    UpdateSelected();
}

void AnimationMenu::CopyImage() {
    PixelEditor& editor = *PixelEditor::instance;
    FrameHistory::Scope undoable(editor);
    if (selected < 0 || selected >= static_cast<int32_t>(editor.images.size())) return;
    auto copy = std::make_shared<StoredImage>(*editor.images[static_cast<size_t>(selected)]);
    editor.AddImage(copy, selected + 1);
    DisplayImages();
    UpdateSelected();
}

void AnimationMenu::DeleteImage() {
    PixelEditor& editor = *PixelEditor::instance;
    FrameHistory::Scope undoable(editor);
    if (editor.images.size() <= 1) return;
    editor.RemoveImage(selected);
    DisplayImages();
    if (selected >= static_cast<int32_t>(images.size()))
        selected = static_cast<int32_t>(images.size()) - 1;
    UpdateSelected();
}

void AnimationMenu::MoveImage(int amount) {
    PixelEditor& editor = *PixelEditor::instance;
    FrameHistory::Scope undoable(editor);
    if (selected < 0 || selected >= static_cast<int32_t>(editor.images.size())) return;
    selected = editor.SwapImages(selected, selected + amount);
    DisplayImages();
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
