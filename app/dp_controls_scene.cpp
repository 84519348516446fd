// The controls of the editing screen when the screen's density is known: every control a finger
// taps at least 44 dp, every swatch at least 32 dp, whatever the screen's pixels. What each
// control is comes from app/controls.h; this file only measures and places them.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas_controls.h"
#include "app/controls.h"
#include "app/menu_scenes.h"
#include "app/menu_table.h"
#include "app/scene_parts.h"
#include "app/screen_measure.h"
#include "app/symmetry_controls.h"
#include "app/tool_table.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// ---- Measures, in dp unless said otherwise ----------------------------------------------------

constexpr float kTapDp = 44;     // the least a control a finger taps gets, both ways
constexpr float kSwatchDp = 32;  // the least a swatch gets on its smaller side
constexpr float kBarMargin = 6;  // units, as the bar without a density
constexpr float kBarGap = 6;     // units
// The bar's own buttons, the symmetry button, and the phone's frame arrows or the tablet's menu
// buttons (those beyond the first too) and its palette's page button, which its row of tools has
// no room for.
constexpr int kSymmetrySlot = kBarButtonCount;
constexpr int kPhoneBarSlots = kBarButtonCount + 1 + 2;
constexpr int kTabletBarSlots = kBarButtonCount + 1 + kMenuButtonCount + kMoreMenuCount + 1;

// A length that takes what room is left, from its least to its most.
struct Grow {
    float min = 0;
    float max = 0;
    float value = 0;
};

// Gives `spare` to the lengths in proportion to what each can still take; returns what is left.
float Distribute(float spare, std::initializer_list<std::pair<Grow*, int>> parts) {
    float room = 0;
    for (auto [g, count] : parts)
        room += (g->max - g->min) * static_cast<float>(count);
    float f = room > 0 ? std::clamp(spare / room, 0.0f, 1.0f) : 0.0f;
    for (auto [g, count] : parts) {
        g->value = g->min + (g->max - g->min) * f;
        spare -= (g->value - g->min) * static_cast<float>(count);
    }
    return std::max(spare, 0.0f);
}

// ---- Small pieces ----------------------------------------------------------------------------

// A font size at which a line of bold text fits its box: digits and letters of the bold face are
// at most about 0.7 of the size wide.
float FittingFont(const std::string& text, float boxWidth, float largest) {
    float chars = static_cast<float>(std::max<size_t>(text.size(), 1));
    return std::min(largest, boxWidth * 0.9f / (0.7f * chars));
}

// Shows "n / N", the frame on the canvas and the number of frames, under a "Frame" caption.
class FrameCounter : public Component {
public:
    void Update() override {
        if (!editor || !value || editor->images().empty()) return;
        std::string text = std::to_string(editor->currentImage() + 1) + " / " +
                           std::to_string(editor->images().size());
        if (text == value->text) return;
        value->fontSize = FittingFont(text, value->size().x, largestFont);
        value->text = std::move(text);
    }
    PixelEditor* editor = nullptr;
    Label* value = nullptr;
    float largestFont = 20;
};

// The frame counter's cell keeps the count of `editor`'s frames.
void CountFrames(const CaptionCell& cell, PixelEditor& editor, float largestFont) {
    auto* count = cell.box->AddComponent<FrameCounter>();
    count->editor = &editor;
    count->value = cell.value;
    count->largestFont = largestFont;
}

// The name and the status line in a row of the given height, its bottom at `y`.
void PlaceTitle(Widget& parent, float y, float height, const ScreenMeasure& m) {
    const float side = std::max(16.0f, m.Dp(12));
    BuildTitle(parent, {.y = y,
                        .height = height,
                        .nameFont = std::min(height * 0.75f, m.Dp(20)),
                        .statusFont = std::min(height * 0.6f, m.Dp(14)),
                        .aspectFont = height * 0.45f,
                        .nameLeft = side,
                        .statusLeft = units::kReferenceWidth * 0.4f,
                        .statusRight = side});
}

