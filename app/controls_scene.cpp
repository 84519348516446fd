// The controls of the editing screen without a density: the layouts by the screen's shape, in
// layout units. What each control is comes from app/controls.h; this file only places them.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/canvas_controls.h"
#include "app/controls.h"
#include "app/menu_table.h"
#include "app/scene_parts.h"
#include "app/symmetry_controls.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// ---- Measures, in layout units -------------------------------------------------------------

// The bar under the canvas: evenly spaced slots with a margin at both ends.
constexpr float kBarMargin = 6;
constexpr float kBarButtonGap = 6;
constexpr float kBarButtonHeight = 82;
constexpr float kBarCenterY = 50;
// The bar's own buttons, the phone's two frame arrows, and the first menu buttons. The button of
// the menus beyond them goes in free room (by the phone's tools, beside or above the tablet's);
// only a tablet screen without such room gives it a slot of the bar.
constexpr bool kHasMoreMenus = kMoreMenuCount > 0;
constexpr int kPhoneBarSlots = kBarButtonCount + 2 + kMenuButtonCount;
constexpr int kTabletBarSlots = kPhoneBarSlots - 2;
constexpr int kFirstArrowSlot = kBarButtonCount;
constexpr float kBarIcon = 40;

// The phone: two rows of tools over the canvas, two rows of ten swatches above them.
struct PhoneMeasures {
    static constexpr Float2 kTool{84, 76};
    static constexpr float kTab = 28;          // the settings tab beside a tool with a size
    static constexpr float kToolStep = 12;     // between neighbours in a row
    static constexpr float kRowGap = 10;       // between the two rows
    static constexpr float kMinGap = 10;       // canvas to tools, and tools to swatches
    static constexpr float kMaxExtraGap = 18;  // what spare height adds to those gaps
    static constexpr float kControlsHeight = 322;
    static constexpr float kPaletteLift = 34;  // the palette's first row above its bottom
    static constexpr Float2 kSwatch{60, 60};
    static constexpr Float2 kSwatchPitch{70, 70};
    static constexpr float kFirstSwatchX = 45;
    static constexpr int kSwatchColumns = 10;
};

// The tablet: the arrows and every tool in one row, twenty swatches in a row above it.
struct TabletMeasures {
    static constexpr Float2 kTool{44, 56};
    static constexpr float kTab = 18;
    static constexpr float kMargin = 10;
    static constexpr float kRowBottom = 8;
    static constexpr float kHeight = 120;
    static constexpr float kArrowIcon = 30;
    static constexpr Float2 kSwatch{33, 38};
    static constexpr Float2 kSwatchPitch{35, 44};
    static constexpr float kSwatchRowGap = 8;
    static constexpr int kSwatchColumns = 20;
};

// The canvas's controls: their margin from the screen's edge, and between two of them.
constexpr float kCanvasControlEdge = 6;
constexpr float kCanvasControlGap = 6;

constexpr float kTitleHeight = 44;
constexpr float kTitleMinRoom = 52;
// The palette's page button in the title row's place: its centre and width.
constexpr float kPageButtonX = 240;
constexpr float kPageButtonW = 100;
// The tablet's button of the further menus in free room: at most as big as a tool row allows,
// and no smaller than a finger.
constexpr Float2 kMoreButton{82, 72};
constexpr Float2 kMoreButtonMin{56, 44};
// The least height the palette's page button is given in the title row's place.
constexpr float kPageButtonMinHeight = 24;
// The tablet's symmetry button: its centre above the top of the controls, and the room the
// status line leaves it at its right end (the line keeps its width, starting further left).
constexpr float kSymmetryLift = 32;
constexpr float kSymmetryRoom = TabletMeasures::kTool.x + TabletMeasures::kMargin + 4;

// ---- Where the controls go -------------------------------------------------------------------

// The row under the canvas: `count` evenly spaced slots, centres in root units.
std::vector<Float2> BarSlots(int count) {
    float pitch = (units::kReferenceWidth - 2 * kBarMargin) / static_cast<float>(count);
    std::vector<Float2> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back({kBarMargin + pitch * (static_cast<float>(i) + 0.5f), kBarCenterY});
    return slots;
}

