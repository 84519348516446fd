/*
 * Draws the selection's outline into a texture of its own and puts floating pixels on the canvas
 * by exchanging a layer view's texture, so the layers themselves are not written. Refresh leads:
 * it fits the outline texture to the frame, takes the draft mask before the selection's, has
 * DrawOutline collect the edge texels in edges_ and Paint colour them, and ends with ShowFloating.
 * Step only moves the phase on and paints the same edges again. ShowFloating notes which view it
 * changed, and Restore needs that note to give the view its usual texture back.
 */
#include "editor/selection_overlay.h"

#include <algorithm>
#include <cstring>

#include "editor/pixel_editor.h"
#include "model/frame_picture.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Pixels as their four bytes in memory order, for FillSpan.
uint32_t PixelOf(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

}  // namespace

// The mask is kept, so later refreshes go on showing it until another call replaces it. A mask
// that is empty or does not fit the frame gives way to the selection.
void SelectionOverlay::ShowDraft(const std::vector<uint8_t>& mask) {
    draft_ = mask;
    Refresh();
}

void SelectionOverlay::Refresh() {
    const StoredImage* frame = editor_.displayed_;
    TextureView* view = editor_.selectionOutline;
    if (!frame) return;
    const Int2 size = frame->size;
    if (size != frameSize_ || !outline_) {
        frameSize_ = size;
        const int32_t side = std::max({size.x, size.y, 1});
        // A side of 16 gives 32, held to 16; a side of 100 gives 5; a side of 512 gives 1, raised
        // to 2 so that opposite edges of a pixel do not share texels.
        scale_ = std::clamp(kOutlineTexels / side, 2, 16);
        outline_ = MakeTexture(size.x * scale_, size.y * scale_);
        outline_->Apply();
        // The indices were counted with the old texture's width and would clear the wrong texels
        // in the new one.
        edges_.clear();
    }
    const Selection* selection = editor_.ActiveSelection();
    const PixelBlock* mask = nullptr;
    // Declared out here because mask may point to it until DrawOutline has run.
    PixelBlock draft;
    if (draft_.size() == static_cast<size_t>(size.x) * static_cast<size_t>(size.y) &&
        !draft_.empty()) {
        draft = PixelBlock(size, PixelBlock::kMask, draft_);
        mask = &draft;
    } else if (selection) {
        mask = selection->mask();
    }
    DrawOutline(mask);
    showing_ = !edges_.empty();
    if (view) {
        view->texture = outline_;
        const Int2 display = PixelEditor::GetCanvasSize(size);
        view->SetSize({static_cast<float>(display.x), static_cast<float>(display.y)});
        view->SetActive(showing_);
    }
    // Set only the first time. Refreshing often, as during a drag, must not keep pushing the next
    // step away.
    if (showing_ && nextStep_ <= 0) nextStep_ = editor_.engine().time() + kMarchSeconds;
    ShowFloating();
}

void SelectionOverlay::DrawOutline(const PixelBlock* mask) {
    // Only the texels written are applied, so the old outline is cleared texel by texel.
    const uint32_t w = static_cast<uint32_t>(outline_->width());
    for (uint32_t i : edges_) {
        const int32_t tx = static_cast<int32_t>(i % w), ty = static_cast<int32_t>(i / w);
        outline_->FillSpan(ty, tx, tx + 1, 0);
    }
    edges_.clear();
    if (mask && mask->size == frameSize_) {
        const int32_t s = scale_;
        const uint32_t width = static_cast<uint32_t>(frameSize_.x * s);
        auto texel = [&](int32_t tx, int32_t ty) {
            edges_.push_back(static_cast<uint32_t>(ty) * width + static_cast<uint32_t>(tx));
        };
        const int32_t w = frameSize_.x, h = frameSize_.y;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = mask->bytes.data() + static_cast<size_t>(y) * w;
            // Beyond the frame's border there is no neighbour, which counts as not selected, so a
            // selection that reaches the border is outlined there too.
            const uint8_t* below = y > 0 ? row - w : nullptr;
            const uint8_t* above = y + 1 < h ? row + w : nullptr;
            for (int32_t x = 0; x < w; ++x) {
                if (!row[x]) continue;
                const bool left = x > 0 && row[x - 1], right = x + 1 < w && row[x + 1];
                const bool down = below && below[x], up = above && above[x];
                // A pixel with all four neighbours selected adds nothing.
                if (left && right && down && up) continue;
                // Each side the selection ends on is drawn along the inside of the pixel.
                if (!left)
                    for (int32_t i = 0; i < s; ++i)
                        texel(x * s, y * s + i);
                // A corner texel is listed once for each side that meets there. That does no harm,
                // as its colour depends on its place alone.
                if (!right)
                    for (int32_t i = 0; i < s; ++i)
                        texel(x * s + s - 1, y * s + i);
                if (!down)
                    for (int32_t i = 0; i < s; ++i)
                        texel(x * s + i, y * s);
                if (!up)
                    for (int32_t i = 0; i < s; ++i)
                        texel(x * s + i, y * s + s - 1);
            }
        }
    }
    // Needed even when no edge was found, because it also applies the clearing above.
    Paint();
}

