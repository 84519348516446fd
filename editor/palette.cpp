#include "editor/pixel_editor.h"

namespace bw {

Rgba PixelEditor::CurrentColor() const {
    if (currentCol < 0 || currentCol >= 20) return kTransparent;
    return colors[static_cast<size_t>(currentCol)];
}

bool PixelEditor::ColorEqual(Rgba color1, Rgba color2) {
    auto within = [](float a, float b) { return a >= b + -0.01f && a <= b + 0.01f; };
    return within(color1.r, color2.r) && within(color1.g, color2.g) && within(color1.b, color2.b) &&
           within(color1.a, color2.a);
}

bool PixelEditor::AddColor(Rgba color) {
    for (int i = 0; i < 20; ++i) {
        if (ColorEqual(colors[i], color)) {
            SelectColor(i);
            return false;
        }
    }
    for (int i = 19; i >= 1; --i)
        colors[i] = colors[i - 1];
    colors[0] = color;
    colors[18] = kBlack;
    colors[19] = kTransparent;
    UpdateColorButtons();
    return true;
}

void PixelEditor::SetColor(int index) {
    if (tapDelay > 0) return;
    SelectColor(index);
}

void PixelEditor::SelectColor(int index) {
    if (index < 0 || index > 19 || index == currentCol) return;
    if (colorMarker && colorButtons[index])
        colorMarker->anchoredPosition = colorButtons[index]->anchoredPosition + Float2{0, 56};
    currentCol = index;
}

void PixelEditor::UpdateColorButtons() {
    for (int i = 0; i < 20; ++i)
        if (colorButtons[i]) colorButtons[i]->color = colors[i];
}

}  // namespace bw