Float2 BarButtonSize(int count) {
    return {(units::kReferenceWidth - 2 * kBarMargin) / static_cast<float>(count) - kBarButtonGap,
            kBarButtonHeight};
}

// The slots the shared buttons take: all of them on the tablet; on the phone all but the two
// that hold the frame arrows.
int BarSlotCount(bool tablet, bool moreInBar) {
    return tablet ? kTabletBarSlots + (moreInBar ? 1 : 0) : kPhoneBarSlots;
}

std::vector<Float2> SharedSlots(bool tablet, bool moreInBar) {
    std::vector<Float2> slots = BarSlots(BarSlotCount(tablet, moreInBar));
    if (!tablet) slots.erase(slots.begin() + kFirstArrowSlot, slots.begin() + kFirstArrowSlot + 2);
    return slots;
}

BarLook BarLookFor(bool tablet, bool moreInBar) {
    return {.button = BarButtonSize(BarSlotCount(tablet, moreInBar)),
            .icon = kBarIcon,
            .markerY = 9,
            .marker = {30, 6}};
}

// The width a tool takes in a row: its button and, with a size, its tab.
float ToolWidth(int index, Float2 size, float tab) {
    return size.x + (kToolTable[static_cast<size_t>(index)].hasSize ? tab + 2 : 0);
}

// The centres of the tools [first, last) in one centred row at height y.
void LayPhoneRow(std::vector<Float2>& centers, int first, int last, float y) {
    using M = PhoneMeasures;
    float width = 0;
    for (int t = first; t < last; ++t)
        width += ToolWidth(t, M::kTool, M::kTab);
    width += M::kToolStep * static_cast<float>(last - first - 1);
    float x = (units::kReferenceWidth - width) * 0.5f;
    for (int t = first; t < last; ++t) {
        centers[static_cast<size_t>(t)] = {x + M::kTool.x * 0.5f, y};
        x += ToolWidth(t, M::kTool, M::kTab) + M::kToolStep;
    }
}

// The twenty swatches in `columns` per row, swatch 0 at the top left, and the selection ring.
void PlacePalette(Widget& parent, PixelEditor& editor, Float2 topLeftCenter, Float2 swatch,
                  Float2 pitch, int columns) {
    auto place = [&](int i) {
        return SwatchSpot{&parent,
                          {topLeftCenter.x + pitch.x * static_cast<float>(i % columns),
                           topLeftCenter.y - pitch.y * static_cast<float>(i / columns)}};
    };
    BuildPalette(editor, place, swatch, {.frameMargin = 4});
    editor.colorMarker = PaletteMarker(parent, editor, swatch);
}

// The canvas's controls in a row of their own over the title row (where there is one), between
// it and the banner, where the screen leaves room for one, centred or, where that would reach
// it, left of `rightLimit`; else over the canvas's top-right corner.
void PlaceCanvasControlsOverTitle(Widget& root, PixelEditor& editor, float top,
                                  float rightLimit = units::kReferenceWidth) {
    const float bannerBottom = root.size().y - theme::kBannerHeight;
    const bool titled = bannerBottom - top >= kTitleMinRoom;
    const float bottom = top + (titled ? 10 + kTitleHeight : 0) + kCanvasControlGap;
    // A screen too short for the banner while drawing shows it only with a menu open, over
    // whatever lies there: its room is free while the canvas is in use.
    const bool bannerWhileDrawing =
        root.size().y / units::kReferenceWidth >= PixelEditor::kHideAdsAspect;
    const float room =
        (bannerWhileDrawing ? bannerBottom : root.size().y) - kCanvasControlGap - bottom;
    const float h = std::min(room, 72.0f);
    const float width = h * 1.15f * 4.5f + 3 * kCanvasControlGap;
    float left = (units::kReferenceWidth - width) * 0.5f;
    // Without a title row the palette's page button may take the room just over the controls.
    if (!titled) left = std::max(left, kPageButtonX + kPageButtonW * 0.5f + kCanvasControlGap);
    if (left + width > rightLimit - kCanvasControlGap)
        left = rightLimit - kCanvasControlGap - width;
    if (room < 44 || left < kCanvasControlEdge) {
        BuildCanvasControls(editor, CanvasControlCorner(root, editor, {56, 56}, 6, 8));
        return;
    }
    BuildCanvasControls(editor,
                        CanvasControlRow(root, {left, bottom}, width, h, kCanvasControlGap));
}

