#include "app/scene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ads/ad_manager.h"
#include "app/history_buttons.h"
#include "app/menu_scenes.h"
#include "app/status_label.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "storage/file_menu.h"
#include "storage/save_menu.h"
#include "tools/box_tool.h"
#include "tools/bucket_tool.h"
#include "tools/circle_tool.h"
#include "tools/copy_tool.h"
#include "tools/dropper_tool.h"
#include "tools/eraser_tool.h"
#include "tools/line_tool.h"
#include "tools/outline_tool.h"
#include "tools/paste_tool.h"
#include "tools/pencil_tool.h"
#include "tools/shadow_tool.h"
#include "ui/animation_menu.h"
#include "ui/button_listener.h"
#include "ui/color_menu.h"
#include "ui/hold_button.h"
#include "ui/new_image_menu.h"
#include "ui/notice.h"
#include "ui/ratio_label.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

constexpr int kToolCount = 11;
const Icon kToolIcons[kToolCount] = {Icon::Pencil, Icon::Eraser, Icon::Dropper, Icon::Line,
                                     Icon::Box,    Icon::Circle, Icon::Bucket,  Icon::Outline,
                                     Icon::Shadow, Icon::Copy,   Icon::Paste};

bool HasSettings(int tool) {
    return tool == 0 || tool == 1 || tool == 3;
}

std::vector<PixelTool*> MakeTools(Widget& holder) {
    ToolSetting size{"Size", SettingType::Slider, 0, 7, 0, 1, {}};
    std::vector<PixelTool*> tools;
    auto add = [&](PixelTool* t, const char* name, bool withSize) {
        t->toolName = name;
        if (withSize) t->settings = {size};
        tools.push_back(t);
    };
    add(holder.AddComponent<PencilTool>(), "Pencil", true);
    add(holder.AddComponent<EraserTool>(), "Eraser", true);
    add(holder.AddComponent<DropperTool>(), "Dropper", false);
    add(holder.AddComponent<LineTool>(), "Line", true);
    add(holder.AddComponent<BoxTool>(), "Box", false);
    add(holder.AddComponent<CircleTool>(), "Circle", false);
    add(holder.AddComponent<BucketTool>(), "Bucket", false);
    add(holder.AddComponent<OutlineTool>(), "Outline", false);
    add(holder.AddComponent<ShadowTool>(), "Shadow", false);
    add(holder.AddComponent<CopyTool>(), "Copy", false);
    add(holder.AddComponent<PasteTool>(), "Paste", false);
    return tools;
}

// The picture of one canvas layer: centred on the canvas, sized by the display.
template <typename T>
T* CanvasView(Widget& parent, const std::string& name) {
    auto* v = parent.Add<T>(name);
    v->SetAnchor({0.5f, 0.5f});
    v->sizeDelta = {720, 720};
    return v;
}

struct ToolRowItem {
    int tool = -1;      // -1 for an arrow
    bool next = false;  // for arrows
};

// A tool button with its settings tab; returns the button. Positions are centres.
Button* ToolButton(Widget& parent, int index, Float2 center, Float2 size, float tabWidth,
                   PixelEditor* editor) {
    auto* b = kit::IconButton(parent, "tool." + std::to_string(index), kToolIcons[index],
                              std::min(size.x, size.y) * 0.62f,
                              [editor, index] { editor->SetTool(index); });
    kit::PlaceAt(*b, center, size);
    if (index == 10) b->interactable = false;  // enabled by the first copy
    if (HasSettings(index) && tabWidth > 0) {
        auto* tab = kit::Panel(parent, "toolsettings." + std::to_string(index), theme::kTab, true);
        kit::PlaceAt(*tab, {center.x + size.x * 0.5f + 2 + tabWidth * 0.5f, center.y},
                     {tabWidth, size.y});
        tab->raycastTarget = true;
        auto* hold = tab->AddComponent<HoldButton>();
        hold->type = ButtonType::ToolSettings;
        hold->number = index;
        kit::IconPicture(*tab, Icon::Settings, std::min(tabWidth - 4, 22.0f));
    }
    return b;
}

