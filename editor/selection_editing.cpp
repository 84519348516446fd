// The selection: what the selection tools hand over, the selection bar's actions, the moves of
// the floating pixels and their commit. Every change of the selection is a step of the history;
// the layer's pixels change only at a commit or a delete.

#include <algorithm>
#include <cstring>
#include <memory>

#include "editor/pixel_editor.h"
#include "editor/selection_overlay.h"
#include "model/history.h"
#include "model/selection_commands.h"
#include "tools/pixel_tool.h"

namespace bw {
namespace {

// Half of n, rounded down (toward minus infinity).
int32_t FloorHalf(int32_t n) {
    // Plain division rounds toward zero, so negatives need their own branch: -3 gives -((3 + 1) /
    // 2) = -2, where -3 / 2 would give -1.
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}

// Floating pixels like `from`, with new pixels and mask.
std::shared_ptr<FloatingPixels> Changed(const FloatingPixels& from, PixelBlock pixels,
                                        PixelBlock mask) {
    // Frame, layer and hole are carried over, so after a flip, turn or scaling the commit still
    // finds its target and a cancel still finds the original place. `from` itself is left
    // untouched.
    auto f = std::make_shared<FloatingPixels>(
        FloatingPixels{std::move(pixels), std::move(mask), from.frame, from.layer, from.hole});
    return f;
}

// Gives {0, 0} when nothing floats.
Int2 Size(const Selection& s) {
    const FloatingPixels* f = s.floatingPixels();
    return f ? f->pixels.size : Int2{};
}

}  // namespace

// Opens an action that the destructor closes, so the commands performed in between form one undo
// step, and an early return still closes it. Each end passes the frame displayed at that moment.
PixelEditor::Step::Step(PixelEditor& editor) : editor_(editor) {
    editor_.history().BeginAction(editor_.displayed_);
}

PixelEditor::Step::~Step() {
    editor_.history().EndAction(editor_.displayed_);
}

// ---- What is selected -------------------------------------------------------------------------

const Selection* PixelEditor::ActiveSelection() const {
    // The result points at the session's own selection, not at a copy. Callers that go on to
    // change the selection and still need the old one must copy it first.
    const Selection& s = session().selection();
    if (s.empty() || !displayed_ || !s.AppliesTo(displayed_->size)) return nullptr;
    // Floating pixels belong to the frame they float over.
    if (s.floating() && s.floatingPixels()->frame.get() != displayed_) return nullptr;
    return &s;
}

// Unlike ActiveSelection, this does not ask which frame is displayed, so pixels floating over
// another frame still count and can be committed.
bool PixelEditor::SelectionFloats() const {
    return session().selection().floating();
}

// When the selection does not apply to the displayed frame, the result is empty but keeps its
// place, which PasteSelection uses later.
Selection PixelEditor::Current() const {
    const Selection* s = ActiveSelection();
    return s ? *s : Selection::Nothing(session().selection().place());
}

bool PixelEditor::IsSelected(Int2 p) const {
    const Selection* s = ActiveSelection();
    return s && s->Has(p);
}

void PixelEditor::ShowSelecting(const std::vector<uint8_t>& mask) {
    overlay_->ShowDraft(mask);
}

// Expects the session to still hold the old selection, since that becomes the state undo returns
// to. An equal selection adds no command.
void PixelEditor::PerformSelection(Selection after) {
    const Selection& before = session().selection();
    if (before == after) return;
    history().Perform(std::make_unique<SelectionCommand>(session(), before, std::move(after)));
}

void PixelEditor::PerformPixels(const ImagePtr& frame, const LayerPtr& layer,
                                std::vector<uint8_t> after) {
    // The new bytes must cover the whole texture; any other length is ignored. An unchanged
    // picture adds no command either.
    if (!frame || !layer || after.size() != layer->tex->bytes().size()) return;
    PixelDelta delta = PixelDelta::Between(layer->tex->bytes(), after, layer->tex->size());
    if (delta.empty()) return;
    // The difference turns the pixels as they are into the new ones, and back at undo.
    history().Perform(std::make_unique<StrokeCommand>(frame, layer, std::move(delta)));
}

// Returns the selection in floating form without changing the session, the layer or the history;
// the caller decides what to record. Pixels that already float come back as they are. The result
// is empty when nothing is selected or the layer takes no strokes.
std::optional<Selection> PixelEditor::Lifted() {
    Selection s = Current();
    if (s.empty()) return std::nullopt;
    if (s.floating()) return s;
    if (currentImage() < 0 || currentImage() >= document().frameCount()) return std::nullopt;
    const ImagePtr& frame = images()[static_cast<size_t>(currentImage())];
    const LayerPtr& layer = frame->layers[static_cast<size_t>(currentLayer())];
    if (!layer || !LayerTakesStrokes()) return std::nullopt;
    // Pixels and mask are cropped to the bounds, while the hole keeps the full frame mask. With
    // the bounds' corner as offset, the pixels float exactly where they were.
    const PixelRect b = s.bounds();
    auto f = std::make_shared<FloatingPixels>();
    f->pixels = SelectedPixels(*s.mask(), layer->tex->bytes(), b);
    f->mask = Cut(*s.mask(), b);
    f->frame = frame;
    f->layer = layer;
    f->hole = *s.mask();
    return Selection::Floating(std::move(f), {b.x0, b.y0});
}

// ---- Commit -----------------------------------------------------------------------------------

void PixelEditor::PerformCommit(bool keepPixels) {
    // This must be a copy: PerformSelection below replaces the session's selection while `f` and
    // `where` still refer to this one.
    const Selection s = session().selection();
    const FloatingPixels* f = s.floatingPixels();
    if (!f) return;
    // The frame may have left the document, or the layer its frame, since the pixels were lifted.
    // Then no pixels are written, but the selection still stops floating.
    const bool inWork = document().IndexOf(f->frame.get()) >= 0 &&
                        std::find(f->frame->layers.begin(), f->frame->layers.end(), f->layer) !=
                            f->frame->layers.end();
    if (inWork) {
        std::vector<uint8_t> bytes = f->layer->tex->bytes();
        if (keepPixels) {
            // Without keepPixels the floating pixels are dropped and just the hole they were
            // lifted from is cleared. PasteSelection sets no hole, so deleting a fresh paste
            // leaves the layer as it is.
            ComposeFloating(s, bytes);
        } else if (f->hole.size == s.frameSize()) {
            // One mask byte stands for four picture bytes: mask entry 2 clears bytes 8 to 11.
            for (size_t i = 0; i < f->hole.bytes.size(); ++i)
                if (f->hole.bytes[i]) std::memset(bytes.data() + i * 4, 0, 4);
        }
        PerformPixels(f->frame, f->layer, std::move(bytes));
    }
    // What stays selected is where the pixels lie now, within the frame.
    const PixelBlock& where = *s.mask();
    // The mask can be empty here even though the box still overlaps the frame, when the part left
    // inside holds no selected pixel.
    PerformSelection(MaskIsEmpty(where) ? Selection::Nothing(s.place()) : Selection::Of(where));
}

void PixelEditor::CommitFloating() {
    // A running move or handle drag is recorded first, in its own Step, which closes before the
    // one below opens. Whether anything floats is asked afterwards, because ending a drag that
    // changed nothing can put back a selection that does not float.
    if (moveFrom_) EndSelectionMove(true);
    if (handleFrom_) EndHandleDrag(true);
    if (!SelectionFloats()) return;
    Step step(*this);
    PerformCommit(true);
}

void PixelEditor::CommitSelection() {
    if (!SelectionFloats()) return;
    Action action(*this);
    PerformCommit(true);
}

// Moves, flips, turns and scaling are all discarded, since the hole still marks the original
// pixels. For a paste there is no such place, and the selection becomes empty.
void PixelEditor::CancelSelection() {
    const Selection s = session().selection();
    const FloatingPixels* f = s.floatingPixels();
    if (!f) return;
    Action action(*this);
    // Lifted pixels never left their layer: the selection goes back to where they were.
    PerformSelection(MaskIsEmpty(f->hole) ? Selection::Nothing(s.place()) : Selection::Of(f->hole));
}

// ---- What is selected, from the tools and the bar ---------------------------------------------

void PixelEditor::Select(const std::vector<uint8_t>& mask, SelectMode mode) {
    // The draft is cleared before the size check, so a mask that is turned away does not leave its
    // outline on screen.
    overlay_->ShowDraft({});
    const Int2 size = currentSize;
    if (mask.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y)) return;
    Step step(*this);
    // The commit comes before Current() is read, so the new mask is combined with where the
    // floating pixels came to rest. Both changes are one step.
    if (SelectionFloats()) PerformCommit(true);
    const Selection now = Current();
    PixelBlock area(size, PixelBlock::kMask);
    const PixelBlock* old = now.mask();
    for (size_t i = 0; i < mask.size(); ++i) {
        // For a pixel in both masks, Replace and Add give 1 and Subtract gives 0. For one in the
        // old mask alone, Replace gives 0 and the other two give 1.
        const bool in = mask[i] != 0, was = old && old->bytes[i] != 0;
        switch (mode) {
            case SelectMode::Replace:
                area.bytes[i] = in;
                break;
            case SelectMode::Add:
                area.bytes[i] = in || was;
                break;
            case SelectMode::Subtract:
                area.bytes[i] = was && !in;
                break;
        }
    }
    PerformSelection(MaskIsEmpty(area) ? Selection::Nothing(now.place())
                                       : Selection::Of(std::move(area)));
}

