#include "ui/animation_menu.h"

#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "model/frame_picture.h"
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
    initialized = true;
}

void AnimationMenu::Awake() {
    if (!editor) return;
    frameNotices_ = editor->document().notices().Subscribe([this](const Change& c) {
        if (c.what == Change::What::Frames) OnFramesChanged(c);
        if (c.what == Change::What::Timing) ShowTiming();
        if (c.what == Change::What::Pixels && c.frame && isOpen()) {
            // A composed thumbnail follows its frame's rows; one that shows a layer itself
            // needs nothing.
            for (AnimationImage* image : images)
                if (image->picture.frame() == c.frame)
                    image->picture.Update(*c.frame, editor->document().layers(), c.rect.y0,
                                          c.rect.y1);
        }
        if (c.what == Change::What::Layers && isOpen()) {
            DisplayImages();
            ShowSelection();
        }
    });
    sessionNotices_ =
        editor->session().notices().Subscribe([this](const Change&) { FollowCurrentFrame(); });
}

int32_t AnimationMenu::timing() const {
    return editor ? editor->document().timing() : kDefaultTiming;
}

void AnimationMenu::ShowTiming() {
    // The field's own edits keep its text as the user left it (an empty field stays empty).
    if (!timingInput || editingTiming_) return;
    if (ParseInt32(timingInput->text()) != timing())
        timingInput->SetTextWithoutNotify(FormatInt(timing()));
}

void AnimationMenu::FollowCurrentFrame() {
    if (!editor || selected == editor->currentImage()) return;
    selected = editor->currentImage();
    // The strip shows the same selection, however the frame was changed (the arrows work while
    // the menu is open).
    ShowSelection();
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
    const int n = editor->document().frameCount();
    images.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (AnimationImage* image = BuildThumbnail(i)) images.push_back(image);
    LayOutStripEnd();
}

