/*
 * Puts an image on the editor's canvas, with the checkerboard and grid around it and neighbouring
 * frames as an onion skin. DisplayImage fits the image into the square canvas, chooses between the
 * layers' own textures and one composed picture, and renews what depends on the image size only
 * when that size changes. Checkerboards and grids are cached per size in backTex and gridTex. For
 * the onion skin, OnionFrames picks the frames and UpdateOnionSkin hands them to the views, both
 * reading their options from the session.
 */
#include <cmath>

#include "editor/pixel_editor.h"
#include "editor/selection_overlay.h"
#include "model/frame_picture.h"
#include "platform/layout_units.h"
#include "platform/numeric.h"

namespace bw {

// The longer side fills the canvas and the shorter keeps the proportion, cut to a whole number:
// 128 × 256 becomes half of kCanvasSide by all of it. Dividing by the longer side keeps the ratio
// below 1.
Int2 PixelEditor::GetCanvasSize(Int2 imageSize) {
    float w = static_cast<float>(imageSize.x), h = static_cast<float>(imageSize.y);
    constexpr int side = static_cast<int>(units::kCanvasSide);
    if (imageSize.x == imageSize.y) return {side, side};
    if (imageSize.x < imageSize.y) return {TruncToInt(w / h * units::kCanvasSide), side};
    return {side, TruncToInt(h / w * units::kCanvasSide)};
}

// Keeps the address of the image, not a copy, so the image must live for as long as displayed_ is
// used.
void PixelEditor::DisplayImage(const StoredImage& image) {
    displayed_ = &image;
    int w = image.size.x, h = image.size.y;
    xCutoff = 0;
    yCutoff = 0;
    squareSize = w;
    constexpr int side = static_cast<int>(units::kCanvasSide);
    Int2 display{side, side};
    if (w < h) {
        squareSize = h;
        int d = TruncToInt(static_cast<float>(w) / static_cast<float>(h) * units::kCanvasSide);
        // The cutoff is the empty margin on one side. A 128 × 256 image is half the canvas wide,
        // which leaves a quarter of kCanvasSide at the left and at the right.
        xCutoff = (units::kCanvasSide - static_cast<float>(d)) * 0.5f;
        display = {d, side};
    } else if (w > h) {
        int d = TruncToInt(static_cast<float>(h) / static_cast<float>(w) * units::kCanvasSide);
        yCutoff = (units::kCanvasSide - static_cast<float>(d)) * 0.5f;
        display = {side, d};
    }
    Float2 displaySize{static_cast<float>(display.x), static_cast<float>(display.y)};

    // One layer as it always was: its slot's view shows it. Several, or one hidden or seen
    // through: the first view shows them composed, as the exports write them.
    const bool asIs = AsIsLayer(image, document().layers()) != nullptr;
    if (!asIs)
        canvasPicture_.Show(image, document().layers());
    else
        canvasPicture_.Clear();
    // When composed, view 0 carries the whole picture and the others go off, or layers would show
    // twice. Otherwise each filled slot follows its layer's visible flag and empty slots go off.
    for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
        TextureView* view = canvasLayers[k];
        if (!view) continue;
        const ImageLayer* layer = image.layers[k].get();
        if (!asIs && k == 0) {
            view->SetActive(true);
            view->texture = canvasPicture_.texture();
            view->SetSize(displaySize);
        } else if (asIs && layer) {
            view->SetActive(layer->visible);
            view->texture = layer->tex;
            view->SetSize(displaySize);
        } else {
            view->SetActive(false);
        }
    }

