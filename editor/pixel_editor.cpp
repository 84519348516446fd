#include "editor/pixel_editor.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "editor/selection_overlay.h"
#include "platform/layout_units.h"
#include "storage/save_load.h"
#include "tools/pixel_tool.h"
#include "ui/menu.h"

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

PixelEditor::PixelEditor()
    : overlay_(std::make_unique<SelectionOverlay>(*this)), work_(std::make_shared<Workspace>()) {}

PixelEditor::~PixelEditor() {
    if (instance == this) instance = nullptr;
}

void PixelEditor::AdoptWorkspace(std::shared_ptr<Workspace> work) {
    if (!work) return;
    work_ = std::move(work);
    adopted_ = true;
}

PixelTool* PixelEditor::currentTool() const {
    const int32_t t = session().currentTool();
    return t >= 0 && t < static_cast<int32_t>(tools.size()) ? tools[static_cast<size_t>(t)]
                                                            : nullptr;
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
    Subscribe();
    tapDelay = 50;
    if (adopted_ && document().frameCount() > 0) {
        // A work carried over from an earlier scene: shown as it was left.
        ShowWork();
        return;
    }

    StartBlankWork();
}

void PixelEditor::StartBlankWork() {
    Document& d = document();
    d.SetTiming(Document::kDefaultTiming);
    d.SetTags({});
    d.SetName("");
    std::array<LayerInfo, Document::kLayerSlots> layers;
    for (int32_t k = 0; k < Document::kLayerSlots; ++k)
        layers[static_cast<size_t>(k)].name = Document::DefaultLayerName(k);
    d.SetLayers(layers);
    auto first = std::make_shared<StoredImage>();
    first->InitializeBlank({16, 16});
    d.SetFrames({first});
    session().SetCurrentImage(0);
    session().SetCurrentLayer(0);
    session().SetCurrentTag(-1);
    if (session().copyBuffer()) session().SetCopyBuffer(nullptr);
    // A new work's tools have their settings' defaults.
    for (PixelTool* tool : tools)
        if (tool)
            for (size_t j = 0; j < tool->settings.size() && j < tool->currentValues.size(); ++j)
                tool->currentValues[j] = tool->settings[j].defaultValue;
    const std::vector<Button*>& buttons = controls.toolButtons;
    if (pasteToolIndex >= 0 && static_cast<size_t>(pasteToolIndex) < buttons.size() &&
        buttons[static_cast<size_t>(pasteToolIndex)])
        buttons[static_cast<size_t>(pasteToolIndex)]->interactable = false;
    displayed_ = nullptr;
    DisplayImage(*images()[0]);
    document().SetPalette(std::vector<Rgba>(kSwatches, kTransparent));
    UpdateColorButtons();
    session().SetTools(0, 0);
    session().SetOnion(false);
    for (PixelTool* tool : tools)
        if (tool) session().SetToolValues(tool->toolId, tool->currentValues);
    for (const Rgba& c : kStartColors)
        AddColor(c);
    session().SetCurrentCol(17);
    // The ring on swatch 17, on its page where a page shows fewer than twenty.
    ShowPalettePage(17 / std::max(swatchesPerPage_, 1));
    if (canvasGrid) session().SetGrid(canvasGrid->active());
}

void PixelEditor::ShowWork() {
    if (images().empty()) return;
    Session& s = session();
    // The page of the selected colour, with the ring on its swatch.
    ShowPalettePage(s.currentCol() / std::max(swatchesPerPage_, 1));
    const int toolCount = static_cast<int>(tools.size());
    if (s.currentTool() >= 0 && s.currentTool() < toolCount) ChooseTool(s.currentTool());
    if (s.currentTool() >= toolCount || s.prevTool() >= toolCount) s.SetTools(0, 0);
    if (canvasGrid && canvasGrid->active() != s.grid()) canvasGrid->SetActive(s.grid());
    if (gridMarker && canvasGrid) gridMarker->SetActive(canvasGrid->active());
    if (onionLayer) onionLayer->SetActive(s.onion());
    if (onionMarker) onionMarker->SetActive(s.onion());
    for (TextureView* view : moreOnionLayers)
        if (view) view->SetActive(false);
    // Each tool takes the values kept for it, held within its settings' ranges, and the session
    // keeps what the tool then has.
    for (PixelTool* tool : tools) {
        if (!tool) continue;
        auto it = s.toolValues().find(tool->toolId);
        if (it != s.toolValues().end()) {
            const std::vector<float>& kept = it->second;
            for (size_t j = 0; j < kept.size() && j < tool->currentValues.size(); ++j) {
                float v = kept[j];
                if (j < tool->settings.size())
                    v = std::clamp(v, tool->settings[j].min, tool->settings[j].max);
                tool->currentValues[j] = v;
            }
        }
        s.SetToolValues(tool->toolId, tool->currentValues);
    }
    const std::vector<Button*>& buttons = controls.toolButtons;
    if (s.copyBuffer() && pasteToolIndex >= 0 &&
        static_cast<size_t>(pasteToolIndex) < buttons.size() && buttons[pasteToolIndex])
        buttons[pasteToolIndex]->interactable = true;
    if (adopted_ && canvasBack) {
        // The view in layout units is the same on any screen.
        canvasBack->anchoredPosition = s.view().offset;
        canvasBack->localScale = {s.view().scale, s.view().scale};
    }
    const int32_t at = std::clamp(s.currentImage(), 0, document().frameCount() - 1);
    // Shown afresh even when it is the frame shown before: the work may be another one.
    displayed_ = nullptr;
    SetImage(at);
}