AnimationImage* AnimationMenu::BuildThumbnail(int i) {
    Widget* prefab = imagePrefab->widget();
    const StoredImage& frame = *editor->images()[static_cast<size_t>(i)];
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
    // One layer as it always was, whatever its own visible flag: the strip shows what the frame
    // holds. Several, or one hidden or seen through in the layers panel: their picture composed,
    // as the canvas and the exports show it.
    const LayerInfos& infos = editor->document().layers();
    const bool asIs = AsIsLayer(frame, infos) != nullptr;
    if (asIs)
        image->picture.Clear();
    else
        image->picture.Show(frame, infos);
    for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
        TextureView* view = image->layers[static_cast<size_t>(k)];
        const ImageLayer* layer = frame.layers[static_cast<size_t>(k)].get();
        if (layer && image->layerIndicator) image->layerIndicator->texture = layer->tex;
        if (layer) ++count;
        if (!view) continue;
        if (!asIs && k == 0) {
            view->SetActive(true);
            view->texture = image->picture.texture();
            view->SetSize(layerSize);
        } else if (asIs && layer) {
            view->SetActive(true);
            view->texture = layer->tex;
            view->SetSize(layerSize);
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

// The strip changes where the frame list changed, however it was changed (these buttons, undo
// and redo, an import): one thumbnail is built, destroyed or moved, and those after it shift, so
// a new frame costs the same however long the strip is.
void AnimationMenu::OnFramesChanged(const Change& c) {
    if (animating) stopPlayback_ = true;
    if (!isOpen() || !imagePrefab) return;
    const int n = editor->document().frameCount();
    const int shown = static_cast<int>(images.size());
    switch (c.edit) {
        case Change::FrameEdit::Inserted:
            if (shown + 1 == n && c.index >= 0 && c.index <= shown) {
                if (AnimationImage* thumb = BuildThumbnail(c.index)) {
                    images.insert(images.begin() + c.index, thumb);
                    PlaceFrom(static_cast<size_t>(c.index) + 1);
                    LayOutStripEnd();
                    return;
                }
            }
            break;
        case Change::FrameEdit::Removed:
            if (shown == n + 1 && c.index >= 0 && c.index < shown) {
                AnimationImage* thumb = images[static_cast<size_t>(c.index)];
                if (thumb == marked) marked = nullptr;
                if (thumb == selectedImage) selectedImage = nullptr;
                thumb->widget()->Destroy();
                images.erase(images.begin() + c.index);
                PlaceFrom(static_cast<size_t>(c.index));
                LayOutStripEnd();
                return;
            }
            break;
        case Change::FrameEdit::Swapped:
            if (shown == n && c.index >= 0 && c.other >= 0 && c.index < n && c.other < n) {
                // The two thumbnails trade places and keep what they show.
                std::swap(images[static_cast<size_t>(c.index)],
                          images[static_cast<size_t>(c.other)]);
                PlaceThumbnail(*images[static_cast<size_t>(c.index)], c.index);
                PlaceThumbnail(*images[static_cast<size_t>(c.other)], c.other);
                return;
            }
            break;
        case Change::FrameEdit::Replaced:
            break;
    }
    // Should the strip not match the list, it is built again whole.
    DisplayImages();
}

void AnimationMenu::NewImage() {
    if (editor->images().empty()) return;
    PixelEditor::Action action(*editor);
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(editor->images().back()->size);
    editor->AddImage(image);
    UpdateSelected();
}

void AnimationMenu::CopyImage() {
    if (selected < 0 || selected >= editor->document().frameCount()) return;
    PixelEditor::Action action(*editor);
    auto copy = std::make_shared<StoredImage>(*editor->images()[static_cast<size_t>(selected)]);
    editor->AddImage(copy, selected + 1);
    UpdateSelected();
}

void AnimationMenu::DeleteImage() {
    if (editor->document().frameCount() <= 1) return;
    PixelEditor::Action action(*editor);
    editor->RemoveImage(selected);
    if (selected >= static_cast<int32_t>(images.size()))
        selected = static_cast<int32_t>(images.size()) - 1;
    UpdateSelected();
}

void AnimationMenu::MoveImage(int amount) {
    if (selected < 0 || selected >= editor->document().frameCount()) return;
    PixelEditor::Action action(*editor);
    selected = editor->SwapImages(selected, selected + amount);
    UpdateSelected();
}

void AnimationMenu::OnChange(const std::string&) {
    if (!timingInput) return;
    int32_t timing = this->timing();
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
    editingTiming_ = true;
    editor->document().SetTiming(timing);
    editingTiming_ = false;
}

void AnimationMenu::OnSubmit(const std::string&) {
    if (!timingInput || !timingInput->text().empty()) return;
    timingInput->SetTextWithoutNotify("1");
    editor->document().SetTiming(1);
}

void AnimationMenu::PlayAnimation() {
    for (Button* b : imageButtons)
        if (b) b->interactable = false;
    if (pauseButton) pauseButton->SetActive(true);
    if (timingInput) timingInput->interactable = false;
    lastSelected = selected;
    currentTime = static_cast<float>(timing()) / 1000.0f;
    animating = true;
    stopPlayback_ = false;
    editor->session().SetPlayback(lastSelected);
}

void AnimationMenu::StopAnimation() {
    for (Button* b : imageButtons)
        if (b) b->interactable = true;
    if (pauseButton) pauseButton->SetActive(false);
    if (timingInput) timingInput->interactable = true;
    selected = lastSelected;
    UpdateSelected();
    animating = false;
    stopPlayback_ = false;
    editor->session().SetPlayback(std::nullopt);
}

double AnimationMenu::NextFrameDue() const {
    // The step that moves playback on is the first whose elapsed time uses up currentTime.
    if (animating && stopPlayback_) return engine().time();
    return animating ? engine().time() + static_cast<double>(currentTime) : Engine::kNever;
}

void AnimationMenu::Update() {
    if (!animating) return;
    if (stopPlayback_) {
        StopAnimation();
        return;
    }
    currentTime -= engine().deltaTime();
    if (currentTime > 0) return;
    selected += 1;
    if (selected >= static_cast<int32_t>(images.size())) selected = 0;
    UpdateSelected();
    currentTime = static_cast<float>(timing()) / 1000.0f;
}

}  // namespace bw
