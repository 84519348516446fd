#include "app/scene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ads/ad_manager.h"
#include "app/history_buttons.h"
#include "app/menu_scenes.h"
#include "app/scene_parts.h"
#include "app/status_label.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/button_listener.h"
#include "ui/color_menu.h"
#include "ui/hold_button.h"
#include "ui/new_image_menu.h"
#include "ui/notice.h"
#include "ui/ratio_label.h"
#include "ui/tool_setting_menu.h"

namespace bw {

MenuFrame BuildMenuFrame(Widget& root, const std::string& name, const std::string& title,
                         const std::string& closeName) {
    MenuFrame f;
    auto* panel = kit::Panel(root, name, theme::kPanel, false);
    panel->SetAnchor({0, 0}, {0, 0});
    panel->anchoredPosition = {0, theme::kCanvasBottom};
    panel->sizeDelta = {units::kReferenceWidth, theme::kCanvasTop - theme::kCanvasBottom};
    panel->raycastTarget = true;
    panel->SetActive(false);
    f.panel = panel;

    auto* header = kit::Panel(*panel, name + ".header", theme::kPanelRaised, false);
    header->SetAnchor({0, 1}, {0, 1});
    header->sizeDelta = {units::kReferenceWidth, 50};
    auto* t = kit::Text(*header, name + ".title", title, 26, theme::kText, TextAlign::Left);
    t->bold = true;
    t->StretchToParent(24, 0, 90, 0);

    f.close = kit::IconButton(*header, closeName, Icon::Close, 30, nullptr);
    f.close->SetAnchor({1, 0.5f});
    f.close->anchoredPosition = {-6, 0};
    f.close->sizeDelta = {72, 44};

    auto* content = panel->Add<Widget>(name + ".content");
    content->StretchToParent(0, 0, 0, 50);
    f.content = content;
    return f;
}

namespace {

// A line over the top of the canvas for what the editor must say once (a damaged work file).
Notice* BuildNotice(Widget& root, Widget& system) {
    auto* panel = kit::Panel(root, "notice", theme::kPanelRaised, true);
    kit::PlaceAt(*panel, {units::kCanvasHalf, units::kCanvasTop - 44}, {680, 64});
    panel->SetActive(false);
    auto* text = kit::Text(*panel, "notice.text", "", 24, theme::kText);
    text->StretchToParent(16, 0, 16, 0);
    auto* notice = system.AddComponent<Notice>();
    notice->panel = panel;
    notice->label = text;
    return notice;
}

}  // namespace

Scene BuildScene(Engine& engine, const SceneConfig& config) {
    ScreenRoot& root = engine.root();
    const Int2 screen = engine.screenPixels();
    const bool tablet = PixelEditor::UsesTabletLayout(screen);
    Scene scene;

    // The controller comes first so its step runs before the menus' in every frame.
    auto* system = root.Add<Widget>("system");
    system->sizeDelta = {0, 0};
    auto* editor = system->AddComponent<PixelEditor>();
    scene.editor = editor;
    editor->touchControls = config.touchControls;
    scene.tools = MakeTools(*system->Add<Widget>("tools"));
    editor->tools = scene.tools;
    editor->pasteToolIndex = kPasteTool;

    BuildCanvas(root, *editor);
    scene.notice = BuildNotice(root, *system);
    Widget* bar = BuildBottomBar(root, *editor, tablet);
    MenuScenes menus = BuildMenus(root, *editor, config);
    scene.colorMenu = menus.color;
    scene.toolSettingMenu = menus.toolSettings;
    scene.newImageMenu = menus.newImage;
    scene.animationMenu = menus.animation;
    scene.saveMenu = menus.save;
    scene.fileMenu = menus.files;
    editor->toolSettingMenu = menus.toolSettings;
    editor->animationMenu = menus.animation;
    AddMenuButtons(*bar, *editor, menus, tablet);

    // Both layouts are built; the editor keeps the one the screen's shape asks for. Only that
    // one holds the palette.
    const float tabletScale =
        PixelEditor::ScreenAspect(screen) < PixelEditor::kSmallTabletAspect ? 0.7f : 1.0f;
    BuiltControls phone = BuildPhoneControls(root, *editor, !tablet);
    BuiltControls tabletControls = BuildTabletControls(root, *editor, tablet, tabletScale);
    editor->phoneControls = phone.layout;
    editor->tabletControls = tabletControls.layout;
    editor->controls = phone.layout;
    BuildTitleBar(root, tablet ? tabletControls.top : phone.top);

    auto* listener = system->AddComponent<ButtonListener>();
    listener->mRaycaster = &engine.events();
    listener->mEventSystem = &engine.events();
    scene.listener = listener;

    // Its own scene object: a second ad manager removes its object, and nothing else with it.
    auto* adsHolder = root.Add<Widget>("ads");
    adsHolder->sizeDelta = {0, 0};
    auto* ads = adsHolder->AddComponent<AdManager>();
    ads->enableAds = config.enableAds;
    ads->appKey = config.adAppKey;
    scene.adManager = ads;

    // Last, so that it starts after the editor and sees each frame's changes once they are made.
    if (config.keepWork) {
        auto* keep = system->AddComponent<Autosave>();
        keep->editor = editor;
        keep->notice = scene.notice;
        scene.autosave = keep;
    }
    return scene;
}

}  // namespace bw
