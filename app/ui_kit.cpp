/*
 * Builds themed widgets by adding them to a parent, setting their fields and returning the pointer
 * for the caller to adjust. The rounded backgrounds come from white textures drawn in code, whose
 * shape lies only in their alpha, so each widget supplies its own colour. Panels, buttons and
 * fields share one such sprite and slice it to fit their size. Both kinds of button take their
 * look from StyleButton, then get a child from IconPicture or Text.
 */
#include "app/ui_kit.h"

#include <cmath>

#include "app/theme.h"

namespace bw::kit {
namespace {

// Alpha of a rounded square of side n with corner radius r (and, for rings, width w).
TexturePtr RoundedTexture(int n, float r, float ringWidth) {
    auto t = MakeTexture(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance from the rounded rectangle's edge, sampled at 4 × 4 points per texel.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at the centres of a 4 × 4 grid: texel 0 is tested at 0.125,
                    // 0.375, 0.625 and 0.875.
                    float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
                    // Clamping finds the nearest point of the square inset by r, so only corners
                    // come out round. With n 32 and r 12, the sample (2.125, 16.125) is 9.875 from
                    // (12, 16.125) and inside; (2.125, 2.125) is about 13.97 from (12, 12) and
                    // outside.
                    float cx = std::fmin(std::fmax(px, r), n - r),
                          cy = std::fmin(std::fmax(py, r), n - r);
                    float d = std::hypot(px - cx, py - cy);
                    bool in = d <= r;
                    if (in && ringWidth > 0) {
                        // The hole keeps the outer corners' centres but a smaller radius, 12 - 4 =
                        // 8 for RingSprite, which leaves the band equally wide around the corners.
                        float inner = r - ringWidth;
                        float ix = std::fmin(std::fmax(px, r), n - r),
                              iy = std::fmin(std::fmax(py, r), n - r);
                        bool core = px > ringWidth && px < n - ringWidth && py > ringWidth &&
                                    py < n - ringWidth && std::hypot(px - ix, py - iy) <= inner;
                        in = !core;
                    }
                    inside += in;
                }
            // The share of the 16 samples inside becomes the alpha, which smooths the edge: 8
            // inside give 0.5.
            t->SetPixel(x, y, {1, 1, 1, inside / 16.0f});
        }
    t->Apply();
    return t;
}

}  // namespace

SpritePtr RoundedSprite() {
    // Drawn on the first call and then shared, so a change to this sprite would show in every
    // widget that uses it.
    static SpritePtr s = MakeSprite(RoundedTexture(32, 12, 0), 100);
    return s;
}

SpritePtr RingSprite() {
    static SpritePtr s = MakeSprite(RoundedTexture(32, 12, 4), 100);
    return s;
}

void PlaceAt(Widget& w, Float2 center, Float2 size) {
    w.SetAnchor({0, 0}, {0.5f, 0.5f});
    w.anchoredPosition = center;
    w.sizeDelta = size;
}

PictureView* Panel(Widget& parent, const std::string& name, Rgba color, bool rounded) {
    auto* p = parent.Add<PictureView>(name);
    p->color = color;
    if (rounded) {
        p->sprite = RoundedSprite();
        p->mode = PictureView::Mode::Sliced;
        // Must match the radius RoundedSprite draws with: 12 texels at each end leave the middle 8
        // of 32 to stretch.
        p->sliceTexels = 12;
        p->sliceUnits = theme::kCorner;
    }
    return p;
}

Widget* VerticalList(Widget& well, const std::string& prefix) {
    auto* scroll = well.Add<ScrollView>(prefix + ".list");
    scroll->color = {0, 0, 0, 0};
    scroll->StretchToParent(8, 8, 8, 8);
    scroll->vertical = true;
    scroll->horizontal = false;
    scroll->wheelStep = 100;
    auto* content = scroll->Add<Widget>(prefix + ".content");
    // Anchored across the whole top edge, so a zero sizeDelta means full width but no height until
    // the content is given one.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    scroll->content = content;
    return content;
}

Label* Text(Widget& parent, const std::string& name, const std::string& text, float fontSize,
            Rgba color, TextAlign align) {
    auto* l = parent.Add<Label>(name);
    l->text = text;
    l->fontSize = fontSize;
    l->color = color;
    l->align = align;
    return l;
}

static void StyleButton(Button& b) {
    b.color = theme::kButton;
    b.pressedColor = theme::kButtonPressed;
    b.sprite = RoundedSprite();
    b.mode = PictureView::Mode::Sliced;
    b.sliceTexels = 12;
    b.sliceUnits = theme::kCorner;
}

PictureView* IconPicture(Widget& parent, Icon icon, float size) {
    auto* p = parent.Add<PictureView>();
    p->sprite = MakeSprite(IconTexture(icon), 100);
    p->SetAnchor({0.5f, 0.5f});
    p->sizeDelta = {size, size};
    return p;
}

Button* IconButton(Widget& parent, const std::string& name, Icon icon, float iconSize,
                   std::function<void()> onClick) {
    auto* b = parent.Add<Button>(name);
    StyleButton(*b);
    b->onClick = std::move(onClick);
    IconPicture(*b, icon, iconSize);
    return b;
}

Button* TextButton(Widget& parent, const std::string& name, const std::string& caption,
                   float fontSize, std::function<void()> onClick) {
    auto* b = parent.Add<Button>(name);
    StyleButton(*b);
    b->onClick = std::move(onClick);
    auto* l = Text(*b, "", caption, fontSize, theme::kText);
    l->StretchToParent();
    l->bold = true;
    return b;
}

TextField* Field(Widget& parent, const std::string& name, const std::string& placeholder,
                 float fontSize) {
    auto* f = parent.Add<TextField>(name);
    f->color = theme::kField;
    f->sprite = RoundedSprite();
    f->mode = PictureView::Mode::Sliced;
    f->sliceTexels = 12;
    f->sliceUnits = 10;
    f->placeholder = placeholder;
    f->fontSize = fontSize;
    f->textColor = theme::kText;
    f->placeholderColor = theme::kTextDim;
    return f;
}

PictureView* Checker(Widget& parent, float cellUnits) {
    static TexturePtr tex = [] {
        auto t = MakeTexture(2, 2);
        // Equal colours lie on the diagonals, so the pattern carries on unbroken where tiles meet.
        t->SetPixel(0, 0, {0.36f, 0.37f, 0.4f, 1});
        t->SetPixel(1, 1, {0.36f, 0.37f, 0.4f, 1});
        t->SetPixel(0, 1, {0.24f, 0.25f, 0.28f, 1});
        t->SetPixel(1, 0, {0.24f, 0.25f, 0.28f, 1});
        t->Apply();
        return t;
    }();
    auto* p = parent.Add<PictureView>();
    // The texture is shared, but each call makes its own sprite from it.
    p->sprite = MakeSprite(tex, 2);
    p->mode = PictureView::Mode::Tiled;
    p->unitsPerReferenceUnit = cellUnits * 2;  // one 2-texel tile spans two cells
    return p;
}

}  // namespace bw::kit
