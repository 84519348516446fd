// The controls over the canvas band, which show only while a selection tool is in use or
// something is selected: the selection bar along its bottom (the selection tools and what acts
// on the selection) and the scale handle. Without a density they keep the sizes of the other
// controls in layout units; with one every control is at least 44 dp.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/scene_parts.h"
#include "app/screen_measure.h"
#include "app/selection_controls.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"
#include "ui/long_press.h"

namespace bw {
namespace {

constexpr float kTapDp = 44;
constexpr Rgba kBarBack{0.078f, 0.082f, 0.098f, 0.86f};

// `needs` decides which list of SelectionControls the button joins, and so when it is enabled;
// `Nothing` joins none and is left as built. `act` is a plain function pointer, so the lambdas in
// the table cannot capture.
struct BarButton {
    const char* name;
    Icon icon;
    void (*act)(PixelEditor&);
    enum Needs { Nothing, Selected, Floating, Buffer } needs;
};

// In reading order: what is selected and the buffer first, then what moves the pixels.
const BarButton kBar[] = {
    {"select.all", Icon::SelectAll, [](PixelEditor& e) { e.SelectAll(); }, BarButton::Nothing},
    {"select.none", Icon::SelectNone, [](PixelEditor& e) { e.SelectNone(); }, BarButton::Selected},
    {"select.invert", Icon::Invert, [](PixelEditor& e) { e.InvertSelection(); },
     BarButton::Nothing},
    {"select.copy", Icon::Copy, [](PixelEditor& e) { e.CopySelection(); }, BarButton::Selected},
    {"select.cut", Icon::Cut, [](PixelEditor& e) { e.CutSelection(); }, BarButton::Selected},
    {"select.paste", Icon::Paste, [](PixelEditor& e) { e.PasteSelection(); }, BarButton::Buffer},
    {"select.delete", Icon::Delete, [](PixelEditor& e) { e.DeleteSelection(); },
     BarButton::Selected},
    {"select.commit", Icon::Tick, [](PixelEditor& e) { e.CommitSelection(); }, BarButton::Floating},
    {"select.cancel", Icon::Close, [](PixelEditor& e) { e.CancelSelection(); },
     BarButton::Floating},
    {"select.flipx", Icon::FlipX, [](PixelEditor& e) { e.FlipSelection(true); },
     BarButton::Selected},
    {"select.flipy", Icon::FlipY, [](PixelEditor& e) { e.FlipSelection(false); },
     BarButton::Selected},
    {"select.rotate", Icon::Rotate, [](PixelEditor& e) { e.RotateSelection(); },
     BarButton::Selected},
    {"select.scale", Icon::Scale, [](PixelEditor& e) { e.ScaleSelection(2); }, BarButton::Selected},
    {"select.left", Icon::MoveLeft,
     [](PixelEditor& e) {
         e.NudgeSelection({-1, 0});
     },
     BarButton::Selected},
    {"select.right", Icon::MoveRight,
     [](PixelEditor& e) {
         e.NudgeSelection({1, 0});
     },
     BarButton::Selected},
    {"select.up", Icon::Up,
     [](PixelEditor& e) {
         e.NudgeSelection({0, 1});
     },
     BarButton::Selected},
    {"select.down", Icon::Down,
     [](PixelEditor& e) {
         e.NudgeSelection({0, -1});
     },
     BarButton::Selected},
};
constexpr int kBarCount = static_cast<int>(std::size(kBar));

// The sizes in layout units: without a density those of the bar under the canvas, with one at
// least 44 dp.
struct Measures {
    float gap = 6;
    Float2 tool{64, 64};
    float minButtonWidth = 60;
    float buttonHeight = 60;
    float handle = 48;
    int maxColumns = 10;
};

// Without a density the defaults stand. With one, the button and handle sizes can grow from those
// defaults but not shrink, while the gap becomes 2 dp with a floor of 3 units, so it may end up
// smaller than the default 6.
Measures Measure(const ScreenMeasure& m) {
    Measures out;
    if (!m.knowsDp()) return out;
    const float tap = m.Dp(kTapDp);
    out.gap = std::max(3.0f, m.Dp(2));
    out.tool = {std::max(64.0f, tap), std::max(64.0f, tap)};
    out.minButtonWidth = std::max(60.0f, tap);
    out.buttonHeight = std::max(60.0f, tap);
    out.handle = std::max(48.0f, tap);
    return out;
}

}  // namespace

// The button callbacks keep a pointer to `editor`, so it must outlive the widgets built here. The
// returned tool buttons are what AddCanvasTools later appends to the layouts.
CanvasControls BuildCanvasControls(Widget& root, PixelEditor& editor, const ScreenMeasure& m) {
    const Measures mm = Measure(m);
    CanvasControls out;
    auto* layer = root.Add<Widget>("canvas.controls");
    layer->SetAnchor({0, 0}, {0, 0});
    layer->anchoredPosition = {0, units::kCanvasBottom};
    layer->sizeDelta = {units::kReferenceWidth, units::kCanvasSide};
    out.root = layer;
    editor.canvasControls = layer;
    auto* controls = layer->AddComponent<SelectionControls>();
    controls->editor = &editor;
    // Button k of `toolButtons` stands for tool kRowToolCount + k. The loop below fills the list
    // in that order, and SelectionControls subtracts this value to find the button to mark.
    controls->firstTool = kRowToolCount;
    PixelEditor* e = &editor;

    // The bar along the band's bottom: the selection tools, then the actions. Where two rows
    // cannot hold them at a finger's size, they go on two pages and the last place turns them.
    const int count = kToolCount - kRowToolCount + kBarCount;
    // A column takes a button and a gap, with one more gap at the edge. If the width were 726, a
    // gap of 6 and a minimum of 60 would give 720 / 66, so 10 columns.
    const int columns = std::clamp(
        static_cast<int>((units::kReferenceWidth - mm.gap) / (mm.minButtonWidth + mm.gap)), 1,
        mm.maxColumns);
    // With 23 buttons and 10 columns, two rows hold 20, so the bar is paged. A page then takes 19,
    // leaving the last place for the page button, and two pages result.
    const bool paged = count > 2 * columns;
    const int rows = std::min(2, (count + columns - 1) / columns);
    const int perPage = paged ? 2 * columns - 1 : count;
    // Shares out the width left over by rounding the columns down, so that the buttons and the
    // gaps around them fill the row exactly. In the 726 example a button becomes 720 / 10 - 6 = 66
    // wide.
    const Float2 button{(units::kReferenceWidth - mm.gap) / static_cast<float>(columns) - mm.gap,
                        mm.buttonHeight};
    auto* bar = kit::Panel(*layer, "select.bar", kBarBack, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {units::kReferenceWidth,
                      static_cast<float>(rows) * (button.y + mm.gap) + mm.gap};
    // The bar takes the touches between its buttons: none of them draws under it.
    bar->raycastTarget = true;
    controls->bar = bar;
    std::vector<Widget*> pages;
    for (int p = 0; p * perPage < count; ++p) {
        auto* page = bar->Add<Widget>("select.page." + std::to_string(p));
        page->StretchToParent();
        page->SetActive(p == 0);
        pages.push_back(page);
    }
    // Centre of the i-th button on its page, counting tools and actions together. Rows fill from
    // the top, so y falls as the row grows. With 10 columns and 19 to a page, i = 12 is row 1,
    // column 2, and i = 19 is the first place of the second page.
    auto slot = [&](int i) {
        const int at = i % perPage, row = at / columns, column = at % columns;
        return Float2{mm.gap + button.x * 0.5f + (button.x + mm.gap) * static_cast<float>(column),
                      bar->sizeDelta.y - mm.gap - button.y * 0.5f -
                          (button.y + mm.gap) * static_cast<float>(row)};
    };
    const float icon = std::min(40.0f, button.y * 0.55f);
    // Runs on through both loops, so the actions continue in the place after the last tool, on the
    // same page if there is room.
    int next = 0;
    for (int index = kRowToolCount; index < kToolCount; ++index, ++next) {
        const ToolEntry& entry = kToolTable[static_cast<size_t>(index)];
        Widget& page = *pages[static_cast<size_t>(next / perPage)];
        auto* b = kit::IconButton(page, "tool." + std::to_string(index), entry.icon, icon,
                                  [e, index] { e->SetTool(index); });
        kit::PlaceAt(*b, slot(next), button);
        // The editor may have fewer tools than the table, or a null one; the button is then built
        // without the hold and the badge.
        const PixelTool* tool = static_cast<size_t>(index) < editor.tools.size()
                                    ? editor.tools[static_cast<size_t>(index)]
                                    : nullptr;
        if (tool && !tool->settings.empty()) {
            // Held, it opens its settings, as the badge in its corner says.
            OpenSettingsOnHold(*b, editor, index);
            auto* badge = kit::IconPicture(*b, Icon::Settings, std::min(button.y * 0.3f, 20.0f));
            badge->SetAnchor({1, 1});
            badge->anchoredPosition = {-3, -3};
            badge->color = theme::kTextDim;
        }
        out.tools.push_back(b);
    }
    controls->toolButtons = out.tools;
    auto* marker = kit::Panel(*pages[0], "select.tool.marker", theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner + 2;
    marker->SetAnchor({0, 0}, {0.5f, 0.5f});
    // Six units more than the button, so that centred on it the ring stands out by three on each
    // side.
    marker->sizeDelta = {button.x + 6, button.y + 6};
    // Needs at least one canvas tool, as front() of an empty list is undefined. SelectionControls
    // moves the marker from here to the tool in use.
    marker->anchoredPosition = out.tools.front()->anchoredPosition;
    controls->marker = marker;

    for (int i = 0; i < kBarCount; ++i, ++next) {
        const BarButton& entry = kBar[i];
        auto act = entry.act;
        Widget& page = *pages[static_cast<size_t>(next / perPage)];
        auto* b = kit::IconButton(page, entry.name, entry.icon, icon, [e, act] { act(*e); });
        kit::PlaceAt(*b, slot(next), button);
        switch (entry.needs) {
            case BarButton::Selected:
                controls->needSelection.push_back(b);
                break;
            case BarButton::Floating:
                controls->needFloating.push_back(b);
                break;
            case BarButton::Buffer:
                // A single pointer, not a list: a second `Buffer` entry in the table would replace
                // the first and leave it without updates.
                controls->paste = b;
                break;
            case BarButton::Nothing:
                break;
        }
    }
    if (paged) {
        // The last column of the bottom row, the place that `perPage` keeps free. The button
        // belongs to the bar and not to a page, so it stays when the pages change.
        const Float2 at{mm.gap + button.x * 0.5f + (button.x + mm.gap) * (columns - 1),
                        mm.gap + button.y * 0.5f};
        auto* turn = kit::IconButton(*bar, "select.more", Icon::More, icon, nullptr);
        kit::PlaceAt(*turn, at, button);
        // Captures a copy of the page list, because the local vector is gone by the time of a
        // click. The page after the active one is shown and the others are hidden, wrapping round:
        // with two pages, 0 goes to 1 and 1 back to 0.
        turn->onClick = [pages] {
            size_t shown = 0;
            for (size_t p = 0; p < pages.size(); ++p)
                if (pages[p]->active()) shown = p;
            for (size_t p = 0; p < pages.size(); ++p)
                pages[p]->SetActive(p == (shown + 1) % pages.size());
        };
    }

    // The handle that scales the selected pixels.
    auto* handle = kit::Panel(*layer, "select.handle", theme::kAccent, true);
    handle->SetAnchor({0, 0}, {0.5f, 0.5f});
    handle->sizeDelta = {mm.handle, mm.handle};
    handle->raycastTarget = true;
    kit::IconPicture(*handle, Icon::Scale, mm.handle * 0.6f);
    // Starts hidden; SelectionControls shows it once there is a selection to scale.
    handle->SetActive(false);
    controls->handle = handle;
    editor.scaleHandle = handle;
    editor.selectToolIndex = kSelectTool;
    return out;
}

// Appending to a layout that holds exactly the row tools keeps a button's place equal to its tool
// index. A layout of another size is skipped, which covers an empty one and one already extended,
// so a second call does not add the buttons twice.
void AddCanvasTools(PixelEditor& editor, const CanvasControls& controls) {
    for (ControlLayout* layout : {&editor.phoneControls, &editor.tabletControls, &editor.controls})
        if (layout->toolButtons.size() == static_cast<size_t>(kRowToolCount))
            layout->toolButtons.insert(layout->toolButtons.end(), controls.tools.begin(),
                                       controls.tools.end());
}

}  // namespace bw
