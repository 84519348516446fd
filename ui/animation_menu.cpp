/*
 * Keeps the thumbnail strip, its preview, the timing field, the tag bands and playback in step
 * with the document and the session. The frame and tag commands change the document through the
 * editor or its history, and the notices subscribed to in Awake then bring the views up to date.
 * The index `selected` is shared by all of it, while `marked` and `selectedImage` point at
 * thumbnails that may still look selected. Typing changes the document at once, and KeepEdits
 * later turns it into a single undo step, so a command calls it before making its own change.
 */
#include "ui/animation_menu.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ads/ad_manager.h"
#include "editor/pixel_editor.h"
#include "model/animation_commands.h"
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
    // Both sides use the same factor, so the proportions hold apart from the cut to whole units: a
    // side half as long as kCanvasSide shown at 75 gives 37, not 37.5.
    return {
        static_cast<float>(TruncToInt(static_cast<float>(canvas.x) / units::kCanvasSide * side)),
        static_cast<float>(TruncToInt(static_cast<float>(canvas.y) / units::kCanvasSide * side))};
}

// Gives each clone of the template its own names: "base" becomes "base.N", and "base.part"
// becomes "base.N.part", so scripts can tell the thumbnails apart. A clone already named for
// another index is renamed.
void NameClone(Widget& clone, const std::string& base, int index, int oldIndex = -1) {
    // With an empty base, `from` would be empty too and would match every unnamed widget in the
    // clone.
    if (base.empty()) return;
    std::string name = base + "." + std::to_string(index);
    std::string from = oldIndex < 0 ? base : base + "." + std::to_string(oldIndex);
    // The dot keeps whole name parts apart. Moving "thumb.2" to index 3 turns "thumb.2.marker"
    // into "thumb.3.marker", while a name such as "thumb.20" does not match.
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
        if (c.what == Change::What::Frames) {
            OnFramesChanged(c);
            ShowTags();
        }
        if (c.what == Change::What::Timing) ShowTiming();
        if (c.what == Change::What::Tags) ShowTags();
        if (c.what == Change::What::Pixels && c.frame && isOpen()) {
            // A composed thumbnail follows its frame's rows; one that shows a layer itself
            // needs nothing.
            for (AnimationImage* image : images)
                if (image->picture.frame() == c.frame)
                    image->picture.Update(*c.frame, editor->document().layers(), c.rect.y0,
                                          c.rect.y1);
        }
        // Whether a thumbnail shows its layer or a composed picture depends on the layer infos, so
        // the strip is rebuilt whole. The rebuild forgets which thumbnail was marked, and
        // ShowSelection marks it again.
        if (c.what == Change::What::Layers && isOpen()) {
            DisplayImages();
            ShowSelection();
        }
    });
    sessionNotices_ = editor->session().notices().Subscribe([this](const Change&) {
        FollowCurrentFrame();
        // The bands change with the current tag only, not with each frame playback shows.
        if (editor->session().currentTag() != shownTag_) ShowTags();
    });
}

int32_t AnimationMenu::timing() const {
    if (!editor) return kDefaultTiming;
    // A selection left past the list (playback stopped under a shorter list) reads the last.
    const int32_t n = editor->document().frameCount();
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs its
    // bounds in order. With 5 frames and a selection of 7, frame 4 is read.
    return editor->document().DurationAt(std::clamp(selected, 0, std::max(n - 1, 0)));
}

void AnimationMenu::ShowTiming() {
    // The field's own edits keep its text as the user left it (an empty field stays empty).
    if (!timingInput || editingTiming_) return;
    // Text that does not parse compares unequal to any time, so it is replaced too. Text that
    // already reads as the right number is left untouched.
    if (ParseInt32(timingInput->text()) != timing())
        timingInput->SetTextWithoutNotify(FormatInt(timing()));
}

void AnimationMenu::FollowCurrentFrame() {
    // A selection made in this menu writes `selected` before it calls SetImage, so a notice that
    // follows finds the two equal and ends here instead of going round again.
    if (!editor || selected == editor->currentImage()) return;
    selected = editor->currentImage();
    // The strip shows the same selection, however the frame was changed (the arrows work while
    // the menu is open).
    ShowSelection();
    ShowTiming();
}

