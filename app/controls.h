#pragma once

#include <functional>
#include <vector>

#include "app/menu_scenes.h"
#include "platform/types.h"

namespace bw {

class Button;
class EventSystem;
class Label;
class Menu;
class PixelEditor;
class Widget;

// The controls of the editing screen, described once for every layout: which controls there are,
// their names, icons and actions, the hint on the tools with settings, the swatches and the
// markers. A layout (controls_scene.cpp without a density, dp_controls_scene.cpp with one) only
// measures: it picks the controls it shows, gives each its place and the sizes of its parts, and
// builds them in its own order.

// Where a layout puts one control: the widget it goes under, its centre and size in that widget's
// frame (from the bottom left), and the size of its icon.
struct Spot {
    Widget* parent = nullptr;
    Float2 center;
    Float2 size;
    float icon = 0;
};

// ---- The bar under the canvas ------------------------------------------------------------------

// The bar's own buttons, in its first slots: undo, redo, grid and onion. The slots after them
// hold the phone's frame arrows or the menu buttons.
inline constexpr int kBarButtonCount = 4;

// The size of the bar's buttons and their icons, and of the lit bar under the grid's and the
// onion's icons while they are on (its bottom `markerY` above the button's).
struct BarLook {
    Float2 button;
    float icon = 0;
    float markerY = 0;
    Float2 marker;
};

// The panel under the canvas.
Widget* BuildBar(Widget& root);
// Undo, redo (enabled while there is something to redo), grid (lit, as the grid starts shown) and
// onion, centred on the first kBarButtonCount of `slots`.
void BuildBarButtons(Widget& bar, PixelEditor& editor, const std::vector<Float2>& slots,
                     const BarLook& look);

// ---- The frames --------------------------------------------------------------------------------

// The button to the previous frame (`next` false) or the next one.
Button* BuildFrameArrow(PixelEditor& editor, bool next, const Spot& spot);

// A cell that is not a control: a small caption over a bold line.
struct CaptionCell {
    Widget* box = nullptr;
    Label* caption = nullptr;
    Label* value = nullptr;
};
// The frame counter's cell: "Frame" over the count (`frame.counter`), which the layout keeps
// current.
CaptionCell BuildFrameCounter(const Spot& spot, float captionFont, float valueFont);

// ---- The tools ---------------------------------------------------------------------------------

// How a tool's button looks, and how a tool with settings shows that holding it opens them: a tab
// of its own beside the button (`toolsettings.N`, which opens them too), `tab` units wide, or
// without a tab a badge `badge` units large in the button's top right corner, `badgeInset` in.
struct ToolLook {
    float iconShare = 0;  // of the button's smaller side
    float tab = 0;
    float badge = 0;
    float badgeInset = 0;
};
// The tools of the rows of the tool table as `tool.N`, by tool index, centred on `centers`;
// gives the buttons. The paste tool's waits for the first copy; the copy tool's, held, selects
// the selection tools.
std::vector<Button*> BuildTools(Widget& parent, PixelEditor& editor,
                                const std::vector<Float2>& centers, Float2 size,
                                const ToolLook& look);
// The ring around the selected tool's button, `ring` units larger than the button both ways.
Widget* ToolMarker(Widget& parent, Float2 at, Float2 buttonSize, float ring = 10);
// Holding the button of a tool with settings selects the tool and opens them.
void OpenSettingsOnHold(Button& button, PixelEditor& editor, int tool);
// A switch with options: a tap does `tap`, holding it does `hold` (opens its options) instead.
void OpenOptionsOnHold(Button& button, std::function<void()> tap, std::function<void()> hold);
// Holding the copy tool's button selects the selection tools, which the selection bar then
// shows; a small mark in its corner (`side` units the button's smaller side) says so.
void OpenSelectionOnHold(Button& button, PixelEditor& editor, float side);

// ---- The palette -------------------------------------------------------------------------------

struct SwatchSpot {
    Widget* parent = nullptr;
    Float2 center;
};
// A swatch's frame is `frameMargin` units larger than the swatch both ways; with an `outline`, a
// dark ring that wide is drawn over the swatch's edge, which keeps neighbours apart where they
// touch.
struct SwatchLook {
    float frameMargin = 0;
    float outline = 0;
};
// The swatches `swatch.0` … `swatch.19`, each over its frame, where `place` puts swatch i; they
// become the editor's colour buttons.
void BuildPalette(PixelEditor& editor, const std::function<SwatchSpot(int)>& place, Float2 swatch,
                  const SwatchLook& look);
// The drag that moves a swatch's colour to another place, on `system`, and what it shows under
// the finger (`palette.drag`), over everything on `root`.
void BuildSwatchDrag(Widget& root, Widget& system, PixelEditor& editor, const EventSystem& events);
// The ring around the selected swatch, for swatches `swatch` large.
Widget* PaletteMarker(Widget& parent, PixelEditor& editor, Float2 swatch);
// The button that turns the palette's pages (`palette.page`): its caption over the page on show
// ("2 / 3"). It is shown while the palette has more than one page; where a layout `keepsPlace`
// for it, it is always shown and disabled while there is one page.
Button* BuildPalettePageButton(PixelEditor& editor, const Spot& spot, float font, float captionFont,
                               bool keepsPlace = false);

// ---- The menus ---------------------------------------------------------------------------------

// How the menu buttons look: the icon alone (the bar), the icon over the short caption (the
// phone's row), or the icon beside the long caption (the phone's sheet).
enum class MenuButtonForm { IconOnly, Captioned, Listed };
// One button for each row of the menu table in `set`, in its order, where `place` puts button i;
// WireMenuButtons gives them their menus once those exist.
std::vector<Button*> BuildMenuButtons(MenuButtonForm form, const std::function<Spot(int)>& place,
                                      float captionFont = 0, MenuSet set = MenuSet::First);
// The button that opens menu buttons in a sheet (`open.more`): the menus beyond the first, and on
// the phone that has no row for them, the first ones too.
Button* BuildMoreButton(const Spot& spot);
// How the sheet lays out its buttons, in layout units: their height and at most how high, the
// gap between them, the margin at both sides and the size of their captions.
struct SheetLook {
    float row = 0;
    float gap = 0;
    float side = 0;
    float captionFont = 0;
    // The least a row may be: where one column of them would be lower, they go in two.
    float least = 0;
    // The canvas's own controls in a row over the buttons, for a layout with no room for them.
    bool canvasControls = false;
};
// The sheet `more` opens and closes (`menu.more`, under `layer`): the buttons of `set` listed
// from the top, each with its long caption, as high as `look.row` where they all fit.
Menu* BuildMoreSheet(Widget& layer, PixelEditor& editor, const MenuScenes& menus, MenuSet set,
                     const SheetLook& look, Button& more);

// ---- The title ---------------------------------------------------------------------------------

// The row of the program's name and the status line: its bottom and height, the sizes of its
// type, and the margins of the name (left) and the status line (left and right).
struct TitleLook {
    float y = 0;
    float height = 0;
    float nameFont = 0;
    float statusFont = 0;
    float aspectFont = 0;
    float nameLeft = 0;
    float statusLeft = 0;
    float statusRight = 0;
};
void BuildTitle(Widget& parent, const TitleLook& look);

}  // namespace bw
