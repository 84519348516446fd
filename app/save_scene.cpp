#include "app/menu_scenes.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "storage/save_menu.h"

namespace bw {
namespace {

// A text line that never draws past its box, however long the text grows.
Label* ClippedText(Widget& parent, const std::string& name, float top, float height, float fontSize,
                   Rgba color) {
    auto* box = parent.Add<Widget>(name + ".box");
    box->SetAnchor({0, 1}, {0, 1});
    box->anchoredPosition = {24, -top};
    box->sizeDelta = {672, height};
    box->clipChildren = true;
    auto* text = kit::Text(*box, name, "", fontSize, color, TextAlign::Left);
    text->StretchToParent();
    return text;
}

}  // namespace

SaveMenu* BuildSaveMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.save", "Export", "save.close");
    auto* menu = f.panel->AddComponent<SaveMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    Widget& c = *f.content;

    ClippedText(c, "save.caption", 28, 36, 24, theme::kTextDim)->text = "File name";

    auto* name = kit::Field(c, "save.name", "my_sprite", 32);
    name->SetAnchor({0, 1}, {0, 1});
    name->anchoredPosition = {24, -70};
    name->sizeDelta = {672, 84};
    name->content = TextField::Content::Standard;
    // With "_000.png" added, the longest name stays well inside a file name's 255 bytes.
    name->characterLimit = 48;
    name->onValueChanged = [menu](const std::string& text) { menu->OnChange(text); };
    menu->nameInput = name;

    menu->previewText = ClippedText(c, "save.preview", 164, 36, 22, theme::kTextDim);

    auto* exportButton =
        kit::IconButton(c, "save.export", Icon::Export, 40, [menu] { menu->SaveImages(); });
    exportButton->color = theme::kAccent;
    exportButton->SetAnchor({0, 1}, {0, 1});
    exportButton->anchoredPosition = {24, -222};
    exportButton->sizeDelta = {672, 92};
    // The icon moves left to make room for the caption.
    if (!exportButton->children().empty()) {
        Widget& icon = *exportButton->children().front();
        icon.SetAnchor({0.5f, 0.5f});
        icon.anchoredPosition = {-92, 0};
    }
    auto* caption = kit::Text(*exportButton, "save.export.caption", "Export PNG", 32, theme::kText);
    caption->bold = true;
    caption->StretchToParent(120, 0, 40, 0);
    menu->saveButtons.push_back(exportButton);

    menu->statusText = ClippedText(c, "save.status", 334, 40, 22, theme::kTextDim);
    menu->statusColor = theme::kTextDim;
    menu->failureColor = theme::kDanger;

    // What happens to the files, at the foot of the panel.
    auto* note = kit::Panel(c, "save.note", theme::kPanelRaised, true);
    note->SetAnchor({0, 0}, {0, 0});
    note->anchoredPosition = {24, 24};
    note->sizeDelta = {672, 150};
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
    line("save.note.0", "One PNG file per frame, in the Brackwen album.", 22, theme::kText);
    line("save.note.1", "Several frames are numbered: name_000, name_001 \u2026", 62,
         theme::kTextDim);
    line("save.note.2", "A file of the same name is replaced.", 102, theme::kTextDim);
    return menu;
}

}  // namespace bw
