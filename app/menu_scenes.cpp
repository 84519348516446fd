/*
 * Builds each menu of the menu table and links the menu buttons to them. The built menus stay in
 * table order, one per row, so that the wiring can find a row's menu by its index.
 */
#include "app/menu_scenes.h"

#include "app/menu_table.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "ui/menu.h"

namespace bw {

MenuScenes BuildMenus(Widget& root, PixelEditor& editor, const SceneConfig&) {
    MenuScenes m;
    for (const MenuEntry& entry : kMenuTable)
        m.byRow.push_back(entry.build(root, editor, m));
    for (Menu* menu : m.byRow)
        menu->editor = &editor;
    return m;
}

void WireMenuButtons(const std::vector<Button*>& buttons, PixelEditor& editor,
                     const MenuScenes& menus, MenuSet set) {
    PixelEditor* e = &editor;
    size_t next = 0;
    for (size_t row = 0; row < kMenuTable.size() && row < menus.byRow.size(); ++row) {
        // A skipped row uses up no button: in the First set the second row has none, so the third
        // row takes buttons[1].
        if (!InSet(kMenuTable[row], set)) continue;
        if (next >= buttons.size()) return;
        Menu* menu = menus.byRow[row];
        buttons[next++]->onClick = [e, menu] { e->OpenMenu(menu); };
    }
}

}  // namespace bw
