#pragma once

#include <vector>

#include "app/scene.h"

namespace bw {

struct MenuScenes {
    ColorMenu* color = nullptr;
    ToolSettingMenu* toolSettings = nullptr;
    NewImageMenu* newImage = nullptr;
    AnimationMenu* animation = nullptr;
    SaveMenu* save = nullptr;
    FileMenu* files = nullptr;
};

// Builds the six menu panels (closed) over the canvas band.
MenuScenes BuildMenus(Widget& root, PixelEditor& editor, const SceneConfig& config);

// One builder per menu, each in its own file.
ColorMenu* BuildColorMenu(Widget& root, PixelEditor& editor);
ToolSettingMenu* BuildToolSettingMenu(Widget& root, PixelEditor& editor);
NewImageMenu* BuildNewImageMenu(Widget& root, PixelEditor& editor);
AnimationMenu* BuildAnimationMenu(Widget& root, PixelEditor& editor);
SaveMenu* BuildSaveMenu(Widget& root, PixelEditor& editor);
FileMenu* BuildFileMenu(Widget& root, PixelEditor& editor);

}  // namespace bw
