#include "app/scene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ads/ad_manager.h"
#include "app/controls.h"
#include "app/history_buttons.h"
#include "app/menu_scenes.h"
#include "app/scene_parts.h"
#include "app/screen_measure.h"
#include "app/status_label.h"
#include "app/symmetry_controls.h"
#include "app/theme.h"
#include "app/tool_table.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "storage/app_settings.h"
#include "storage/autosave.h"
#include "storage/file_menu.h"
#include "storage/projects_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/button_listener.h"
#include "ui/color_menu.h"
#include "ui/hold_button.h"
#include "ui/new_image_menu.h"
#include "ui/notice.h"
#include "ui/options_menu.h"
#include "ui/ratio_label.h"
#include "ui/toast.h"
#include "ui/tool_setting_menu.h"

namespace bw {

namespace {

// The screen the menus are built for, and the height of their title bars over the controls;
// set by BuildScene for the time it builds them.
struct MenuBuild {
    ScreenMeasure measure;
    float headerHeight = 0;
};
MenuBuild& CurrentMenuBuild() {
    static MenuBuild build;
    return build;
}

class MenuBuildScope {
public:
    MenuBuildScope(const ScreenMeasure& m, float headerHeight) : saved_(CurrentMenuBuild()) {
        CurrentMenuBuild() = {m, headerHeight};
    }
    ~MenuBuildScope() { CurrentMenuBuild() = saved_; }
    MenuBuildScope(const MenuBuildScope&) = delete;
    MenuBuildScope& operator=(const MenuBuildScope&) = delete;

private:
    MenuBuild saved_;
};

constexpr float kTapDp = 44;

// Measured in dp: the title bar sits on the band's top edge, with a close control a finger can
// hit, and the content has the whole band.
void BuildDpMenuHeader(MenuFrame& f, const std::string& name, const std::string& title,
                       const std::string& closeName, const ScreenMeasure& m) {
    // Over the lowest row of controls, and never lower than the close button needs.
    const float height = std::max({50.0f, m.Dp(kTapDp) + 4, CurrentMenuBuild().headerHeight});
    auto* header = kit::Panel(*f.panel, name + ".header", theme::kPanelRaised, false);
    header->SetAnchor({0, 1}, {0, 0});
    header->sizeDelta = {units::kReferenceWidth, height};
    // Covers what lies under it, the lower controls row, while the menu is open.
    header->raycastTarget = true;
    auto* t = kit::Text(*header, name + ".title", title, std::clamp(m.Dp(18), 20.0f, 40.0f),
                        theme::kText, TextAlign::Left);
    t->bold = true;
    const Float2 closeSize{std::max(72.0f, m.Dp(60)), std::max(44.0f, m.Dp(kTapDp))};
    t->StretchToParent(24, 0, closeSize.x + 24, 0);

    f.close = kit::IconButton(*header, closeName, Icon::Close, std::min(30.0f, closeSize.y * 0.6f),
                              nullptr);
    f.close->SetAnchor({1, 0.5f});
    f.close->anchoredPosition = {-6, 0};
    f.close->sizeDelta = closeSize;

    auto* content = f.panel->Add<Widget>(name + ".content");
    content->StretchToParent();
    f.content = content;
}

}  // namespace

const ScreenMeasure& MenuBuildMeasure() {
    return CurrentMenuBuild().measure;
}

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

