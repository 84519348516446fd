#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "ui/color_menu.h"

namespace bw {

ColorMenu* BuildColorMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.color", "Colour", "color.close");
    auto* menu = f.panel->AddComponent<ColorMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
