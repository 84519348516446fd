#include <algorithm>
#include <functional>
#include <string>

#include "app/export_table.h"
#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "storage/save_menu.h"

namespace bw {
namespace {

// Every control is at least this tall and wide (layout units): 44 dp on a screen 320 dp across
// (an hdpi 480 x 800 phone, the narrowest the editor is tried on), more on every wider one,
// whether or not the density is known.
constexpr float kFinger = 100;

// A text line that never draws past its box, however long the text grows.
Label* ClippedText(Widget& parent, const std::string& name, float left, float top, float width,
                   float height, float fontSize, Rgba color) {
    auto* box = parent.Add<Widget>(name + ".box");
    box->SetAnchor({0, 1}, {0, 1});
    box->anchoredPosition = {left, -top};
    box->sizeDelta = {width, height};
    box->clipChildren = true;
    auto* text = kit::Text(*box, name, "", fontSize, color, TextAlign::Left);
    text->StretchToParent();
    return text;
}

// An export button: an icon with its caption beside it.
Button* ExportButton(Widget& parent, const std::string& name, Icon icon, const std::string& caption,
                     float left, float top, float width, float height,
                     std::function<void()> onClick) {
    // The plain button colour, on which the icons' blue shows.
    auto* b = kit::IconButton(parent, name, icon, 40, std::move(onClick));
    b->SetAnchor({0, 1}, {0, 1});
    b->anchoredPosition = {left, -top};
    b->sizeDelta = {width, height};
    if (!b->children().empty()) {
        Widget& picture = *b->children().front();
        picture.SetAnchor({0, 0.5f});
        picture.anchoredPosition = {22, 0};
    }
    auto* text = kit::Text(*b, name + ".caption", caption, 30, theme::kText, TextAlign::Left);
    text->bold = true;
    text->StretchToParent(76, 0, 8, 0);
    return b;
}

// In the title bar, left of the close control: the work file itself, and the choices of the GIF
// (every frame or the current tag) and of the sheet's JSON (array or hash), each showing its
// choice on its caption.
void BuildHeaderButtons(Button& close, SaveMenu* menu) {
    Widget& header = *close.parent();
    const ScreenMeasure& m = MenuBuildMeasure();
    const float height = close.sizeDelta.y, gap = 8;
    float right = 6 + close.sizeDelta.x + gap;
    auto add = [&](const std::string& name, const std::string& caption, float width,
                   std::function<void()> click) {
        width = m.knowsDp() ? std::max(width, m.Dp(44)) : width;
        auto* b = kit::TextButton(header, name, caption, 20, std::move(click));
        b->SetAnchor({1, 0.5f});
        b->anchoredPosition = {-right, 0};
        b->sizeDelta = {width, height};
        right += width + gap;
        Label* text = nullptr;
        for (const auto& child : b->children())
            if (auto* l = dynamic_cast<Label*>(child.get())) text = l;
        return std::pair{b, text};
    };
    menu->sheetFormatText =
        add("save.sheet.format", "JSON: array", 140, [menu] { menu->ToggleSheetFormat(); }).second;
    menu->gifTagText =
        add("save.gif.tag", "GIF: all", 112, [menu] { menu->ToggleGifTagOnly(); }).second;
    menu->workButton = add("save.work", "Work file", 120, [menu] { menu->SaveWork(); }).first;
}

}  // namespace

SaveMenu* BuildSaveMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.save", "Export", "save.close");
    auto* menu = f.panel->AddComponent<SaveMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;

    // With a density known, controls take 48 dp where that is more.
    const ScreenMeasure& measure = MenuBuildMeasure();
    const float finger = measure.knowsDp() ? std::max(kFinger, measure.Dp(48)) : kFinger;
    // Rows from the top of the panel down.
    float top = 14;
    ClippedText(c, "save.caption", 24, top, 672, 34, 24, theme::kTextDim)->text = "File name";
    top += 38;

    auto* name = kit::Field(c, "save.name", "my_sprite", 32);
    name->SetAnchor({0, 1}, {0, 1});
    name->anchoredPosition = {24, -top};
    name->sizeDelta = {672, finger};
    name->content = TextField::Content::Standard;
    // With "_sheet.json" added, the longest name stays well inside a file name's 255 bytes.
    name->characterLimit = 48;
    name->onValueChanged = [menu](const std::string& text) { menu->OnChange(text); };
    menu->nameInput = name;
    top += finger + 6;

    menu->previewText = ClippedText(c, "save.preview", 24, top, 672, 36, 22, theme::kTextDim);
    top += 42;

    // The scale: a number field with the size it gives beside it.
    const float lineTop = top + (finger - 36) / 2;
    ClippedText(c, "save.scale.caption", 24, lineTop, 110, 36, 26, theme::kText)->text = "Scale";
    auto* scale = kit::Field(c, "save.scale", "1", 36);
    scale->SetAnchor({0, 1}, {0, 1});
    scale->anchoredPosition = {140, -top};
    scale->sizeDelta = {std::max(140.0f, finger), finger};
    scale->content = TextField::Content::Integer;
    // Two digits reach the largest scale; larger numbers and "-" are corrected while open.
    scale->characterLimit = 2;
    scale->SetTextWithoutNotify("1");
    scale->onValueChanged = [menu](const std::string& text) { menu->OnScaleChange(text); };
    menu->scaleInput = scale;
    menu->scaleText = ClippedText(c, "save.scale.size", 300, lineTop, 396, 36, 22, theme::kTextDim);
    top += finger + 12;

    // The kinds side by side, each a full finger tall.
    const float kinds = static_cast<float>(kExportKindCount);
    const float gap = 12, width = (672 - (kinds - 1) * gap) / kinds, height = finger + 4;
    for (int i = 0; i < kExportKindCount; ++i) {
        const ExportKind& kind = kExportTable[static_cast<size_t>(i)];
        menu->saveButtons.push_back(
            ExportButton(c, std::string(kind.button), kind.icon, std::string(kind.caption),
                         24 + static_cast<float>(i) * (width + gap), top, width, height,
                         [menu, job = kind.job] { menu->Export(job); }));
    }
    top += height + 12;

    BuildHeaderButtons(*f.close, menu);

    menu->statusText = ClippedText(c, "save.status", 24, top, 672, 40, 22, theme::kTextDim);
    menu->statusColor = theme::kTextDim;
    menu->failureColor = theme::kDanger;

    // What each kind writes, and where, at the foot of the panel.
    constexpr float kNoteLine = 36;
    auto* note = kit::Panel(c, "save.note", theme::kPanelRaised, true);
    note->SetAnchor({0, 0}, {0, 0});
    note->anchoredPosition = {24, 24};
    note->sizeDelta = {672, 16 + kNoteLine * (kinds + 1)};
    auto line = [&](const std::string& id, const std::string& text, float y, Rgba color) {
        auto* box = note->Add<Widget>(id + ".box");
        box->SetAnchor({0, 1}, {0, 1});
        box->anchoredPosition = {24, -y};
        box->sizeDelta = {624, 34};
        box->clipChildren = true;
        auto* l = kit::Text(*box, id, text, 22, color, TextAlign::Left);
        l->StretchToParent();
        return l;
    };
    for (int i = 0; i < kExportKindCount; ++i)
        line("save.note." + std::to_string(i),
             std::string(kExportTable[static_cast<size_t>(i)].note),
             14 + kNoteLine * static_cast<float>(i), theme::kText);
    line("save.note." + std::to_string(kExportKindCount),
         "In the Brackwen album; same names are replaced.", 14 + kNoteLine * kinds,
         theme::kTextDim);
    return menu;
}

}  // namespace bw