// The bar's slots: `count` evenly spaced centres with a margin at both ends.
std::vector<Float2> DpBarSlots(int count) {
    float pitch = (units::kReferenceWidth - 2 * kBarMargin) / static_cast<float>(count);
    std::vector<Float2> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back(
            {kBarMargin + pitch * (static_cast<float>(i) + 0.5f), units::kCanvasBottom * 0.5f});
    return slots;
}

// The bar's buttons measured for the screen: their icons at most 40 units, the grid's and the
// onion's lit bars at least as large as without a density.
BarLook DpBarLook(const DpBar& b, const ScreenMeasure& m) {
    return {.button = b.buttonSize,
            .icon = std::min(40.0f, b.buttonSize.y * 0.5f),
            .markerY = std::max(9.0f, m.Dp(4)),
            .marker = {std::max(30.0f, m.Dp(18)), std::max(6.0f, m.Dp(3))}};
}

// A tool's look: a badge on the tools with settings, in place of the tab.
ToolLook DpToolLook(Float2 tool, const ScreenMeasure& m) {
    return {.iconShare = 0.6f, .badge = std::min(m.Dp(14), tool.y * 0.3f), .badgeInset = m.Dp(2)};
}

// ---- The phone ----------------------------------------------------------------------------

// How the room between the canvas and the banner is used, from the bottom up: two rows of tool
// cells, the palette (two rows of ten, or one row of two pages), then where room is left a row
// of the first menu buttons and the title. What cannot be shown goes behind buttons: the menus
// into a sheet (with a row, those beyond the first), the second ten swatches onto a page of
// their own.
struct PhonePlan {
    // The canvas's own controls in a row of their own next to the canvas; without it they go
    // into the sheet behind the "more" button.
    bool canvasRow = false;
    bool menuRow = false;
    bool title = false;
    // A button opens a sheet of menus: all of them without the row, those beyond it with one.
    bool more = false;
    bool paged = false;
    int columns = 7;
    Grow toolH, swatch, menuH, canvasH;
    float titleH = 0;
    // Gaps, units: canvas to tools, between tool rows, tools to palette, between palette rows,
    // above the palette, between the menu row and the title, under the banner, and from the
    // canvas's row to the tools.
    Grow g0, g1, g2, g3, g4, g5, g6, g7;
    float toolW = 0, gapX = 0, swatchW = 0;
};

