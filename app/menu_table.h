#pragma once

#include <array>
#include <string_view>

#include "app/icons.h"
#include "app/menu_scenes.h"
#include "storage/file_menu.h"
#include "storage/projects_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/canvas_menu.h"
#include "ui/color_menu.h"
#include "ui/layers_menu.h"
#include "ui/new_image_menu.h"
#include "ui/options_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {

// Where a menu's button goes. The first menus have theirs wherever a layout puts the menu
// buttons (the bar, the phone's row or its sheet); the menus beyond them open from the sheet of
// the "more" button (`open.more`), or from the bar where it has room for them.
enum class MenuPlace { First, More };

// One menu of the editor: the name and icon of the button that opens it, its caption under the
// icon (the phone's row of menu buttons) and beside it (the phone's sheet of menus), how the
// scene builds the menu it opens, and where its button goes. The tool settings have no button of
// their own: a tool's hold opens them, shown by the settings icon on the tools.
struct MenuEntry {
    std::string_view button;
    Icon icon;
    std::string_view caption;
    std::string_view longCaption;
    Menu* (*build)(Widget& root, PixelEditor& editor, MenuScenes& built);
    MenuPlace place = MenuPlace::First;

    constexpr bool hasButton() const { return !button.empty(); }
};

constexpr bool InSet(const MenuEntry& entry, MenuSet set) {
    return entry.hasButton() &&
           (set == MenuSet::All || (set == MenuSet::More) == (entry.place == MenuPlace::More));
}

// Builds a menu with its builder and keeps it in the scene's field for it.
template <auto Build, auto Field>
Menu* BuildInto(Widget& root, PixelEditor& editor, MenuScenes& built) {
    return built.*Field = Build(root, editor);
}

// Every menu, in the order the scene builds them (and draws them). The menu buttons follow the
// rows with a button, in this order, wherever a layout puts them: in the bar, in the phone's row
// or in its sheet. A new menu needs a line here, its own files and its builder (menu_scenes.h).
inline constexpr std::array kMenuTable{
    MenuEntry{"open.color", Icon::ColorMenu, "Colour", "Colour picker",
              &BuildInto<&BuildColorMenu, &MenuScenes::color>},
    MenuEntry{"", Icon::Settings, "", "",
              &BuildInto<&BuildToolSettingMenu, &MenuScenes::toolSettings>},
    MenuEntry{"open.new", Icon::NewImage, "New", "New image",
              &BuildInto<&BuildNewImageMenu, &MenuScenes::newImage>},
    MenuEntry{"open.animation", Icon::Animation, "Frames", "Animation",
              &BuildInto<&BuildAnimationMenu, &MenuScenes::animation>},
    MenuEntry{"open.save", Icon::Save, "Export", "Export PNG",
              &BuildInto<&BuildSaveMenu, &MenuScenes::save>},
    MenuEntry{"open.files", Icon::Files, "Import", "Import pictures",
              &BuildInto<&BuildFileMenu, &MenuScenes::files>},
    // Opened by a long press of their switches.
    MenuEntry{"", Icon::Onion, "", "", &BuildInto<&BuildOnionMenu, &MenuScenes::onion>},
    MenuEntry{"", Icon::Precision, "", "", &BuildInto<&BuildPrecisionMenu, &MenuScenes::precision>},
    MenuEntry{"open.layers", Icon::Layers, "Layers", "Layers",
              &BuildInto<&BuildLayersMenu, &MenuScenes::layers>, MenuPlace::More},
    MenuEntry{"open.canvas", Icon::Canvas, "Canvas", "Canvas size",
              &BuildInto<&BuildCanvasMenu, &MenuScenes::canvas>, MenuPlace::More},
    MenuEntry{"open.projects", Icon::Projects, "Projects", "Projects",
              &BuildInto<&BuildProjectsMenu, &MenuScenes::projects>, MenuPlace::More},
};

constexpr int MenuButtonCount(MenuSet set) {
    int n = 0;
    for (const MenuEntry& entry : kMenuTable)
        n += InSet(entry, set) ? 1 : 0;
    return n;
}
// The first menu buttons, which every layout places as it always has.
inline constexpr int kMenuButtonCount = MenuButtonCount(MenuSet::First);
// The menus beyond them.
inline constexpr int kMoreMenuCount = MenuButtonCount(MenuSet::More);

}  // namespace bw
