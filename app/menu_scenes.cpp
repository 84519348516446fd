#include "app/menu_scenes.h"

#include <initializer_list>

#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/new_image_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {

MenuScenes BuildMenus(Widget& root, PixelEditor& editor, const SceneConfig&) {
    MenuScenes m;
    m.color = BuildColorMenu(root, editor);
    m.toolSettings = BuildToolSettingMenu(root, editor);
    m.newImage = BuildNewImageMenu(root, editor);
    m.animation = BuildAnimationMenu(root, editor);
    m.save = BuildSaveMenu(root, editor);
    m.files = BuildFileMenu(root, editor);
    for (Menu* menu : std::initializer_list<Menu*>{m.color, m.toolSettings, m.newImage, m.animation,
                                                   m.save, m.files})
        menu->editor = &editor;
    return m;
}

}  // namespace bw