void PixelEditor::SelectAll() {
    if (!displayed_) return;
    Action action(*this);
    if (SelectionFloats()) PerformCommit(true);
    PixelBlock all(displayed_->size, PixelBlock::kMask);
    std::fill(all.bytes.begin(), all.bytes.end(), 1);
    PerformSelection(Selection::Of(std::move(all)));
}

// Floating pixels are written to their layer before the selection is dropped, so deselecting loses
// no picture.
void PixelEditor::SelectNone() {
    Action action(*this);
    if (SelectionFloats()) PerformCommit(true);
    PerformSelection(Selection::Nothing(session().selection().place()));
}

void PixelEditor::InvertSelection() {
    if (!displayed_) return;
    Action action(*this);
    if (SelectionFloats()) PerformCommit(true);
    // Read after the commit, so the inverse is taken of the pixels' final place. With nothing
    // selected there is no mask and the whole frame becomes selected; with everything selected the
    // inverse is empty and becomes Nothing.
    const Selection now = Current();
    PixelBlock inverse(displayed_->size, PixelBlock::kMask);
    for (size_t i = 0; i < inverse.bytes.size(); ++i)
        inverse.bytes[i] = now.mask() && now.mask()->bytes[i] ? 0 : 1;
    PerformSelection(MaskIsEmpty(inverse) ? Selection::Nothing(now.place())
                                          : Selection::Of(std::move(inverse)));
}

