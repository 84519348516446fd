/*
 * Draws lines by handing each point of a walk to a callback that writes it to the canvas's
 * texture, with the apply left out of the shared walk so that its caller decides when to do it.
 */
#include "raster/lines.h"

#include "raster/line_walks.h"

namespace bw::raster {

void GLineOld(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color) {
    PixelTexture& tex = canvas.texture();
    WalkTruncated(pos1, pos2, [&](int x, int y) { tex.SetPixel(x, y, color); });
    tex.Apply();
}

void GLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color, std::optional<Mirror> mirror) {
    WalkRoundedLine(canvas, pos1, pos2, color, mirror);
    canvas.tex->Apply();
}

void WalkRoundedLine(Canvas canvas, Int2 pos1, Int2 pos2, Rgba color,
                     std::optional<Mirror> mirror) {
    WalkRounded(pos1, pos2, [&](int x, int y) {
        if (mirror) {
            SetCirclePixel(canvas, x, y, *mirror, color);
        } else {
            canvas.tex->SetPixel(x, y, color);
        }
    });
}

void SetCirclePixel(Canvas canvas, int x, int y, Mirror mirror, Rgba color) {
    // Reflects about the box's centre: with minPos.x 2 and maxPos.x 7, x = 3 gives 2 + 7 - 3 = 6.
    int xm = mirror.minPos.x + mirror.maxPos.x - x;
    int ym = mirror.minPos.y + mirror.maxPos.y - y;
    PixelTexture& tex = canvas.texture();
    tex.SetPixel(x, y, color);
    tex.SetPixel(xm, y, color);
    tex.SetPixel(x, ym, color);
    tex.SetPixel(xm, ym, color);
}

}  // namespace bw::raster
