#include <string>

#include "app/scene_parts.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// The picture of one canvas layer: centred on the canvas, sized by the display.
template <typename T>
T* CanvasView(Widget& parent, const std::string& name) {
    auto* v = parent.Add<T>(name);
    v->SetAnchor({0.5f, 0.5f});
    v->sizeDelta = {units::kCanvasSide, units::kCanvasSide};
    return v;
}

constexpr Rgba kOnionTint{1, 1, 1, 0.35f};
constexpr Rgba kGridTint{1, 1, 1, 0.6f};

}  // namespace

void BuildCanvas(Widget& root, PixelEditor& editor) {
    auto* band = kit::Panel(root, "canvas.band", theme::kCanvasBand, false);
    band->SetAnchor({0, 0}, {0, 0});
    band->anchoredPosition = {0, units::kCanvasBottom};
    band->sizeDelta = {units::kReferenceWidth, units::kCanvasSide};

    auto* area = root.Add<Widget>("canvas.area");
    area->SetAnchor({0, 0}, {0.5f, 0.5f});
    area->anchoredPosition = units::kCanvasCenter;
    area->sizeDelta = {units::kCanvasSide, units::kCanvasSide};
    area->clipChildren = true;
    // Composed into one picture, redrawn where its pixels change.
    area->composeChildren = true;

    auto* back = CanvasView<PictureView>(*area, "canvas");
    back->mode = PictureView::Mode::Tiled;
    back->unitsPerReferenceUnit = editor.canvasUnitsPerReferenceUnit;
    editor.canvasBack = back;

    // The farther frames of the onion skin under the nearest, the farthest lowest.
    constexpr int kMoreOnionViews = 2 * Session::OnionOptions::kMostFrames - 1;
    for (int i = 0; i < kMoreOnionViews; ++i) {
        auto* more = CanvasView<TextureView>(*back, "");
        more->SetActive(false);
        editor.moreOnionLayers.insert(editor.moreOnionLayers.begin(), more);
    }
    auto* onion = CanvasView<TextureView>(*back, "canvas.onion");
    onion->color = kOnionTint;
    onion->SetActive(false);
    editor.onionLayer = onion;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k)
        editor.canvasLayers[k] =
            CanvasView<TextureView>(*back, "canvas.layer." + std::to_string(k));
    auto* preview = CanvasView<TextureView>(*back, "canvas.preview");
    preview->SetActive(false);
    editor.previewLayer = preview;
    auto* grid = CanvasView<PictureView>(*back, "canvas.grid");
    grid->mode = PictureView::Mode::Tiled;
    grid->unitsPerReferenceUnit = editor.canvasUnitsPerReferenceUnit;
    grid->color = kGridTint;
    editor.canvasGrid = grid;
    // Over the grid, so that its lines never hide the selection's edge.
    auto* outline = CanvasView<TextureView>(*back, "canvas.selection");
    outline->SetActive(false);
    editor.selectionOutline = outline;

    // The zoom pivot's reference point is half a canvas right of and above the bottom-left
    // corner, so a pinch zooms about the point under the fingers.
    auto* zoomFrame = root.Add<Widget>("canvas.zoomframe");
    zoomFrame->SetAnchor({0, 0}, {0, 0});
    zoomFrame->anchoredPosition = {units::kCanvasHalf, units::kCanvasHalf};
    zoomFrame->sizeDelta = {0, 0};
    auto* zoomPivot = zoomFrame->Add<Widget>("canvas.zoompivot");
    zoomPivot->SetAnchor({0.5f, 0.5f});
    zoomPivot->sizeDelta = {0, 0};
    editor.zoomPivot = zoomPivot;
}

void BuildPrecisionCursor(Widget& root, PixelEditor& editor, const ScreenMeasure& m) {
    auto* cross = root.Add<Widget>("precision.crosshair");
    cross->SetActive(false);
    // A ring just outside the pixel, and four arms out from it that show it from afar.
    auto* ring = kit::Panel(*cross, "", theme::kText, false);
    ring->sprite = kit::RingSprite();
    ring->mode = PictureView::Mode::Sliced;
    ring->sliceTexels = 12;
    ring->sliceUnits = 4;
    ring->StretchToParent(-3, -3, -3, -3);
    const float arm = m.knowsDp() ? m.Dp(14) : 26, thick = m.knowsDp() ? m.Dp(2) : 4;
    const Float2 ends[4] = {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0.5f, 1}};
    for (const Float2 end : ends) {
        auto* a = kit::Panel(*cross, "", theme::kAccent, false);
        const bool across = end.y == 0.5f;
        a->SetAnchor(end, {1 - end.x, 1 - end.y});
        a->anchoredPosition = {across ? (end.x == 0 ? -4.0f : 4.0f) : 0.0f,
                               across ? 0.0f : (end.y == 0 ? -4.0f : 4.0f)};
        a->sizeDelta = across ? Float2{arm, thick} : Float2{thick, arm};
    }
    editor.crosshair = cross;

    const float side = m.knowsDp() ? m.Dp(64) : 120, margin = m.knowsDp() ? m.Dp(10) : 16;
    auto* draw = kit::IconButton(root, "precision.draw", Icon::PrecisionDraw, side * 0.5f, nullptr);
    kit::PlaceAt(*draw, {margin + side * 0.5f, units::kCanvasBottom + margin + side * 0.5f},
                 {side, side});
    draw->color = theme::kAccent;
    draw->SetActive(false);
    editor.precisionDrawButton = draw;
}

}  // namespace bw
