#pragma once

// The pieces BuildScene puts together, in the order they are made (which is also the order
// they are drawn in, front-most last).

#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"

namespace bw {

class Widget;

// The band, the canvas views over it (backdrop, onion, layers, preview, grid) and the rectangle
// the canvas zooms about.
void BuildCanvas(Widget& root, PixelEditor& editor);

// The bar under the canvas with undo, grid and onion. The phone keeps two of its slots free for
// the frame arrows, which belong to the phone's controls.
Widget* BuildBottomBar(Widget& root, PixelEditor& editor, bool tablet);
// The five menu buttons in the bar's remaining slots.
void AddMenuButtons(Widget& bar, PixelEditor& editor, const MenuScenes& menus, bool tablet);

// A layout's controls and the height of its top edge, in layout units from the bottom.
struct BuiltControls {
    ControlLayout layout;
    float top = 0;
};

// Two rows of tools above the canvas and, when `withPalette`, two rows of ten swatches.
BuiltControls BuildPhoneControls(Widget& root, PixelEditor& editor, bool withPalette);
// One row of the arrows and the tools, and one row of twenty swatches, above the canvas.
BuiltControls BuildTabletControls(Widget& root, PixelEditor& editor, bool withPalette, float scale);

// The name and the status line, just above the controls when the room below the banner allows.
void BuildTitleBar(Widget& root, float controlsTop);

}  // namespace bw
