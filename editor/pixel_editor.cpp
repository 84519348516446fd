#include "editor/pixel_editor.h"

#include <cassert>
#include <cmath>

#include "platform/layout_units.h"
#include "storage/save_load.h"
#include "tools/pixel_tool.h"
#include "ui/menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {

PixelEditor* PixelEditor::instance = nullptr;

namespace {
// The palette at start, in the order of insertion: the last ends at swatch 0.
constexpr Rgba kStartColors[18] = {
    {1, 1, 1, 1},         {1, 0, 0, 1},         {1, 0.54f, 0, 1},
    {1, 0.97f, 0, 1},     {0.13f, 1, 0, 1},     {0.06f, 0.69f, 0.01f, 1},
    {0, 0.64f, 0.73f, 1}, {0.33f, 0.37f, 1, 1}, {0, 1, 1, 1},
    {0.69f, 0, 1, 1},     {1, 0, 0.85f, 1},     {0.49f, 0.49f, 0.49f, 1},
    {0.66f, 0.32f, 0, 1}, {1, 0.55f, 0.82f, 1}, {1, 0.4f, 0.44f, 1},
    {0.64f, 1, 0.68f, 1}, {0.53f, 0.61f, 1, 1}, {1, 0.82f, 0.6f, 1},
};
}  // namespace

PixelEditor::PixelEditor() = default;

PixelEditor::~PixelEditor() {
    if (instance == this) instance = nullptr;
}

float PixelEditor::ScreenAspect(Int2 screenPixels) {
    return static_cast<float>(screenPixels.y) / static_cast<float>(screenPixels.x);
}

float PixelEditor::UnitsPerPixel() const {
    return units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
}

void PixelEditor::Awake() {
    instance = this;
    SaveLoad::Initialize();
    float aspect = ScreenAspect(engine().screenPixels());
    if (UsesTabletLayout(engine().screenPixels(), density)) SwitchToTablet();
    hideAds = aspect < kHideAdsAspect;
    // Measured in dp, the tablet controls are built at the size the screen allows.
    if (density <= 0 && aspect < kSmallTabletAspect && tabletControls.root)
        tabletControls.root->localScale = {0.7f, 0.7f};
}

void PixelEditor::SwitchToTablet() {
    controls = tabletControls;
    if (phoneControls.root) phoneControls.root->SetActive(false);
    if (tabletControls.root) tabletControls.root->SetActive(true);
}

void PixelEditor::Start() {
    engine().SetTargetFrameRate(static_cast<int>(std::lround(engine().refreshRate())));

    auto first = std::make_shared<StoredImage>();
    first->InitializeBlank({16, 16});
    images = {first};
    currentImage = 0;
    DisplayImage(*images[0]);
    UpdateColorButtons();
    currentTool = tools.empty() ? nullptr : tools[0];
    tapDelay = 50;
    onionSkin = false;
    for (const Rgba& c : kStartColors)
        AddColor(c);
    if (colorMarker && colorButtons[17])
        colorMarker->anchoredPosition = colorButtons[17]->anchoredPosition + Float2{0, 56};
    currentCol = 17;
}

double PixelEditor::NextFrameDue() const {
    // The tap delay counts frames, so they must run while it does.
    return !covered && tapDelay > 0 ? engine().time() : Engine::kNever;
}

void PixelEditor::Update() {
    CloseMenuOnBack();
    if (covered) return;
    if (tapDelay > 0) {
        --tapDelay;
        return;
    }
    const Input& in = engine().input();
    if (touchControls && in.touchCount() == 2) {
        UpdateTwoFinger();
        return;
    }
    twoTouching = false;
    if (!touchControls) UpdateMouseNavigation();
    if (GetTouchStart()) OnTouchStart();
    if (TouchInCanvas() && touching) OnTouchUpdate();
    if (GetTouchRelease()) {
        touching = false;
        for (PendingTouch& p : pendingTouches)
            p.released = true;
        KeepTouchInFrame();
        if (currentTool) currentTool->OnRelease(*this, touchPosG);
    }
}

void PixelEditor::CloseMenuOnBack() {
    if (!openMenu || !openMenu->isOpen()) return;
    for (Key k : engine().input().keys()) {
        if (k == Key::Escape) {
            openMenu->Close();
            return;
        }
    }
}

void PixelEditor::SetTool(int index) {
    assert(index >= 0 && index < static_cast<int>(tools.size()));
    // A tap shorter than the confirmation wait would otherwise be confirmed with the new tool,
    // or leave its shape in the preview for a tool that draws or picks from it. A stroke in
    // progress is left alone: the new tool takes it over.
    SettlePendingTap(false);
    prevTool = currentToolIndex;
    currentTool = tools[index];
    currentToolIndex = index;
    const std::vector<Button*>& buttons = controls.toolButtons;
    if (controls.toolMarker && index < static_cast<int>(buttons.size()) && buttons[index])
        controls.toolMarker->anchoredPosition = buttons[index]->anchoredPosition;
}

void PixelEditor::PrevTool() {
    SetTool(prevTool);
}

void PixelEditor::OpenToolSettings(int index) {
    assert(index >= 0 && index < static_cast<int>(tools.size()));
    if (!toolSettingMenu) return;
    toolSettingMenu->currentTool = tools[index];
    toolSettingMenu->Open();
}

void PixelEditor::OpenMenu(Menu* menu) {
    if (!menu) return;
    if (menu->isOpen()) {
        menu->Close();
        return;
    }
    menu->Open();
    lastMenu = menu;
}

}  // namespace bw
