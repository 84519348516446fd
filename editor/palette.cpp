#include "editor/pixel_editor.h"

namespace bw {

Rgba PixelEditor::CurrentColor() const {
    const std::vector<Rgba>& p = colors();
    const int32_t i = currentCol();
    if (i < 0 || i >= static_cast<int32_t>(p.size())) return kTransparent;
    return p[static_cast<size_t>(i)];
}

bool PixelEditor::ColorEqual(Rgba color1, Rgba color2) {
    auto within = [](float a, float b) { return a >= b + -0.01f && a <= b + 0.01f; };
    return within(color1.r, color2.r) && within(color1.g, color2.g) && within(color1.b, color2.b) &&
           within(color1.a, color2.a);
}

bool PixelEditor::AddColor(Rgba color) {
    std::vector<Rgba> p = colors();
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) {
        if (ColorEqual(p[static_cast<size_t>(i)], color)) {
            SelectColor(i);
            return false;
        }
    }
    if (n < 2) return false;
    // The last two swatches always hold black and transparent; the colour before them goes.
    for (int i = n - 1; i >= 1; --i)
        p[static_cast<size_t>(i)] = p[static_cast<size_t>(i - 1)];
    p[0] = color;
    p[static_cast<size_t>(n - 2)] = kBlack;
    p[static_cast<size_t>(n - 1)] = kTransparent;
    document().SetPalette(std::move(p));
    UpdateColorButtons();
    return true;
}

void PixelEditor::SetColor(int index) {
    if (tapDelay > 0) return;
    SelectColor(index);
}

void PixelEditor::SelectColor(int index) {
    if (index < 0 || index >= static_cast<int>(colors().size()) || index == currentCol()) return;
    if (colorMarker && index < kSwatches && colorButtons[static_cast<size_t>(index)])
        colorMarker->anchoredPosition =
            colorButtons[static_cast<size_t>(index)]->anchoredPosition + Float2{0, 56};
    session().SetCurrentCol(index);
}

void PixelEditor::UpdateColorButtons() {
    const std::vector<Rgba>& p = colors();
    for (size_t i = 0; i < colorButtons.size(); ++i)
        if (colorButtons[i]) colorButtons[i]->color = i < p.size() ? p[i] : kTransparent;
}

}  // namespace bw
