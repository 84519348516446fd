/*
 * Gives a screen wider than tall a centred portrait column, and any other screen its full size.
 */
#include "app/screen_column.h"

#include <algorithm>
#include <cmath>

namespace bw {

ScreenColumn ColumnFor(Int2 screen) {
    ScreenColumn c{screen, screen, {0, 0}};
    if (screen.x <= screen.y) return c;
    // For 1000 × 999, 999 / 1.6 rounds to 624. The clamp keeps the width between 1 pixel and the
    // screen's own.
    const int width = std::clamp(
        static_cast<int>(std::lround(static_cast<float>(screen.y) / kColumnAspect)), 1, screen.x);
    c.layout = {width, screen.y};
    // An odd remainder leaves its spare pixel on the right: (2400 - 675) / 2 is 862.
    c.offset = {(screen.x - width) / 2, 0};
    return c;
}

}  // namespace bw