// The tablet's: between the title and the banner, left of the symmetry button and the further
// menus' one where those are there too.
void PlaceTabletCanvasControls(Widget& root, PixelEditor& editor, float scale, float top) {
    float rightLimit = units::kReferenceWidth;
    const std::optional<Spot> symmetry = TabletSymmetryRoom(root, scale);
    if (symmetry && symmetry->center.y > top)
        rightLimit = symmetry->center.x - symmetry->size.x * 0.5f;
    PlaceCanvasControlsOverTitle(root, editor, top, rightLimit);
}

}  // namespace

std::optional<Spot> TabletMoreRoom(Widget& root, float scale) {
    using M = TabletMeasures;
    if (!kHasMoreMenus) return std::nullopt;
    // Beside the rows of tools and swatches, when they are narrower than the screen.
    const float rows = M::kHeight * scale;
    const float side = (units::kReferenceWidth - units::kReferenceWidth * scale) * 0.5f;
    if (side >= kMoreButtonMin.x + 2 * M::kMargin)
        return Spot{&root,
                    {units::kReferenceWidth - side * 0.5f, units::kCanvasTop + rows * 0.5f},
                    {std::min(side - 2 * M::kMargin, kMoreButton.x),
                     std::min(rows - 2 * M::kMargin, kMoreButton.y)},
                    kBarIcon};
    // Else at the right end of the room between the title (where there is one) and the banner.
    const float controlsTop = units::kCanvasTop + rows;
    const float bannerBottom = root.size().y - theme::kBannerHeight;
    const bool titled = bannerBottom - controlsTop >= kTitleMinRoom;
    const float bottom = controlsTop + (titled ? 10 + kTitleHeight : 0);
    const float room = bannerBottom - bottom;
    if (room < kMoreButtonMin.y + 8) return std::nullopt;
    const Float2 size{kMoreButton.x, std::min(room - 8, kMoreButton.y)};
    return Spot{&root,
                {units::kReferenceWidth - M::kMargin - 14 - size.x * 0.5f, bottom + room * 0.5f},
                size,
                std::min(kBarIcon, size.y * 0.6f)};
}

std::optional<Spot> TabletSymmetryRoom(Widget& root, float scale) {
    using M = TabletMeasures;
    const std::optional<Spot> more = TabletMoreRoom(root, scale);
    if (!more) return std::nullopt;
    const float side = (units::kReferenceWidth - units::kReferenceWidth * scale) * 0.5f;
    Spot spot = *more;
    if (side >= kMoreButtonMin.x + 2 * M::kMargin)
        // Beside the rows on the left, as the further menus' button is on the right.
        spot.center.x = units::kReferenceWidth - more->center.x;
    else
        // In the same room, just left of the further menus' button.
        spot.center.x = more->center.x - more->size.x - M::kMargin;
    spot.icon = std::min(more->size.x, more->size.y) * 0.62f;
    return spot;
}

Widget* BuildBottomBar(Widget& root, PixelEditor& editor, bool tablet, bool moreInBar) {
    Widget* bar = BuildBar(root);
    BuildBarButtons(*bar, editor, SharedSlots(tablet, moreInBar), BarLookFor(tablet, moreInBar));
    return bar;
}

Button* AddMenuButtons(Widget& bar, PixelEditor& editor, const MenuScenes& menus, bool tablet,
                       bool moreInBar) {
    const std::vector<Float2> slots = SharedSlots(tablet, moreInBar);
    const BarLook look = BarLookFor(tablet, moreInBar);
    auto place = [&](int i) {
        return Spot{&bar, slots[static_cast<size_t>(kBarButtonCount + i)], look.button, look.icon};
    };
    WireMenuButtons(BuildMenuButtons(MenuButtonForm::IconOnly, place), editor, menus);
    if (!tablet || !moreInBar || !kHasMoreMenus) return nullptr;
    return BuildMoreButton(place(kMenuButtonCount));
}

