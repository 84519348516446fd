// The controls of the editing screen when the screen's density is known: every control a finger
// taps at least 44 dp, every swatch at least 32 dp, whatever the screen's pixels.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/history_buttons.h"
#include "app/menu_scenes.h"
#include "app/scene_parts.h"
#include "app/screen_measure.h"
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
#include "ui/menu.h"
#include "ui/new_image_menu.h"
#include "ui/ratio_label.h"

namespace bw {
namespace {

// ---- Measures, in dp unless said otherwise ----------------------------------------------------

constexpr float kTapDp = 44;     // the least a control a finger taps gets, both ways
constexpr float kSwatchDp = 32;  // the least a swatch gets on its smaller side
constexpr float kBarMargin = 6;  // units, as the bar without a density
constexpr float kBarGap = 6;     // units
constexpr int kPhoneBarSlots = 6;
constexpr int kTabletBarSlots = 9;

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

// A button with its icon above a short caption.
Button* CaptionButton(Widget& parent, const std::string& name, Icon icon,
                      const std::string& caption, Float2 center, Float2 size, float captionFont) {
    float iconSize = std::min(size.y * 0.45f, size.x * 0.5f);
    auto* b = kit::IconButton(parent, name, icon, iconSize, nullptr);
    kit::PlaceAt(*b, center, size);
    b->children().front()->anchoredPosition = {0, captionFont * 0.55f};
    auto* l = kit::Text(*b, "", caption, captionFont, theme::kText);
    l->SetAnchor({0.5f, 0});
    l->anchoredPosition = {0, size.y * 0.07f};
    l->sizeDelta = {size.x, captionFont * 1.3f};
    return b;
}

// A cell that is not a control: a small caption over a bold line, such as "Frame" over "2 / 5".
struct CaptionCell {
    Widget* box = nullptr;
    Label* caption = nullptr;
    Label* value = nullptr;
};
CaptionCell InfoCell(Widget& parent, const std::string& valueName, const std::string& caption,
                     Float2 center, Float2 size, const ScreenMeasure& m) {
    CaptionCell c;
    auto* box = kit::Panel(parent, "", theme::kPanelRaised, true);
    kit::PlaceAt(*box, center, size);
    c.box = box;
    float small = std::min(m.Dp(11), size.y * 0.26f);
    c.caption = kit::Text(*box, "", caption, small, theme::kTextDim);
    c.caption->SetAnchor({0.5f, 1}, {0.5f, 1});
    c.caption->anchoredPosition = {0, -size.y * 0.08f};
    c.caption->sizeDelta = {size.x, small * 1.3f};
    c.value = kit::Text(*box, valueName, "", m.Dp(16), theme::kText);
    c.value->bold = true;
    c.value->SetAnchor({0.5f, 0}, {0.5f, 0});
    c.value->anchoredPosition = {0, size.y * 0.12f};
    c.value->sizeDelta = {size.x, size.y * 0.5f};
    return c;
}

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

// Two pages of ten swatches where only one row fits: the page of the selected swatch comes up
// when the selection changes, the page button turns them, and the selection ring shows only on
// its own page.
class PalettePager : public Component {
public:
    static constexpr int kPerPage = 10;
    void Update() override {
        if (!editor) return;
        int page = std::clamp(editor->currentCol() / kPerPage, 0, 1);
        if (editor->currentCol() != shownCol_) {
            shownCol_ = editor->currentCol();
            Show(page);
        }
        if (editor->colorMarker) editor->colorMarker->SetActive(page == shown_);
    }
    void Turn() { Show(1 - shown_); }
    void Show(int page) {
        shown_ = page;
        for (int p = 0; p < 2; ++p)
            if (pages[static_cast<size_t>(p)]) pages[static_cast<size_t>(p)]->SetActive(p == page);
        if (label) label->text = std::to_string(page + 1) + " / 2";
        if (editor && editor->colorMarker)
            editor->colorMarker->SetActive(std::clamp(editor->currentCol() / kPerPage, 0, 1) ==
                                           shown_);
    }
    PixelEditor* editor = nullptr;
    std::array<Widget*, 2> pages{};
    Label* label = nullptr;

private:
    int shown_ = 0;
    int shownCol_ = -1;
};

// A tool button; holding a tool with settings opens them, and a small badge says so.
Button* DpToolButton(Widget& parent, int index, Float2 center, Float2 size, PixelEditor& editor,
                     const ScreenMeasure& m) {
    const ToolEntry& entry = kToolTable[static_cast<size_t>(index)];
    PixelEditor* e = &editor;
    auto* b = kit::IconButton(parent, "tool." + std::to_string(index), entry.icon,
                              std::min(size.x, size.y) * 0.6f, [e, index] { e->SetTool(index); });
    kit::PlaceAt(*b, center, size);
    if (index == kPasteTool) b->interactable = false;  // enabled by the first copy
    if (entry.hasSize) {
        auto* badge = kit::IconPicture(*b, Icon::Settings, std::min(m.Dp(14), size.y * 0.3f));
        badge->SetAnchor({1, 1});
        badge->anchoredPosition = {-m.Dp(2), -m.Dp(2)};
        badge->color = theme::kTextDim;
        OpenSettingsOnHold(*b, editor, index);
    }
    return b;
}

// A square frame drawn over a widget's border, `width` units wide inside it.
void Outline(Widget& w, float width, Rgba color) {
    static SpritePtr frame = [] {
        auto t = MakeTexture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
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

// Twenty swatches in `columns` per row from the top left, centres in the parents' frame. Each
// swatch is its whole touch area; a dark ring drawn over its edge keeps neighbours apart even
// where they touch. With two parents, swatches 0–9 go to the first and 10–19 to the second, in
// the same places.
void BuildDpPalette(std::array<Widget*, 2> parents, PixelEditor& editor, Float2 topLeftCenter,
                    Float2 swatch, Float2 pitch, int columns) {
    for (int i = 0; i < 20; ++i) {
        bool paged = parents[1] != nullptr;
        Widget& parent = *parents[paged && i >= 10 ? 1 : 0];
        int at = paged ? i % 10 : i;
        Float2 c{topLeftCenter.x + pitch.x * static_cast<float>(at % columns),
                 topLeftCenter.y - pitch.y * static_cast<float>(at / columns)};
        auto* back =
            kit::Panel(parent, "swatch.frame." + std::to_string(i), theme::kSwatchBorder, false);
        kit::PlaceAt(*back, c, swatch);
        auto* checker = kit::Checker(*back, swatch.x / 4);
        checker->StretchToParent(2, 2, 2, 2);
        auto* view = parent.Add<PictureView>("swatch." + std::to_string(i));
        kit::PlaceAt(*view, c, swatch);
        view->raycastTarget = true;
        Outline(*view, 3, theme::kSwatchBorder);
        auto* hold = view->AddComponent<HoldButton>();
        hold->editor = &editor;
        hold->type = ButtonType::Color;
        hold->number = i;
        editor.colorButtons[static_cast<size_t>(i)] = view;
    }
}

Button* DpArrowButton(Widget& parent, PixelEditor& editor, bool next, float icon) {
    PixelEditor* e = &editor;
    return kit::IconButton(parent, next ? "frame.next" : "frame.prev",
                           next ? Icon::NextFrame : Icon::PrevFrame, icon,
                           [e, next] { e->ChangeImage(next ? 1 : -1); });
}

// The name and the status line in a row of the given height, its bottom at `y`.
void BuildDpTitleBar(Widget& root, float y, float height, const ScreenMeasure& m) {
    auto* title = root.Add<Widget>("titlebar");
    title->SetAnchor({0, 0}, {0, 0});
    title->anchoredPosition = {0, y};
    title->sizeDelta = {units::kReferenceWidth, height};
    float side = std::max(16.0f, m.Dp(12));
    auto* name = kit::Text(*title, "titlebar.name", "Brackwen", std::min(height * 0.75f, m.Dp(20)),
                           theme::kText, TextAlign::Left);
    name->bold = true;
    name->StretchToParent(side, 0, units::kReferenceWidth * 0.5f, 0);
    auto* status = kit::Text(*title, "titlebar.status", "", std::min(height * 0.6f, m.Dp(14)),
                             theme::kTextDim, TextAlign::Right);
    status->StretchToParent(units::kReferenceWidth * 0.4f, 0, side, 0);
    status->AddComponent<StatusLabel>()->output = status;
    if (std::getenv("BRACKWEN_DIAGNOSTICS")) {
        auto* aspect = kit::Text(*title, "titlebar.aspect", "", height * 0.45f, theme::kTextDim);
        aspect->StretchToParent(240, 0, 240, 0);
        aspect->AddComponent<AspectTest>()->output = aspect;
    }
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

Button* DpBarButton(Widget& bar, const std::string& name, Icon icon, const DpBar& b, int slot,
                    std::function<void()> click) {
    auto* button =
        kit::IconButton(bar, name, icon, std::min(40.0f, b.buttonSize.y * 0.5f), std::move(click));
    kit::PlaceAt(*button, b.slots[static_cast<size_t>(slot)], b.buttonSize);
    return button;
}

// The lit bar under a toggle's icon while it is on.
Widget* ToggleMarker(Button& button, const std::string& name, const ScreenMeasure& m, bool on) {
    auto* mark = kit::Panel(button, name, theme::kAccent, true);
    mark->sliceUnits = 3;
    mark->SetAnchor({0.5f, 0});
    mark->anchoredPosition = {0, std::max(9.0f, m.Dp(4))};
    mark->sizeDelta = {std::max(30.0f, m.Dp(18)), std::max(6.0f, m.Dp(3))};
    mark->SetActive(on);
    return mark;
}

// ---- The phone ----------------------------------------------------------------------------

// How the room between the canvas and the banner is used, from the bottom up: two rows of tool
// cells, the palette (two rows of ten, or one row of two pages), then where room is left a row
// of the five menu buttons and the title. What cannot be shown goes behind buttons: the menus
// into a sheet, the second ten swatches onto a page of their own.
struct PhonePlan {
    bool menuRow = false;
    bool title = false;
    bool paged = false;
    int columns = 7;
    Grow toolH, swatch, menuH;
    float titleH = 0;
    // Gaps, units: canvas to tools, between tool rows, tools to palette, between palette rows,
    // above the palette, between the menu row and the title, under the banner.
    Grow g0, g1, g2, g3, g4, g5, g6;
    float toolW = 0, gapX = 0, swatchW = 0;
};

PhonePlan PlanPhone(const ScreenMeasure& m, float top) {
    const float room = top - units::kCanvasTop;
    const float swatchPitch = units::kReferenceWidth / 10;
    const float swatchW = std::clamp(swatchPitch - m.Dp(4), m.Dp(kSwatchDp), swatchPitch);
    struct Option {
        bool menuRow, title, paged;
    };
    const Option options[] = {
        {true, true, false}, {false, true, false}, {false, false, false}, {false, false, true}};
    PhonePlan plan;
    for (const Option& o : options) {
        PhonePlan p;
        p.menuRow = o.menuRow;
        p.title = o.title;
        p.paged = o.paged;
        p.toolH = {m.Dp(kTapDp), m.Dp(64)};
        p.swatch = {std::min(m.Dp(kSwatchDp), swatchW), swatchW};
        p.menuH = {m.Dp(50), m.Dp(76)};
        p.titleH = std::max(30.0f, m.Dp(26));
        p.g0 = {2, m.Dp(8)};
        p.g1 = {4, m.Dp(6)};
        p.g2 = {8, m.Dp(12)};
        p.g3 = {8, m.Dp(8)};
        p.g4 = {6, m.Dp(12)};
        p.g5 = {6, m.Dp(8)};
        p.g6 = {4, m.Dp(8)};
        int rows = o.paged ? 1 : 2;
        float need = p.g0.min + 2 * p.toolH.min + p.g1.min + p.g2.min +
                     static_cast<float>(rows) * p.swatch.min + (rows - 1) * p.g3.min + p.g6.min;
        if (o.menuRow) need += p.g4.min + p.menuH.min;
        if (o.title) need += (o.menuRow ? p.g5.min : p.g4.min) + p.titleH;
        plan = p;
        if (need <= room || o.paged) {
            float spare = room - need;
            std::initializer_list<std::pair<Grow*, int>> controls = {
                {&plan.toolH, 2}, {&plan.swatch, rows}, {&plan.menuH, o.menuRow ? 1 : 0}};
            spare = Distribute(spare, controls);
            Distribute(spare, {{&plan.g0, 1},
                               {&plan.g1, 1},
                               {&plan.g2, 1},
                               {&plan.g3, rows - 1},
                               {&plan.g4, o.menuRow || o.title ? 1 : 0},
                               {&plan.g5, o.menuRow && o.title ? 1 : 0},
                               {&plan.g6, 1}});
            break;
        }
    }
    // Cells: the tools, the frame counter, and the buttons for what went behind one.
    int cells = kToolCount + 1 + (plan.menuRow ? 0 : 1) + (plan.paged ? 1 : 0);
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
void PlacePhoneArrows(Widget& phone, PixelEditor& editor, const DpBar& bar, ControlLayout& layout) {
    float icon = std::min(40.0f, bar.buttonSize.y * 0.5f);
    Button* prev = DpArrowButton(phone, editor, false, icon);
    Button* next = DpArrowButton(phone, editor, true, icon);
    kit::PlaceAt(*prev, bar.slots[4], bar.buttonSize);
    kit::PlaceAt(*next, bar.slots[5], bar.buttonSize);
    layout.leftArrow = prev;
    layout.rightArrow = next;
}

}  // namespace

DpBar BuildDpBottomBar(Widget& root, PixelEditor& editor, const ScreenMeasure& m, bool tablet) {
    DpBar b;
    auto* bar = kit::Panel(root, "bottombar", theme::kPanel, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {units::kReferenceWidth, units::kCanvasBottom};
    bar->raycastTarget = true;
    b.bar = bar;
    int count = tablet ? kTabletBarSlots : kPhoneBarSlots;
    b.slots = DpBarSlots(count);
    float pitch = (units::kReferenceWidth - 2 * kBarMargin) / static_cast<float>(count);
    // 82 units as without a density, more where that is under 44 dp, never past the bar.
    b.buttonSize = {pitch - kBarGap,
                    std::min(units::kCanvasBottom - 1, std::max(82.0f, m.Dp(kTapDp)))};
    PixelEditor* e = &editor;
    DpBarButton(*bar, "undo", Icon::Undo, b, 0, [e] { e->Undo(); });
    auto* redo = DpBarButton(*bar, "redo", Icon::Redo, b, kDpRedoSlot, [e] { e->Redo(); });
    auto* history = bar->AddComponent<HistoryButtons>();
    history->editor = e;
    history->redoButton = redo;
    auto* grid = DpBarButton(*bar, "grid", Icon::Grid, b, 2, [e] { e->ToggleGrid(); });
    editor.gridMarker = ToggleMarker(*grid, "grid.marker", m, true);
    auto* onion = DpBarButton(*bar, "onion", Icon::Onion, b, 3, [e] { e->OnionButton(); });
    editor.onionMarker = ToggleMarker(*onion, "onion.marker", m, false);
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
        rowLow = units::kCanvasTop + plan.g0.value + tool.y * 0.5f;
        rowHigh = rowLow + tool.y + plan.g1.value;
    }
    // Cell c of the upper (0) or lower (1) row.
    Float2 Cell(int row, int c) const {
        return Float2{left + pitchX * static_cast<float>(c), row == 0 ? rowHigh : rowLow};
    }
};

// The button that turns the palette's page, with its caption; its label shows the page.
Button* PaletteTurner(Widget& tools, Float2 at, Float2 tool, const ScreenMeasure& m,
                      Label*& pageLabel) {
    Button* pageButton = kit::TextButton(tools, "palette.page", "", m.Dp(15), nullptr);
    kit::PlaceAt(*pageButton, at, tool);
    pageLabel = static_cast<Label*>(pageButton->children().front().get());
    pageLabel->StretchToParent(0, 0, 0, tool.y * 0.35f);
    float small = std::min(m.Dp(11), tool.y * 0.26f);
    auto* caption = kit::Text(*pageButton, "", "Colours", small, theme::kTextDim);
    caption->SetAnchor({0.5f, 1}, {0.5f, 1});
    caption->anchoredPosition = {0, -tool.y * 0.08f};
    caption->sizeDelta = {tool.x, small * 1.3f};
    return pageButton;
}

// The tools, the frame counter, and the buttons for what went behind one. The upper row ends
// with those buttons, the menus' button last: no menu's title bar covers that row, so the
// button also closes its sheet and switches from any menu to another. The lower row ends with
// the frame counter. Gives the palette's page button, if it has pages.
Button* PlacePhoneTools(Widget& phone, PixelEditor& editor, const ScreenMeasure& m,
                        const PhonePlan& plan, const PhoneGrid& grid, DpControls& out,
                        Label*& pageLabel) {
    const int extras = (plan.menuRow ? 0 : 1) + (plan.paged ? 1 : 0);
    const int upperTools = plan.columns - extras;
    auto* tools = phone.Add<Widget>("phone.tools");
    tools->StretchToParent();
    std::vector<Button*> buttons(static_cast<size_t>(kToolCount));
    for (int t = 0; t < kToolCount; ++t) {
        Float2 at = t < upperTools ? grid.Cell(0, t) : grid.Cell(1, t - upperTools);
        buttons[static_cast<size_t>(t)] = DpToolButton(*tools, t, at, grid.tool, editor, m);
    }
    out.layout.toolButtons = buttons;

    CaptionCell counter =
        InfoCell(*tools, "frame.counter", "Frame", grid.Cell(1, plan.columns - 1), grid.tool, m);
    auto* count = counter.box->AddComponent<FrameCounter>();
    count->editor = &editor;
    count->value = counter.value;
    count->largestFont = m.Dp(16);
    int extra = plan.columns - 1;
    if (!plan.menuRow) {
        out.more = kit::IconButton(*tools, "open.more", Icon::More,
                                   std::min(grid.tool.x, grid.tool.y) * 0.55f, nullptr);
        kit::PlaceAt(*out.more, grid.Cell(0, extra--), grid.tool);
    }
    Button* pageButton = nullptr;
    if (plan.paged)
        pageButton = PaletteTurner(*tools, grid.Cell(0, extra--), grid.tool, m, pageLabel);
    out.layout.toolMarker =
        ToolMarker(*tools, buttons[0]->anchoredPosition, grid.tool, std::max(10.0f, m.Dp(6)));
    return pageButton;
}

// The palette, ten across, in two rows or in two pages of one row; gives its top.
float PlacePhonePalette(Widget& phone, PixelEditor& editor, const PhonePlan& plan,
                        const PhoneGrid& grid, Button* pageButton, Label* pageLabel) {
    const float paletteBottom = grid.rowHigh + grid.tool.y * 0.5f + plan.g2.value;
    const int rows = plan.paged ? 1 : 2;
    const Float2 swatch{plan.swatchW, plan.swatch.value};
    const Float2 pitch{units::kReferenceWidth / 10, swatch.y + plan.g3.value};
    const float firstRow = paletteBottom + swatch.y * 0.5f + pitch.y * static_cast<float>(rows - 1);
    if (plan.paged) {
        std::array<Widget*, 2> pages{};
        for (int p = 0; p < 2; ++p) {
            pages[static_cast<size_t>(p)] = phone.Add<Widget>("palette.page." + std::to_string(p));
            pages[static_cast<size_t>(p)]->StretchToParent();
        }
        BuildDpPalette(pages, editor, {pitch.x * 0.5f, firstRow}, swatch, pitch, 10);
        auto* pager = phone.AddComponent<PalettePager>();
        pager->editor = &editor;
        pager->pages = pages;
        pager->label = pageLabel;
        pageButton->onClick = [pager] { pager->Turn(); };
        pager->Show(0);
    } else {
        BuildDpPalette({&phone, nullptr}, editor, {pitch.x * 0.5f, firstRow}, swatch, pitch, 10);
    }
    editor.colorMarker = PaletteMarker(phone, editor, swatch);
    return firstRow + swatch.y * 0.5f;
}

// The five menu buttons in a row of their own, from height y up; gives the row's height.
float PlacePhoneMenuRow(Widget& phone, const ScreenMeasure& m, const PhonePlan& plan, float y,
                        DpControls& out) {
    const char* names[5] = {"open.color", "open.new", "open.animation", "open.save", "open.files"};
    const Icon icons[5] = {Icon::ColorMenu, Icon::NewImage, Icon::Animation, Icon::Save,
                           Icon::Files};
    const char* captions[5] = {"Colour", "New", "Frames", "Export", "Import"};
    float gap = plan.gapX;
    Float2 size{(units::kReferenceWidth - 6 * gap) / 5, plan.menuH.value};
    for (int i = 0; i < 5; ++i) {
        Float2 c{gap + size.x * 0.5f + (size.x + gap) * static_cast<float>(i), y + size.y * 0.5f};
        out.menuRow.push_back(CaptionButton(phone, names[i], icons[i], captions[i], c, size,
                                            std::min(m.Dp(13), size.y * 0.24f)));
    }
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
    Label* pageLabel = nullptr;
    Button* pageButton = PlacePhoneTools(*phone, editor, m, plan, grid, out, pageLabel);
    out.menuHeaderTop = grid.rowLow + grid.tool.y * 0.5f + plan.g1.value * 0.5f;

    float y = PlacePhonePalette(*phone, editor, plan, grid, pageButton, pageLabel) + plan.g4.value;
    if (plan.menuRow) y += PlacePhoneMenuRow(*phone, m, plan, y, out) + plan.g5.value;
    if (plan.title) BuildDpTitleBar(root, y, plan.titleH, m);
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
};

TabletPlan PlanTablet(const ScreenMeasure& m, float room, float side) {
    struct Option {
        int rows;
        bool title;
    };
    const Option options[] = {{2, true}, {1, true}, {1, false}};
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
        float need = p.g0.min + p.toolH.min + p.g1.min +
                     static_cast<float>(o.rows) * p.swatchH.min + (o.rows - 1) * p.g2.min +
                     p.g4.min + (o.title ? p.g3.min + p.titleH : 0);
        p.rows = o.rows;
        p.title = o.title;
        if (need <= room || &o == &options[2]) {
            float spare = Distribute(room - need, {{&p.toolH, 1}, {&p.swatchH, p.rows}});
            Distribute(spare, {{&p.g0, 1},
                               {&p.g1, 1},
                               {&p.g2, p.rows - 1},
                               {&p.g3, p.title ? 1 : 0},
                               {&p.g4, 1}});
            break;
        }
    }
    return p;
}

// The tools, the two arrows with the frame counter between them, in one row at height y.
void LayTabletRow(Widget& tablet, PixelEditor& editor, const ScreenMeasure& m, Float2 tool,
                  float counterW, float gapX, float y, DpControls& out) {
    const float cellW = tool.x;
    const int cells = kToolCount + 2;
    const float rowWidth =
        static_cast<float>(cells) * cellW + counterW + static_cast<float>(cells) * gapX;
    float x = (units::kReferenceWidth - rowWidth) * 0.5f;
    std::vector<Button*> buttons(static_cast<size_t>(kToolCount));
    for (int t = 0; t < kToolCount; ++t) {
        buttons[static_cast<size_t>(t)] =
            DpToolButton(tablet, t, {x + cellW * 0.5f, y}, tool, editor, m);
        x += cellW + gapX;
    }
    float icon = std::min(cellW, tool.y) * 0.55f;
    Button* prev = DpArrowButton(tablet, editor, false, icon);
    kit::PlaceAt(*prev, {x + cellW * 0.5f, y}, tool);
    x += cellW + gapX;
    CaptionCell counter =
        InfoCell(tablet, "frame.counter", "Frame", {x + counterW * 0.5f, y}, {counterW, tool.y}, m);
    auto* count = counter.box->AddComponent<FrameCounter>();
    count->editor = &editor;
    count->value = counter.value;
    count->largestFont = m.Dp(18);
    x += counterW + gapX;
    Button* next = DpArrowButton(tablet, editor, true, icon);
    kit::PlaceAt(*next, {x + cellW * 0.5f, y}, tool);
    out.layout.leftArrow = prev;
    out.layout.rightArrow = next;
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
    const int cells = kToolCount + 2;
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
    BuildDpPalette({tablet, nullptr}, editor, {side + pitch.x * 0.5f, firstRow}, swatch, pitch,
                   columns);
    editor.colorMarker = PaletteMarker(*tablet, editor, swatch);
    if (plan.title)
        BuildDpTitleBar(*tablet, firstRow + swatch.y * 0.5f + plan.g3.value, plan.titleH, m);
    return out;
}

// ---- Menu buttons ----------------------------------------------------------------------------

namespace {

// The phone's sheet of the five menu buttons, for screens where they have no row of their own.
Menu* BuildMoreMenu(Widget& layer, PixelEditor& editor, const MenuScenes& menus,
                    const ScreenMeasure& m) {
    MenuFrame f = BuildMenuFrame(layer, "menu.more", "Menus", "more.close");
    auto* menu = f.panel->AddComponent<Menu>();
    menu->editor = &editor;
    f.close->onClick = [menu] { menu->Close(); };
    struct Entry {
        const char* name;
        Icon icon;
        const char* caption;
        Menu* opens;
    };
    const Entry entries[5] = {
        {"open.color", Icon::ColorMenu, "Colour picker", menus.color},
        {"open.new", Icon::NewImage, "New image", menus.newImage},
        {"open.animation", Icon::Animation, "Animation", menus.animation},
        {"open.save", Icon::Save, "Export PNG", menus.save},
        {"open.files", Icon::Files, "Import pictures", menus.files},
    };
    const float gap = std::max(12.0f, m.Dp(6));
    const float height = std::min(m.Dp(64), (units::kCanvasSide - 6 * gap) / 5);
    const Float2 size{units::kReferenceWidth - 2 * std::max(24.0f, m.Dp(12)), height};
    PixelEditor* e = &editor;
    for (int i = 0; i < 5; ++i) {
        const Entry& entry = entries[i];
        Menu* opens = entry.opens;
        auto* b = kit::IconButton(*f.content, entry.name, entry.icon, height * 0.5f,
                                  [e, opens] { e->OpenMenu(opens); });
        kit::PlaceAt(*b,
                     {units::kReferenceWidth * 0.5f, units::kCanvasSide - gap - height * 0.5f -
                                                         (height + gap) * static_cast<float>(i)},
                     size);
        Widget& icon = *b->children().front();
        icon.SetAnchor({0, 0.5f}, {0.5f, 0.5f});
        icon.anchoredPosition = {height * 0.6f, 0};
        auto* caption = kit::Text(*b, "", entry.caption, std::min(m.Dp(18), height * 0.4f),
                                  theme::kText, TextAlign::Left);
        caption->bold = true;
        caption->StretchToParent(height * 1.2f, 0, 12, 0);
    }
    return menu;
}

}  // namespace

void WireDpMenuButtons(Widget& menuLayer, PixelEditor& editor, const MenuScenes& menus,
                       const DpBar& bar, const DpControls& controls) {
    PixelEditor* e = &editor;
    auto open = [e](Menu* menu) { return [e, menu] { e->OpenMenu(menu); }; };
    Menu* order[5] = {menus.color, menus.newImage, menus.animation, menus.save, menus.files};
    if (!controls.menuRow.empty()) {
        for (size_t i = 0; i < controls.menuRow.size() && i < 5; ++i)
            controls.menuRow[i]->onClick = open(order[i]);
        return;
    }
    if (controls.more) {
        const ScreenMeasure& m = MenuBuildMeasure();
        Menu* more = BuildMoreMenu(menuLayer, editor, menus, m);
        controls.more->onClick = open(more);
        return;
    }
    // The tablet: in the bar, after undo, the slot kept free, grid and onion.
    const char* names[5] = {"open.color", "open.new", "open.animation", "open.save", "open.files"};
    const Icon icons[5] = {Icon::ColorMenu, Icon::NewImage, Icon::Animation, Icon::Save,
                           Icon::Files};
    for (int i = 0; i < 5; ++i)
        DpBarButton(*bar.bar, names[i], icons[i], bar, 4 + i, open(order[i]));
}

}  // namespace bw
