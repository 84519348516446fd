#pragma once

#include <vector>

#include "app/scene.h"

namespace bw {

class Button;
class OptionsMenu;

// Which menu buttons a layout builds in one place: the first ones (app/menu_table.h), those
// beyond them, or all.
enum class MenuSet { First, More, All };

// The built menus: by the rows of the menu table (app/menu_table.h), and those the scene and its
// tests reach by kind.
struct MenuScenes {
    std::vector<Menu*> byRow;
    ColorMenu* color = nullptr;
    ToolSettingMenu* toolSettings = nullptr;
    NewImageMenu* newImage = nullptr;
    AnimationMenu* animation = nullptr;
    SaveMenu* save = nullptr;
    FileMenu* files = nullptr;
    OptionsMenu* onion = nullptr;
    OptionsMenu* precision = nullptr;
    LayersMenu* layers = nullptr;
    CanvasMenu* canvas = nullptr;
    ProjectsMenu* projects = nullptr;
};

// Builds the menu table's panels (closed) over the canvas band.
MenuScenes BuildMenus(Widget& root, PixelEditor& editor, const SceneConfig& config);

// Gives the menu buttons of `set`, one for each of its rows of the menu table and in its order,
// the opening of their menus.
void WireMenuButtons(const std::vector<Button*>& buttons, PixelEditor& editor,
                     const MenuScenes& menus, MenuSet set = MenuSet::First);

// One builder per menu, each in its own file.
ColorMenu* BuildColorMenu(Widget& root, PixelEditor& editor);
ToolSettingMenu* BuildToolSettingMenu(Widget& root, PixelEditor& editor);
NewImageMenu* BuildNewImageMenu(Widget& root, PixelEditor& editor);
AnimationMenu* BuildAnimationMenu(Widget& root, PixelEditor& editor);
SaveMenu* BuildSaveMenu(Widget& root, PixelEditor& editor);
FileMenu* BuildFileMenu(Widget& root, PixelEditor& editor);
// The options a long press of the onion skin's and of the precision cursor's switch opens.
OptionsMenu* BuildOnionMenu(Widget& root, PixelEditor& editor);
OptionsMenu* BuildPrecisionMenu(Widget& root, PixelEditor& editor);
LayersMenu* BuildLayersMenu(Widget& root, PixelEditor& editor);
CanvasMenu* BuildCanvasMenu(Widget& root, PixelEditor& editor);
ProjectsMenu* BuildProjectsMenu(Widget& root, PixelEditor& editor);

}  // namespace bw
