#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/lines.h"

#include "platform/numeric.h"

namespace bw::raster {

void GLineOld(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color) {
    PixelTexture& tex = canvas.texture();
    tex.SetPixel(pos1.x, pos1.y, color);
    float x1 = static_cast<float>(pos1.x);
    float y1 = static_cast<float>(pos1.y);
    float x2 = static_cast<float>(pos2.x);
    float y2 = static_cast<float>(pos2.y);
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Equal ends would make the step infinite; the loop below would not run anyway.
    if (pos1 != pos2) {
        float length = std::sqrt(dx * dx + dy * dy);
        float step = 1.0f / length;
        float t = 0;
        float cx = x1;
        float cy = y1;
        while (TruncToInt(cx) != pos2.x || TruncToInt(cy) != pos2.y) {
            float c = std::clamp(t, 0.0f, 1.0f);
            cy = dy * c + y1;
            cx = dx * c + x1;
            tex.SetPixel(TruncToInt(cx), TruncToInt(cy), color);
            t = step + t;
        }
    }
    tex.SetPixel(pos2.x, pos2.y, color);
    tex.Apply();
}

void GLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color, std::optional<Mirror> mirror) {
    WalkRoundedLine(canvas, pos1, pos2, color, mirror);
    canvas.tex->Apply();
}

void WalkRoundedLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color,
                     std::optional<Mirror> mirror) {
    auto plot = [&](int x, int y) {
        if (mirror) {
            SetCirclePixel(canvas, x, y, *mirror, color);
        } else {
            canvas.tex->SetPixel(x, y, color);
        }
    };

    // Walking from the left end makes the pixels independent of the order of the ends.
    Int2 start = pos2.x < pos1.x ? pos2 : pos1;
    Int2 end = pos2.x < pos1.x ? pos1 : pos2;
    int ax = std::abs(pos2.x - pos1.x);
    int ay = std::abs(pos2.y - pos1.y);
    bool stepAlongY = ay > ax;

    plot(pos1.x, pos1.y);
    // Equal ends would make the step infinite; the loop below would not run anyway.
    if (pos1 != pos2) {
        float sx = static_cast<float>(start.x);
        float sy = static_cast<float>(start.y);
        float ex = static_cast<float>(end.x) - sx;
        float ey = static_cast<float>(end.y) - sy;
        float length = std::sqrt(ey * ey + ex * ex);
        float step = (1.0f / length) * 0.5f;
        int last = -1;
        float t = 0;
        float cx = sx;
        float cy = sy;
        while (TruncToInt(cx) != end.x || TruncToInt(cy) != end.y) {
            float c = std::clamp(t, 0.0f, 1.0f);
            cx = sx + ex * c;
            cy = sy + ey * c;
            int px = RoundHalfToEven(cx);
            int py = RoundHalfToEven(cy);
            t = step + t;
            int k = stepAlongY ? py : px;
            if (k == last) continue;
            plot(px, py);
            last = k;
        }
    }
    plot(pos2.x, pos2.y);
}

void SetCirclePixel(Canvas canvas, int x, int y, Mirror mirror, Rgba color) {
    int xm = mirror.minPos.x + mirror.maxPos.x - x;
    int ym = mirror.minPos.y + mirror.maxPos.y - y;
    PixelTexture& tex = canvas.texture();
    tex.SetPixel(x, y, color);
    tex.SetPixel(xm, y, color);
    tex.SetPixel(x, ym, color);
    tex.SetPixel(xm, ym, color);
}

}  // namespace bw::raster
