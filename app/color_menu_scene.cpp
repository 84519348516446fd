#include <cmath>
#include <cstdio>
#include <string>

#include "app/marker_art.h"
#include "app/menu_scenes.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/pixel_texture.h"
#include "platform/widgets.h"
#include "ui/color_menu.h"

namespace bw {
namespace {

// Units per texture cell. 2 gives a smooth hue strip; 4 gives a 125 × 125 square, redrawn in
// every frame of a hue drag (bench/color_menu_bench.cpp measures both).
constexpr int32_t kHueInc = 2;
constexpr int32_t kSquareInc = 4;

// A rectangle by its bottom-left corner in the content's frame (reference units).
template <typename T>
T* Region(Widget& parent, const std::string& name, Float2 corner, Float2 size) {
    auto* w = parent.Add<T>(name);
    w->SetAnchor({0, 0}, {0, 0});
    w->anchoredPosition = corner;
    w->sizeDelta = size;
    return w;
}

// A marker whose anchored position is measured from its parent's bottom-left corner.
PictureView* Marker(Widget& region, const std::string& name, SpritePtr sprite, Float2 size,
                    bool sliced) {
    auto* m = region.Add<PictureView>(name);
    m->SetAnchor({0, 0}, {0.5f, 0.5f});
    m->sizeDelta = size;
    m->sprite = std::move(sprite);
    if (sliced) {
        m->mode = PictureView::Mode::Sliced;
        m->sliceTexels = 12;
        m->sliceUnits = 9;
    }
    return m;
}

// Keeps the captions under the square and sliders in step with the composed colour.
class ColorReadout : public Component {
public:
    void Update() override {
        if (!menu) return;
        const Rgba& c = menu->currentColor;
        char buf[96];
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", PixelTexture::ToByte(c.r),
                      PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b));
        Set(hex, buf);
        std::snprintf(buf, sizeof buf, "H %d\u00b0   S %d%%   V %d%%",
                      Percent(menu->currentH(), 360), Percent(menu->currentS(), 100),
                      Percent(menu->currentV(), 100));
        Set(hsv, buf);
        std::snprintf(buf, sizeof buf, "%d%%", Percent(c.a, 100));
        Set(opacity, buf);
    }

    ColorMenu* menu = nullptr;
    Label* hex = nullptr;
    Label* hsv = nullptr;
    Label* opacity = nullptr;

private:
    // For display only: the ends of a region reach a little past 1, which reads as full, and a
    // hue of 1 is red again.
    static int Percent(float v, int scale) {
        float clamped = std::fmin(std::fmax(v, 0.0f), 1.0f);
        int shown = static_cast<int>(std::lround(clamped * static_cast<float>(scale)));
        return scale == 360 ? shown % 360 : shown;
    }
    static void Set(Label* l, const char* text) {
        if (l && l->text != text) l->text = text;
    }
};

}  // namespace

ColorMenu* BuildColorMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.color", "Colour", "color.close");
    auto* menu = f.panel->AddComponent<ColorMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    menu->hInc = kHueInc;
    menu->svInc = kSquareInc;
    Widget& content = *f.content;  // its bottom-left corner is the band's, y' = 0

    constexpr float L = ColorMenu::kRegionLength;
    // Saturation–value square.
    auto* square = Region<TextureView>(content, "color.square",
                                       {ColorMenu::kRegionLeft, ColorMenu::kSquareBottom}, {L, L});
    menu->svPallete = square;
    menu->svDot = Marker(*square, "color.square.marker", art::MarkerRingSprite(), {40, 40}, false);

    // Hue slider.
    float hueWidth = ColorMenu::kHueRight - ColorMenu::kHueLeft;
    auto* hue = Region<TextureView>(content, "color.hue",
                                    {ColorMenu::kHueLeft, ColorMenu::kSquareBottom}, {hueWidth, L});
    menu->hSlider = hue;
    menu->hBar =
        Marker(*hue, "color.hue.marker", art::MarkerFrameSprite(), {hueWidth + 16, 24}, true);

    // Transparency slider, over a checkerboard so that alpha shows.
    Float2 transCorner{ColorMenu::kRegionLeft, ColorMenu::kTransBottom};
    Float2 transSize{L, ColorMenu::kTransTop - ColorMenu::kTransBottom};
    auto* checker = kit::Checker(content, 10);
    checker->SetAnchor({0, 0}, {0, 0});
    checker->anchoredPosition = transCorner;
    checker->sizeDelta = transSize;
    auto* trans = Region<TextureView>(content, "color.opacity", transCorner, transSize);
    menu->tSlider = trans;
    menu->tBar = Marker(*trans, "color.opacity.marker", art::MarkerFrameSprite(),
                        {24, transSize.y + 16}, true);

    // Captions between the sliders and the square.
    float captionY = (ColorMenu::kTransTop + ColorMenu::kSquareBottom) * 0.5f;
    auto* opacityName = kit::Text(content, "color.opacity.caption", "Opacity", 22, theme::kTextDim,
                                  TextAlign::Left);
    kit::PlaceAt(*opacityName, {ColorMenu::kRegionLeft + 150, captionY}, {300, 34});
    auto* opacityValue =
        kit::Text(content, "color.opacity.value", "", 22, theme::kText, TextAlign::Right);
    kit::PlaceAt(*opacityValue, {ColorMenu::kRegionLeft + L - 100, captionY}, {200, 34});

    // Under the transparency slider: the colour as hex and as HSV.
    auto* hex = kit::Text(content, "color.hex", "", 22, theme::kText, TextAlign::Left);
    hex->bold = true;
    kit::PlaceAt(*hex, {ColorMenu::kRegionLeft + 100, 25}, {200, 34});
    auto* hsv = kit::Text(content, "color.hsv", "", 22, theme::kTextDim, TextAlign::Right);
    kit::PlaceAt(*hsv, {ColorMenu::kRegionLeft + L - 170, 25}, {340, 34});

    // The add button: the composed colour over a checkerboard, and "Add" under it.
    Float2 addCenter{(ColorMenu::kHueLeft + ColorMenu::kHueRight) * 0.5f, 86};
    auto* add = kit::TextButton(content, "color.add", "Add", 24, [menu] { menu->AddColor(); });
    kit::PlaceAt(*add, addCenter, {124, 108});
    auto* caption = static_cast<Label*>(add->children().front().get());
    caption->align = TextAlign::Left;
    caption->SetAnchor({0, 0}, {0, 0.5f});
    caption->anchoredPosition = {46, 22};
    caption->sizeDelta = {70, 30};
    auto* swatchFrame = kit::Panel(*add, "color.add.frame", theme::kSwatchBorder, false);
    swatchFrame->SetAnchor({0, 0}, {0, 0});
    swatchFrame->anchoredPosition = {10, 42};
    swatchFrame->sizeDelta = {104, 56};
    auto* swatchChecker = kit::Checker(*swatchFrame, 8);
    swatchChecker->StretchToParent(2, 2, 2, 2);
    auto* swatch = swatchFrame->Add<PictureView>("color.add.swatch");
    swatch->StretchToParent(2, 2, 2, 2);
    menu->addButton = swatch;
    auto* plus = kit::IconPicture(*add, Icon::Plus, 22);
    plus->SetAnchor({0, 0}, {0.5f, 0.5f});
    plus->anchoredPosition = {30, 22};

    auto* readout = f.panel->AddComponent<ColorReadout>();
    readout->menu = menu;
    readout->hex = hex;
    readout->hsv = hsv;
    readout->opacity = opacityValue;
    return menu;
}

}  // namespace bw