// ---- The selected pixels ----------------------------------------------------------------------

template <typename Change>
void PixelEditor::TransformSelection(Change change) {
    if (!ActiveSelection()) return;
    Action action(*this);
    // `change` receives a selection that floats, so the callbacks below may use floatingPixels()
    // without a null check. If the lift fails, nothing is performed.
    std::optional<Selection> lifted = Lifted();
    if (!lifted) return;
    // Lifting and the change are one step.
    PerformSelection(change(*lifted));
}

namespace {

// An offset at which a box of `box` keeps at least its last row or column on a frame of `frame`.
Int2 KeptOnFrame(Int2 offset, Int2 box, Int2 frame) {
    // A box 5 wide on a frame 16 wide may sit at x from -4 to 15, so one column still overlaps at
    // either end and the box can be brought back.
    return {std::clamp(offset.x, 1 - box.x, frame.x - 1),
            std::clamp(offset.y, 1 - box.y, frame.y - 1)};
}

}  // namespace

void PixelEditor::FlipSelection(bool horizontal) {
    // Pixels and mask are flipped together so they keep matching. The box keeps its size, so the
    // offset needs no change.
    TransformSelection([horizontal](const Selection& s) {
        const FloatingPixels& f = *s.floatingPixels();
        return Selection::Floating(horizontal ? Changed(f, FlippedX(f.pixels), FlippedX(f.mask))
                                              : Changed(f, FlippedY(f.pixels), FlippedY(f.mask)),
                                   s.offset());
    });
}

