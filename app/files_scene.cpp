#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "storage/file_menu.h"

namespace bw {

FileMenu* BuildFileMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.files", "Import pictures", "files.close");
    auto* menu = f.panel->AddComponent<FileMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
