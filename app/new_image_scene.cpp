/*
 * Builds the form for a new frame's size: two number fields, a row of square presets and the
 * create button, at fixed places in the menu frame. The fields are handed to the menu component,
 * which the button callbacks reach through a captured pointer. Fields and buttons grow taller
 * where the screen's density calls for it, and the labels above them move up to make room.
 */
#include <algorithm>
#include <string>

#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "ui/new_image_menu.h"

namespace bw {
namespace {

constexpr Rgba kOnAccent{0.04f, 0.09f, 0.18f, 1};

// Heights a finger can hit when the density is known; the sizes without one otherwise.
float TapHeight(float units, float dp) {
    const ScreenMeasure& m = MenuBuildMeasure();
    // `units` is the floor: for 92, a Dp result of 120 gives 120, while one of 80 leaves 92.
    return m.knowsDp() ? std::max(units, m.Dp(dp)) : units;
}

TextField* SizeField(Widget& parent, const std::string& name, const std::string& caption,
                     float centerX) {
    const float height = TapHeight(92, 48);
    // The 24 below is half the label's height of 40 plus a gap of 4. A field 120 high puts the
    // label at 470 + 60 + 24 = 554; at 92 the sum equals the fixed 540, so the two cases meet.
    auto* label = kit::Text(parent, name + ".label", caption, 26, theme::kTextDim);
    // Without a density the label keeps its place; a taller field pushes it up.
    kit::PlaceAt(*label, {centerX, height > 92 ? 470 + height * 0.5f + 24 : 540}, {240, 40});
    auto* field = kit::Field(parent, name, std::to_string(NewImageMenu::kDefaultSide), 40);
    kit::PlaceAt(*field, {centerX, 470}, {240, height});
    field->content = TextField::Content::Integer;
    // Three digits reach the largest side; "-" and larger numbers are corrected while open.
    field->characterLimit = 3;
    return field;
}

}  // namespace

NewImageMenu* BuildNewImageMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.new", "New image", "new.close");
    auto* menu = f.panel->AddComponent<NewImageMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;

    auto* intro = kit::Text(c, "new.intro", "Size of the new frame, in pixels", 26, theme::kText);
    kit::PlaceAt(*intro, {360, 615}, {680, 44});

    menu->xInput = SizeField(c, "new.width", "Width", 200);
    menu->yInput = SizeField(c, "new.height", "Height", 520);
    auto* times = kit::Text(c, "new.times", "\xC3\x97", 44, theme::kTextDim);  // ×
    kit::PlaceAt(*times, {360, 470}, {60, 92});

    auto* rules =
        kit::Text(c, "new.rules", "1 to 256 each. An empty field takes the other's size, or 16.",
                  21, theme::kTextDim);
    kit::PlaceAt(*rules, {360, 385}, {680, 36});

    const float presetHeight = TapHeight(76, 48);
    auto* presetsLabel = kit::Text(c, "new.presets", "Presets", 24, theme::kTextDim);
    // The 18 is half the label's height, so a moved label rests on the buttons' top edge: for
    // buttons 100 high that edge is 255 + 50 = 305 and the label's centre 323.
    kit::PlaceAt(*presetsLabel, {360, presetHeight > 76 ? 255 + presetHeight * 0.5f + 18 : 318},
                 {300, 36});
    const int presets[] = {16, 32, 64, 128};
    for (int i = 0; i < 4; ++i) {
        int side = presets[i];
        std::string text = std::to_string(side);
        // The callback keeps its own copy of `text`, as a click comes after this loop's string is
        // gone. It fills both fields and leaves creating the frame to the create button.
        auto* b =
            kit::TextButton(c, "new.preset." + text, text + " \xC3\x97 " + text, 24, [menu, text] {
                menu->xInput->SetText(text);
                menu->yInput->SetText(text);
            });
        kit::PlaceAt(*b, {105 + 170 * static_cast<float>(i), 255}, {150, presetHeight});
    }

    auto* create =
        kit::TextButton(c, "new.create", "Create frame", 30, [menu] { menu->CreateNew(); });
    kit::PlaceAt(*create, {360, 110}, {440, TapHeight(100, 52)});
    create->color = theme::kAccent;
    // The caption is a child Label with its own colour, so colouring the button does not change
    // it. Children of other types are passed over.
    for (const auto& child : create->children())
        if (auto* l = dynamic_cast<Label*>(child.get())) l->color = kOnAccent;
    return menu;
}

}  // namespace bw