void PixelEditor::RotateSelection() {
    TransformSelection([](const Selection& s) {
        const FloatingPixels& f = *s.floatingPixels();
        const Int2 box = f.pixels.size;
        // About the centre: the turned box has the same centre, rounded down.
        const Int2 offset{s.offset().x + FloorHalf(box.x - box.y),
                          s.offset().y + FloorHalf(box.y - box.x)};
        // The clamp takes the sides swapped, as they are after the turn; the old ones would give
        // the wrong limits for a box that is not square.
        return Selection::Floating(Changed(f, RotatedClockwise(f.pixels), RotatedClockwise(f.mask)),
                                   KeptOnFrame(offset, {box.y, box.x}, s.frameSize()));
    });
}

void PixelEditor::ScaleSelection(int32_t factor) {
    if (factor < 1) return;
    TransformSelection([factor](const Selection& s) {
        const FloatingPixels& f = *s.floatingPixels();
        // Each side is capped on its own, so a long box that reaches the limit changes its
        // proportions. The offset stays, so the box grows from its bottom-left corner.
        const Int2 size{std::min(f.pixels.size.x * factor, kMaxSelectionSide),
                        std::min(f.pixels.size.y * factor, kMaxSelectionSide)};
        return Selection::Floating(
            Changed(f, ScaledNearest(f.pixels, size), ScaledNearest(f.mask, size)), s.offset());
    });
}

// The first nudge of a resting selection also lifts it, within the same step; later ones move what
// already floats.
void PixelEditor::NudgeSelection(Int2 by) {
    TransformSelection([by](const Selection& s) {
        return s.MovedTo(
            KeptOnFrame({s.offset().x + by.x, s.offset().y + by.y}, Size(s), s.frameSize()));
    });
}

void PixelEditor::DeleteSelection() {
    const Selection* s = ActiveSelection();
    if (!s) return;
    Action action(*this);
    // Floating pixels go through the commit without being kept, which clears their hole. The
    // return matters: the commit replaces the selection `s` points at.
    if (s->floating()) {
        PerformCommit(false);
        return;
    }
    // Asked for a resting selection alone, whose pixels are cleared directly in the layer. The
    // selection itself stays.
    if (!LayerTakesStrokes()) return;
    const ImagePtr& frame = images()[static_cast<size_t>(currentImage())];
    const LayerPtr& layer = frame->layers[static_cast<size_t>(currentLayer())];
    if (!layer) return;
    std::vector<uint8_t> bytes = layer->tex->bytes();
    const PixelBlock& mask = *s->mask();
    for (size_t i = 0; i < mask.bytes.size() && i * 4 < bytes.size(); ++i)
        if (mask.bytes[i]) std::memset(bytes.data() + i * 4, 0, 4);
    PerformPixels(frame, layer, std::move(bytes));
}

