/*
 * Builds the editing screen's widgets at places and sizes the layout passes in, and ties them to
 * the editor. Taps become click handlers that hold a raw pointer to the editor, which must
 * therefore outlive the widgets; holds go through components added to the widgets. Some widgets
 * are handed to the editor, such as the swatches and the grid's and onion's markers. The palette
 * must be built before its marker and its drag, which read the swatches back from the editor. The
 * button for further menus gets its click only when its sheet is built.
 */
#include "app/controls.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "app/canvas_controls.h"
#include "app/history_buttons.h"
#include "app/menu_table.h"
#include "app/scene.h"
#include "app/status_label.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "ui/hold_button.h"
#include "ui/long_press.h"
#include "ui/menu.h"
#include "ui/ratio_label.h"
#include "ui/swatch_drag.h"

namespace bw {
namespace {

Button* BarButton(Widget& bar, const std::string& name, Icon icon, Float2 slot, const BarLook& look,
                  std::function<void()> click) {
    auto* b = kit::IconButton(bar, name, icon, look.icon, std::move(click));
    kit::PlaceAt(*b, slot, look.button);
    return b;
}

// The lit bar under a toggle's icon while it is on.
Widget* ToggleMarker(Button& button, const std::string& name, const BarLook& look, bool on) {
    auto* mark = kit::Panel(button, name, theme::kAccent, true);
    mark->sliceUnits = 3;
    mark->SetAnchor({0.5f, 0});
    mark->anchoredPosition = {0, look.markerY};
    mark->sizeDelta = look.marker;
    mark->SetActive(on);
    return mark;
}

// The tab beside a tool's button that opens its settings, and shows that a hold does.
void SettingsTab(Widget& parent, int index, Float2 center, Float2 size, float width,
                 PixelEditor& editor) {
    auto* tab = kit::Panel(parent, "toolsettings." + std::to_string(index), theme::kTab, true);
    // Two units of gap separate the tab from the button's right edge. For a button 60 wide centred
    // at 100 and a tab 20 wide, the centre is 100 + 30 + 2 + 10 = 142, so the tab spans 132 to
    // 152.
    kit::PlaceAt(*tab, {center.x + size.x * 0.5f + 2 + width * 0.5f, center.y}, {width, size.y});
    tab->raycastTarget = true;
    auto* hold = tab->AddComponent<HoldButton>();
    hold->editor = &editor;
    hold->type = ButtonType::ToolSettings;
    hold->number = index;
    kit::IconPicture(*tab, Icon::Settings, std::min(width - 4, 22.0f));
}

// The badge in a tool button's corner that shows that a hold opens its settings.
void SettingsBadge(Button& button, const ToolLook& look) {
    auto* badge = kit::IconPicture(button, Icon::Settings, look.badge);
    badge->SetAnchor({1, 1});
    // Measured from the top right corner, so both offsets are negative to move the badge inward.
    badge->anchoredPosition = {-look.badgeInset, -look.badgeInset};
    badge->color = theme::kTextDim;
}

// A square frame drawn over a widget's border, `width` units wide inside it.
void Outline(Widget& w, float width, Rgba color) {
    // Built on the first call and shared by all later outlines. The texels are white, which leaves
    // the colour to each panel.
    static SpritePtr frame = [] {
        auto t = MakeTexture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The border is two texels wide on each side: columns and rows 0, 1, 6 and 7. It
                // has to agree with `sliceTexels` below, or the slices would cut through the
                // frame.
                bool edge = x < 2 || y < 2 || x > 5 || y > 5;
                t->SetPixel(x, y, edge ? Rgba{1, 1, 1, 1} : kTransparent);
            }
        t->Apply();
        return MakeSprite(t, 100);
    }();
    auto* ring = kit::Panel(w, "", color, false);
    ring->sprite = frame;
    ring->mode = PictureView::Mode::Sliced;
    ring->sliceTexels = 2;
    ring->sliceUnits = width;
    // A unit past the edge, so that no pixel of the widget's colour shows beside the frame where
    // the two round to different pixels.
    ring->StretchToParent(-1, -1, -1, -1);
}

// Keeps the palette's page button in step: the page on show, and shown only where there are
// pages to turn.
class PalettePageButton : public Component {
public:
    // Called when the scene starts, after the editor has filled the palette: the button is
    // there for the first frame's input.
    void Start() override { Update(); }
    void Update() override {
        if (!editor || !button) return;
        const int32_t pages = editor->palettePages();
        // With a kept place the button stays visible and is only disabled on a single page;
        // otherwise it is hidden, and SetActive is called only when the state really changes.
        if (keepsPlace)
            button->interactable = pages > 1;
        else if (button->active() != (pages > 1))
            button->SetActive(pages > 1);
        // The page index counts from 0, so index 1 of 3 reads "2 / 3". The label is written only
        // when this text differs from what it shows.
        std::string text =
            std::to_string(editor->palettePage() + 1) + " / " + std::to_string(pages);
        if (label && label->text != text) label->text = std::move(text);
    }
    PixelEditor* editor = nullptr;
    Button* button = nullptr;
    Label* label = nullptr;
    bool keepsPlace = false;
};

// A menu button in one of its forms, without its action yet.
Button* MenuButton(const MenuEntry& entry, MenuButtonForm form, const Spot& spot,
                   float captionFont) {
    auto* b =
        kit::IconButton(*spot.parent, std::string(entry.button), entry.icon, spot.icon, nullptr);
    kit::PlaceAt(*b, spot.center, spot.size);
    // Relies on IconButton adding the icon as the button's first child. In the icon-only form it
    // stays where it was put; the other two forms move it to make room for a caption.
    Widget& icon = *b->children().front();
    if (form == MenuButtonForm::Captioned) {
        icon.anchoredPosition = {0, captionFont * 0.55f};
        auto* l = kit::Text(*b, "", std::string(entry.caption), captionFont, theme::kText);
        l->SetAnchor({0.5f, 0});
        l->anchoredPosition = {0, spot.size.y * 0.07f};
        l->sizeDelta = {spot.size.x, captionFont * 1.3f};
    } else if (form == MenuButtonForm::Listed) {
        // The icon and its margins take a strip 1.2 heights wide at the left. In a button 100 high
        // the icon is centred at 60 and the caption starts at 120, ending 12 units before the
        // right edge.
        const float height = spot.size.y;
        icon.SetAnchor({0, 0.5f}, {0.5f, 0.5f});
        icon.anchoredPosition = {height * 0.6f, 0};
        auto* caption = kit::Text(*b, "", std::string(entry.longCaption), captionFont, theme::kText,
                                  TextAlign::Left);
        caption->bold = true;
        caption->StretchToParent(height * 1.2f, 0, 12, 0);
    }
    return b;
}

}  // namespace

