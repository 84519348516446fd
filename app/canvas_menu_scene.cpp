/*
 * Builds the canvas menu's widgets and wires them to a CanvasMenu component on the frame's panel.
 * The layout runs from the top down: the anchor grid with the size fields beside it, the resize
 * row, the row of four operations and a line of rules. Each row takes its height from the one
 * above, so a larger cell or button moves everything under it. Clicks go straight to the
 * component, which is also handed the widgets it works with: anchors, inputs and scope label.
 */
#include <algorithm>
#include <string>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "ui/canvas_menu.h"

namespace bw {
namespace {

// Heights a finger can hit when the density is known; the sizes without one otherwise.
float Tap(float units, float dp) {
    // The density can raise a size but never lower it: if 44 dp measure 60 units, Tap(56, 44)
    // gives 60; if they measure 50, it stays 56.
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

// The centre is the field's own. The caption's centre lies 22 above the field's top edge, and at
// 36 high it leaves 4 units between them.
TextField* SideField(Widget& parent, const std::string& name, const std::string& caption,
                     Float2 center, Float2 size) {
    auto* label = kit::Text(parent, name + ".label", caption, 24, theme::kTextDim);
    kit::PlaceAt(*label, {center.x, center.y + size.y * 0.5f + 22}, {size.x, 36});
    auto* field = kit::Field(parent, name, "", 40);
    kit::PlaceAt(*field, center, size);
    field->content = TextField::Content::Integer;
    // Three digits are enough for 256 but also admit 999, so this limit alone does not keep a size
    // in range.
    field->characterLimit = 3;
    return field;
}

Button* Action(Widget& parent, const std::string& name, Icon icon, const std::string& caption,
               Float2 center, Float2 size, std::function<void()> click) {
    auto* b =
        kit::IconButton(parent, name, icon, std::min(34.0f, size.y * 0.45f), std::move(click));
    kit::PlaceAt(*b, center, size);
    // The icon over its caption.
    Widget& picture = *b->children().front();
    // Relies on the icon being the button's first child. It moves up by a share of the height,
    // 11.2 units on a button 80 high, to make room for the caption.
    picture.anchoredPosition = {0, size.y * 0.14f};
    auto* l = kit::Text(*b, "", caption, std::min(20.0f, size.y * 0.26f), theme::kText);
    l->SetAnchor({0.5f, 0});
    l->anchoredPosition = {0, size.y * 0.06f};
    l->sizeDelta = {size.x, size.y * 0.34f};
    return b;
}

}  // namespace

CanvasMenu* BuildCanvasMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.canvas", "Canvas", "canvas.close");
    // Created before any button is wired, because the click handlers capture this raw pointer; it
    // has to live as long as they can be called.
    auto* menu = f.panel->AddComponent<CanvasMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;
    // A content without a height yet would put every row below its bottom edge, hence the
    // fallback.
    const float top = c.size().y > 0 ? c.size().y : units::kCanvasSide - 50;
    const float gap = 16;

    // The nine anchors, in reading order from the top left, at the right.
    const float cell = Tap(56, 44), pitch = cell + 6;
    const float gridRight = units::kReferenceWidth - 24;
    const float gridTop = top - 64;
    auto* anchorCaption = kit::Text(c, "canvas.anchor.label", "Anchor", 24, theme::kTextDim);
    kit::PlaceAt(*anchorCaption, {gridRight - pitch * 1.5f, gridTop + 22}, {pitch * 3, 36});
    for (int k = 0; k < 9; ++k) {
        // Column k % 3 and row k / 3, y growing upwards. With a pitch of 62, k = 0 is centred 155
        // left of gridRight and 31 under gridTop, k = 8 31 left and 155 under.
        const Float2 at{gridRight - pitch * (2.5f - static_cast<float>(k % 3)),
                        gridTop - pitch * (0.5f + static_cast<float>(k / 3))};
        auto* b = kit::IconButton(c, "canvas.anchor." + std::to_string(k), Icon::Picture,
                                  cell * 0.5f, [menu, k] { menu->SetAnchor(k); });
        kit::PlaceAt(*b, at, {cell, cell});
        // The same k is the slot here and the argument of SetAnchor, so the two must keep one
        // order.
        menu->anchors[static_cast<size_t>(k)] = b;
    }
    const float gridBottom = gridTop - pitch * 3;

    // The new size, at the left beside them.
    const float fieldH = Tap(80, 48);
    const float left = gridRight - pitch * 3 - 12;
    // Two fields share what the grid leaves, after the margin of 24 and the 40 for the sign
    // between them: a left of 400 gives 168 each. Larger cells therefore narrow the fields.
    const float fieldW = std::min(200.0f, (left - 24 - 40) * 0.5f);
    const float rowY = (gridTop + gridBottom) * 0.5f - 10;
    menu->widthInput =
        SideField(c, "canvas.width", "Width", {24 + fieldW * 0.5f, rowY}, {fieldW, fieldH});
    menu->heightInput =
        SideField(c, "canvas.height", "Height", {24 + fieldW * 1.5f + 40, rowY}, {fieldW, fieldH});
    auto* times = kit::Text(c, "canvas.times", "\xC3\x97", 40, theme::kTextDim);  // ×
    kit::PlaceAt(*times, {24 + fieldW + 20, rowY}, {40, fieldH});

    // Resize beside the scope it acts on.
    const float buttonH = Tap(80, 48);
    const float resizeY = gridBottom - gap - buttonH * 0.5f;
    const float half = (units::kReferenceWidth - 48 - 12) * 0.5f;
    Action(c, "canvas.resize", Icon::Resize, "Resize", {24 + half * 0.5f, resizeY}, {half, buttonH},
           [menu] { menu->Resize(); });
    // Built without a caption; its label goes to the menu as scopeLabel, which needs the label to
    // be the button's first child.
    auto* scope = kit::TextButton(c, "canvas.scope", "", 24,
                                  [menu] { menu->SetWholeWork(!menu->wholeWork()); });
    kit::PlaceAt(*scope, {units::kReferenceWidth - 24 - half * 0.5f, resizeY}, {half, buttonH});
    menu->scopeLabel = static_cast<Label*>(scope->children().front().get());

    // The changes that keep the size or take it from the pixels.
    const float opsY = resizeY - buttonH - gap;
    // Four buttons and three gaps of 12 fill the width between the margins of 24, so another
    // operation means changing the 4, the 3 and the loop's bound.
    const float opW = (units::kReferenceWidth - 48 - 3 * 12) / 4;
    struct Op {
        const char* name;
        Icon icon;
        const char* caption;
        std::function<void()> click;
    };
    const Op ops[] = {{"canvas.crop", Icon::Crop, "Crop", [menu] { menu->Crop(); }},
                      {"canvas.flipx", Icon::FlipX, "Flip", [menu] { menu->Flip(true); }},
                      {"canvas.flipy", Icon::FlipY, "Flip", [menu] { menu->Flip(false); }},
                      {"canvas.rotate", Icon::Rotate, "Turn", [menu] { menu->Rotate(); }}};
    for (int i = 0; i < 4; ++i)
        Action(c, ops[i].name, ops[i].icon, ops[i].caption,
               {24 + opW * 0.5f + (opW + 12) * static_cast<float>(i), opsY}, {opW, buttonH},
               ops[i].click);
    auto* rules =
        kit::Text(c, "canvas.rules", "1 to 256 each. Crop keeps the selection, or what is drawn.",
                  20, theme::kTextDim);
    kit::PlaceAt(*rules, {360, opsY - buttonH * 0.5f - 24}, {680, 32});
    return menu;
}

}  // namespace bw
