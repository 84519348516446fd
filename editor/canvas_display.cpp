#include <cmath>

#include "editor/pixel_editor.h"
#include "editor/selection_overlay.h"
#include "model/frame_picture.h"
#include "platform/layout_units.h"
#include "platform/numeric.h"

namespace bw {

Int2 PixelEditor::GetCanvasSize(Int2 imageSize) {
    float w = static_cast<float>(imageSize.x), h = static_cast<float>(imageSize.y);
    constexpr int side = static_cast<int>(units::kCanvasSide);
    if (imageSize.x == imageSize.y) return {side, side};
    if (imageSize.x < imageSize.y) return {TruncToInt(w / h * units::kCanvasSide), side};
    return {side, TruncToInt(h / w * units::kCanvasSide)};
}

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
    SpritePtr gridSprite =
        MakeSprite(grid, static_cast<float>(n) * 0.0625f * static_cast<float>(sizeS));
    if (canvasGrid) canvasGrid->sprite = gridSprite;
    gridTex[key] = gridSprite;
}

void PixelEditor::UpdateOnionSkin() {
    if (!onionLayer) return;
    const int32_t current = currentImage();
    if (current >= 1 && current - 1 < document().frameCount()) {
        const StoredImage& p = *images()[static_cast<size_t>(current - 1)];
        // The previous frame's picture: its one layer as it is, or its visible layers composed.
        if (AsIsLayer(p, document().layers())) {
            onionPicture_.Clear();
            onionLayer->texture = p.layers[0] ? p.layers[0]->tex : nullptr;
        } else {
            onionLayer->texture = onionPicture_.Show(p, document().layers());
        }
        Int2 s = GetCanvasSize(p.size);
        onionLayer->SetSize({static_cast<float>(s.x), static_cast<float>(s.y)});
        onionLayer->SetActive(true);
    } else {
        onionLayer->SetActive(false);
    }
}

void PixelEditor::OnionButton() {
    const bool on = !onionSkin();
    session().SetOnion(on);
    if (onionLayer) onionLayer->SetActive(on);
    if (onionMarker) onionMarker->SetActive(on);
    if (on) UpdateOnionSkin();
}

void PixelEditor::ToggleGrid() {
    if (canvasGrid) canvasGrid->SetActive(!canvasGrid->active());
    if (gridMarker && canvasGrid) gridMarker->SetActive(canvasGrid->active());
    if (canvasGrid) session().SetGrid(canvasGrid->active());
}

void PixelEditor::UpdateArrowButtons() {
    if (controls.leftArrow) controls.leftArrow->interactable = currentImage() > 0;
    if (controls.rightArrow)
        controls.rightArrow->interactable = currentImage() < document().frameCount() - 1;
}

}  // namespace bw
