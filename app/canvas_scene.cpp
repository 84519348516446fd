#include <string>

#include "app/scene_parts.h"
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

}  // namespace bw