PhonePlan PlanPhone(const ScreenMeasure& m, float top) {
    const float room = top - units::kCanvasTop;
    const float swatchPitch = units::kReferenceWidth / 10;
    const float swatchW = std::clamp(swatchPitch - m.Dp(4), m.Dp(kSwatchDp), swatchPitch);
    struct Option {
        bool canvasRow, menuRow, title, paged;
    };
    // The canvas's row goes before the menu row and the title, and behind the sheet's button
    // before the second ten swatches do.
    const Option options[] = {{true, true, true, false},
                              {true, false, true, false},
                              {true, false, false, false},
                              {false, false, false, false},
                              {false, false, false, true}};
    PhonePlan plan;
    for (const Option& o : options) {
        PhonePlan p;
        p.canvasRow = o.canvasRow;
        p.menuRow = o.menuRow;
        p.title = o.title;
        p.paged = o.paged;
        p.toolH = {m.Dp(kTapDp), m.Dp(64)};
        p.swatch = {std::min(m.Dp(kSwatchDp), swatchW), swatchW};
        p.menuH = {m.Dp(50), m.Dp(76)};
        p.canvasH = {m.Dp(kTapDp), m.Dp(52)};
        p.titleH = std::max(30.0f, m.Dp(26));
        p.g0 = {2, m.Dp(8)};
        p.g1 = {4, m.Dp(6)};
        p.g2 = {8, m.Dp(12)};
        p.g3 = {8, m.Dp(8)};
        p.g4 = {6, m.Dp(12)};
        p.g5 = {6, m.Dp(8)};
        p.g6 = {4, m.Dp(8)};
        p.g7 = {4, m.Dp(6)};
        int rows = o.paged ? 1 : 2;
        float need = p.g0.min + 2 * p.toolH.min + p.g1.min + p.g2.min +
                     static_cast<float>(rows) * p.swatch.min + (rows - 1) * p.g3.min + p.g6.min;
        if (o.canvasRow) need += p.canvasH.min + p.g7.min;
        if (o.menuRow) need += p.g4.min + p.menuH.min;
        if (o.title) need += (o.menuRow ? p.g5.min : p.g4.min) + p.titleH;
        plan = p;
        if (need <= room || o.paged) {
            float spare = room - need;
            std::initializer_list<std::pair<Grow*, int>> controls = {
                {&plan.toolH, 2},
                {&plan.swatch, rows},
                {&plan.menuH, o.menuRow ? 1 : 0},
                {&plan.canvasH, o.canvasRow ? 1 : 0}};
            spare = Distribute(spare, controls);
            Distribute(spare, {{&plan.g0, 1},
                               {&plan.g1, 1},
                               {&plan.g2, 1},
                               {&plan.g3, rows - 1},
                               {&plan.g4, o.menuRow || o.title ? 1 : 0},
                               {&plan.g5, o.menuRow && o.title ? 1 : 0},
                               {&plan.g6, 1},
                               {&plan.g7, o.canvasRow ? 1 : 0}});
            break;
        }
    }
    // Cells: the tools, the frame counter, the button to the menus where they went behind one
    // or where there are further ones (the canvas's own controls too, where they have no row),
    // and the palette's page button, which every plan keeps a cell for: a palette of more than
    // twenty colours pages on every screen.
    plan.more = !plan.menuRow || !plan.canvasRow || kMoreMenuCount > 0;
    int cells = kRowToolCount + 1 + (plan.more ? 1 : 0) + 1;
    plan.columns = cells <= 12 ? 6 : 7;
    const float cols = static_cast<float>(plan.columns);
    plan.gapX =
        std::clamp((units::kReferenceWidth - cols * m.Dp(kTapDp)) / (cols + 1), 0.0f, m.Dp(6));
    plan.toolW = std::min((units::kReferenceWidth - (cols + 1) * plan.gapX) / cols, m.Dp(80));
    plan.swatchW = swatchW;
    return plan;
}

// The phone's arrows and the undo, grid and onion buttons in the bar; the arrows belong to the
// phone's controls, as without a density.
// The phone's arrows in the bar beside undo, grid and onion; they belong to the phone's controls,
// as without a density.
void PlacePhoneArrows(Widget& phone, PixelEditor& editor, const DpBar& bar, ControlLayout& layout) {
    float icon = std::min(40.0f, bar.buttonSize.y * 0.5f);
    layout.leftArrow = BuildFrameArrow(
        editor, false, {&phone, bar.slots[kSymmetrySlot + 1], bar.buttonSize, icon});
    layout.rightArrow =
        BuildFrameArrow(editor, true, {&phone, bar.slots[kSymmetrySlot + 2], bar.buttonSize, icon});
}

}  // namespace

DpBar BuildDpBottomBar(Widget& root, PixelEditor& editor, const ScreenMeasure& m, bool tablet) {
    DpBar b;
    b.bar = BuildBar(root);
    int count = tablet ? kTabletBarSlots : kPhoneBarSlots;
    b.slots = DpBarSlots(count);
    float pitch = (units::kReferenceWidth - 2 * kBarMargin) / static_cast<float>(count);
    // 82 units as without a density, more where that is under 44 dp, never past the bar. The
    // gap between buttons narrows where a full one would leave them under 44 dp wide.
    b.buttonSize = {std::max(pitch - kBarGap, std::min(pitch - 1, m.Dp(kTapDp))),
                    std::min(units::kCanvasBottom - 1, std::max(82.0f, m.Dp(kTapDp)))};
    const BarLook look = DpBarLook(b, m);
    BuildBarButtons(*b.bar, editor, b.slots, look);
    BuildSymmetryButton(editor, {b.bar, b.slots[kSymmetrySlot], b.buttonSize, look.icon}, look);
    if (tablet)
        BuildPalettePageButton(editor, {b.bar, b.slots.back(), b.buttonSize}, m.Dp(15),
                               std::min(m.Dp(11), b.buttonSize.y * 0.26f), true);
    return b;
}