// ---- The bar under the canvas ------------------------------------------------------------------

Widget* BuildBar(Widget& root) {
    auto* bar = kit::Panel(root, "bottombar", theme::kPanel, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {units::kReferenceWidth, units::kCanvasBottom};
    bar->raycastTarget = true;
    return bar;
}

void BuildBarButtons(Widget& bar, PixelEditor& editor, const std::vector<Float2>& slots,
                     const BarLook& look) {
    // With too few slots nothing is built, and the editor's two marker pointers are left as they
    // were. Slots past the first four are ignored here.
    if (slots.size() < static_cast<size_t>(kBarButtonCount)) return;
    PixelEditor* e = &editor;
    BarButton(bar, "undo", Icon::Undo, slots[0], look, [e] { e->Undo(); });
    auto* redo = BarButton(bar, "redo", Icon::Redo, slots[1], look, [e] { e->Redo(); });
    auto* history = bar.AddComponent<HistoryButtons>();
    history->editor = e;
    history->redoButton = redo;
    auto* grid = BarButton(bar, "grid", Icon::Grid, slots[2], look, [e] { e->ToggleGrid(); });
    editor.gridMarker = ToggleMarker(*grid, "grid.marker", look, true);
    // No click is passed because OpenOptionsOnHold assigns it below. The menu is looked up in the
    // editor when the hold happens, so `onionMenu` may be set after the bar is built.
    auto* onion = BarButton(bar, "onion", Icon::Onion, slots[3], look, nullptr);
    editor.onionMarker = ToggleMarker(*onion, "onion.marker", look, false);
    // Held, it opens the onion skin's options; tapped, it turns the onion skin on or off.
    OpenOptionsOnHold(
        *onion, [e] { e->OnionButton(); }, [e] { e->OpenMenu(e->onionMenu); });
}

// ---- The frames --------------------------------------------------------------------------------

Button* BuildFrameArrow(PixelEditor& editor, bool next, const Spot& spot) {
    PixelEditor* e = &editor;
    auto* b = kit::IconButton(*spot.parent, next ? "frame.next" : "frame.prev",
                              next ? Icon::NextFrame : Icon::PrevFrame, spot.icon,
                              [e, next] { e->ChangeImage(next ? 1 : -1); });
    kit::PlaceAt(*b, spot.center, spot.size);
    return b;
}

CaptionCell BuildFrameCounter(const Spot& spot, float captionFont, float valueFont) {
    // In a cell 100 high the value spans 12 to 62 from the bottom and the caption hangs down from
    // 92. That leaves 30 units for the caption's line, which is 1.3 times its font size.
    const Float2 size = spot.size;
    CaptionCell c;
    auto* box = kit::Panel(*spot.parent, "", theme::kPanelRaised, true);
    kit::PlaceAt(*box, spot.center, size);
    c.box = box;
    c.caption = kit::Text(*box, "", "Frame", captionFont, theme::kTextDim);
    c.caption->SetAnchor({0.5f, 1}, {0.5f, 1});
    c.caption->anchoredPosition = {0, -size.y * 0.08f};
    c.caption->sizeDelta = {size.x, captionFont * 1.3f};
    c.value = kit::Text(*box, "frame.counter", "", valueFont, theme::kText);
    c.value->bold = true;
    c.value->SetAnchor({0.5f, 0}, {0.5f, 0});
    c.value->anchoredPosition = {0, size.y * 0.12f};
    c.value->sizeDelta = {size.x, size.y * 0.5f};
    return c;
}

// ---- The tools ---------------------------------------------------------------------------------

std::vector<Button*> BuildTools(Widget& parent, PixelEditor& editor,
                                const std::vector<Float2>& centers, Float2 size,
                                const ToolLook& look) {
    PixelEditor* e = &editor;
    std::vector<Button*> buttons;
    // The index is at once the row in the tool table, the number given to SetTool and the place in
    // `centers`. Fewer centres than tools build only the first tools, and the returned vector
    // keeps the same numbering.
    for (int index = 0; index < kRowToolCount && static_cast<size_t>(index) < centers.size();
         ++index) {
        const ToolEntry& entry = kToolTable[static_cast<size_t>(index)];
        const Float2 center = centers[static_cast<size_t>(index)];
        auto* b = kit::IconButton(parent, "tool." + std::to_string(index), entry.icon,
                                  std::min(size.x, size.y) * look.iconShare,
                                  [e, index] { e->SetTool(index); });
        kit::PlaceAt(*b, center, size);
        if (index == kPasteTool) b->interactable = false;  // enabled by the first copy
        // Must come after the button has its click handler, since OpenSelectionOnHold wraps the
        // handler it finds.
        if (index == kCopyTool) OpenSelectionOnHold(*b, editor, std::min(size.x, size.y));
        buttons.push_back(b);
        if (!entry.hasSettings()) continue;
        OpenSettingsOnHold(*b, editor, index);
        // The tools with only aids keep their buttons as they were: the hold alone opens them.
        if (!entry.hasSize) continue;
        // A tab wins over a badge when a layout sets both. Either is only a hint beside the hold
        // added above, which works without them.
        if (look.tab > 0)
            SettingsTab(parent, index, center, size, look.tab, editor);
        else if (look.badge > 0)
            SettingsBadge(*b, look);
    }
    return buttons;
}

Widget* ToolMarker(Widget& parent, Float2 at, Float2 buttonSize, float ring) {
    auto* marker = kit::Panel(parent, "tool.marker", theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner + 2;
    // The extra size is shared by both sides: a `ring` of 10 shows 5 units beyond each edge of the
    // button.
    kit::PlaceAt(*marker, at, {buttonSize.x + ring, buttonSize.y + ring});
    return marker;
}

void OpenOptionsOnHold(Button& button, std::function<void()> tap, std::function<void()> hold) {
    auto* press = button.AddComponent<LongPress>();
    press->button = &button;
    press->onLongPress = std::move(hold);
    // Replaces whatever click the button had. The release that ends a hold can still arrive as a
    // click, so the tap runs only if the long press has not fired; without this test, holding a
    // switch would also toggle it.
    button.onClick = [press, tap = std::move(tap)] {
        if (!press->fired()) tap();
    };
}

void OpenSelectionOnHold(Button& button, PixelEditor& editor, float side) {
    PixelEditor* e = &editor;
    auto* hold = button.AddComponent<LongPress>();
    hold->button = &button;
    hold->onLongPress = [e] { e->SetTool(kSelectTool); };
    // The release after the hold is no tap of the copy tool.
    button.onClick = [hold, tap = std::move(button.onClick)] {
        if (!hold->fired() && tap) tap();
    };
    // The mark in its corner says that a hold does more.
    auto* badge = kit::IconPicture(button, Icon::RectSelect, std::min(side * 0.3f, 22.0f));
    badge->SetAnchor({1, 1});
    badge->anchoredPosition = {-side * 0.04f, -side * 0.04f};
    badge->color = theme::kTextDim;
}

// Unlike the two helpers above, this leaves the button's click alone. If the release after a hold
// still counts as a click, the handler from BuildTools just calls SetTool with the same index
// again.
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

// ---- The palette -------------------------------------------------------------------------------

void BuildPalette(PixelEditor& editor, const std::function<SwatchSpot(int)>& place, Float2 swatch,
                  const SwatchLook& look) {
    // The size of the editor's array decides how many swatches there are, and `place` must give a
    // parent for each index. Filling the array here is what lets BuildSwatchDrag and PaletteMarker
    // find the swatches later.
    for (size_t i = 0; i < editor.colorButtons.size(); ++i) {
        const SwatchSpot at = place(static_cast<int>(i));
        Widget& parent = *at.parent;
        // Frame and checker are added before the swatch, so they lie beneath it. The margin is
        // split between both sides: a swatch 40 wide with a margin of 8 shows 4 units of frame at
        // each edge.
        auto* frame =
            kit::Panel(parent, "swatch.frame." + std::to_string(i), theme::kSwatchBorder, false);
        kit::PlaceAt(*frame, at.center, {swatch.x + look.frameMargin, swatch.y + look.frameMargin});
        auto* checker = kit::Checker(*frame, swatch.x / 4);
        checker->StretchToParent(2, 2, 2, 2);
        auto* view = parent.Add<PictureView>("swatch." + std::to_string(i));
        kit::PlaceAt(*view, at.center, swatch);
        view->raycastTarget = true;
        if (look.outline > 0) Outline(*view, look.outline, theme::kSwatchBorder);
        // BuildSwatchDrag later looks up this component to attach the drag, so a swatch without it
        // could not be dragged.
        auto* hold = view->AddComponent<HoldButton>();
        hold->editor = &editor;
        hold->type = ButtonType::Color;
        hold->number = static_cast<int>(i);
        editor.colorButtons[i] = view;
        editor.SetSwatchFrame(static_cast<int32_t>(i), frame);
    }
}

void BuildSwatchDrag(Widget& root, Widget& system, PixelEditor& editor, const EventSystem& events) {
    auto* ghost = kit::Panel(root, "palette.drag", theme::kText, false);
    ghost->SetAnchor({0, 0}, {0.5f, 0.5f});
    ghost->SetActive(false);
    auto* checker = kit::Checker(*ghost, 10);
    // Checker and colour share the same inset, which leaves the panel visible as a border 4 units
    // wide. The colour is added second and so lies over the checker.
    checker->StretchToParent(4, 4, 4, 4);
    auto* color = ghost->Add<PictureView>("palette.drag.swatch");
    color->StretchToParent(4, 4, 4, 4);
    // The component sits on `system`, not on the ghost: the ghost starts hidden, and a hidden
    // widget's components do not run.
    auto* drag = system.AddComponent<SwatchDrag>();
    drag->editor = &editor;
    drag->events = &events;
    drag->ghost = ghost;
    drag->ghostColor = color;
    // Empty entries and swatches without a HoldButton are passed over. Swatches built after this
    // loop would get no drag.
    for (PictureView* swatch : editor.colorButtons)
        if (HoldButton* hold = swatch ? swatch->GetComponent<HoldButton>() : nullptr)
            hold->drag = drag;
}

Widget* PaletteMarker(Widget& parent, PixelEditor& editor, Float2 swatch) {
    // Where the editor keeps the ring: this far above its swatch, the ring drawn back over it.
    constexpr float kMarkerAboveSwatch = 56;
    // A holder of no size carries the ring. For a first swatch at height 200 the holder sits at
    // 256 and the ring, 56 below it, lands on 200 again. Changing one offset without the other
    // would shift the ring off its swatch.
    auto* marker = parent.Add<Widget>("palette.marker");
    marker->SetAnchor({0, 0}, {0.5f, 0.5f});
    marker->sizeDelta = {0, 0};
    // Reads the first swatch's position, so BuildPalette must have run. The position is copied as
    // it is, so `parent` has to share that swatch's frame.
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

Button* BuildPalettePageButton(PixelEditor& editor, const Spot& spot, float font, float captionFont,
                               bool keepsPlace) {
    PixelEditor* e = &editor;
    Button* b =
        kit::TextButton(*spot.parent, "palette.page", "", font, [e] { e->TurnPalettePage(); });
    kit::PlaceAt(*b, spot.center, spot.size);
    // Takes the label TextButton made as its first child; the cast is unchecked, so it depends on
    // that order and type. The top 35 percent of the button is then kept free for the caption.
    auto* page = static_cast<Label*>(b->children().front().get());
    page->StretchToParent(0, 0, 0, spot.size.y * 0.35f);
    auto* caption = kit::Text(*b, "", "Colours", captionFont, theme::kTextDim);
    caption->SetAnchor({0.5f, 1}, {0.5f, 1});
    caption->anchoredPosition = {0, -spot.size.y * 0.08f};
    caption->sizeDelta = {spot.size.x, captionFont * 1.3f};
    // On the parent: a hidden button's own components do not run.
    auto* pages = spot.parent->AddComponent<PalettePageButton>();
    pages->editor = e;
    pages->button = b;
    pages->label = page;
    pages->keepsPlace = keepsPlace;
    // Sets the text and the visibility at once, so the returned button may already be hidden.
    // Start repeats this when the scene starts.
    pages->Update();
    return b;
}

// ---- The menus ---------------------------------------------------------------------------------

std::vector<Button*> BuildMenuButtons(MenuButtonForm form, const std::function<Spot(int)>& place,
                                      float captionFont, MenuSet set) {
    std::vector<Button*> buttons;
    for (const MenuEntry& entry : kMenuTable) {
        if (!InSet(entry, set)) continue;
        // The number of buttons made so far is the index, not the row in the table, so rows
        // outside `set` leave no gaps in the layout.
        const Spot spot = place(static_cast<int>(buttons.size()));
        buttons.push_back(MenuButton(entry, form, spot, captionFont));
    }
    return buttons;
}

// The button does nothing until BuildMoreSheet gives it its click.
Button* BuildMoreButton(const Spot& spot) {
    auto* b = kit::IconButton(*spot.parent, "open.more", Icon::More, spot.icon, nullptr);
    kit::PlaceAt(*b, spot.center, spot.size);
    return b;
}

Menu* BuildMoreSheet(Widget& layer, PixelEditor& editor, const MenuScenes& menus, MenuSet set,
                     const SheetLook& look, Button& more) {
    MenuFrame f = BuildMenuFrame(layer, "menu.more", "Menus", "more.close");
    auto* menu = f.panel->AddComponent<Menu>();
    menu->editor = &editor;
    f.close->onClick = [menu] { menu->Close(); };
    const int count = MenuButtonCount(set);
    // The height still free, counted from the bottom of the content. The canvas controls take
    // their share from the top first, and the columns and rows are then worked out from what
    // remains.
    float room = f.content->size().y;
    if (look.canvasControls) {
        // Their row at the top, as low as a finger allows: the buttons take the rest.
        const float h = look.least;
        BuildCanvasControls(editor,
                            CanvasControlRow(*f.content, {look.side, room - look.gap - h},
                                             units::kReferenceWidth - 2 * look.side, h, look.gap));
        room -= look.gap + h;
    }
    // The row height for a number of rows, with a gap above, below and between them, so one gap
    // more than rows. With 650 free and gaps of 10, 8 rows get (650 - 90) / 8 = 70, unless
    // `look.row` is lower.
    auto fit = [&](int rows) {
        const float r = static_cast<float>(rows);
        return std::min(look.row, (room - (r + 1) * look.gap) / r);
    };
    // If `least` is 80, the 70 of that example is too low and the buttons go in two columns. The
    // row count rounds up: 7 buttons need (7 + 1) / 2 = 4 rows, and the height is then worked out
    // again for 4.
    const int columns = fit(count) < look.least ? 2 : 1;
    const int rows = (count + columns - 1) / columns;
    const float height = fit(rows);
    const float width =
        (units::kReferenceWidth - 2 * look.side - look.gap * static_cast<float>(columns - 1)) /
        static_cast<float>(columns);
    const Float2 size{width, height};
    // Fills each row from left to right, then goes down: in two columns, button 3 lands in row 1,
    // column 1. Heights count from the bottom, so lower rows subtract from `room`.
    auto place = [&](int i) {
        const int row = i / columns, column = i % columns;
        return Spot{
            f.content,
            {look.side + width * 0.5f + (width + look.gap) * static_cast<float>(column),
             room - look.gap - height * 0.5f - (height + look.gap) * static_cast<float>(row)},
            size,
            height * 0.5f};
    };
    // In two columns the long captions have no room: each icon goes over its short caption.
    const std::vector<Button*> buttons =
        columns == 1 ? BuildMenuButtons(MenuButtonForm::Listed, place,
                                        std::min(look.captionFont, height * 0.4f), set)
                     : BuildMenuButtons(MenuButtonForm::Captioned, place,
                                        std::min(look.captionFont, height * 0.24f), set);
    // Needs the same `set` the buttons were built with, so that each one is paired with its own
    // row of the table.
    WireMenuButtons(buttons, editor, menus, set);
    PixelEditor* e = &editor;
    more.onClick = [e, menu] { e->OpenMenu(menu); };
    return menu;
}

// ---- The title ---------------------------------------------------------------------------------

void BuildTitle(Widget& parent, const TitleLook& look) {
    auto* title = parent.Add<Widget>("titlebar");
    title->SetAnchor({0, 0}, {0, 0});
    title->anchoredPosition = {0, look.y};
    title->sizeDelta = {units::kReferenceWidth, look.height};
    auto* name = kit::Text(*title, "titlebar.name", "Brackwen", look.nameFont, theme::kText,
                           TextAlign::Left);
    name->bold = true;
    // The name ends at the middle of the reference width; the status line's margins come from the
    // layout alone, so it is up to the layout to keep the two apart.
    name->StretchToParent(look.nameLeft, 0, units::kReferenceWidth * 0.5f, 0);
    auto* status = kit::Text(*title, "titlebar.status", "", look.statusFont, theme::kTextDim,
                             TextAlign::Right);
    status->StretchToParent(look.statusLeft, 0, look.statusRight, 0);
    status->AddComponent<StatusLabel>()->output = status;
    // Only the variable's presence counts, not its value. The extra label is built once with the
    // title, so setting the variable later has no effect on it.
    if (std::getenv("BRACKWEN_DIAGNOSTICS")) {
        auto* aspect = kit::Text(*title, "titlebar.aspect", "", look.aspectFont, theme::kTextDim);
        aspect->StretchToParent(240, 0, 240, 0);
        aspect->AddComponent<AspectTest>()->output = aspect;
    }
}

}  // namespace bw