void AddMoreSheet(Widget& root, PixelEditor& editor, const MenuScenes& menus, Button& more) {
    BuildMoreSheet(root, editor, menus, MenuSet::More,
                   {.row = 100, .gap = 12, .side = 24, .captionFont = 30}, more);
}

BuiltControls BuildPhoneControls(Widget& root, PixelEditor& editor, bool withPalette,
                                 bool withMore) {
    using M = PhoneMeasures;
    BuiltControls built;
    auto* phone = root.Add<Widget>("phone");
    phone->StretchToParent();
    built.layout.root = phone;

    std::vector<Float2> arrowSlots = BarSlots(kPhoneBarSlots);
    const Float2 arrowSize = BarButtonSize(kPhoneBarSlots);
    built.layout.leftArrow =
        BuildFrameArrow(editor, false, {phone, arrowSlots[kFirstArrowSlot], arrowSize, kBarIcon});
    built.layout.rightArrow = BuildFrameArrow(
        editor, true, {phone, arrowSlots[kFirstArrowSlot + 1], arrowSize, kBarIcon});

    auto* tools = phone->Add<Widget>("phone.tools");
    tools->StretchToParent();
    // Spare height on tall screens opens the gaps a little.
    float rootH = root.size().y;
    float spare =
        std::max(0.0f, rootH - units::kCanvasTop - theme::kBannerHeight - M::kControlsHeight);
    float gap = M::kMinGap + std::min(spare * 0.08f, M::kMaxExtraGap);
    float rowA = units::kCanvasTop + gap + M::kTool.y * 0.5f;
    float rowB = rowA + M::kTool.y + M::kRowGap;
    // The first half of the tools on the upper row, the rest below it.
    const int split = (kRowToolCount + 1) / 2;
    std::vector<Float2> centers(static_cast<size_t>(kRowToolCount));
    LayPhoneRow(centers, 0, split, rowB);
    LayPhoneRow(centers, split, kRowToolCount, rowA);
    std::vector<Button*> buttons =
        BuildTools(*tools, editor, centers, M::kTool, {.iconShare = 0.62f, .tab = M::kTab});
    built.layout.toolButtons = buttons;
    built.layout.toolMarker = ToolMarker(*tools, buttons[0]->anchoredPosition, M::kTool);
    // The lower row is the shorter: the button of the menus beyond the first goes in its room on
    // the right, one step after the last tool.
    if (withMore && kHasMoreMenus) {
        const Float2 last = centers.back();
        built.more = BuildMoreButton(
            {tools, {last.x + M::kTool.x + M::kToolStep, last.y}, M::kTool, kBarIcon});
    }
    // The symmetry button takes the room at the row's other end, one step before its first tool.
    const Float2 first = centers[static_cast<size_t>(split)];
    BuildSymmetryButton(editor,
                        {tools,
                         {first.x - M::kTool.x - M::kToolStep, first.y},
                         M::kTool,
                         std::min(M::kTool.x, M::kTool.y) * 0.62f},
                        BarLookFor(false, false));

    float paletteBottom = rowB + M::kTool.y * 0.5f + gap + 4 + 30;
    float firstRow = paletteBottom + M::kSwatchPitch.y;
    built.top = firstRow + M::kPaletteLift;
    if (withPalette) {
        PlacePalette(*phone, editor, {M::kFirstSwatchX, firstRow}, M::kSwatch, M::kSwatchPitch,
                     M::kSwatchColumns);
        PlaceCanvasControlsOverTitle(*phone, editor, built.top);
    }
    return built;
}