namespace {

// Where the phone's cells lie: two rows of tool-sized cells over the canvas.
struct PhoneGrid {
    Float2 tool;
    float left = 0, pitchX = 0, rowLow = 0, rowHigh = 0;

    PhoneGrid(const PhonePlan& plan) : tool{plan.toolW, plan.toolH.value} {
        const float cols = static_cast<float>(plan.columns);
        const float gridWidth = cols * plan.toolW + (cols - 1) * plan.gapX;
        left = (units::kReferenceWidth - gridWidth) * 0.5f + plan.toolW * 0.5f;
        pitchX = plan.toolW + plan.gapX;
        const float canvasRow = plan.canvasRow ? plan.canvasH.value + plan.g7.value : 0;
        rowLow = units::kCanvasTop + plan.g0.value + canvasRow + tool.y * 0.5f;
        rowHigh = rowLow + tool.y + plan.g1.value;
    }
    // Cell c of the upper (0) or lower (1) row.
    Float2 Cell(int row, int c) const {
        return Float2{left + pitchX * static_cast<float>(c), row == 0 ? rowHigh : rowLow};
    }
};

// The tools, the frame counter, and the buttons for what went behind one, and the palette's
// page button, which turns pages once the palette has more colours than its swatches. The upper
// row ends with those buttons, the menus' button last: no menu's title bar covers that row, so
// the button also closes its sheet and switches from any menu to another, and the palette pages
// with the colour picker open. The lower row ends with the frame counter.
void PlacePhoneTools(Widget& phone, PixelEditor& editor, const ScreenMeasure& m,
                     const PhonePlan& plan, const PhoneGrid& grid, DpControls& out) {
    const int extras = (plan.more ? 1 : 0) + 1;
    const int upperTools = plan.columns - extras;
    auto* tools = phone.Add<Widget>("phone.tools");
    tools->StretchToParent();
    std::vector<Float2> centers;
    for (int t = 0; t < kRowToolCount; ++t)
        centers.push_back(t < upperTools ? grid.Cell(0, t) : grid.Cell(1, t - upperTools));
    std::vector<Button*> buttons =
        BuildTools(*tools, editor, centers, grid.tool, DpToolLook(grid.tool, m));
    out.layout.toolButtons = buttons;

    const Float2 cell = grid.tool;
    const float small = std::min(m.Dp(11), cell.y * 0.26f);
    CountFrames(BuildFrameCounter({tools, grid.Cell(1, plan.columns - 1), cell}, small, m.Dp(16)),
                editor, m.Dp(16));
    int extra = plan.columns - 1;
    const float icon = std::min(cell.x, cell.y) * 0.55f;
    if (plan.more) out.more = BuildMoreButton({tools, grid.Cell(0, extra--), cell, icon});
    BuildPalettePageButton(editor, {tools, grid.Cell(0, extra--), cell}, m.Dp(15), small, true);
    out.layout.toolMarker =
        ToolMarker(*tools, buttons[0]->anchoredPosition, grid.tool, std::max(10.0f, m.Dp(6)));
}

// The palette, ten across, in two rows or in pages of one row; gives its top. A swatch is its
// whole touch area.
float PlacePhonePalette(Widget& phone, PixelEditor& editor, const PhonePlan& plan,
                        const PhoneGrid& grid) {
    const float paletteBottom = grid.rowHigh + grid.tool.y * 0.5f + plan.g2.value;
    const int rows = plan.paged ? 1 : 2;
    const Float2 swatch{plan.swatchW, plan.swatch.value};
    const Float2 pitch{units::kReferenceWidth / 10, swatch.y + plan.g3.value};
    const float firstRow = paletteBottom + swatch.y * 0.5f + pitch.y * static_cast<float>(rows - 1);
    // With pages of ten, swatches 0–9 and 10–19 take the same places, a page showing one half.
    const Float2 topLeftCenter{pitch.x * 0.5f, firstRow};
    auto place = [&](int i) {
        int at = plan.paged ? i % 10 : i;
        return SwatchSpot{&phone,
                          {topLeftCenter.x + pitch.x * static_cast<float>(at % 10),
                           topLeftCenter.y - pitch.y * static_cast<float>(at / 10)}};
    };
    BuildPalette(editor, place, swatch, {.outline = 3});
    if (plan.paged) editor.SetSwatchesPerPage(10);
    editor.colorMarker = PaletteMarker(phone, editor, swatch);
    return firstRow + swatch.y * 0.5f;
}

// The menu buttons in a row of their own, from height y up; gives the row's height.
float PlacePhoneMenuRow(Widget& phone, const ScreenMeasure& m, const PhonePlan& plan, float y,
                        DpControls& out) {
    const float n = static_cast<float>(kMenuButtonCount);
    float gap = plan.gapX;
    Float2 size{(units::kReferenceWidth - (n + 1) * gap) / n, plan.menuH.value};
    auto place = [&](int i) {
        return Spot{
            &phone,
            {gap + size.x * 0.5f + (size.x + gap) * static_cast<float>(i), y + size.y * 0.5f},
            size,
            std::min(size.y * 0.45f, size.x * 0.5f)};
    };
    out.menuRow =
        BuildMenuButtons(MenuButtonForm::Captioned, place, std::min(m.Dp(13), size.y * 0.24f));
    return size.y;
}

}  // namespace