    // currentSize still holds the previous image's size here and is set only after this block.
    // Between frames of one size, the preview texture and the symmetry axes are left as they are.
    if (image.size != currentSize) {
        GenerateBackImages(image.size, squareSize);
        auto preview = MakeTexture(w, h);
        std::vector<Rgba> clear(static_cast<size_t>(w) * static_cast<size_t>(h), kTransparent);
        preview->SetPixels(clear);
        preview->Apply();
        if (previewLayer) {
            previewLayer->texture = preview;
            previewLayer->SetSize(displaySize);
        }
        if (canvasBack) canvasBack->SetSize(displaySize);
        if (canvasGrid) canvasGrid->SetSize(displaySize);
        // Axes placed on a frame of another size go back through the middle of this one.
        Session::Symmetry mirror = session().symmetry();
        if (mirror.mode != Session::Symmetry::Mode::Off) {
            mirror.x2 = w;
            mirror.y2 = h;
            session().SetSymmetry(mirror);
        }
    }
    currentSize = image.size;
    UpdateArrowButtons();
    overlay_->Refresh();
}

// The size alone is enough as a key because sizeS is its longer side. Both maps are filled in the
// same call, so a hit in backTex means gridTex has the entry too.
void PixelEditor::GenerateBackImages(Int2 size, int sizeS) {
    std::string key = PairKey(size.x, size.y);
    if (auto it = backTex.find(key); it != backTex.end()) {
        if (canvasBack) canvasBack->sprite = it->second;
        if (canvasGrid) canvasGrid->sprite = gridTex[key];
        return;
    }

    auto checker = MakeTexture(2, 2);
    const Rgba light{0.25f, 0.25f, 0.25f, 1}, dark{0.2f, 0.2f, 0.2f, 1};
    checker->SetPixel(0, 0, light);
    checker->SetPixel(1, 1, light);
    checker->SetPixel(0, 1, dark);
    checker->SetPixel(1, 0, dark);
    checker->Apply();
    SpritePtr back = MakeSprite(checker, static_cast<float>(sizeS) * 0.125f);
    if (canvasBack) canvasBack->sprite = back;
    backTex[key] = back;

    float screenWidth = static_cast<float>(engine().screenPixels().x);
    float side = static_cast<float>(sizeS);
    // A whole number of screen pixels per image pixel if the width divides evenly, else 32: a 1080
    // screen gives 9 for side 120, but 32 for side 64.
    int n = std::fmod(screenWidth, side) == 0.0f ? FloorToInt(screenWidth / side) : 32;

    auto grid = MakeTexture(n, n);
    std::vector<Rgba> pixels = grid->GetPixels();
    for (Rgba& p : pixels)
        p = kTransparent;
    auto set = [&](int x, int y) { pixels[static_cast<size_t>(y) * n + x] = kBlack; };
    for (int i = 0; i < n; ++i) {
        set(0, i);
        set(n - 1, i);
        set(i, 0);
        set(i, n - 1);
    }
    grid->SetPixels(pixels);
    grid->Apply();
    // The second argument grows with n, so the texture's side divided by it is 16 / sizeS, as for
    // the checker. With sizeS 64 and n 32 that is 32 / 128, against 2 / 8.
    SpritePtr gridSprite =
        MakeSprite(grid, static_cast<float>(n) * 0.0625f * static_cast<float>(sizeS));
    if (canvasGrid) canvasGrid->sprite = gridSprite;
    gridTex[key] = gridSprite;
}

std::vector<std::pair<int32_t, int32_t>> PixelEditor::OnionFrames() const {
    const Session::OnionOptions& o = session().onionOptions();
    const int32_t n = document().frameCount(), current = currentImage();
    std::vector<std::pair<int32_t, int32_t>> out;
    if (current < 0 || current >= n) return out;
    auto add = [&](int32_t step) {
        int32_t at = current + step;
        // % keeps the sign of a negative number, hence the added n: with 4 frames, step -1 from
        // frame 0 gives 3.
        if (o.loop) at = ((at % n) + n) % n;
        if (at < 0 || at >= n || at == current) return;
        // Looping can reach a frame from both sides; the first and nearest step wins. With 3
        // frames, from frame 0, steps -1 and 1 give frames 2 and 1, and steps -2 and 2 add
        // nothing.
        for (const auto& [seen, _] : out)
            if (seen == at) return;
        out.emplace_back(at, step);
    };
    // Nearest first, the frame before ahead of the one after.
    for (int32_t d = 1; d <= o.frames; ++d) {
        if (o.previous) add(-d);
        if (o.next) add(d);
    }
    return out;
}

