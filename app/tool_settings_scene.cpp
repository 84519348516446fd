#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "ui/tool_setting_menu.h"

namespace bw {

ToolSettingMenu* BuildToolSettingMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.settings", "Tool settings", "settings.close");
    auto* menu = f.panel->AddComponent<ToolSettingMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
