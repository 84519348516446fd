// The layers panel. On the phone it is a sheet over the lower part of the canvas band; on the
// tablet a column over the band's right side, so that the canvas stays in view. Both stack the
// same parts from the bottom up: the opacity, the name, the buttons, the list, the title bar.

#include <algorithm>
#include <functional>
#include <string>

#include "app/marker_art.h"
#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "ui/drag_track.h"
#include "ui/layers_menu.h"

namespace bw {
namespace {

constexpr float kTapDp = 44;

// The panel's measures, in layout units.
struct LayersPlan {
    // The panel's left edge and size; its bottom is the canvas band's.
    float left = 0;
    Float2 size;
    float header = 50;
    Float2 close{72, 44};
    float titleFont = 26;
    float side = 12;  // margin at both sides
    float gap = 8;    // between the stacked parts
    float control = 64;
    float buttonH = 76;
    int buttonColumns = 6;
    // The opacity's number beside its slider, or over it where the panel is narrow.
    int opacityLines = 1;
    float rowH = 64;
    float rowGap = 4;
    int visibleRows = 3;
    float font = 24;
    float captionFont = 20;
    float buttonFont = 18;
};

// A length that is at least `dp` when the density is known.
float AtLeastDp(float units, float dp) {
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

LayersPlan PlanLayers(bool tablet) {
    const ScreenMeasure& m = MenuBuildMeasure();
    LayersPlan p;
    const float tap = AtLeastDp(0, kTapDp);
    p.header = std::max(50.0f, tap + 4);
    p.close = {AtLeastDp(72, 60), std::max(44.0f, tap)};
    p.titleFont = m.knowsDp() ? std::clamp(m.Dp(18), 20.0f, 40.0f) : 26;
    p.side = AtLeastDp(12, 4);
    p.gap = AtLeastDp(8, 4);
    p.control = std::max(64.0f, tap);
    p.buttonH = std::max(76.0f, tap);
    p.rowH = std::max(64.0f, tap);
    p.rowGap = AtLeastDp(4, 2);
    p.font = m.knowsDp() ? std::clamp(m.Dp(15), 22.0f, 36.0f) : 24;
    p.captionFont = m.knowsDp() ? std::clamp(m.Dp(13), 18.0f, 30.0f) : 20;
    p.buttonFont = m.knowsDp() ? std::clamp(m.Dp(11), 16.0f, 26.0f) : 18;
    p.buttonColumns = tablet ? 3 : 6;
    p.opacityLines = tablet ? 2 : 1;
    const float buttonRows = static_cast<float>(6 / p.buttonColumns);
    const float controlLines = static_cast<float>(p.opacityLines + 1);
    // Everything but the list, from the band's bottom up.
    const float rest = p.gap + controlLines * (p.control + p.gap) + buttonRows * p.buttonH +
                       (buttonRows - 1) * p.gap + p.gap + p.gap + p.header;
    const float pitch = p.rowH + p.rowGap;
    if (tablet) {
        // The whole band's height, as many rows as it holds.
        p.size = {std::max(360.0f, AtLeastDp(0, 320)), units::kCanvasSide};
        p.visibleRows = std::clamp(static_cast<int>((units::kCanvasSide - rest) / pitch), 1,
                                   LayersMenu::kSlots);
    } else {
        // Three rows where the sheet then leaves a quarter of the canvas in view, else two.
        p.visibleRows =
            std::clamp(static_cast<int>((units::kCanvasSide * 0.75f - rest) / pitch), 2, 3);
        p.size = {units::kReferenceWidth, rest + pitch * static_cast<float>(p.visibleRows)};
    }
    p.left = units::kReferenceWidth - p.size.x;
    return p;
}

// A widget placed by its bottom-left corner in its parent's frame.
template <typename T>
T* Corner(T* w, Float2 corner, Float2 size) {
    w->SetAnchor({0, 0}, {0, 0});
    w->anchoredPosition = corner;
    w->sizeDelta = size;
    return w;
}

// The panel and its title bar with the close control; gives the area under the title bar.
Widget* BuildPanel(Widget& root, const LayersPlan& p, LayersMenu*& menu) {
    auto* panel = kit::Panel(root, "menu.layers", theme::kPanel, false);
    Corner(panel, {p.left, units::kCanvasBottom}, p.size);
    panel->raycastTarget = true;
    panel->SetActive(false);
    menu = panel->AddComponent<LayersMenu>();

    auto* header = kit::Panel(*panel, "menu.layers.header", theme::kPanelRaised, false);
    header->SetAnchor({0, 1}, {0, 1});
    header->sizeDelta = {p.size.x, p.header};
    auto* title = kit::Text(*header, "menu.layers.title", "Layers", p.titleFont, theme::kText,
                            TextAlign::Left);
    title->bold = true;
    title->StretchToParent(24, 0, p.close.x + 24, 0);
    auto* close = kit::IconButton(*header, "layers.close", Icon::Close,
                                  std::min(30.0f, p.close.y * 0.6f), [menu] { menu->Close(); });
    close->SetAnchor({1, 0.5f});
    close->anchoredPosition = {-6, 0};
    close->sizeDelta = p.close;

    auto* content = panel->Add<Widget>("menu.layers.content");
    content->StretchToParent(0, 0, 0, p.header);
    return content;
}

// An icon button whose icon shows either of two states.
Button* ToggleButton(Widget& parent, const std::string& name, Icon on, Icon off, float icon,
                     Widget*& onPicture, Widget*& offPicture) {
    auto* b = kit::IconButton(parent, name, on, icon, nullptr);
    onPicture = b->children().front().get();
    offPicture = kit::IconPicture(*b, off, icon);
    return b;
}

// The row of slot `slot`: the picture and the name (the part a tap selects), the eye and the
// lock. Anchored at the list's top, so that a row placed at (0, −y) sits y units down.
void BuildRow(Widget& content, LayersMenu& menu, const LayersPlan& p, float width, int slot) {
    LayersMenu::Row& row = menu.rows[static_cast<size_t>(slot)];
    const std::string n = std::to_string(slot);
    auto* item = content.Add<Widget>();
    item->SetAnchor({0, 1}, {0, 1});
    item->sizeDelta = {width, p.rowH};
    item->SetActive(false);
    row.item = item;

    const float toggleW = std::max(p.rowH, 64.0f);
    const float toggleGap = p.rowGap + 2;
    const float buttonW = width - 2 * (toggleW + toggleGap);
    const float icon = p.rowH * 0.5f;
    LayersMenu* m = &menu;
    auto* button =
        kit::TextButton(*item, "layers.row." + n, "", p.font, [m, slot] { m->TapRow(slot); });
    Corner(button, {0, 0}, {buttonW, p.rowH});
    // The text button's own label is the name, right of the picture.
    auto* name = static_cast<Label*>(button->children().front().get());
    name->bold = false;
    name->align = TextAlign::Left;
    const float pad = std::max(6.0f, p.rowH * 0.1f);
    const float side = p.rowH - 2 * pad;
    name->StretchToParent(side + 2 * pad + 4, 0, pad, 0);
    row.name = name;
    row.button = button;

    auto* marker = kit::Panel(*button, "layers.row." + n + ".marker", theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner;
    marker->StretchToParent();
    marker->SetActive(false);
    row.marker = marker;

    auto* frame = kit::Panel(*button, "", theme::kSwatchBorder, false);
    Corner(frame, {pad, pad}, {side, side});
    auto* checker = kit::Checker(*frame, side / 8);
    checker->SetAnchor({0.5f, 0.5f});
    checker->sizeDelta = {side, side};
    row.backdrop = checker;
    auto* picture = frame->Add<TextureView>("layers.row." + n + ".picture");
    picture->SetAnchor({0.5f, 0.5f});
    picture->sizeDelta = {side, side};
    row.picture = picture;
    row.pictureSide = side;

    row.eye = ToggleButton(*item, "layers.visible." + n, Icon::Visible, Icon::Hidden, icon,
                           row.eyeOpen, row.eyeShut);
    Corner(row.eye, {buttonW + toggleGap, 0}, {toggleW, p.rowH});
    row.eye->onClick = [m, slot] { m->ToggleVisible(slot); };
    row.lock = ToggleButton(*item, "layers.lock." + n, Icon::Locked, Icon::Unlocked, icon,
                            row.lockClosed, row.lockOpen);
    Corner(row.lock, {width - toggleW, 0}, {toggleW, p.rowH});
    row.lock->onClick = [m, slot] { m->ToggleLocked(slot); };
}

// The list, top layer first, `visibleRows` rows high; it scrolls when there are more.
void BuildList(Widget& c, LayersMenu& menu, const LayersPlan& p, float bottom) {
    const float pitch = p.rowH + p.rowGap;
    const float width = p.size.x - 2 * p.side;
    auto* list = Corner(c.Add<ScrollView>("layers.list"), {p.side, bottom},
                        {width, pitch * static_cast<float>(p.visibleRows)});
    list->color = kTransparent;
    auto* content = list->Add<Widget>("layers.list.content");
    content->SetAnchor({0, 1}, {0, 1});
    content->sizeDelta = {width, pitch};
    list->content = content;
    menu.list = list;
    menu.listContent = content;
    menu.rowPitch = pitch;
    for (int slot = 0; slot < LayersMenu::kSlots; ++slot)
        BuildRow(*content, menu, p, width, slot);
}

// A button with its icon over a short caption.
Button* CaptionButton(Widget& parent, const std::string& name, Icon icon,
                      const std::string& caption, Float2 corner, Float2 size, float font,
                      std::function<void()> onClick) {
    auto* b =
        kit::IconButton(parent, name, icon, std::min(36.0f, size.y * 0.42f), std::move(onClick));
    Corner(b, corner, size);
    b->children().front()->anchoredPosition = {0, font * 0.6f};
    auto* l = kit::Text(*b, "", caption, font, theme::kText);
    l->SetAnchor({0.5f, 0});
    l->anchoredPosition = {0, size.y * 0.08f};
    l->sizeDelta = {size.x, font * 1.3f};
    return b;
}

// New, copy, delete, up, down and merge, in one row of six or two of three; gives their top.
float BuildButtons(Widget& c, LayersMenu& menu, PixelEditor& editor, const LayersPlan& p,
                   float bottom) {
    PixelEditor* e = &editor;
    struct LayerButton {
        const char* name;
        Icon icon;
        const char* caption;
        std::function<void()> click;
        Button** out;
    };
    const LayerButton buttons[] = {
        {"layers.add", Icon::Plus, "New", [e] { e->AddLayer(); }, &menu.addButton},
        {"layers.copy", Icon::Duplicate, "Copy", [e] { e->CopyLayer(); }, &menu.copyButton},
        {"layers.delete", Icon::Delete, "Delete", [e] { e->DeleteLayer(); }, &menu.deleteButton},
        {"layers.up", Icon::Up, "Up", [e] { e->MoveLayer(1); }, &menu.upButton},
        {"layers.down", Icon::Down, "Down", [e] { e->MoveLayer(-1); }, &menu.downButton},
        {"layers.merge", Icon::MergeDown, "Merge", [e] { e->MergeLayerDown(); }, &menu.mergeButton},
    };
    const int cols = p.buttonColumns;
    const int rows = 6 / cols;
    const float w =
        (p.size.x - 2 * p.side - static_cast<float>(cols - 1) * p.gap) / static_cast<float>(cols);
    for (int i = 0; i < 6; ++i) {
        const LayerButton& s = buttons[i];
        // The first row on top.
        const int r = rows - 1 - i / cols, col = i % cols;
        const Float2 corner{p.side + static_cast<float>(col) * (w + p.gap),
                            bottom + static_cast<float>(r) * (p.buttonH + p.gap)};
        *s.out = CaptionButton(c, s.name, s.icon, s.caption, corner, {w, p.buttonH}, p.buttonFont,
                               s.click);
    }
    return bottom + static_cast<float>(rows) * p.buttonH + static_cast<float>(rows - 1) * p.gap;
}

// A caption at the left of a row of controls; gives its width.
float RowCaption(Widget& c, const std::string& name, const std::string& text, const LayersPlan& p,
                 float y) {
    const float width = p.captionFont * 4.6f;
    auto* l = kit::Text(c, name, text, p.captionFont, theme::kTextDim, TextAlign::Left);
    Corner(l, {p.side, y}, {width, p.control});
    return width;
}

// The current layer's name, 24 characters at most.
void BuildName(Widget& c, LayersMenu& menu, const LayersPlan& p, float y) {
    const float caption = RowCaption(c, "layers.name.caption", "Name", p, y);
    auto* field = kit::Field(c, "layers.name", "Layer name", p.font);
    const float left = p.side + caption + p.gap;
    Corner(field, {left, y}, {p.size.x - p.side - left, p.control});
    field->characterLimit = LayersMenu::kNameLimit;
    field->onSubmit = [m = &menu](const std::string& text) { m->SubmitName(text); };
    menu.nameField = field;
}

// The current layer's opacity: a slider, and the number in a field beside it or, on two lines,
// over it; gives the top.
float BuildOpacity(Widget& c, LayersMenu& menu, const LayersPlan& p, float y) {
    const bool twoLines = p.opacityLines == 2;
    const float numberY = twoLines ? y + p.control + p.gap : y;
    const float caption = RowCaption(c, "layers.opacity.caption", "Opacity", p, numberY);
    const float percentW = p.font * 1.2f;
    const float fieldW = std::max(p.control, p.font * 3.4f);
    const float right = p.size.x - p.side;
    auto* percent = kit::Text(c, "layers.opacity.unit", "%", p.font, theme::kTextDim);
    Corner(percent, {right - percentW, numberY}, {percentW, p.control});
    auto* field = kit::Field(c, "layers.opacity.value", "", p.font);
    Corner(field, {right - percentW - fieldW, numberY}, {fieldW, p.control});
    field->content = TextField::Content::Integer;
    field->characterLimit = 3;
    field->onSubmit = [m = &menu](const std::string& text) { m->SubmitOpacity(text); };
    menu.opacityField = field;

    // The track takes the press over the row's whole height; the handle runs along its groove.
    const float left = twoLines ? p.side : p.side + caption + p.gap;
    const float trackRight = twoLines ? right : right - percentW - fieldW - p.gap;
    const float handle = std::min(p.control * 0.6f, 40.0f);
    auto* track =
        Corner(c.Add<PictureView>("layers.opacity"), {left, y}, {trackRight - left, p.control});
    track->color = kTransparent;
    track->raycastTarget = true;
    auto* drag = track->AddComponent<DragTrack>();
    drag->inset = handle * 0.5f;
    drag->onDrag = [m = &menu](float fraction, bool done) { m->DragOpacity(fraction, done); };
    menu.opacityTrack = drag;
    menu.opacityLength = track->sizeDelta.x - handle;

    auto* groove = kit::Panel(*track, "", theme::kButton, true);
    groove->sliceUnits = 5;
    Corner(groove, {handle * 0.5f, p.control * 0.5f - 5}, {menu.opacityLength, 10});
    auto* fill = kit::Panel(*track, "", theme::kAccent, true);
    fill->sliceUnits = 5;
    Corner(fill, {handle * 0.5f, p.control * 0.5f - 5}, {0, 10});
    menu.opacityFill = fill;
    // The handle's x runs from 0 to opacityLength along the groove.
    auto* rail = Corner(track->Add<Widget>(), {handle * 0.5f, 0}, {menu.opacityLength, p.control});
    auto* knob = rail->Add<PictureView>("layers.opacity.handle");
    knob->SetAnchor({0, 0}, {0.5f, 0.5f});
    knob->anchoredPosition = {0, p.control * 0.5f};
    knob->sizeDelta = {handle, handle};
    knob->sprite = art::DiscSprite();
    menu.opacityHandle = knob;
    return numberY + p.control;
}

}  // namespace

LayersMenu* BuildLayersMenu(Widget& root, PixelEditor& editor) {
    const ScreenMeasure& m = MenuBuildMeasure();
    const auto* screen = dynamic_cast<const ScreenRoot*>(root.root());
    const bool tablet = screen && PixelEditor::UsesTabletLayout(screen->screenPixels(),
                                                                m.knowsDp() ? m.density : 0);
    const LayersPlan p = PlanLayers(tablet);
    LayersMenu* menu = nullptr;
    Widget& c = *BuildPanel(root, p, menu);
    float y = BuildOpacity(c, *menu, p, p.gap) + p.gap;
    BuildName(c, *menu, p, y);
    y += p.control + p.gap;
    y = BuildButtons(c, *menu, editor, p, y) + p.gap;
    BuildList(c, *menu, p, y);
    return menu;
}

}  // namespace bw
