#pragma once

#include "platform/types.h"

namespace bw {

// Where the layouts go on a screen. A screen at least as tall as wide is laid out whole. A screen
// wider than tall (a phone or tablet turned on its side) gets the layout of a portrait screen as
// tall as it is, in a column across its middle: its controls then stay on the screen and the
// canvas, as wide as that column, keeps at least 60 % of the screen's height.
struct ScreenColumn {
    Int2 screen;  // the whole screen, pixels
    Int2 layout;  // the screen the layouts are built for
    Int2 offset;  // where that one lies on the whole screen, pixels from the top left
    bool column() const { return layout.x != screen.x; }
};

// Height over width of the column on a screen wider than tall.
inline constexpr float kColumnAspect = 1.6f;

ScreenColumn ColumnFor(Int2 screen);

}  // namespace bw