// Turns views on without asking whether the onion skin is on, so callers check that first.
void PixelEditor::UpdateOnionSkin() {
    if (!onionLayer) return;
    const Session::OnionOptions& o = session().onionOptions();
    const std::vector<std::pair<int32_t, int32_t>> shown = OnionFrames();
    // Each view shows one frame's picture: its one layer as it is, or its visible layers composed.
    auto show = [&](TextureView& view, FramePicture& picture, const StoredImage& frame,
                    int32_t step) {
        if (AsIsLayer(frame, document().layers())) {
            picture.Clear();
            view.texture = frame.layers[0] ? frame.layers[0]->tex : nullptr;
        } else {
            view.texture = picture.Show(frame, document().layers());
        }
        Int2 s = GetCanvasSize(frame.size);
        view.SetSize({static_cast<float>(s.x), static_cast<float>(s.y)});
        // Farther frames fainter; tinted, those before are red and those after blue.
        const int32_t away = step < 0 ? -step : step;
        // With opacity 60 and 3 frames, the steps get 0.6, 0.4 and 0.2. OnionFrames returns
        // nothing when frames is 0, so the division never meets a zero.
        const float alpha = static_cast<float>(o.opacity) / 100.0f *
                            static_cast<float>(o.frames - away + 1) / static_cast<float>(o.frames);
        Rgba tint{1, 1, 1, alpha};
        if (o.tinted) tint = step < 0 ? Rgba{1, 0.3f, 0.3f, alpha} : Rgba{0.35f, 0.55f, 1, alpha};
        view.color = tint;
        view.SetActive(true);
    };
    if (moreOnionPictures_.size() < moreOnionLayers.size())
        moreOnionPictures_.resize(moreOnionLayers.size());
    // Runs one past moreOnionLayers because index 0 is onionLayer. If there are more frames than
    // views, the farthest are dropped, as the list is nearest first.
    for (size_t i = 0; i <= moreOnionLayers.size(); ++i) {
        TextureView* view = i == 0 ? onionLayer : moreOnionLayers[i - 1];
        if (!view) continue;
        FramePicture& picture = i == 0 ? onionPicture_ : moreOnionPictures_[i - 1];
        if (i < shown.size()) {
            show(*view, picture, *images()[static_cast<size_t>(shown[i].first)], shown[i].second);
        } else {
            picture.Clear();
            view->SetActive(false);
        }
    }
}

void PixelEditor::OnionButton() {
    const bool on = !onionSkin();
    session().SetOnion(on);
    if (onionLayer) onionLayer->SetActive(on);
    if (onionMarker) onionMarker->SetActive(on);
    // Comes after onionLayer was switched on, since the update may switch it off again when there
    // is no neighbour to show.
    if (on)
        UpdateOnionSkin();
    else
        for (TextureView* view : moreOnionLayers)
            if (view) view->SetActive(false);
}

// The options are stored first because the update reads them back from the session.
void PixelEditor::SetOnionOptions(const Session::OnionOptions& options) {
    session().SetOnionOptions(options);
    if (onionSkin()) UpdateOnionSkin();
}

// The grid view's own state decides; the marker and the session copy it after the flip.
void PixelEditor::ToggleGrid() {
    if (canvasGrid) canvasGrid->SetActive(!canvasGrid->active());
    if (gridMarker && canvasGrid) gridMarker->SetActive(canvasGrid->active());
    if (canvasGrid) session().SetGrid(canvasGrid->active());
}

// Works from the current index, not from the displayed image. With a single frame both arrows are
// off.
void PixelEditor::UpdateArrowButtons() {
    if (controls.leftArrow) controls.leftArrow->interactable = currentImage() > 0;
    if (controls.rightArrow)
        controls.rightArrow->interactable = currentImage() < document().frameCount() - 1;
}

}  // namespace bw