// The thumbnails must exist before UpdateSelected, which looks its target up in `images`. Clearing
// `animating` lets taps through, as a thumbnail ignores them during playback.
void AnimationMenu::OnOpen() {
    animating = false;
    DisplayImages();
    UpdateSelected();
    ShowTiming();
    ShowTagPanel(tagPanelShown_);
    ShowTags();
}

void AnimationMenu::OnClose() {
    KeepEdits();
    // Playback has to stop while the thumbnails still exist: StopAnimation returns to the frame
    // selected before playing through UpdateSelected, which does nothing when the index has no
    // thumbnail.
    if (animating) StopAnimation();
    ClearBands();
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

// Builds the thumbnail for frame i from the document as it is now, but does not put it into
// `images`. The caller inserts it and moves the ones behind it.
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
    // Until this is set the thumbnail ignores taps, and selecting it would not reach the editor.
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
        // Each layer found overwrites the one before, so the indicator ends up with the layer in
        // the highest occupied slot. It is shown only when the frame holds more than one.
        if (layer && image->layerIndicator) image->layerIndicator->texture = layer->tex;
        if (layer) ++count;
        if (!view) continue;
        // The composed picture takes view 0 even when slot 0 holds no layer, and the other views
        // are hidden, since their layers are already part of it.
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
    // The old index is needed to find the names to replace, so the renaming comes before `index`
    // is overwritten.
    if (image.index != i) NameClone(*image.widget(), imagePrefab->widget()->name(), i, image.index);
    image.index = i;
    image.widget()->anchoredPosition = {static_cast<float>(kPitch * i + kMargin), 0};
}

// Gives the thumbnails from `first` on the index, names and position of their place in `images`. A
// `first` at the end of the list does nothing, as after adding a frame at the end.
void AnimationMenu::PlaceFrom(size_t first) {
    for (size_t i = first; i < images.size(); ++i)
        PlaceThumbnail(*images[i], static_cast<int>(i));
}

void AnimationMenu::LayOutStripEnd() {
    const int n = static_cast<int>(images.size());
    // The button stands where the next thumbnail would go: with 5 thumbnails it takes the position
    // of index 5.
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
    // Both pointers would otherwise lead to destroyed widgets, and UpdateSelected and
    // ShowSelection read them. The index `selected` stays, so that the same frame can be marked in
    // a rebuilt strip.
    selectedImage = nullptr;
    marked = nullptr;
}

// Called from AnimationImage::SetSelected before it changes the editor's frame. It leaves `marked`
// alone, so UpdateSelected can still find the thumbnail to deselect.
void AnimationMenu::Select(AnimationImage* image) {
    selectedImage = image;
    selected = image->index;
}

// Makes the frame at `selected` current and moves the mark to its thumbnail. After a tap on frame
// 5 with frame 2 marked, `selected` and `selectedImage` already stand for 5, so only 2 is
// deselected.
void AnimationMenu::UpdateSelected() {
    // SetSelected(true) writes `selected` again (through SetImage); read the target first.
    const int32_t target = selected;
    // Every thumbnail but the target ends deselected. Only two can be selected now: the one
    // marked last time, and the one a tap selected since; the rest are deselected already.
    for (AnimationImage* image : {marked, selectedImage})
        if (image && image->index != target && image->selected) image->SetSelected(false);
    marked = nullptr;
    // An index without a thumbnail, as when the strip is empty, ends with nothing marked and
    // leaves the editor's frame alone.
    if (target < 0 || target >= static_cast<int32_t>(images.size())) return;
    AnimationImage* image = images[static_cast<size_t>(target)];
    image->SetSelected(true);
    SetPreview(image);
    marked = image;
    // FollowCurrentFrame does not refresh the field for a selection made here, because it returns
    // early once the indexes agree.
    ShowTiming();
}

