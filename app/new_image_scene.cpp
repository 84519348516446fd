#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "ui/new_image_menu.h"

namespace bw {

NewImageMenu* BuildNewImageMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.new", "New image", "new.close");
    auto* menu = f.panel->AddComponent<NewImageMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