DpControls BuildDpPhoneControls(Widget& root, PixelEditor& editor, const ScreenMeasure& m,
                                const DpBar& bar) {
    DpControls out;
    auto* phone = root.Add<Widget>("phone");
    phone->StretchToParent();
    out.layout.root = phone;
    PlacePhoneArrows(*phone, editor, bar, out.layout);

    const float top = root.size().y - m.bannerUnits();
    PhonePlan plan = PlanPhone(m, top);
    const PhoneGrid grid(plan);
    PlacePhoneTools(*phone, editor, m, plan, grid, out);
    if (plan.canvasRow) {
        // Across the width, next to the canvas; a menu's title bar lies over it.
        const float gap = plan.gapX;
        BuildCanvasControls(
            editor, CanvasControlRow(*phone, {gap, units::kCanvasTop + plan.g0.value},
                                     units::kReferenceWidth - 2 * gap, plan.canvasH.value, gap));
        out.menuHeaderTop =
            units::kCanvasTop + plan.g0.value + plan.canvasH.value + plan.g7.value * 0.5f;
    } else {
        out.menuHeaderTop = grid.rowLow + grid.tool.y * 0.5f + plan.g1.value * 0.5f;
        out.canvasControlsInSheet = true;
    }

    float y = PlacePhonePalette(*phone, editor, plan, grid) + plan.g4.value;
    if (plan.menuRow) y += PlacePhoneMenuRow(*phone, m, plan, y, out) + plan.g5.value;
    if (plan.title) PlaceTitle(root, y, plan.titleH, m);
    return out;
}

// ---- The tablet ---------------------------------------------------------------------------

