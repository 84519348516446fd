#include "app/menu_scenes.h"

namespace bw {

MenuScenes BuildMenus(Widget& root, PixelEditor& editor, const SceneConfig&) {
    MenuScenes m;
    m.color = BuildColorMenu(root, editor);
    m.toolSettings = BuildToolSettingMenu(root, editor);
    m.newImage = BuildNewImageMenu(root, editor);
    m.animation = BuildAnimationMenu(root, editor);
    m.save = BuildSaveMenu(root, editor);
    m.files = BuildFileMenu(root, editor);
    return m;
}

}  // namespace bw
