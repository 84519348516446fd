#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/history_buttons.h"
#include "app/scene_parts.h"
#include "app/status_label.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "app/ui_kit.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/hold_button.h"
#include "ui/long_press.h"
#include "ui/new_image_menu.h"
#include "ui/ratio_label.h"

namespace bw {
namespace {

// ---- Measures, in layout units -------------------------------------------------------------

// The bar under the canvas: evenly spaced slots with a margin at both ends.
constexpr float kBarMargin = 6;
constexpr float kBarButtonGap = 6;
constexpr float kBarButtonHeight = 82;
constexpr float kBarCenterY = 50;
// Undo, redo, grid, onion, the phone's two frame arrows, and the five menus.
constexpr int kPhoneBarSlots = 11;
constexpr int kTabletBarSlots = kPhoneBarSlots - 2;
constexpr int kFirstArrowSlot = 4;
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

constexpr float kTitleHeight = 44;
constexpr float kTitleMinRoom = 52;

// ---- Pieces ----------------------------------------------------------------------------------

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
std::vector<Float2> SharedSlots(bool tablet) {
    std::vector<Float2> slots = BarSlots(tablet ? kTabletBarSlots : kPhoneBarSlots);
    if (!tablet) slots.erase(slots.begin() + kFirstArrowSlot, slots.begin() + kFirstArrowSlot + 2);
    return slots;
}

Button* BarButton(Widget& bar, const std::string& name, Icon icon, Float2 slot, bool tablet,
                  std::function<void()> click) {
    auto* b = kit::IconButton(bar, name, icon, kBarIcon, std::move(click));
    kit::PlaceAt(*b, slot, BarButtonSize(tablet ? kTabletBarSlots : kPhoneBarSlots));
    return b;
}

// A tool button with its settings tab where the tool has a size; returns the button.
// Positions are centres.
Button* ToolButton(Widget& parent, int index, Float2 center, Float2 size, float tabWidth,
                   PixelEditor& editor) {
    const ToolEntry& entry = kToolTable[static_cast<size_t>(index)];
    PixelEditor* e = &editor;
    auto* b = kit::IconButton(parent, "tool." + std::to_string(index), entry.icon,
                              std::min(size.x, size.y) * 0.62f, [e, index] { e->SetTool(index); });
    kit::PlaceAt(*b, center, size);
    if (index == kPasteTool) b->interactable = false;  // enabled by the first copy
    // Holding the tool opens its settings too; the tab stays as the hint.
    if (entry.hasSize) OpenSettingsOnHold(*b, editor, index);
    if (entry.hasSize && tabWidth > 0) {
        auto* tab = kit::Panel(parent, "toolsettings." + std::to_string(index), theme::kTab, true);
        kit::PlaceAt(*tab, {center.x + size.x * 0.5f + 2 + tabWidth * 0.5f, center.y},
                     {tabWidth, size.y});
        tab->raycastTarget = true;
        auto* hold = tab->AddComponent<HoldButton>();
        hold->editor = e;
        hold->type = ButtonType::ToolSettings;
        hold->number = index;
        kit::IconPicture(*tab, Icon::Settings, std::min(tabWidth - 4, 22.0f));
    }
    return b;
}

// The width a tool takes in a row: its button and, with a size, its tab.
float ToolWidth(int index, Float2 size, float tab) {
    return size.x + (kToolTable[static_cast<size_t>(index)].hasSize ? tab + 2 : 0);
}

// Twenty swatches in `columns` per row, swatch 0 at the top left. Positions are centres.
void BuildPalette(Widget& parent, PixelEditor& editor, Float2 topLeftCenter, Float2 swatch,
                  Float2 pitch, int columns) {
    for (int i = 0; i < 20; ++i) {
        Float2 c{topLeftCenter.x + pitch.x * static_cast<float>(i % columns),
                 topLeftCenter.y - pitch.y * static_cast<float>(i / columns)};
        auto* frame =
            kit::Panel(parent, "swatch.frame." + std::to_string(i), theme::kSwatchBorder, false);
        kit::PlaceAt(*frame, c, {swatch.x + 4, swatch.y + 4});
        auto* checker = kit::Checker(*frame, swatch.x / 4);
        checker->StretchToParent(2, 2, 2, 2);
        auto* view = parent.Add<PictureView>("swatch." + std::to_string(i));
        kit::PlaceAt(*view, c, swatch);
        view->raycastTarget = true;
        auto* hold = view->AddComponent<HoldButton>();
        hold->editor = &editor;
        hold->type = ButtonType::Color;
        hold->number = i;
        editor.colorButtons[i] = view;
    }
    editor.colorMarker = PaletteMarker(parent, editor, swatch);
}

Button* ArrowButton(Widget& parent, PixelEditor& editor, bool next, float icon) {
    PixelEditor* e = &editor;
    return kit::IconButton(parent, next ? "frame.next" : "frame.prev",
                           next ? Icon::NextFrame : Icon::PrevFrame, icon,
                           [e, next] { e->ChangeImage(next ? 1 : -1); });
}

// Lays the tools [first, last) out in one centred row at height y.
void LayPhoneRow(Widget& tools, PixelEditor& editor, std::vector<Button*>& buttons, int first,
                 int last, float y) {
    using M = PhoneMeasures;
    float width = 0;
    for (int t = first; t < last; ++t)
        width += ToolWidth(t, M::kTool, M::kTab);
    width += M::kToolStep * static_cast<float>(last - first - 1);
    float x = (units::kReferenceWidth - width) * 0.5f;
    for (int t = first; t < last; ++t) {
        buttons[static_cast<size_t>(t)] =
            ToolButton(tools, t, {x + M::kTool.x * 0.5f, y}, M::kTool, M::kTab, editor);
        x += ToolWidth(t, M::kTool, M::kTab) + M::kToolStep;
    }
}

}  // namespace

// ---- Pieces both layouts use ------------------------------------------------------------------

Widget* ToolMarker(Widget& parent, Float2 at, Float2 buttonSize, float ring) {
    auto* marker = kit::Panel(parent, "tool.marker", theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner + 2;
    kit::PlaceAt(*marker, at, {buttonSize.x + ring, buttonSize.y + ring});
    return marker;
}

Widget* PaletteMarker(Widget& parent, PixelEditor& editor, Float2 swatch) {
    // Where the editor keeps the ring: this far above its swatch, the ring drawn back over it.
    constexpr float kMarkerAboveSwatch = 56;
    auto* marker = parent.Add<Widget>("palette.marker");
    marker->SetAnchor({0, 0}, {0.5f, 0.5f});
    marker->sizeDelta = {0, 0};
    marker->anchoredPosition =
        editor.colorButtons[0]->anchoredPosition + Float2{0, kMarkerAboveSwatch};
    auto* ring = kit::Panel(*marker, "palette.marker.ring", theme::kText, false);
    ring->sprite = kit::RingSprite();
    ring->mode = PictureView::Mode::Sliced;
    ring->sliceTexels = 12;
    ring->sliceUnits = 12;
    ring->SetAnchor({0.5f, 0.5f});
    ring->anchoredPosition = {0, -kMarkerAboveSwatch};
    ring->sizeDelta = {swatch.x + 12, swatch.y + 12};
    return marker;
}

void OpenSettingsOnHold(Button& button, PixelEditor& editor, int tool) {
    PixelEditor* e = &editor;
    auto* hold = button.AddComponent<LongPress>();
    hold->button = &button;
    // Selected at once as well: the settings' title bar may cover the button by the release.
    hold->onLongPress = [e, tool] {
        e->SetTool(tool);
        e->OpenToolSettings(tool);
    };
}

Widget* BuildBottomBar(Widget& root, PixelEditor& editor, bool tablet) {
    auto* bar = kit::Panel(root, "bottombar", theme::kPanel, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {units::kReferenceWidth, units::kCanvasBottom};
    bar->raycastTarget = true;
    std::vector<Float2> slots = SharedSlots(tablet);
    PixelEditor* e = &editor;
    BarButton(*bar, "undo", Icon::Undo, slots[0], tablet, [e] { e->Undo(); });
    auto* redo = BarButton(*bar, "redo", Icon::Redo, slots[1], tablet, [e] { e->Redo(); });
    auto* history = bar->AddComponent<HistoryButtons>();
    history->editor = e;
    history->redoButton = redo;
    auto* grid = BarButton(*bar, "grid", Icon::Grid, slots[2], tablet, [e] { e->ToggleGrid(); });
    // Lit while the grid shows, as the onion's below; the grid starts shown.
    auto* gridMark = kit::Panel(*grid, "grid.marker", theme::kAccent, true);
    gridMark->sliceUnits = 3;
    gridMark->SetAnchor({0.5f, 0});
    gridMark->anchoredPosition = {0, 9};
    gridMark->sizeDelta = {30, 6};
    editor.gridMarker = gridMark;
    auto* onion =
        BarButton(*bar, "onion", Icon::Onion, slots[3], tablet, [e] { e->OnionButton(); });
    auto* onionMark = kit::Panel(*onion, "onion.marker", theme::kAccent, true);
    onionMark->sliceUnits = 3;
    onionMark->SetAnchor({0.5f, 0});
    onionMark->anchoredPosition = {0, 9};
    onionMark->sizeDelta = {30, 6};
    onionMark->SetActive(false);
    editor.onionMarker = onionMark;
    return bar;
}

void AddMenuButtons(Widget& bar, PixelEditor& editor, const MenuScenes& menus, bool tablet) {
    std::vector<Float2> slots = SharedSlots(tablet);
    PixelEditor* e = &editor;
    auto open = [e](Menu* m) { return [e, m] { e->OpenMenu(m); }; };
    BarButton(bar, "open.color", Icon::ColorMenu, slots[4], tablet, open(menus.color));
    BarButton(bar, "open.new", Icon::NewImage, slots[5], tablet, open(menus.newImage));
    BarButton(bar, "open.animation", Icon::Animation, slots[6], tablet, open(menus.animation));
    BarButton(bar, "open.save", Icon::Save, slots[7], tablet, open(menus.save));
    BarButton(bar, "open.files", Icon::Files, slots[8], tablet, open(menus.files));
}

BuiltControls BuildPhoneControls(Widget& root, PixelEditor& editor, bool withPalette) {
    using M = PhoneMeasures;
    BuiltControls built;
    auto* phone = root.Add<Widget>("phone");
    phone->StretchToParent();
    built.layout.root = phone;

    std::vector<Float2> arrowSlots = BarSlots(kPhoneBarSlots);
    Button* prev = ArrowButton(*phone, editor, false, kBarIcon);
    Button* next = ArrowButton(*phone, editor, true, kBarIcon);
    kit::PlaceAt(*prev, arrowSlots[kFirstArrowSlot], BarButtonSize(kPhoneBarSlots));
    kit::PlaceAt(*next, arrowSlots[kFirstArrowSlot + 1], BarButtonSize(kPhoneBarSlots));
    built.layout.leftArrow = prev;
    built.layout.rightArrow = next;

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
    const int split = (kToolCount + 1) / 2;
    std::vector<Button*> buttons(static_cast<size_t>(kToolCount));
    LayPhoneRow(*tools, editor, buttons, 0, split, rowB);
    LayPhoneRow(*tools, editor, buttons, split, kToolCount, rowA);
    built.layout.toolButtons = buttons;
    built.layout.toolMarker = ToolMarker(*tools, buttons[0]->anchoredPosition, M::kTool);

    float paletteBottom = rowB + M::kTool.y * 0.5f + gap + 4 + 30;
    float firstRow = paletteBottom + M::kSwatchPitch.y;
    built.top = firstRow + M::kPaletteLift;
    if (withPalette)
        BuildPalette(*phone, editor, {M::kFirstSwatchX, firstRow}, M::kSwatch, M::kSwatchPitch,
                     M::kSwatchColumns);
    return built;
}

BuiltControls BuildTabletControls(Widget& root, PixelEditor& editor, bool withPalette,
                                  float scale) {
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
    const int items = kToolCount + 2;
    float width = static_cast<float>(items) * M::kTool.x +
                  static_cast<float>(ToolsWithSize()) * (M::kTab + 2);
    float step = (units::kReferenceWidth - 2 * M::kMargin - width) / static_cast<float>(items - 1);
    float x = M::kMargin;
    Button* prev = ArrowButton(*tablet, editor, false, M::kArrowIcon);
    kit::PlaceAt(*prev, {x + M::kTool.x * 0.5f, y}, M::kTool);
    x += M::kTool.x + step;
    std::vector<Button*> buttons(static_cast<size_t>(kToolCount));
    for (int t = 0; t < kToolCount; ++t) {
        buttons[static_cast<size_t>(t)] =
            ToolButton(*tablet, t, {x + M::kTool.x * 0.5f, y}, M::kTool, M::kTab, editor);
        x += ToolWidth(t, M::kTool, M::kTab) + step;
    }
    Button* next = ArrowButton(*tablet, editor, true, M::kArrowIcon);
    kit::PlaceAt(*next, {x + M::kTool.x * 0.5f, y}, M::kTool);
    built.layout.leftArrow = prev;
    built.layout.rightArrow = next;
    built.layout.toolButtons = buttons;
    built.layout.toolMarker = ToolMarker(*tablet, buttons[0]->anchoredPosition, M::kTool);
    if (withPalette) {
        Float2 first{M::kMargin + M::kSwatchPitch.x * 0.5f,
                     M::kRowBottom + M::kTool.y + M::kSwatchRowGap + 20};
        BuildPalette(*tablet, editor, first, M::kSwatch, M::kSwatchPitch, M::kSwatchColumns);
    }
    built.top = units::kCanvasTop + M::kHeight * scale;
    return built;
}

void BuildTitleBar(Widget& root, float controlsTop) {
    float bannerBottom = root.size().y - theme::kBannerHeight;
    if (bannerBottom - controlsTop < kTitleMinRoom) return;
    auto* title = root.Add<Widget>("titlebar");
    title->SetAnchor({0, 0}, {0, 0});
    title->anchoredPosition = {0, controlsTop + 10};
    title->sizeDelta = {units::kReferenceWidth, kTitleHeight};
    auto* name = kit::Text(*title, "titlebar.name", "Brackwen", 28, theme::kText, TextAlign::Left);
    name->bold = true;
    name->StretchToParent(24, 0, units::kReferenceWidth * 0.5f, 0);
    auto* status = kit::Text(*title, "titlebar.status", "", 22, theme::kTextDim, TextAlign::Right);
    status->StretchToParent(300, 0, 24, 0);
    status->AddComponent<StatusLabel>()->output = status;
    if (std::getenv("BRACKWEN_DIAGNOSTICS")) {
        auto* aspect = kit::Text(*title, "titlebar.aspect", "", 18, theme::kTextDim);
        aspect->StretchToParent(240, 0, 240, 0);
        aspect->AddComponent<AspectTest>()->output = aspect;
    }
}

}  // namespace bw