    if (const ScreenMeasure& m = MenuBuildMeasure(); m.knowsDp()) {
        BuildDpMenuHeader(f, name, title, closeName, m);
        return f;
    }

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

// The line over the lower part of the canvas that says what an action did; a button, so that
// the tap that dismisses it is its own.
Toast* BuildToast(Widget& root, Widget& system, const ScreenMeasure& m) {
    const float height = m.knowsDp() ? std::max(64.0f, m.Dp(48)) : 64;
    auto* panel = root.Add<Button>("toast");
    panel->color = theme::kPanelRaised;
    panel->pressedColor = theme::kButtonPressed;
    panel->sprite = kit::RoundedSprite();
    panel->mode = PictureView::Mode::Sliced;
    panel->sliceTexels = 12;
    panel->sliceUnits = theme::kCorner;
    kit::PlaceAt(*panel, {units::kCanvasHalf, units::kCanvasBottom + 24 + height * 0.5f},
                 {680, height});
    panel->SetActive(false);
    const float font = m.knowsDp() ? std::clamp(m.Dp(15), 24.0f, 40.0f) : 24;
    auto* text = kit::Text(*panel, "toast.text", "", font, theme::kText);
    text->StretchToParent(16, 0, 16, 0);
    auto* toast = system.AddComponent<Toast>();
    toast->panel = panel;
    toast->label = text;
    return toast;
}

// Without a density: the layouts by the screen's shape, as the description gives them.
void BuildShapeLayouts(Widget& root, PixelEditor& editor, Scene& scene, const SceneConfig& config,
                       Int2 screen, bool tablet) {
    const float tabletScale =
        PixelEditor::ScreenAspect(screen) < PixelEditor::kSmallTabletAspect ? 0.7f : 1.0f;
    const std::optional<Spot> moreRoom = tablet ? TabletMoreRoom(root, tabletScale) : std::nullopt;
    const bool moreInBar = tablet && !moreRoom;
    Widget* bar = BuildBottomBar(root, editor, tablet, moreInBar);
    MenuScenes menus = BuildMenus(root, editor, config);
    scene.Take(menus);
    Button* more = AddMenuButtons(*bar, editor, menus, tablet, moreInBar);

    // Both layouts are built; the editor keeps the one the screen's shape asks for. Only that
    // one holds the palette.
    BuiltControls phone = BuildPhoneControls(root, editor, !tablet, !tablet);
    // The tablet's symmetry button goes in free room beside the further menus' one, where the
    // tablet built has it.
    const std::optional<Spot> symmetryRoom =
        tablet ? TabletSymmetryRoom(root, tabletScale) : std::nullopt;
    BuiltControls tabletControls =
        BuildTabletControls(root, editor, tablet, tabletScale, symmetryRoom);
    editor.phoneControls = phone.layout;
    editor.tabletControls = tabletControls.layout;
    editor.controls = phone.layout;
    BuildTitleBar(root, tablet ? tabletControls.top : phone.top, tablet && !symmetryRoom);
    if (moreRoom) more = BuildMoreButton(*moreRoom);
    if (!tablet) more = phone.more;
    if (more) AddMoreSheet(root, editor, menus, *more);
    BuildTitleRowPageButton(root, editor, tablet ? tabletControls.top : phone.top);
}

// With a density: the layout the screen's width in dp asks for, every control measured in dp.
// The menus are built after the controls, so that their title bars, which sit on the band's top
// edge, lie over the lower controls.
void BuildDpLayouts(Widget& root, PixelEditor& editor, Scene& scene, const SceneConfig& config,
                    const ScreenMeasure& measure, bool tablet) {
    DpBar bar = BuildDpBottomBar(root, editor, measure, tablet);
    DpControls controls = tablet ? BuildDpTabletControls(root, editor, measure)
                                 : BuildDpPhoneControls(root, editor, measure, bar);
    editor.controls = controls.layout;
    (tablet ? editor.tabletControls : editor.phoneControls) = controls.layout;

    auto* menuLayer = root.Add<Widget>();
    menuLayer->StretchToParent();
    MenuBuildScope scope(measure, controls.menuHeaderTop - units::kCanvasTop);
    MenuScenes menus = BuildMenus(*menuLayer, editor, config);
    scene.Take(menus);
    WireDpMenuButtons(*menuLayer, editor, menus, bar, controls);
}

}  // namespace

void Scene::Take(const MenuScenes& menus) {
    colorMenu = menus.color;
    toolSettingMenu = menus.toolSettings;
    newImageMenu = menus.newImage;
    animationMenu = menus.animation;
    saveMenu = menus.save;
    fileMenu = menus.files;
    onionMenu = menus.onion;
    precisionMenu = menus.precision;
    editor->onionMenu = menus.onion;
    editor->precisionMenu = menus.precision;
    layersMenu = menus.layers;
    canvasMenu = menus.canvas;
    projectsMenu = menus.projects;
    // A palette is exported under the name the save menu has.
    if (menus.color && menus.save)
        menus.color->exportName = [save = menus.save] { return save->saveName; };
    editor->toolSettingMenu = menus.toolSettings;
    editor->animationMenu = menus.animation;
}

Scene BuildScene(Engine& engine, const SceneConfig& config) {
    ScreenRoot& root = engine.root();
    const Int2 screen = engine.screenPixels();
    const ScreenMeasure measure{screen, config.density};
    const bool tablet = PixelEditor::UsesTabletLayout(screen, config.density);
    Scene scene;

    // The controller comes first so its step runs before the menus' in every frame.
    auto* system = root.Add<Widget>("system");
    system->sizeDelta = {0, 0};
    auto* editor = system->AddComponent<PixelEditor>();
    scene.editor = editor;
    editor->touchControls = config.touchControls;
    editor->density = measure.knowsDp() ? config.density : 0;
    scene.tools = MakeTools(*system->Add<Widget>("tools"));
    editor->tools = scene.tools;
    editor->pasteToolIndex = kPasteTool;

    BuildCanvas(root, *editor);
    // A finger's width with a density; without one, the size of a tool on the phone.
    BuildSymmetryOverlay(root, *editor,
                         measure.knowsDp() ? std::max(56.0f, measure.Dp(kTapDp) + 4) : 48.0f);
    const CanvasControls canvasControls = BuildCanvasControls(root, *editor, measure);
    BuildPrecisionCursor(root, *editor, measure);
    scene.notice = BuildNotice(root, *system);
    scene.notice->editor = editor;
    scene.toast = BuildToast(root, *system, measure);
    scene.toast->editor = editor;
    if (measure.knowsDp())
        BuildDpLayouts(root, *editor, scene, config, measure, tablet);
    else
        BuildShapeLayouts(root, *editor, scene, config, screen, tablet);
    AddCanvasTools(*editor, canvasControls);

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

    // Over everything, the banner too: the colour a swatch's drag carries.
    BuildSwatchDrag(root, *system, *editor, engine.events());

    // Last, so that it starts after the editor and sees each frame's changes once they are made.
    if (config.keepWork) {
        auto* keep = system->AddComponent<Autosave>();
        keep->editor = editor;
        keep->notice = scene.notice;
        scene.autosave = keep;
        // The app's own settings live beside the work.
        system->AddComponent<AppSettingsKeeper>()->editor = editor;
        if (scene.projectsMenu) scene.projectsMenu->autosave = keep;
        if (scene.fileMenu) scene.fileMenu->autosave = keep;
    }
    return scene;
}

}  // namespace bw