namespace {

// The tablet's heights: the tool row, the palette in one row of twenty or two of ten, the title.
struct TabletPlan {
    Grow toolH, swatchH, g0, g1, g2, g3, g4;
    float swatchW = 0;
    int rows = 1;
    bool title = false;
    float titleH = 0;
    // The canvas's own controls in a row over the palette (and the title), and its gap below.
    bool canvasRow = false;
    Grow canvasH, g5;
};

TabletPlan PlanTablet(const ScreenMeasure& m, float room, float side) {
    struct Option {
        int rows;
        bool title, canvasRow;
    };
    // The canvas's row goes after the second row of swatches and the title.
    const Option options[] = {
        {2, true, true}, {1, true, true}, {1, false, true}, {1, false, false}};
    TabletPlan p;
    p.titleH = std::max(30.0f, m.Dp(26));
    for (const Option& o : options) {
        float pitchX = (units::kReferenceWidth - 2 * side) / (o.rows == 2 ? 10.0f : 20.0f);
        p.swatchW = std::min(pitchX - m.Dp(o.rows == 2 ? 8 : 3), m.Dp(o.rows == 2 ? 56 : 44));
        p.swatchW = std::max(p.swatchW, std::min(m.Dp(kSwatchDp), pitchX));
        p.toolH = {m.Dp(kTapDp), m.Dp(60)};
        p.swatchH = {std::min(m.Dp(kSwatchDp), p.swatchW), p.swatchW};
        p.g0 = {3, m.Dp(8)};
        p.g1 = {8, m.Dp(12)};
        p.g2 = {8, m.Dp(8)};
        p.g3 = {4, m.Dp(10)};
        p.g4 = {3, m.Dp(8)};
        p.canvasH = {m.Dp(kTapDp), m.Dp(52)};
        p.g5 = {4, m.Dp(8)};
        float need = p.g0.min + p.toolH.min + p.g1.min +
                     static_cast<float>(o.rows) * p.swatchH.min + (o.rows - 1) * p.g2.min +
                     p.g4.min + (o.title ? p.g3.min + p.titleH : 0) +
                     (o.canvasRow ? p.canvasH.min + p.g5.min : 0);
        p.rows = o.rows;
        p.title = o.title;
        p.canvasRow = o.canvasRow;
        if (need <= room || &o == &options[std::size(options) - 1]) {
            float spare = Distribute(
                room - need,
                {{&p.toolH, 1}, {&p.swatchH, p.rows}, {&p.canvasH, p.canvasRow ? 1 : 0}});
            Distribute(spare, {{&p.g0, 1},
                               {&p.g1, 1},
                               {&p.g2, p.rows - 1},
                               {&p.g3, p.title ? 1 : 0},
                               {&p.g4, 1},
                               {&p.g5, p.canvasRow ? 1 : 0}});
            break;
        }
    }
    return p;
}

// The tools, the two arrows with the frame counter between them, in one row at height y.
void LayTabletRow(Widget& tablet, PixelEditor& editor, const ScreenMeasure& m, Float2 tool,
                  float counterW, float gapX, float y, DpControls& out) {
    const float cellW = tool.x;
    const int cells = kRowToolCount + 2;
    const float rowWidth =
        static_cast<float>(cells) * cellW + counterW + static_cast<float>(cells) * gapX;
    float x = (units::kReferenceWidth - rowWidth) * 0.5f;
    std::vector<Float2> centers;
    for (int t = 0; t < kRowToolCount; ++t) {
        centers.push_back({x + cellW * 0.5f, y});
        x += cellW + gapX;
    }
    std::vector<Button*> buttons = BuildTools(tablet, editor, centers, tool, DpToolLook(tool, m));
    float icon = std::min(cellW, tool.y) * 0.55f;
    out.layout.leftArrow =
        BuildFrameArrow(editor, false, {&tablet, {x + cellW * 0.5f, y}, tool, icon});
    x += cellW + gapX;
    const Float2 counter{counterW, tool.y};
    CountFrames(BuildFrameCounter({&tablet, {x + counterW * 0.5f, y}, counter},
                                  std::min(m.Dp(11), counter.y * 0.26f), m.Dp(16)),
                editor, m.Dp(18));
    x += counterW + gapX;
    out.layout.rightArrow =
        BuildFrameArrow(editor, true, {&tablet, {x + cellW * 0.5f, y}, tool, icon});
    out.layout.toolButtons = buttons;
    out.layout.toolMarker =
        ToolMarker(tablet, buttons[0]->anchoredPosition, tool, std::max(10.0f, m.Dp(6)));
}

}  // namespace

