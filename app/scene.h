#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/types.h"

namespace bw {

class AdManager;
class AnimationMenu;
class Autosave;
class Button;
class ButtonListener;
class CanvasMenu;
class ColorMenu;
class FileMenu;
class LayersMenu;
class Menu;
class NewImageMenu;
class OptionsMenu;
class Notice;
class PixelEditor;
class PixelTool;
class ProjectsMenu;
class SaveMenu;
class Toast;
class ToolSettingMenu;
class Widget;
struct MenuScenes;

struct SceneConfig {
    bool touchControls = false;
    bool enableAds = true;
    std::string adAppKey = "7c0d2b9f4";
    // Keep the work in the data folder and bring it back at start.
    bool keepWork = true;
    // Device pixels per dp; 0 when unknown, and the layouts then follow the screen's shape.
    float density = 0;
};

// The components of a built scene, for the program and for tests.
struct Scene {
    PixelEditor* editor = nullptr;
    std::vector<PixelTool*> tools;
    ColorMenu* colorMenu = nullptr;
    ToolSettingMenu* toolSettingMenu = nullptr;
    NewImageMenu* newImageMenu = nullptr;
    AnimationMenu* animationMenu = nullptr;
    SaveMenu* saveMenu = nullptr;
    FileMenu* fileMenu = nullptr;
    OptionsMenu* onionMenu = nullptr;
    OptionsMenu* precisionMenu = nullptr;
    LayersMenu* layersMenu = nullptr;
    CanvasMenu* canvasMenu = nullptr;
    ProjectsMenu* projectsMenu = nullptr;
    ButtonListener* listener = nullptr;
    AdManager* adManager = nullptr;
    Notice* notice = nullptr;
    Toast* toast = nullptr;
    Autosave* autosave = nullptr;  // null unless the work is kept

    // Keeps the built menus, and gives the editor those it reaches.
    void Take(const MenuScenes& menus);
};

// Builds the editor's widget tree and components on the engine's root, ready for StartScene.
Scene BuildScene(Engine& engine, const SceneConfig& config);

// What each menu panel gives the menu builders: the panel and its content area under the title.
// Without a density the title bar takes the top 50 units of the canvas band and the content is
// the band below it; with one, the title bar (with a close control a finger can hit) sits just
// above the band and the content is the whole band.
struct MenuFrame {
    Widget* panel = nullptr;
    Widget* content = nullptr;
    Button* close = nullptr;
};
MenuFrame BuildMenuFrame(Widget& root, const std::string& name, const std::string& title,
                         const std::string& closeName);

struct ScreenMeasure;
// The screen the menus are being built for, while BuildScene builds them: menu builders size
// their controls in dp from it when it knows the density.
const ScreenMeasure& MenuBuildMeasure();

}  // namespace bw
