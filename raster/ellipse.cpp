#include <cmath>

#include "editor/pixel_editor.h"

namespace bw {

void PixelEditor::GCircle(Int2, Int2, Rgba) { CurrentTex().Apply(); }

float PixelEditor::CalculateCircleY(float x, float a, float b) {
    float xx = x * x;
    float aa = a * a;
    float q = xx / aa;
    float bb = b * b;
    float one = 1.0f - q;
    float prod = bb * one;
    return std::sqrt(prod);
}

void PixelEditor::Symmetrize(Int2, Int2, int, Rgba) {}

}  // namespace bw
