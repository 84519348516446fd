/*
 * Carries what is open on the screen from one scene to another as plain values, names and a tool's
 * index, so the state holds no pointer into the scene it came from. TakeScreenState records one
 * open menu, the text of its active named fields, and the focused field with its caret.
 * RestoreScreenState replays them in order: menu, texts, focus, caret. Both find the menu through
 * the same mapping from the stored kind to the scene's own object.
 */
#include "app/screen_state.h"

#include <algorithm>
#include <utility>

#include "app/scene.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/event_system.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/new_image_menu.h"
#include "ui/options_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using OpenMenu = ScreenState::OpenMenu;

// Null for kNone and also for a menu the scene does not have, so callers need one test for both.
Menu* MenuOf(const Scene& scene, OpenMenu which) {
    switch (which) {
        case OpenMenu::kColor:
            return scene.colorMenu;
        case OpenMenu::kToolSettings:
            return scene.toolSettingMenu;
        case OpenMenu::kNewImage:
            return scene.newImageMenu;
        case OpenMenu::kAnimation:
            return scene.animationMenu;
        case OpenMenu::kSave:
            return scene.saveMenu;
        case OpenMenu::kFiles:
            return scene.fileMenu;
        case OpenMenu::kOnion:
            return scene.onionMenu;
        case OpenMenu::kPrecision:
            return scene.precisionMenu;
        case OpenMenu::kNone:
            break;
    }
    return nullptr;
}

}  // namespace

ScreenState TakeScreenState(const Scene& scene, Engine& engine) {
    ScreenState state;
    // The first open menu in this order is the one recorded; the loop stops there.
    for (OpenMenu which :
         {OpenMenu::kColor, OpenMenu::kToolSettings, OpenMenu::kNewImage, OpenMenu::kAnimation,
          OpenMenu::kSave, OpenMenu::kFiles, OpenMenu::kOnion, OpenMenu::kPrecision}) {
        Menu* menu = MenuOf(scene, which);
        if (!menu || !menu->isOpen()) continue;
        state.menu = which;
        if (which == OpenMenu::kToolSettings && scene.editor) {
            const std::vector<PixelTool*>& tools = scene.editor->tools;
            // The tool's position in the list is kept because its pointer means nothing in another
            // scene. -1 marks a tool not in the list.
            auto it = std::find(tools.begin(), tools.end(), scene.toolSettingMenu->currentTool);
            state.settingsTool = it == tools.end() ? -1 : static_cast<int>(it - tools.begin());
        }
        // Only the open menu's fields: the others are filled afresh when their menu opens.
        menu->widget()->ForEach([&](Widget& w) {
            auto* field = dynamic_cast<TextField*>(&w);
            // A field without a name could not be found again in the new scene, and one that is
            // not active is not on the screen.
            if (field && !field->name().empty() && field->activeInHierarchy())
                state.fields.push_back({field->name(), field->text()});
        });
        break;
    }
    // The focus is read from the engine, whichever widget has it, but restoring looks for that
    // name only inside the reopened menu.
    auto* focused = dynamic_cast<TextField*>(engine.events().focused());
    if (focused && engine.events().wantsTextInput()) {
        state.focused = focused->name();
        state.caret = focused->caret();
    }
    return state;
}

void RestoreScreenState(const ScreenState& state, Scene& scene, Engine& engine) {
    Menu* menu = MenuOf(scene, state.menu);
    if (!menu) return;
    if (state.menu == OpenMenu::kToolSettings) {
        if (!scene.editor || state.settingsTool < 0 ||
            state.settingsTool >= static_cast<int>(scene.editor->tools.size()))
            return;
        // The settings menu shows one tool at a time, so it is opened through the editor with the
        // tool's index. An index the new scene lacks opens nothing.
        scene.editor->OpenToolSettings(state.settingsTool);
    } else {
        menu->Open();
    }
    // The texts go in after the menu is open, since opening fills its fields and would replace
    // them.
    for (const ScreenState::Field& f : state.fields) {
        auto* field = dynamic_cast<TextField*>(menu->widget()->Find(f.name));
        if (field && field->text() != f.text) field->SetText(f.text);
    }
    if (state.focused.empty()) return;
    auto* field = dynamic_cast<TextField*>(menu->widget()->Find(state.focused));
    if (!field || !field->activeInHierarchy()) return;
    engine.events().SetFocus(field);
    // The caret is a byte offset into the text, so it is set once that text is back in the field.
    field->SetCaret(state.caret);
}

}  // namespace bw
