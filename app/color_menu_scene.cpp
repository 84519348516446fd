#include <cmath>
#include <cstdio>
#include <string>

#include <algorithm>
#include <vector>

#include "app/marker_art.h"
#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "model/palette_presets.h"
#include "platform/pixel_texture.h"
#include "platform/widgets.h"
#include "storage/palette_files.h"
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
        // The field shows the colour except while it is being typed into.
        if (hex && !hex->focused()) {
            std::string text = palette_file::HexColorText(c);
            if (hex->text() != text) hex->SetTextWithoutNotify(std::move(text));
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, "H %d\u00b0   S %d%%   V %d%%",
                      Percent(menu->currentH(), 360), Percent(menu->currentS(), 100),
                      Percent(menu->currentV(), 100));
        Set(hsv, buf);
        std::snprintf(buf, sizeof buf, "%d%%", Percent(c.a, 100));
        Set(opacity, buf);
    }

    ColorMenu* menu = nullptr;
    TextField* hex = nullptr;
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

// A height a finger can hit when the density is known; the size without one otherwise.
float TapSize(float units, float dp = 44) {
    const ScreenMeasure& m = MenuBuildMeasure();
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

// The width a line of bold text takes at a size: its letters are at most about 0.62 of it wide.
float TextWidth(const std::string& text, float font) {
    return static_cast<float>(text.size()) * 0.62f * font;
}

TextField* HexField(Widget& parent, ColorMenu* menu, float font) {
    auto* field = kit::Field(parent, "color.hex", "RRGGBB", font);
    field->characterLimit = 9;
    field->onSubmit = [menu](const std::string& text) { menu->TypeHex(text); };
    menu->hexField = field;
    return field;
}

// Along the title bar, right to left before its close button: the palettes panel's button, the
// delete and the replace buttons; with a density the hex field takes the title's place, the
// picker's own row under the opacity slider being too low for a finger. The title keeps what
// is left, its type smaller where it must.
void BuildHeaderControls(const MenuFrame& f, ColorMenu* menu) {
    Widget& header = *f.close->parent();
    const ScreenMeasure& m = MenuBuildMeasure();
    const bool dp = m.knowsDp();
    const float height = f.close->sizeDelta.y;
    const float gap = 6;
    const float closeRight = -f.close->anchoredPosition.x + f.close->sizeDelta.x + gap;
    const float deleteW = TapSize(std::max(64.0f, height));
    auto buttonW = [&](const char* caption, float font) {
        return std::max(TextWidth(caption, font) + 24, TapSize(height));
    };
    auto fieldW = [&](float font) { return TextWidth("#RRGGBBAA", font) + 28; };
    // The largest type at which everything fits the row, with the title's least room (its own
    // type shrinking) or the field beside the buttons.
    float font = dp ? std::min(m.Dp(14), height * 0.42f) : 22;
    for (; font > 12; font -= 0.5f) {
        const float used = closeRight + buttonW("Palettes", font) + deleteW +
                           buttonW("Replace", font) + 3 * gap + 24 + (dp ? fieldW(font) : 100);
        if (used <= units::kReferenceWidth) break;
    }
    float right = closeRight;
    auto place = [&](Button* b, float width) {
        b->SetAnchor({1, 0.5f});
        b->anchoredPosition = {-right, 0};
        b->sizeDelta = {width, height};
        right += width + gap;
    };
    auto textButton = [&](const std::string& name, const char* caption,
                          std::function<void()> click) {
        auto* b = kit::TextButton(header, name, caption, font, std::move(click));
        place(b, buttonW(caption, font));
    };
    textButton("palette.presets", "Palettes", [menu] { menu->TogglePalettes(); });
    auto* del = kit::IconButton(header, "color.delete", Icon::Delete,
                                std::min(30.0f, height * 0.6f), [menu] { menu->DeleteColor(); });
    place(del, deleteW);
    textButton("color.replace", "Replace", [menu] { menu->ReplaceColor(); });

    auto* title = dynamic_cast<Label*>(header.Find("menu.color.title"));
    const float left = dp ? 16 : 24;
    const float room = units::kReferenceWidth - right - left;
    if (dp) {
        if (title) title->SetActive(false);
        auto* field = HexField(header, menu, font * 1.1f);
        field->SetAnchor({0, 0.5f});
        field->anchoredPosition = {left, 0};
        field->sizeDelta = {room, height};
        return;
    }
    if (!title) return;
    title->StretchToParent(left, 0, right, 0);
    title->fontSize =
        std::min(title->fontSize, room / (0.62f * static_cast<float>(title->text.size())));
}

// The panel over the picker with the palettes to take, two to a row, each a button with its
// name and its colours; under them the export and a line that says what came of it.
void BuildPalettesPanel(Widget& content, ColorMenu* menu) {
    auto* panel = kit::Panel(content, "palette.panel", theme::kPanel, false);
    panel->StretchToParent();
    panel->raycastTarget = true;
    panel->SetActive(false);
    menu->palettesPanel = panel;

    const float width = units::kReferenceWidth;
    const float rowH = TapSize(84, 48), gap = 12, side = 24;
    const Float2 card{(width - 2 * side - gap) * 0.5f, rowH};
    const float nameFont = std::min(24.0f, rowH * 0.3f);
    struct Entry {
        std::string name;
        std::vector<Rgba> colors;
    };
    std::vector<Entry> entries;
    for (const PalettePreset& p : PalettePresets())
        entries.push_back(
            {std::string(p.name) + " \u00b7 " + std::to_string(p.colors.size()), p.Colors()});
    entries.push_back({"From the drawing", {}});
    for (size_t i = 0; i < entries.size(); ++i) {
        const float x = side + card.x * 0.5f + static_cast<float>(i % 2) * (card.x + gap);
        const float y = -(gap + card.y * 0.5f + static_cast<float>(i / 2) * (card.y + gap));
        auto* b = kit::TextButton(*panel, "palette.preset." + std::to_string(i), entries[i].name,
                                  nameFont, [menu, i] { menu->TakePreset(i); });
        b->SetAnchor({0, 1}, {0.5f, 0.5f});
        b->anchoredPosition = {x, y};
        b->sizeDelta = card;
        auto* name = static_cast<Label*>(b->children().front().get());
        name->align = TextAlign::Left;
        name->StretchToParent(16, card.y * 0.45f, 12, 4);
        // The colours in one strip under the name.
        auto* strip = b->Add<TextureView>();
        strip->SetAnchor({0, 0}, {0, 0});
        strip->anchoredPosition = {16, card.y * 0.14f};
        strip->sizeDelta = {card.x - 32, card.y * 0.3f};
        const std::vector<Rgba>& colors = entries[i].colors;
        if (colors.empty()) {
            auto* note = kit::Text(*b, "", "its colours in order of use", nameFont * 0.8f,
                                   theme::kTextDim, TextAlign::Left);
            note->StretchToParent(16, card.y * 0.1f, 12, card.y * 0.55f);
            continue;
        }
        auto tex = MakeTexture(static_cast<int32_t>(colors.size()), 1);
        for (size_t c = 0; c < colors.size(); ++c)
            tex->SetPixel(static_cast<int32_t>(c), 0, colors[c]);
        tex->Apply();
        strip->texture = tex;
    }

    // The export along the bottom, the line above it.
    const float exportH = TapSize(68);
    auto* exportButton = kit::IconButton(*panel, "palette.export", Icon::Export, 32,
                                         [menu] { menu->ExportPalette(); });
    exportButton->color = theme::kAccent;
    exportButton->SetAnchor({0, 0}, {0, 0});
    exportButton->anchoredPosition = {side, 14};
    exportButton->sizeDelta = {width - 2 * side, exportH};
    if (!exportButton->children().empty()) {
        Widget& icon = *exportButton->children().front();
        icon.SetAnchor({0, 0.5f}, {0, 0.5f});
        icon.anchoredPosition = {22, 0};
    }
    auto* caption =
        kit::Text(*exportButton, "palette.export.caption", "Export the palette (.gpl and .hex)",
                  std::min(26.0f, exportH * 0.38f), theme::kText, TextAlign::Left);
    caption->bold = true;
    caption->StretchToParent(76, 0, 10, 0);
    auto* status = kit::Text(*panel, "palette.status", "", 22, theme::kTextDim, TextAlign::Left);
    status->SetAnchor({0, 0}, {0, 0});
    status->anchoredPosition = {side, 14 + exportH + 8};
    status->sizeDelta = {width - 2 * side, 34};
    menu->paletteStatus = status;
    menu->statusColor = theme::kTextDim;
    menu->failureColor = theme::kDanger;
}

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

    // Under the transparency slider: the colour as hex, a field to type one into (in the title
    // bar with a density), and as HSV.
    TextField* hex = nullptr;
    if (!MenuBuildMeasure().knowsDp()) {
        hex = HexField(content, menu, 22);
        kit::PlaceAt(*hex, {ColorMenu::kRegionLeft + 100, 25}, {200, 34});
    }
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
    menu->addControl = add;
    auto* plus = kit::IconPicture(*add, Icon::Plus, 22);
    plus->SetAnchor({0, 0}, {0.5f, 0.5f});
    plus->anchoredPosition = {30, 22};

    BuildHeaderControls(f, menu);
    BuildPalettesPanel(content, menu);

    auto* readout = f.panel->AddComponent<ColorReadout>();
    readout->menu = menu;
    readout->hex = menu->hexField;
    readout->hsv = hsv;
    readout->opacity = opacityValue;
    return menu;
}

}  // namespace bw