void PixelEditor::CopySelection() {
    const Selection* s = ActiveSelection();
    if (!s) return;
    PixelBlock pixels;
    if (const FloatingPixels* f = s->floatingPixels()) {
        pixels = f->pixels;
        // Pixels in the box but outside the mask are zeroed in the copy, so a buffer taken from an
        // irregular shape is transparent around it.
        for (size_t i = 0; i < f->mask.bytes.size(); ++i)
            if (!f->mask.bytes[i]) std::memset(pixels.bytes.data() + i * 4, 0, 4);
    } else {
        // Copying just reads, so it does not ask whether the layer takes strokes.
        const LayerPtr& layer = images()[static_cast<size_t>(currentImage())]
                                    ->layers[static_cast<size_t>(currentLayer())];
        if (!layer) return;
        pixels = SelectedPixels(*s->mask(), layer->tex->bytes(), s->bounds());
    }
    if (pixels.empty()) return;
    KeepCopy(MakeTexture(pixels.size.x, pixels.size.y, std::move(pixels.bytes)));
}

void PixelEditor::CutSelection() {
    if (!ActiveSelection()) return;
    Action action(*this);
    // The copy must come first, since deleting clears the pixels it reads. On a layer that takes
    // no strokes a resting selection is copied but not deleted.
    CopySelection();
    DeleteSelection();
}

void PixelEditor::PasteSelection() {
    const TexturePtr buffer = session().copyBuffer();
    if (!buffer || buffer->width() <= 0 || buffer->height() <= 0 || !displayed_) return;
    {
        // The action closes with this block, before the tool is switched below.
        Action action(*this);
        // What floated before is committed first, even if the current layer then turns the paste
        // away.
        if (SelectionFloats()) PerformCommit(true);
        if (!LayerTakesStrokes()) return;
        const ImagePtr& frame = images()[static_cast<size_t>(currentImage())];
        const LayerPtr& layer = frame->layers[static_cast<size_t>(currentLayer())];
        if (!layer) return;
        auto f = std::make_shared<FloatingPixels>();
        f->pixels = PixelBlock(buffer->size(), PixelBlock::kPicture, buffer->bytes());
        f->mask = OpaqueMask(f->pixels);
        // A buffer of nothing but (0, 0, 0, 0) still floats, as its rectangle.
        if (MaskIsEmpty(f->mask)) std::fill(f->mask.bytes.begin(), f->mask.bytes.end(), 1);
        f->frame = frame;
        f->layer = layer;
        // The paste lands at the place the selection remembers, moved if needed so that it
        // overlaps the displayed frame.
        const Int2 at = KeptOnFrame(session().selection().place(), buffer->size(), frame->size);
        PerformSelection(Selection::Floating(std::move(f), at));
    }
    // A finger moves what floats with a selection tool.
    const PixelTool* tool = currentTool();
    if ((!tool || !tool->selects()) && selectToolIndex >= 0 &&
        selectToolIndex < static_cast<int32_t>(tools.size()))
        SetTool(selectToolIndex);
}

// ---- Moves by the finger and by the handle ----------------------------------------------------

void PixelEditor::MoveSelection(Int2 by) {
    // After a failed lift the rest of the gesture is ignored, until EndSelectionMove clears the
    // flag.
    if (moveFailed_) return;
    if (!moveFrom_) {
        std::optional<Selection> lifted = Lifted();
        if (!lifted) {
            moveFailed_ = true;
            return;
        }
        // Two states are kept: the selection before the lift, for undo, and the lifted one, from
        // which the moves are measured.
        moveFrom_ = session().selection();
        moveLifted_ = std::move(lifted);
    }
    const Selection& base = *moveLifted_;
    // `by` is the whole distance since the move began, not the last bit of it: from offset 5,
    // calls with 1 and then 2 give 6 and 7. The session is set directly, so dragging adds nothing
    // to the history.
    session().SetSelection(base.MovedTo(KeptOnFrame(
        {base.offset().x + by.x, base.offset().y + by.y}, Size(base), base.frameSize())));
}

void PixelEditor::EndSelectionMove(bool keep) {
    moveFailed_ = false;
    if (!moveFrom_) return;
    // All three are copied before the members are reset and the session is changed.
    const Selection before = *moveFrom_, lifted = *moveLifted_, now = session().selection();
    moveFrom_.reset();
    moveLifted_.reset();
    // The starting selection is put back first because PerformSelection takes the session's state
    // as the one to undo to. Without this it would find `now` equal and record nothing. When the
    // move is not kept, this line alone cancels it.
    session().SetSelection(before);
    // A move that ends where it began leaves nothing lifted.
    if (!keep || now.offset() == lifted.offset()) return;
    Step step(*this);
    PerformSelection(now);
}

