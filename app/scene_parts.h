#pragma once

#include <optional>

// The pieces BuildScene puts together, in the order they are made (which is also the order
// they are drawn in, front-most last). The two layouts of the controls place the controls that
// app/controls.h describes.

#include "app/controls.h"
#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"

namespace bw {

class Widget;

// The band, the canvas views over it (backdrop, onion, layers, preview, grid) and the rectangle
// the canvas zooms about.
void BuildCanvas(Widget& root, PixelEditor& editor);

struct ScreenMeasure;
// The precision cursor's crosshair (`precision.crosshair`) and its draw button
// (`precision.draw`, over the canvas's bottom-left corner), both shown while the mode is on.
void BuildPrecisionCursor(Widget& root, PixelEditor& editor, const ScreenMeasure& measure);

// Where the tablet's button of the menus beyond the first goes without taking room from another
// control (beside its rows when they are narrower than the screen, else under the banner); none
// when the screen has no such room.
std::optional<Spot> TabletMoreRoom(Widget& root, float scale);
// Where the tablet's symmetry button goes in free room, beside that button's; none without it.
std::optional<Spot> TabletSymmetryRoom(Widget& root, float scale);

// The bar under the canvas with undo, grid and onion. The phone keeps two of its slots free for
// the frame arrows, which belong to the phone's controls; `moreInBar` gives the tablet's bar a
// slot more for the button of the further menus.
Widget* BuildBottomBar(Widget& root, PixelEditor& editor, bool tablet, bool moreInBar);
// The first menu buttons in the bar's remaining slots; with `moreInBar`, the button of the menus
// beyond them in the last slot.
Button* AddMenuButtons(Widget& bar, PixelEditor& editor, const MenuScenes& menus, bool tablet,
                       bool moreInBar);
// The sheet of the menus beyond the first, which `more` opens.
void AddMoreSheet(Widget& root, PixelEditor& editor, const MenuScenes& menus, Button& more);

// A layout's controls and the height of its top edge, in layout units from the bottom.
struct BuiltControls {
    ControlLayout layout;
    float top = 0;
    // The phone's button of the menus beyond the first, when built.
    Button* more = nullptr;
};

// Two rows of tools above the canvas and, when `withPalette`, two rows of ten swatches; when
// `withMore`, the button of the menus beyond the first at the end of the lower row.
BuiltControls BuildPhoneControls(Widget& root, PixelEditor& editor, bool withPalette,
                                 bool withMore);
// One row of the arrows and the tools, and one row of twenty swatches, above the canvas.
// `symmetryRoom`: where its symmetry button goes, in free room; without it, above the palette.
BuiltControls BuildTabletControls(Widget& root, PixelEditor& editor, bool withPalette, float scale,
                                  const std::optional<Spot>& symmetryRoom);

// The name and the status line, just above the controls when the room below the banner allows;
// with `leaveSymmetryRoom` the status line ends before the tablet's symmetry button.
void BuildTitleBar(Widget& root, float controlsTop, bool leaveSymmetryRoom);
// The palette's page button, in the middle of the title row.
void BuildTitleRowPageButton(Widget& root, PixelEditor& editor, float controlsTop);

struct ScreenMeasure;

// Over the canvas band: the selection tools (the tools the table puts over the canvas), the
// selection bar and the scale handle. Built after the canvas, before the menus that cover it.
struct CanvasControls {
    Widget* root = nullptr;
    std::vector<Button*> tools;
};
CanvasControls BuildCanvasControls(Widget& root, PixelEditor& editor, const ScreenMeasure& measure);
// Gives the layouts' lists of tool buttons those over the canvas, after their own.
void AddCanvasTools(PixelEditor& editor, const CanvasControls& controls);

// ---- With a known density: the same controls, measured in dp ---------------------------------

// The bar under the canvas and its slots (centres, root units): the bar's own buttons in the
// first ones (app/controls.h), the symmetry button, then the phone's frame arrows or the
// tablet's menu buttons.
struct DpBar {
    Widget* bar = nullptr;
    std::vector<Float2> slots;
    Float2 buttonSize;
};
DpBar BuildDpBottomBar(Widget& root, PixelEditor& editor, const ScreenMeasure& measure,
                       bool tablet);

// A layout's controls, and its menu buttons, which get their actions once the menus exist.
struct DpControls {
    ControlLayout layout;
    // The phone's row of the menu buttons, where the height allows it.
    std::vector<Button*> menuRow;
    // Otherwise the phone's button that opens them in a sheet.
    Button* more = nullptr;
    // The phone without a row for the canvas's own controls shows them in that sheet.
    bool canvasControlsInSheet = false;
    // How far up a menu's title bar reaches, in units from the bottom: over the lowest row of
    // controls, which has nothing to do while a menu is open, and no further.
    float menuHeaderTop = 0;
};
// The phone: the frame arrows in the bar, a grid of the tools with the frame counter above the
// canvas, the palette above them, and where room is left the menu buttons and the title.
DpControls BuildDpPhoneControls(Widget& root, PixelEditor& editor, const ScreenMeasure& measure,
                                const DpBar& bar);
// The tablet: one row of the tools, the frame arrows and counter; the palette above it.
DpControls BuildDpTabletControls(Widget& root, PixelEditor& editor, const ScreenMeasure& measure);
// The menu buttons' actions: the tablet's in the bar, the phone's in its row or in the sheet
// its "more" button opens (built here, under `menuLayer`).
void WireDpMenuButtons(Widget& menuLayer, PixelEditor& editor, const MenuScenes& menus,
                       const DpBar& bar, const DpControls& controls);

}  // namespace bw