void SelectionOverlay::Paint() {
    if (!outline_) return;
    static const uint32_t light = PixelOf(255, 255, 255, 255), dark = PixelOf(0, 0, 0, 255);
    const uint32_t width = static_cast<uint32_t>(outline_->width());
    // Dashes half a pixel long, running along the lines as the phase moves on.
    const int32_t dash = std::max(2, scale_ / 2);
    for (uint32_t i : edges_) {
        const int32_t tx = static_cast<int32_t>(i % width), ty = static_cast<int32_t>(i / width);
        // With dashes of 8 texels and phase 0, sums 0 to 7 are light and 8 to 15 dark. The sum of
        // both coordinates makes the dashes run along upright and level lines alike.
        const bool on = ((tx + ty + phase_) / dash) % 2 == 0;
        outline_->FillSpan(ty, tx, tx + 1, on ? light : dark);
    }
    outline_->Apply();
}

double SelectionOverlay::NextStepDue() const {
    return showing_ ? nextStep_ : Engine::kNever;
}

void SelectionOverlay::Step(double now) {
    if (!showing_ || now < nextStep_) return;
    // A quarter of a pixel a step, so 4 texels at scale 16. The wrap keeps the sum in Paint far
    // from overflow.
    phase_ = (phase_ + std::max(1, scale_ / 4)) % (1 << 20);
    // Counted from now, so a late step is not followed by a burst to catch up.
    nextStep_ = now + kMarchSeconds;
    Paint();
}

// Does nothing to the views when none was changed, so it may be called at any time.
void SelectionOverlay::Restore() {
    const StoredImage* frame = editor_.displayed_;
    if (swappedSlot_ >= 0 && frame) {
        TextureView* view = editor_.canvasLayers[static_cast<size_t>(swappedSlot_)];
        const LayerPtr& layer = frame->layers[static_cast<size_t>(swappedSlot_)];
        // The view shows again what the display gave it: the layer itself, or the frame's
        // layers composed.
        if (view && composedFrame_)
            view->texture = editor_.canvasPicture_.texture();
        else if (view && layer)
            view->texture = layer->tex;
    }
    swappedSlot_ = -1;
    composedFrame_ = false;
}

void SelectionOverlay::ShowFloating() {
    const StoredImage* frame = editor_.displayed_;
    const Selection* selection = editor_.ActiveSelection();
    const FloatingPixels* f = selection ? selection->floatingPixels() : nullptr;
    int32_t slot = -1;
    // The very frame and layer the pixels were lifted from must be on show; on any other frame the
    // views get their own textures back.
    if (f && frame && f->frame.get() == frame)
        for (size_t k = 0; k < frame->layers.size(); ++k)
            if (frame->layers[k] == f->layer) slot = static_cast<int32_t>(k);
    if (slot < 0) {
        Restore();
        return;
    }
    const Int2 size = frame->size;
    if (!composed_ || composed_->size() != size) composed_ = MakeTexture(size.x, size.y);
    // A copy of the layer's bytes, over which the floating pixels are then laid.
    scratch_ = f->layer->tex->bytes();
    ComposeFloating(*selection, scratch_);
    composed_->SetBytes(scratch_);
    composed_->Apply();
    const LayerInfos& infos = editor_.document().layers();
    const bool composed = AsIsLayer(*frame, infos) == nullptr;
    // One layer shows in its own view; several in the first view, composed: there the floating
    // pixels take their layer's place among the others.
    const int32_t view = composed ? 0 : slot;
    // Has to come before the new exchange, or the view used until now would keep the floating
    // picture.
    if (swappedSlot_ != view || composedFrame_ != composed) Restore();
    TextureView* target = editor_.canvasLayers[static_cast<size_t>(view)];
    if (!target) return;
    if (composed) {
        shadow_.size = size;
        shadow_.layers = frame->layers;
        shadow_.layers[static_cast<size_t>(slot)] = std::make_shared<ImageLayer>(composed_);
        shadow_.layers[static_cast<size_t>(slot)]->visible = f->layer->visible;
        if (!picture_ || picture_->size() != size) picture_ = MakeTexture(size.x, size.y);
        scratch_.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0);
        ComposeRows(shadow_, infos, 0, size.y, scratch_.data());
        picture_->SetBytes(scratch_);
        picture_->Apply();
        target->texture = picture_;
    } else {
        target->texture = composed_;
    }
    swappedSlot_ = view;
    composedFrame_ = composed;
}

}  // namespace bw
