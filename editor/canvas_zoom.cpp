#include <algorithm>

#include "editor/pixel_editor.h"
#include "platform/layout_units.h"

namespace bw {

// The zoom steps of the view, beside the pinch and the wheel, which keep their own rule
// (touch_input.cpp) under the same upper bound.

float PixelEditor::zoomLevel() const {
    return canvasBack ? canvasBack->localScale.x : 1.0f;
}

float PixelEditor::MaxZoom() const {
    constexpr float kLeast = 32;
    return std::max(kLeast, static_cast<float>(squareSize) * 0.5f);
}

void PixelEditor::ZoomAboutCenter(float scale) {
    if (!canvasBack) return;
    scale = std::clamp(scale, 1.0f, MaxZoom());
    const float before = canvasBack->localScale.x;
    // The canvas's offset from its place at rest is what moves the frame's point off the
    // centre of the view; it grows with the zoom.
    Float2& p = canvasBack->anchoredPosition;
    p = {p.x * scale / before, p.y * scale / before};
    canvasBack->localScale = {scale, scale};
    UpdateCanvasBounds();
}

void PixelEditor::ZoomIn() {
    const float now = zoomLevel();
    for (float step : kZoomSteps)
        if (step > now) {
            ZoomAboutCenter(step);
            return;
        }
}

void PixelEditor::ZoomOut() {
    const float now = zoomLevel();
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < now) {
            ZoomAboutCenter(*it);
            return;
        }
}

void PixelEditor::FitZoom() {
    if (!canvasBack) return;
    canvasBack->anchoredPosition = {0, 0};
    canvasBack->localScale = {1, 1};
    UpdateCanvasBounds();
}

}  // namespace bw