BuiltControls BuildTabletControls(Widget& root, PixelEditor& editor, bool withPalette, float scale,
                                  const std::optional<Spot>& symmetryRoom) {
    using M = TabletMeasures;
    BuiltControls built;
    auto* tablet = root.Add<Widget>("tablet");
    tablet->SetAnchor({0, 0}, {0.5f, 0});
    tablet->anchoredPosition = {units::kCanvasHalf, units::kCanvasTop};
    tablet->sizeDelta = {units::kReferenceWidth, M::kHeight};
    tablet->SetActive(false);
    built.layout.root = tablet;

    // The arrows at both ends and every tool between them, evenly spread over the row.
    const float y = M::kRowBottom + M::kTool.y * 0.5f;
    const int items = kRowToolCount + 2;
    float width = static_cast<float>(items) * M::kTool.x +
                  static_cast<float>(ToolsWithSize()) * (M::kTab + 2);
    float step = (units::kReferenceWidth - 2 * M::kMargin - width) / static_cast<float>(items - 1);
    float x = M::kMargin;
    const Float2 prevAt{x + M::kTool.x * 0.5f, y};
    x += M::kTool.x + step;
    std::vector<Float2> centers(static_cast<size_t>(kRowToolCount));
    for (int t = 0; t < kRowToolCount; ++t) {
        centers[static_cast<size_t>(t)] = {x + M::kTool.x * 0.5f, y};
        x += ToolWidth(t, M::kTool, M::kTab) + step;
    }
    const Float2 nextAt{x + M::kTool.x * 0.5f, y};

    built.layout.leftArrow =
        BuildFrameArrow(editor, false, {tablet, prevAt, M::kTool, M::kArrowIcon});
    std::vector<Button*> buttons =
        BuildTools(*tablet, editor, centers, M::kTool, {.iconShare = 0.62f, .tab = M::kTab});
    built.layout.rightArrow =
        BuildFrameArrow(editor, true, {tablet, nextAt, M::kTool, M::kArrowIcon});
    built.layout.toolButtons = buttons;
    built.layout.toolMarker = ToolMarker(*tablet, buttons[0]->anchoredPosition, M::kTool);
    if (symmetryRoom) {
        BuildSymmetryButton(
            editor, *symmetryRoom,
            {.button = symmetryRoom->size, .icon = 0, .markerY = 6, .marker = {22, 4}});
    } else {
        // No free room: the symmetry button goes above the palette's right end, beside the
        // status line, which leaves it room.
        BuildSymmetryButton(
            editor,
            {tablet,
             {units::kReferenceWidth - M::kMargin - M::kTool.x * 0.5f, M::kHeight + kSymmetryLift},
             M::kTool,
             std::min(M::kTool.x, M::kTool.y) * 0.62f},
            {.button = M::kTool, .icon = 0, .markerY = 6, .marker = {22, 4}});
    }
    if (withPalette) {
        Float2 first{M::kMargin + M::kSwatchPitch.x * 0.5f,
                     M::kRowBottom + M::kTool.y + M::kSwatchRowGap + 20};
        PlacePalette(*tablet, editor, first, M::kSwatch, M::kSwatchPitch, M::kSwatchColumns);
    }
    built.top = units::kCanvasTop + M::kHeight * scale;
    if (withPalette) PlaceTabletCanvasControls(root, editor, scale, built.top);
    return built;
}

void BuildTitleRowPageButton(Widget& root, PixelEditor& editor, float controlsTop) {
    // Where the title row lies, between the program's name and the status line, which leave the
    // middle free; the room is there whether or not the title is. The room right of the phone's
    // lower row of tools holds the button of the further menus. Where the banner leaves less
    // than a title row above the controls, the button takes what there is, lower.
    const float room = root.size().y - theme::kBannerHeight - controlsTop;
    float height = kTitleHeight;
    float y = controlsTop + 10 + kTitleHeight * 0.5f;
    if (room < kTitleMinRoom && room >= kPageButtonMinHeight + 4) {
        height = std::min(kTitleHeight, room - 4);
        y = controlsTop + room * 0.5f;
    }
    BuildPalettePageButton(editor, {&root, {kPageButtonX, y}, {kPageButtonW, height}}, 20,
                           std::min(12.0f, height * 0.27f));
}

void BuildTitleBar(Widget& root, float controlsTop, bool leaveSymmetryRoom) {
    float bannerBottom = root.size().y - theme::kBannerHeight;
    if (bannerBottom - controlsTop < kTitleMinRoom) return;
    BuildTitle(root, {.y = controlsTop + 10,
                      .height = kTitleHeight,
                      .nameFont = 28,
                      .statusFont = 22,
                      .aspectFont = 18,
                      .nameLeft = 24,
                      .statusLeft = leaveSymmetryRoom ? 300 - kSymmetryRoom : 300,
                      .statusRight = leaveSymmetryRoom ? 24 + kSymmetryRoom : 24});
}

}  // namespace bw