Widget* ToolMarker(Widget& parent, const std::string& name, Float2 at, Float2 buttonSize) {
    auto* marker = kit::Panel(parent, name, theme::kAccent, false);
    marker->sprite = kit::RingSprite();
    marker->mode = PictureView::Mode::Sliced;
    marker->sliceTexels = 12;
    marker->sliceUnits = theme::kCorner + 2;
    kit::PlaceAt(*marker, at, {buttonSize.x + 10, buttonSize.y + 10});
    return marker;
}

// Twenty swatches in `columns` per row, swatch 0 at the top left. Positions are centres.
void BuildPalette(Widget& parent, PixelEditor* editor, Float2 topLeftCenter, Float2 swatch,
                  Float2 pitch, int columns) {
    for (int i = 0; i < 20; ++i) {
        Float2 c{topLeftCenter.x + pitch.x * static_cast<float>(i % columns),
                 topLeftCenter.y - pitch.y * static_cast<float>(i / columns)};
        auto* frame =
            kit::Panel(parent, "swatch.frame." + std::to_string(i), theme::kSwatchBorder, false);
        kit::PlaceAt(*frame, c, {swatch.x + 4, swatch.y + 4});
        auto* checker = kit::Checker(*frame, swatch.x / 4);
        checker->StretchToParent(2, 2, 2, 2);
        auto* view = parent.Add<PictureView>("swatch." + std::to_string(i));
        kit::PlaceAt(*view, c, swatch);
        view->raycastTarget = true;
        auto* hold = view->AddComponent<HoldButton>();
        hold->type = ButtonType::Color;
        hold->number = i;
        editor->colorButtons[i] = view;
    }
    // The marker sits 56 units above its swatch; its ring is drawn back over the swatch.
    auto* marker = parent.Add<Widget>("palette.marker");
    marker->SetAnchor({0, 0}, {0.5f, 0.5f});
    marker->sizeDelta = {0, 0};
    marker->anchoredPosition = editor->colorButtons[0]->anchoredPosition + Float2{0, 56};
    auto* ring = kit::Panel(*marker, "palette.marker.ring", theme::kText, false);
    ring->sprite = kit::RingSprite();
    ring->mode = PictureView::Mode::Sliced;
    ring->sliceTexels = 12;
    ring->sliceUnits = 12;
    ring->SetAnchor({0.5f, 0.5f});
    ring->anchoredPosition = {0, -56};
    ring->sizeDelta = {swatch.x + 12, swatch.y + 12};
    editor->colorMarker = marker;
}

// The row of buttons under the canvas: `count` evenly spaced slots, centres in root units.
std::vector<Float2> BarSlots(int count) {
    float margin = 6;
    float pitch = (720 - 2 * margin) / static_cast<float>(count);
    std::vector<Float2> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back({margin + pitch * (static_cast<float>(i) + 0.5f), 50});
    return slots;
}

Float2 BarButtonSize(int count) {
    return {(720 - 12) / static_cast<float>(count) - 6, 82};
}

}  // namespace

