#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "storage/save_menu.h"

namespace bw {

SaveMenu* BuildSaveMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.save", "Export", "save.close");
    auto* menu = f.panel->AddComponent<SaveMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