DpControls BuildDpTabletControls(Widget& root, PixelEditor& editor, const ScreenMeasure& m) {
    DpControls out;
    auto* tablet = root.Add<Widget>("tablet");
    tablet->StretchToParent();
    tablet->SetActive(false);
    out.layout.root = tablet;

    const float top = root.size().y - m.bannerUnits();
    const float room = top - units::kCanvasTop;
    const float side = m.Dp(8);
    // Widths: the tools and both arrows in cells of one size, the counter a little wider.
    const float gapX = m.Dp(4);
    const float counterW = m.Dp(72);
    const int cells = kRowToolCount + 2;
    const float cellW =
        std::min((units::kReferenceWidth - 2 * side - counterW - static_cast<float>(cells) * gapX) /
                     static_cast<float>(cells),
                 m.Dp(72));
    const TabletPlan plan = PlanTablet(m, room, side);

    const Float2 tool{cellW, plan.toolH.value};
    const float y = units::kCanvasTop + plan.g0.value + tool.y * 0.5f;
    LayTabletRow(*tablet, editor, m, tool, counterW, gapX, y, out);
    out.menuHeaderTop = y + tool.y * 0.5f + plan.g1.value * 0.5f;

    const int columns = plan.rows == 2 ? 10 : 20;
    const Float2 swatch{plan.swatchW, plan.swatchH.value};
    const Float2 pitch{(units::kReferenceWidth - 2 * side) / static_cast<float>(columns),
                       swatch.y + plan.g2.value};
    const float paletteBottom = y + tool.y * 0.5f + plan.g1.value;
    const float firstRow =
        paletteBottom + swatch.y * 0.5f + pitch.y * static_cast<float>(plan.rows - 1);
    const Float2 topLeftCenter{side + pitch.x * 0.5f, firstRow};
    auto place = [&](int i) {
        return SwatchSpot{tablet,
                          {topLeftCenter.x + pitch.x * static_cast<float>(i % columns),
                           topLeftCenter.y - pitch.y * static_cast<float>(i / columns)}};
    };
    BuildPalette(editor, place, swatch, {.outline = 3});
    editor.colorMarker = PaletteMarker(*tablet, editor, swatch);
    float above = firstRow + swatch.y * 0.5f;
    if (plan.title) {
        PlaceTitle(*tablet, above + plan.g3.value, plan.titleH, m);
        above += plan.g3.value + plan.titleH;
    }
    if (plan.canvasRow) {
        // Over the palette and the title, a little narrower than the screen.
        const float width = std::min(units::kReferenceWidth - 2 * side, m.Dp(400));
        BuildCanvasControls(
            editor, CanvasControlRow(
                        *tablet, {(units::kReferenceWidth - width) * 0.5f, above + plan.g5.value},
                        width, plan.canvasH.value, gapX));
    } else {
        // No room for their row: over the canvas's top-right corner, among the controls that lie
        // over the canvas.
        Widget& over = editor.canvasControls ? *editor.canvasControls : root;
        BuildCanvasControls(editor, CanvasControlCorner(over, editor, {m.Dp(48), m.Dp(48)}, m.Dp(4),
                                                        m.Dp(6), over.anchoredPosition.y));
    }
    return out;
}

// ---- Menu buttons ----------------------------------------------------------------------------

void WireDpMenuButtons(Widget& menuLayer, PixelEditor& editor, const MenuScenes& menus,
                       const DpBar& bar, const DpControls& controls) {
    const bool row = !controls.menuRow.empty();
    if (row) WireMenuButtons(controls.menuRow, editor, menus);
    if (controls.more) {
        const ScreenMeasure& m = MenuBuildMeasure();
        BuildMoreSheet(menuLayer, editor, menus, row ? MenuSet::More : MenuSet::All,
                       {.row = m.Dp(64),
                        .gap = std::max(12.0f, m.Dp(6)),
                        .side = std::max(24.0f, m.Dp(12)),
                        .captionFont = m.Dp(18),
                        .least = m.Dp(kTapDp),
                        .canvasControls = controls.canvasControlsInSheet},
                       *controls.more);
    }
    if (row || controls.more) return;
    // The tablet: every menu button in the bar, after undo, redo, grid, onion and symmetry.
    auto place = [&](int i) {
        return Spot{bar.bar, bar.slots[static_cast<size_t>(kSymmetrySlot + 1 + i)], bar.buttonSize,
                    std::min(40.0f, bar.buttonSize.y * 0.5f)};
    };
    WireMenuButtons(BuildMenuButtons(MenuButtonForm::IconOnly, place, 0, MenuSet::All), editor,
                    menus, MenuSet::All);
}

}  // namespace bw