MenuFrame BuildMenuFrame(Widget& root, const std::string& name, const std::string& title,
                         const std::string& closeName) {
    MenuFrame f;
    auto* panel = kit::Panel(root, name, theme::kPanel, false);
    panel->SetAnchor({0, 0}, {0, 0});
    panel->anchoredPosition = {0, theme::kCanvasBottom};
    panel->sizeDelta = {720, theme::kCanvasTop - theme::kCanvasBottom};
    panel->raycastTarget = true;
    panel->SetActive(false);
    f.panel = panel;

    auto* header = kit::Panel(*panel, name + ".header", theme::kPanelRaised, false);
    header->SetAnchor({0, 1}, {0, 1});
    header->sizeDelta = {720, 50};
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

Scene BuildScene(Engine& engine, const SceneConfig& config) {
    ScreenRoot& root = engine.root();
    Int2 screen = engine.screenPixels();
    float rootH = root.size().y;
    bool tablet = PixelEditor::UsesTabletLayout(screen);
    Scene scene;

    // The controller comes first so its step runs before the menus' in every frame.
    auto* system = root.Add<Widget>("system");
    system->sizeDelta = {0, 0};
    auto* editor = system->AddComponent<PixelEditor>();
    scene.editor = editor;
    editor->touchControls = config.touchControls;

    auto* toolHolder = system->Add<Widget>("tools");
    scene.tools = MakeTools(*toolHolder);
    editor->tools = scene.tools;

    // ---- Canvas ----------------------------------------------------------------------------
    auto* band = kit::Panel(root, "canvas.band", theme::kCanvasBand, false);
    band->SetAnchor({0, 0}, {0, 0});
    band->anchoredPosition = {0, theme::kCanvasBottom};
    band->sizeDelta = {720, theme::kCanvasTop - theme::kCanvasBottom};

    auto* area = root.Add<Widget>("canvas.area");
    area->SetAnchor({0, 0}, {0.5f, 0.5f});
    area->anchoredPosition = {360, 460};
    area->sizeDelta = {720, 720};
    area->clipChildren = true;

    auto* back = CanvasView<PictureView>(*area, "canvas");
    back->mode = PictureView::Mode::Tiled;
    back->unitsPerReferenceUnit = editor->canvasUnitsPerReferenceUnit;
    editor->canvasBack = back;

    auto* onion = CanvasView<TextureView>(*back, "canvas.onion");
    onion->color = {1, 1, 1, 0.35f};
    onion->SetActive(false);
    editor->onionLayer = onion;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k)
        editor->canvasLayers[k] =
            CanvasView<TextureView>(*back, "canvas.layer." + std::to_string(k));
    auto* preview = CanvasView<TextureView>(*back, "canvas.preview");
    preview->SetActive(false);
    editor->previewLayer = preview;
    auto* grid = CanvasView<PictureView>(*back, "canvas.grid");
    grid->mode = PictureView::Mode::Tiled;
    grid->unitsPerReferenceUnit = editor->canvasUnitsPerReferenceUnit;
    grid->color = {1, 1, 1, 0.6f};
    editor->canvasGrid = grid;

    // The zoom pivot's reference point is 360 units right of and above the bottom-left corner.
    auto* zoomFrame = root.Add<Widget>("canvas.zoomframe");
    zoomFrame->SetAnchor({0, 0}, {0, 0});
    zoomFrame->anchoredPosition = {360, 360};
    zoomFrame->sizeDelta = {0, 0};
    auto* zoomPivot = zoomFrame->Add<Widget>("canvas.zoompivot");
    zoomPivot->SetAnchor({0.5f, 0.5f});
    zoomPivot->sizeDelta = {0, 0};
    editor->zoomPivot = zoomPivot;

    // ---- Notice line over the top of the canvas ----------------------------------------------
    auto* noticePanel = kit::Panel(root, "notice", theme::kPanelRaised, true);
    kit::PlaceAt(*noticePanel, {360, theme::kCanvasTop - 44}, {680, 64});
    noticePanel->SetActive(false);
    auto* noticeText = kit::Text(*noticePanel, "notice.text", "", 24, theme::kText);
    noticeText->StretchToParent(16, 0, 16, 0);
    auto* notice = system->AddComponent<Notice>();
    notice->panel = noticePanel;
    notice->label = noticeText;
    scene.notice = notice;

    // ---- Shared bottom bar -------------------------------------------------------------------
    auto* bar = kit::Panel(root, "bottombar", theme::kPanel, false);
    bar->SetAnchor({0, 0}, {0, 0});
    bar->sizeDelta = {720, theme::kCanvasBottom};
    bar->raycastTarget = true;
    // Undo, redo, grid, onion, the phone's two frame arrows, and the five menus.
    constexpr int kPhoneBarSlots = 11;
    constexpr int kTabletBarSlots = kPhoneBarSlots - 2;
    std::vector<Float2> shared = BarSlots(tablet ? kTabletBarSlots : kPhoneBarSlots);
    Float2 barButton = BarButtonSize(tablet ? kTabletBarSlots : kPhoneBarSlots);
    // The phone's frame arrows take slots 4 and 5.
    std::vector<Float2> phoneSlots = BarSlots(kPhoneBarSlots);
    if (!tablet) shared.erase(shared.begin() + 4, shared.begin() + 6);
    float iconSize = 40;
    auto addBar = [&](const std::string& name, Icon icon, size_t slot,
                      std::function<void()> click) {
        auto* b = kit::IconButton(*bar, name, icon, iconSize, std::move(click));
        kit::PlaceAt(*b, shared[slot], barButton);
        return b;
    };
    addBar("undo", Icon::Undo, 0, [editor] { editor->Undo(); });
    auto* redo = addBar("redo", Icon::Redo, 1, [editor] { editor->Redo(); });
    auto* history = system->AddComponent<HistoryButtons>();
    history->editor = editor;
    history->redoButton = redo;
    addBar("grid", Icon::Grid, 2, [editor] { editor->ToggleGrid(); });
    auto* onionButton = addBar("onion", Icon::Onion, 3, [editor] { editor->OnionButton(); });
    auto* onionMark = kit::Panel(*onionButton, "onion.marker", theme::kAccent, true);
    onionMark->sliceUnits = 3;
    onionMark->SetAnchor({0.5f, 0});
    onionMark->anchoredPosition = {0, 9};
    onionMark->sizeDelta = {30, 6};
    onionMark->SetActive(false);
    editor->onionMarker = onionMark;

    // ---- Menus -------------------------------------------------------------------------------
    MenuScenes menus = BuildMenus(root, *editor, config);
    scene.colorMenu = menus.color;
    scene.toolSettingMenu = menus.toolSettings;
    scene.newImageMenu = menus.newImage;
    scene.animationMenu = menus.animation;
    scene.saveMenu = menus.save;
    scene.fileMenu = menus.files;
    editor->toolSettingMenu = menus.toolSettings;
    editor->animationMenu = menus.animation;

    addBar("open.color", Icon::ColorMenu, 4, [editor, m = menus.color] { editor->OpenMenu(m); });
    addBar("open.new", Icon::NewImage, 5, [editor, m = menus.newImage] { editor->OpenMenu(m); });
    addBar("open.animation", Icon::Animation, 6,
           [editor, m = menus.animation] { editor->OpenMenu(m); });
    addBar("open.save", Icon::Save, 7, [editor, m = menus.save] { editor->OpenMenu(m); });
    addBar("open.files", Icon::Files, 8, [editor, m = menus.files] { editor->OpenMenu(m); });

    // ---- Phone layout ------------------------------------------------------------------------
    float phoneTop = 0;
    auto* phone = root.Add<Widget>("phone");
    phone->StretchToParent();
    editor->phoneControls = phone;
    {
        auto* prev = kit::IconButton(*phone, "frame.prev", Icon::PrevFrame, iconSize,
                                     [editor] { editor->ChangeImage(-1); });
        auto* next = kit::IconButton(*phone, "frame.next", Icon::NextFrame, iconSize,
                                     [editor] { editor->ChangeImage(1); });
        kit::PlaceAt(*prev, phoneSlots[4], BarButtonSize(kPhoneBarSlots));
        kit::PlaceAt(*next, phoneSlots[5], BarButtonSize(kPhoneBarSlots));
        editor->leftArrow = prev;
        editor->rightArrow = next;

        auto* tools = phone->Add<Widget>("phone.tools");
        tools->StretchToParent();
        float spare = std::max(0.0f, rootH - theme::kCanvasTop - theme::kBannerHeight - 322);
        float gap = 10 + std::min(spare * 0.08f, 18.0f);
        Float2 size{84, 76};
        float tab = 28;
        float rowA = theme::kCanvasTop + gap + size.y * 0.5f;
        float rowB = rowA + size.y + 10;
        float step = 12;
        std::vector<Button*> buttons(kToolCount);
        auto layRow = [&](std::initializer_list<int> row, float y) {
            float width = 0;
            for (int t : row)
                width += size.x + (HasSettings(t) ? tab + 2 : 0);
            width += step * static_cast<float>(row.size() - 1);
            float x = (720 - width) * 0.5f;
            for (int t : row) {
                buttons[t] = ToolButton(*tools, t, {x + size.x * 0.5f, y}, size, tab, editor);
                x += size.x + (HasSettings(t) ? tab + 2 : 0) + step;
            }
        };
        layRow({0, 1, 2, 3, 4, 5}, rowB);
        layRow({6, 7, 8, 9, 10}, rowA);
        editor->toolButtons = buttons;
        editor->toolMarker = ToolMarker(*tools, "tool.marker", buttons[0]->anchoredPosition, size);

        float paletteBottom = rowB + size.y * 0.5f + gap + 4 + 30;
        phoneTop = paletteBottom + 70 + 34;
        if (!tablet) BuildPalette(*phone, editor, {45, paletteBottom + 70}, {60, 60}, {70, 70}, 10);
    }

    // ---- Tablet layout -----------------------------------------------------------------------
    auto* tabletRoot = root.Add<Widget>("tablet");
    tabletRoot->SetAnchor({0, 0}, {0.5f, 0});
    tabletRoot->anchoredPosition = {360, theme::kCanvasTop};
    tabletRoot->sizeDelta = {720, 120};
    tabletRoot->SetActive(false);
    editor->tabletControls = tabletRoot;
    {
        Float2 size{44, 56};
        float tab = 18, y = 8 + size.y * 0.5f;
        std::vector<Button*> buttons(kToolCount);
        float width = 13 * size.x + 3 * (tab + 2);
        float step = (700 - width) / 12;
        float x = 10;
        auto* prev = kit::IconButton(*tabletRoot, "frame.prev", Icon::PrevFrame, 30,
                                     [editor] { editor->ChangeImage(-1); });
        kit::PlaceAt(*prev, {x + size.x * 0.5f, y}, size);
        x += size.x + step;
        for (int t = 0; t < kToolCount; ++t) {
            buttons[t] = ToolButton(*tabletRoot, t, {x + size.x * 0.5f, y}, size, tab, editor);
            x += size.x + (HasSettings(t) ? tab + 2 : 0) + step;
        }
        auto* next = kit::IconButton(*tabletRoot, "frame.next", Icon::NextFrame, 30,
                                     [editor] { editor->ChangeImage(1); });
        kit::PlaceAt(*next, {x + size.x * 0.5f, y}, size);
        editor->leftArrowT = prev;
        editor->rightArrowT = next;
        editor->toolButtonsT = buttons;
        editor->toolMarkerT =
            ToolMarker(*tabletRoot, "tool.marker", buttons[0]->anchoredPosition, size);
        if (tablet)
            BuildPalette(*tabletRoot, editor, {10 + 17.5f, 8 + 56 + 8 + 20}, {33, 38}, {35, 44},
                         20);
    }

    // ---- Title bar, just above the controls when there is room ---------------------------------
    float controlsTop = tablet ? theme::kCanvasTop + 120 * (PixelEditor::ScreenAspect(screen) <
                                                                    PixelEditor::kSmallTabletAspect
                                                                ? 0.7f
                                                                : 1.0f)
                               : phoneTop;
    float bannerBottom = rootH - theme::kBannerHeight;
    if (bannerBottom - controlsTop >= 52) {
        auto* title = root.Add<Widget>("titlebar");
        title->SetAnchor({0, 0}, {0, 0});
        title->anchoredPosition = {0, controlsTop + 10};
        title->sizeDelta = {720, 44};
        auto* name =
            kit::Text(*title, "titlebar.name", "Brackwen", 28, theme::kText, TextAlign::Left);
        name->bold = true;
        name->StretchToParent(24, 0, 360, 0);
        auto* status =
            kit::Text(*title, "titlebar.status", "", 22, theme::kTextDim, TextAlign::Right);
        status->StretchToParent(300, 0, 24, 0);
        status->AddComponent<StatusLabel>()->output = status;
        if (std::getenv("BRACKWEN_DIAGNOSTICS")) {
            auto* aspect = kit::Text(*title, "titlebar.aspect", "", 18, theme::kTextDim);
            aspect->StretchToParent(240, 0, 240, 0);
            aspect->AddComponent<AspectTest>()->output = aspect;
        }
    }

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
        keep->notice = notice;
        scene.autosave = keep;
    }
    return scene;
}

}  // namespace bw