void PixelEditor::BeginHandleDrag(Int2 grab) {
    // A drag already under way keeps its starting point. If the lift fails, handleFrom_ stays
    // empty and the other two handle methods do nothing.
    if (handleFrom_) return;
    std::optional<Selection> lifted = Lifted();
    if (!lifted) return;
    handleFrom_ = session().selection();
    handleLifted_ = std::move(lifted);
    handleGrab_ = grab;
}

void PixelEditor::DragHandleTo(Int2 pixel) {
    if (!handleFrom_) return;
    const Selection& base = *handleLifted_;
    const FloatingPixels& f = *base.floatingPixels();
    // The handle sits on the top-right corner; the bottom-left pixel stays.
    const Int2 size{std::clamp(f.pixels.size.x + pixel.x - handleGrab_.x, 1, kMaxSelectionSide),
                    std::clamp(f.pixels.size.y + pixel.y - handleGrab_.y, 1, kMaxSelectionSide)};
    // Skips the rescaling when the finger moves without changing the size.
    if (const FloatingPixels* now = session().selection().floatingPixels();
        now && now->pixels.size == size && session().selection().offset() == base.offset() &&
        now->frame == f.frame)
        return;
    // Scaled from the lifted pixels on each call, so shrinking and growing again within one drag
    // brings every detail back.
    PixelBlock pixels = size == f.pixels.size ? f.pixels : ScaledNearest(f.pixels, size);
    PixelBlock mask = size == f.mask.size ? f.mask : ScaledNearest(f.mask, size);
    session().SetSelection(
        Selection::Floating(Changed(f, std::move(pixels), std::move(mask)), base.offset()));
}

void PixelEditor::EndHandleDrag(bool keep) {
    if (!handleFrom_) return;
    const Selection before = *handleFrom_, lifted = *handleLifted_, now = session().selection();
    handleFrom_.reset();
    handleLifted_.reset();
    // Restored for the same reason as in EndSelectionMove, so the whole drag becomes one command.
    // Here the size decides whether anything changed, since the handle leaves the offset alone.
    session().SetSelection(before);
    if (!keep || Size(now) == Size(lifted)) return;
    Step step(*this);
    PerformSelection(now);
}

// ---- Drawing inside the selection -------------------------------------------------------------

void PixelEditor::ClipStrokeToSelection() {
    // Must run while the history still holds the stroke's earlier bytes, as those are what gets
    // put back outside the selection.
    const std::vector<uint8_t>* before = history().strokeBefore();
    const ImageLayer* layer = history().strokeLayer();
    if (!before || !layer) return;
    const Selection* s = ActiveSelection();
    // Clipping needs a resting selection on the frame the stroke belongs to; in the other cases
    // the stroke stays whole.
    if (!s || s->floating() || history().strokeFrame() != displayed_) return;
    const std::vector<uint8_t>& now = layer->tex->bytes();
    const PixelBlock& mask = *s->mask();
    if (now.size() != before->size() || now.size() != mask.bytes.size() * 4) return;
    std::vector<uint8_t> kept;
    for (size_t i = 0; i < mask.bytes.size(); ++i) {
        if (mask.bytes[i] || std::memcmp(now.data() + i * 4, before->data() + i * 4, 4) == 0)
            continue;
        // The copy is made at the first changed pixel outside the mask. A stroke that stayed
        // inside leaves `kept` empty, and the texture is not written again.
        if (kept.empty()) kept = now;
        std::memcpy(kept.data() + i * 4, before->data() + i * 4, 4);
    }
    if (kept.empty()) return;
    layer->tex->SetBytes(kept);
    layer->tex->Apply();
}

}  // namespace bw
