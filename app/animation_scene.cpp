#include "app/menu_scenes.h"
#include "editor/pixel_editor.h"
#include "ui/animation_menu.h"

namespace bw {

AnimationMenu* BuildAnimationMenu(Widget& root, PixelEditor&) {
    MenuFrame f = BuildMenuFrame(root, "menu.animation", "Animation", "anim.close");
    auto* menu = f.panel->AddComponent<AnimationMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    return menu;
}

}  // namespace bw