void PixelEditor::Subscribe() {
    frameNotices_ = document().notices().Subscribe([this](const Change& c) {
        // Floating pixels show over their layer as it is now.
        if (c.what == Change::What::Pixels && SelectionFloats() &&
            c.frame == session().selection().floatingPixels()->frame.get())
            overlay_->Refresh();
        // Undo and redo change the palette as well as its own edits do.
        if (c.what == Change::What::Palette) KeepPaletteInStep();
        if (c.what == Change::What::Pixels && c.frame) {
            // Composed pictures follow the rows that changed.
            canvasPicture_.Update(*c.frame, document().layers(), c.rect.y0, c.rect.y1);
            onionPicture_.Update(*c.frame, document().layers(), c.rect.y0, c.rect.y1);
            for (FramePicture& picture : moreOnionPictures_)
                picture.Update(*c.frame, document().layers(), c.rect.y0, c.rect.y1);
            return;
        }
        if (c.what != Change::What::Layers || images().empty()) return;
        // The current layer stays one of the work's.
        const int32_t used = layerCount();
        if (currentLayer() >= used) session().SetCurrentLayer(used - 1);
        DisplayImage(*images()[static_cast<size_t>(
            std::clamp(currentImage(), 0, document().frameCount() - 1))]);
        if (onionSkin()) UpdateOnionSkin();
    });
    selectionNotices_ = session().notices().Subscribe([this](const Change& c) {
        if (c.what == Change::What::Selection) overlay_->Refresh();
    });
}

double PixelEditor::NextFrameDue() const {
    // The tap delay counts frames, so they must run while it does.
    if (!covered && tapDelay > 0) return engine().time();
    // The selection's outline marches on by itself.
    return overlay_->NextStepDue();
}

void PixelEditor::KeepDisplayInStep() {
    if (images().empty()) return;
    const int32_t i = std::clamp(currentImage(), 0, document().frameCount() - 1);
    if (i != currentImage() || images()[static_cast<size_t>(i)].get() != displayed_) SetImage(i);
}

void PixelEditor::Update() {
    TrackFingers();
    KeepDisplayInStep();
    CloseMenuOnBack();
    if (touchControls) FollowFingerTap();
    overlay_->Step(engine().time());
    if (covered) return;
    if (tapDelay > 0) {
        --tapDelay;
        return;
    }
    if (precisionOn()) {
        if (!touchControls) UpdateMouseNavigation();
        FollowPrecision();
        return;
    }
    const Input& in = engine().input();
    if (touchControls && in.touchCount() == 2 && IsPinch()) {
        EndHandleDrag(true);
        UpdateTwoFinger();
        return;
    }
    twoTouching = false;
    if (!touchControls) UpdateMouseNavigation();
    if (UpdateHandle()) return;
    if (GetTouchStart() && !OnCanvasControl(PointerPosition())) OnTouchStart();
    if (touching) FollowSamples();
    if (GetTouchRelease()) {
        touching = false;
        axisDrag_.reset();
        for (PendingTouch& p : pendingTouches)
            p.released = true;
        KeepTouchInFrame();
        if (PixelTool* tool = currentTool()) tool->OnRelease(*this, touchPosG);
        NoteToolStep();
        // A tap meant for a menu that had just closed there leaves nothing; a stroke stays.
        if (stroke.aimedAtMenu && StrokeIsYoung()) TakeBackYoungStroke();
    }
}

void PixelEditor::CloseMenuOnBack() {
    if (!openMenu || !openMenu->isOpen()) return;
    for (Key k : engine().input().keys()) {
        if (k == Key::Escape) {
            openMenu->Close();
            // Closed by a key, it leaves no finger aiming at its buttons.
            NoteMenuClosed({});
            return;
        }
    }
}

void PixelEditor::ChooseTool(int index) {
    const std::vector<Button*>& buttons = controls.toolButtons;
    if (!controls.toolMarker || index >= static_cast<int>(buttons.size()) || !buttons[index])
        return;
    // A tool whose button lies elsewhere (over the canvas) shows its own mark there.
    const bool here = buttons[index]->parent() == controls.toolMarker->parent();
    controls.toolMarker->SetActive(here);
    if (here) controls.toolMarker->anchoredPosition = buttons[index]->anchoredPosition;
}

void PixelEditor::SetTool(int index) {
    assert(index >= 0 && index < static_cast<int>(tools.size()));
    // A tap shorter than the confirmation wait would otherwise be confirmed with the new tool,
    // or leave its shape in the preview for a tool that draws or picks from it. A stroke in
    // progress is left alone: the new tool takes it over.
    SettlePendingTap(false);
    // What floats is committed before a tool that draws; the selection tools move it on.
    if (PixelTool* tool = tools[static_cast<size_t>(index)]; tool && !tool->selects())
        CommitFloating();
    session().SetTools(index, currentToolIndex());
    ChooseTool(index);
}

void PixelEditor::PrevTool() {
    SetTool(prevTool());
}

void PixelEditor::OpenToolSettings(int index) {
    assert(index >= 0 && index < static_cast<int>(tools.size()));
    if (!toolSettingMenu) return;
    settingsTool_ = index;
    toolSettingMenu->Open();
}

void PixelEditor::SetToolValue(int tool, size_t setting, float value) {
    if (tool < 0 || tool >= static_cast<int>(tools.size()) || !tools[static_cast<size_t>(tool)])
        return;
    PixelTool& t = *tools[static_cast<size_t>(tool)];
    if (setting >= t.currentValues.size() || t.currentValues[setting] == value) return;
    t.currentValues[setting] = value;
    session().SetToolValues(t.toolId, t.currentValues);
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