void AnimationMenu::ShowSelection() {
    if (!isOpen()) return;
    // As UpdateSelected, without selecting the frame again: the editor has just done that.
    for (AnimationImage* image : {marked, selectedImage}) {
        // Either pointer may be null after ClearImages or the removal of its frame, and both may
        // name the same thumbnail; the `selected` test then skips the second pass.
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

// Copies what the thumbnail's active views show, so the choice between a single layer and a
// composed picture is made in BuildThumbnail alone. The thumbnail must therefore be built before
// this is called.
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
    // Playback is only told to stop here, because the strip does not match the new list yet and
    // StopAnimation would select from it. The next Update does the stopping, and NextFrameDue asks
    // for that step at once. This comes before the open check so that it holds for a closed menu
    // too.
    if (animating) stopPlayback_ = true;
    if (!isOpen() || !imagePrefab) return;
    const int n = editor->document().frameCount();
    const int shown = static_cast<int>(images.size());
    switch (c.edit) {
        case Change::FrameEdit::Inserted:
            // The counts show that the strip matched the list just before this change. An index
            // equal to `shown` is allowed and means a frame added at the end.
            if (shown + 1 == n && c.index >= 0 && c.index <= shown) {
                if (AnimationImage* thumb = BuildThumbnail(c.index)) {
                    // The new thumbnail already has its index and place, so only those after it
                    // are moved: inserting at 2 turns the old 2, 3 and 4 into 3, 4 and 5.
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
                // The pointers are dropped before the widget is destroyed, since the next
                // selection update would read through them.
                if (thumb == marked) marked = nullptr;
                if (thumb == selectedImage) selectedImage = nullptr;
                thumb->widget()->Destroy();
                images.erase(images.begin() + c.index);
                // After the erase the next thumbnail sits at the removed index, so placing starts
                // there and not one further on.
                PlaceFrom(static_cast<size_t>(c.index));
                LayOutStripEnd();
                return;
            }
            break;
        case Change::FrameEdit::Swapped:
            // The strip keeps its length in a swap, so the plus button and the content width need
            // no change.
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
    // Pending typing becomes its own undo step ahead of the new frame. The blank frame takes the
    // size of the last one, which is why an empty list was turned away above.
    KeepEdits();
    PixelEditor::Action action(*editor);
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(editor->images().back()->size);
    editor->AddImage(image);
    UpdateSelected();
}

void AnimationMenu::CopyImage() {
    if (selected < 0 || selected >= editor->document().frameCount()) return;
    KeepEdits();
    PixelEditor::Action action(*editor);
    auto copy = std::make_shared<StoredImage>(*editor->images()[static_cast<size_t>(selected)]);
    // The copy goes directly behind its original: copying frame 2 puts the new one at index 3.
    editor->AddImage(copy, selected + 1);
    UpdateSelected();
}

void AnimationMenu::DeleteImage() {
    if (editor->document().frameCount() <= 1) return;
    KeepEdits();
    // Removing the frame can change `selected` through the notices, so the number for the message
    // is taken first.
    const int32_t gone = selected;
    PixelEditor::Action action(*editor);
    editor->RemoveImage(selected);
    // The strip has already followed the removal. Deleting index 4 of five frames leaves four
    // thumbnails, so an index still at 4 becomes 3.
    if (selected >= static_cast<int32_t>(images.size()))
        selected = static_cast<int32_t>(images.size()) - 1;
    UpdateSelected();
    // Indexes count from 0 and the message counts from 1, so index 4 is reported as frame 5.
    editor->session().Toast("Frame " + std::to_string(gone + 1) + " deleted; undo brings it back");
}

void AnimationMenu::MoveImage(int amount) {
    if (selected < 0 || selected >= editor->document().frameCount()) return;
    KeepEdits();
    PixelEditor::Action action(*editor);
    // The index SwapImages returns becomes the selection, not simply `selected + amount`, which is
    // passed on without a range check here.
    selected = editor->SwapImages(selected, selected + amount);
    UpdateSelected();
}

// Applies the typed time to the selected frame at once, without an undo step. An empty field
// counts as 1 but keeps its empty text so that typing can go on. Unreadable text goes back to the
// frame's current time, and numbers outside 1 to kMaxTiming are replaced by the nearer limit.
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
    const Document& d = editor->document();
    if (selected < 0 || selected >= d.frameCount()) return;
    const ImagePtr& frame = d.frames()[static_cast<size_t>(selected)];
    // The time typed for another frame is kept before this one's begins.
    if (durationEdit_ && durationEdit_->frame != frame) KeepDurationEdit();
    // Only the first change to a frame records its time. Typing 1, 12, 120 over 100 keeps 100 as
    // the time to return to, not 12.
    if (!durationEdit_) durationEdit_ = DurationEdit{frame, d.DurationAt(selected)};
    // The timing notice would otherwise make ShowTiming rewrite the field during typing, putting a
    // "1" into one just emptied.
    editingTiming_ = true;
    editor->document().SetDuration(*frame, timing);
    editingTiming_ = false;
}

void AnimationMenu::OnSubmit(const std::string&) {
    if (!timingInput) return;
    if (timingInput->text().empty()) {
        // The text is written before the duration, so a timing notice finds the field already
        // showing 1.
        timingInput->SetTextWithoutNotify("1");
        if (selected >= 0 && selected < editor->document().frameCount()) {
            const ImagePtr& frame = editor->document().frames()[static_cast<size_t>(selected)];
            if (!durationEdit_) durationEdit_ = DurationEdit{frame, frame->duration};
            editor->document().SetDuration(*frame, 1);
        }
    }
    KeepDurationEdit();
}

// Turns the typing since the edit began into one undo step. Going from 100 to 120 sets the
// document back to 100 and then performs a command from 100 to 120.
void AnimationMenu::KeepDurationEdit() {
    if (!durationEdit_) return;
    DurationEdit edit = std::move(*durationEdit_);
    // The edit is taken out of the member before the document is touched, so a nested call finds
    // nothing pending.
    durationEdit_.reset();
    Document& d = editor->document();
    // The frame may have left the list since the typing; its edit is then dropped. A time typed
    // and then restored makes no step either.
    if (d.IndexOf(edit.frame.get()) < 0) return;
    const int32_t now = edit.frame->duration;
    if (now == edit.before) return;
    // Back to the time before, so that the step makes the whole change.
    editingTiming_ = true;
    // The flag keeps the field from briefly showing the old time while the document is set back.
    d.SetDuration(*edit.frame, edit.before);
    editingTiming_ = false;
    PixelEditor::Action action(*editor);
    editor->history().Perform(std::make_unique<SetDurationsCommand>(
        std::vector<SetDurationsCommand::FrameTime>{{edit.frame, edit.before, now}}));
}

// Gives every frame the selected frame's time in one undo step. Only frames that differ are
// listed: with times 100, 200, 100 and the second selected, the command holds the first and third.
// The document's own timing is changed in the same step, and if nothing differs no step is made.
void AnimationMenu::SetTimingForAll() {
    KeepEdits();
    const Document& d = editor->document();
    if (d.frameCount() == 0) return;
    const int32_t time = timing();
    std::vector<SetDurationsCommand::FrameTime> times;
    for (int32_t i = 0; i < d.frameCount(); ++i)
        if (d.DurationAt(i) != time)
            times.push_back({d.frames()[static_cast<size_t>(i)], d.DurationAt(i), time});
    std::optional<std::pair<int32_t, int32_t>> forNew;
    if (d.timing() != time) forNew = {{d.timing(), time}};
    if (times.empty() && !forNew) return;
    PixelEditor::Action action(*editor);
    editor->history().Perform(std::make_unique<SetDurationsCommand>(std::move(times), forNew));
}

void AnimationMenu::KeepEdits() {
    KeepDurationEdit();
    KeepTagEdit();
}

// ---- Tags --------------------------------------------------------------------------------------

const FrameTag* AnimationMenu::currentTag() const {
    // The pointer leads into the document's own list, so it must not be used after the tags
    // change. The setters use it only as a check and edit a copy of the list. The index -1 means
    // no tag, and one past the list gives null as well.
    if (!editor) return nullptr;
    const int32_t t = editor->session().currentTag();
    const std::vector<FrameTag>& tags = editor->document().tags();
    return t >= 0 && static_cast<size_t>(t) < tags.size() ? &tags[static_cast<size_t>(t)] : nullptr;
}

void AnimationMenu::ChangeTags(std::vector<FrameTag> tags, int32_t current) {
    // An unchanged list makes no undo step, but the current tag is still set. It is set last
    // because its index refers to the new list, where AddTag's tag first exists.
    if (tags != editor->document().tags()) {
        PixelEditor::Action action(*editor);
        editor->history().Perform(
            std::make_unique<SetTagsCommand>(editor->document().tags(), std::move(tags)));
    }
    editor->session().SetCurrentTag(current);
}

void AnimationMenu::AddTag() {
    KeepEdits();
    const Document& d = editor->document();
    if (selected < 0 || selected >= d.frameCount() || d.tags().size() >= Document::kMaxTags) return;
    std::vector<FrameTag> tags = d.tags();
    // "Tag N", N one past the highest number in use.
    int32_t n = 0;
    // With "Tag 2", "Tag 7" and "Walk" the new one is "Tag 8". A name like "Tag x" counts as 0.
    for (const FrameTag& t : tags)
        if (t.name.starts_with("Tag ")) n = std::max(n, ParseInt32(t.name.substr(4)).value_or(0));
    tags.push_back(
        {"Tag " + std::to_string(n + 1), selected, selected, FrameTag::Direction::Forward});
    const auto added = static_cast<int32_t>(tags.size()) - 1;
    ChangeTags(std::move(tags), added);
}

void AnimationMenu::SetTagFrom() {
    KeepEdits();
    const FrameTag* tag = currentTag();
    if (!tag || selected < 0 || selected >= editor->document().frameCount()) return;
    std::vector<FrameTag> tags = editor->document().tags();
    FrameTag& t = tags[static_cast<size_t>(editor->session().currentTag())];
    t.from = selected;
    // Keeps `from` no greater than `to`: with a tag over 2 to 4 and frame 6 selected, the tag
    // becomes 6 to 6.
    t.to = std::max(t.to, selected);
    ChangeTags(std::move(tags), editor->session().currentTag());
}

void AnimationMenu::SetTagTo() {
    KeepEdits();
    const FrameTag* tag = currentTag();
    if (!tag || selected < 0 || selected >= editor->document().frameCount()) return;
    std::vector<FrameTag> tags = editor->document().tags();
    FrameTag& t = tags[static_cast<size_t>(editor->session().currentTag())];
    t.to = selected;
    // The mirror of SetTagFrom: a tag over 3 to 5 with frame 1 selected becomes 1 to 1.
    t.from = std::min(t.from, selected);
    ChangeTags(std::move(tags), editor->session().currentTag());
}

void AnimationMenu::TurnTagDirection() {
    KeepEdits();
    if (!currentTag()) return;
    std::vector<FrameTag> tags = editor->document().tags();
    FrameTag& t = tags[static_cast<size_t>(editor->session().currentTag())];
    // Goes round forward, reverse, ping-pong and back to forward.
    t.direction = static_cast<FrameTag::Direction>((static_cast<int>(t.direction) + 1) % 3);
    ChangeTags(std::move(tags), editor->session().currentTag());
}

void AnimationMenu::DeleteTag() {
    KeepEdits();
    if (!currentTag()) return;
    std::vector<FrameTag> tags = editor->document().tags();
    tags.erase(tags.begin() + editor->session().currentTag());
    ChangeTags(std::move(tags), -1);
}

void AnimationMenu::OnTagNameChange(const std::string&) {
    if (!tagNameInput || !currentTag()) return;
    std::string name = tagNameInput->text();
    if (name.size() > Document::kMaxNameBytes) name.resize(Document::kMaxNameBytes);
    std::vector<FrameTag> tags = editor->document().tags();
    // Holds the whole list from before the first keystroke, so that KeepTagEdit can make one step
    // of the rename.
    if (!tagsBeforeEdit_) tagsBeforeEdit_ = tags;
    tags[static_cast<size_t>(editor->session().currentTag())].name = std::move(name);
    // Stops ShowTags from writing to the name field while the document takes the typed name.
    editingTagName_ = true;
    editor->document().SetTags(std::move(tags));
    editingTagName_ = false;
}

void AnimationMenu::OnTagNameSubmit(const std::string&) {
    KeepTagEdit();
}

void AnimationMenu::KeepTagEdit() {
    if (!tagsBeforeEdit_) return;
    std::vector<FrameTag> before = std::move(*tagsBeforeEdit_);
    tagsBeforeEdit_.reset();
    // This copy is needed because the old list is put back next. The command then makes the whole
    // change from `before` to `now`, as in KeepDurationEdit.
    std::vector<FrameTag> now = editor->document().tags();
    if (now == before) return;
    editingTagName_ = true;
    editor->document().SetTags(before);
    editingTagName_ = false;
    PixelEditor::Action action(*editor);
    editor->history().Perform(std::make_unique<SetTagsCommand>(std::move(before), std::move(now)));
}

void AnimationMenu::ChooseTag(int amount) {
    KeepEdits();
    const int32_t n = static_cast<int32_t>(editor->document().tags().size());
    // -1 (every frame), 0, 1, ... n - 1, and round again.
    int32_t t = currentTag() ? editor->session().currentTag() : -1;
    // Shifting by one maps -1 to 0, and adding n + 1 makes a negative remainder positive. With 3
    // tags, one step on from tag 2 gives 4 % 4 - 1 = -1, and one step back from -1 gives 3 - 1 =
    // 2.
    t = ((t + 1 + amount) % (n + 1) + (n + 1)) % (n + 1) - 1;
    editor->session().SetCurrentTag(t);
    // The frame changes only when it lies outside the chosen tag, so a selection already within it
    // stays.
    if (const FrameTag* tag = currentTag())
        if (selected < tag->from || selected > tag->to) editor->SetImage(tag->from);
}

void AnimationMenu::ShowTagPanel(bool shown) {
    // Typing is kept before its field may disappear with its panel. The choice of panel is
    // remembered, and OnOpen applies it again.
    KeepEdits();
    tagPanelShown_ = shown;
    if (tagPanel) tagPanel->SetActive(shown);
    if (playbackPanel) playbackPanel->SetActive(!shown);
    if (tagsButton) tagsButton->color = shown ? tagBandActive : tagBandIdle;
}

void AnimationMenu::ClearBands() {
    for (Widget* band : bands_)
        if (band) band->Destroy();
    bands_.clear();
}

void AnimationMenu::ShowTags() {
    if (!editor) return;
    // Noted before anything can return early, so that the session notice calls this again only
    // when the current tag changes.
    shownTag_ = editor->session().currentTag();
    const FrameTag* current = currentTag();
    if (tagInfo) {
        static const char* kWays[] = {"forward", "reverse", "ping-pong"};
        tagInfo->text = current ? "Frames " + std::to_string(current->from + 1) + " to " +
                                      std::to_string(current->to + 1) + ", " +
                                      kWays[static_cast<int>(current->direction)]
                                : std::to_string(editor->document().tags().size()) +
                                      " tags \u00b7 playback plays every frame";
    }
    if (tagDirectionText) {
        static const char* kCaptions[] = {"Forward", "Reverse", "Ping-pong"};
        tagDirectionText->text =
            current ? kCaptions[static_cast<int>(current->direction)] : "Direction";
    }
    // The name field is left alone while the user is in it; otherwise the text could change under
    // the cursor.
    if (tagNameInput && !editingTagName_ && !tagNameInput->focused()) {
        tagNameInput->SetTextWithoutNotify(current ? current->name : std::string());
        tagNameInput->interactable = current != nullptr && !animating;
    }
    ClearBands();
    if (!isOpen() || !tagBandPrefab || !contentBox) return;
    // Each tag in the first row where it meets no other; rows past the last share it.
    std::vector<int32_t> rowEnds;
    const std::vector<FrameTag>& tags = editor->document().tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        const FrameTag& t = tags[i];
        size_t row = 0;
        // Both ends of a tag are inclusive, so a row ending at the very frame where this tag
        // starts is still taken. Tags 0 to 3, 2 to 5 and 4 to 6 go to rows 0, 1 and 0.
        while (row < rowEnds.size() && rowEnds[row] >= t.from)
            ++row;
        if (row >= static_cast<size_t>(kBandRows)) row = kBandRows - 1;
        // A new row starts at -1, which is below any frame index, so the max on the next line
        // takes this tag's end.
        if (row >= rowEnds.size()) rowEnds.resize(row + 1, -1);
        // The shared last row may already hold a tag that reaches further, so the end must not
        // move back.
        rowEnds[row] = std::max(rowEnds[row], t.to);
        Widget* band = tagBandPrefab->Clone(contentBox);
        band->SetName("anim.tag.band." + std::to_string(i));
        band->SetActive(true);
        band->localScale = {1, 1};
        band->anchoredPosition = {
            static_cast<float>(kPitch * t.from + kMargin),
            kThumbSide / 2 - 4 - kBandHeight / 2 - static_cast<float>(row) * (kBandHeight + 2)};
        // A tag over 2 to 4 spans two pitches plus one thumbnail, reaching from the start of the
        // first to the end of the last. A tag of a single frame is one thumbnail wide.
        band->SetSize({static_cast<float>(kPitch * (t.to - t.from)) + kThumbSide, kBandHeight});
        // Comparing addresses works because `t` and `current` both refer to elements of the
        // document's list; a copy of the tag here would never match.
        if (auto* picture = dynamic_cast<PictureView*>(band))
            picture->color = &t == current ? tagBandActive : tagBandIdle;
        static const char* kArrows[] = {"\u2192 ", "\u2190 ", "\u2194 "};
        band->ForEach([&](Widget& w) {
            if (auto* label = dynamic_cast<Label*>(&w))
                label->text = kArrows[static_cast<int>(t.direction)] + t.name;
        });
        bands_.push_back(band);
    }
}

void AnimationMenu::PlayAnimation() {
    KeepEdits();
    for (Button* b : imageButtons)
        if (b) b->interactable = false;
    if (pauseButton) pauseButton->SetActive(true);
    if (timingInput) timingInput->interactable = false;
    if (tagNameInput) tagNameInput->interactable = false;
    // Saved before a tag can move the selection to its start, because StopAnimation goes back to
    // this frame.
    lastSelected = selected;
    playStep_ = 1;
    animating = true;
    stopPlayback_ = false;
    editor->session().SetPlayback(lastSelected);
    // A tag plays from the selected frame when it holds it, else from where its way begins.
    if (const FrameTag* tag = currentTag(); tag && (selected < tag->from || selected > tag->to)) {
        selected = tag->direction == FrameTag::Direction::Reverse ? tag->to : tag->from;
        UpdateSelected();
    }
    // A ping-pong that starts on the tag's last frame has nowhere further to go, so it sets off
    // backwards.
    if (const FrameTag* tag = currentTag();
        tag && tag->direction == FrameTag::Direction::PingPong && selected == tag->to)
        playStep_ = -1;
    currentTime = static_cast<float>(timing()) / 1000.0f;
}

// Gives the frame played after `from`, and may turn `playStep_` round on the way. Without a tag,
// or with one reaching past the strip, all frames play in a loop: after 4 of five comes 0.
int32_t AnimationMenu::NextPlayedFrame(int32_t from) {
    const int32_t n = static_cast<int32_t>(images.size());
    const FrameTag* tag = currentTag();
    if (!tag || tag->to >= n) return from + 1 >= n ? 0 : from + 1;
    switch (tag->direction) {
        case FrameTag::Direction::Forward:
            // With a tag over 2 to 4, frame 3 leads to 4, while 4 and any frame outside the tag
            // lead to 2. Reverse mirrors this and goes back to 4.
            return from + 1 > tag->to || from < tag->from ? tag->from : from + 1;
        case FrameTag::Direction::Reverse:
            return from - 1 < tag->from || from > tag->to ? tag->to : from - 1;
        case FrameTag::Direction::PingPong:
            // A single frame has no neighbour to turn to, so it simply repeats.
            if (tag->from == tag->to) return tag->from;
            // The turn happens before the step, so the end frames are not shown twice: 2, 3, 4, 3,
            // 2. The clamp pulls a frame from outside the tag to its nearer end.
            if (from + playStep_ > tag->to || from + playStep_ < tag->from) playStep_ = -playStep_;
            return std::clamp(from + playStep_, tag->from, tag->to);
    }
    return tag->from;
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
    // ShowTags keeps the name field locked while `animating` is set, so it is unlocked here once
    // playback has ended, and only if there is a tag to name.
    if (tagNameInput) tagNameInput->interactable = currentTag() != nullptr;
}

// Tells when this menu next needs a step: at once for a pending stop, after the rest of the shown
// frame's time while playing, and never otherwise.
double AnimationMenu::NextFrameDue() const {
    // The step that moves playback on is the first whose elapsed time uses up currentTime.
    if (animating && stopPlayback_) return engine().time();
    return animating ? engine().time() + static_cast<double>(currentTime) : Engine::kNever;
}

void AnimationMenu::Update() {
    if (!animating) return;
    // Checked before moving on, so that no next frame is chosen after the frame list has changed
    // during playback.
    if (stopPlayback_) {
        StopAnimation();
        return;
    }
    // Counts down the shown frame's time. At most one frame is moved on in a step, and the next
    // one starts with its full time: 0.1 overrun by 0.02 starts again from the new frame's time,
    // not from 0.02 less.
    currentTime -= engine().deltaTime();
    if (currentTime > 0) return;
    selected = NextPlayedFrame(selected);
    // The selection must move before the time is read again, because timing() reads the frame at
    // `selected`.
    UpdateSelected();
    // Each frame for its own time.
    currentTime = static_cast<float>(timing()) / 1000.0f;
}

}  // namespace bw
