#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/frame_history.h"
#include "model/stored_image.h"
#include "platform/engine.h"
#include "platform/task.h"
#include "platform/types.h"
#include "platform/widgets.h"
#include "raster/canvas.h"
#include "tools/tool_host.h"

namespace bw {

class AnimationMenu;
class Menu;
class PixelTool;
class ToolSettingMenu;

// One control layout: its root and the controls of it that the editor moves or enables.
struct ControlLayout {
    Widget* root = nullptr;
    // The tool buttons by tool index; the marker sits on the current tool's button, both
    // anchored in the same frame of reference.
    std::vector<Button*> toolButtons;
    Widget* toolMarker = nullptr;
    // The previous and next frame buttons.
    Button* leftArrow = nullptr;
    Button* rightArrow = nullptr;
};

// The editor's controller: the work (frame list), the palette, the canvas views, the current
// tool, and the turning of touches on the canvas into tool calls. One instance (also kept in
// PixelEditor::instance); tools reach it as their ToolHost, menus and buttons through the scene.
//
// Its operations are defined by topic: lifecycle, tools and menus (pixel_editor.cpp), touch input
// (touch_input.cpp), canvas display (canvas_display.cpp), palette (palette.cpp), frame list and
// undo (frame_list.cpp), and the raster primitives (raster/).
class PixelEditor : public Component, public ToolHost {
public:
    PixelEditor();
    ~PixelEditor() override;

    static PixelEditor* instance;

    // ---- Lifecycle, tools and menus ------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    double NextFrameDue() const override;

    // The aspect (height ÷ width, single precision) below which the tablet layout is used, the
    // banner hides while drawing, and the tablet controls shrink to 0.7.
    static constexpr float kTabletAspect = 1.72f;
    static constexpr float kHideAdsAspect = 1.54f;
    static constexpr float kSmallTabletAspect = 1.36f;
    static float ScreenAspect(Int2 screenPixels);
    static bool UsesTabletLayout(Int2 screenPixels) {
        return ScreenAspect(screenPixels) < kTabletAspect;
    }
    // With a known density (device pixels per dp, above 0) a screen narrower than this many dp
    // keeps the phone layout whatever its shape: the tablet's single row of eleven tools, two
    // arrows and the frame counter needs about 700 dp at 44 dp a control. 720 dp is also where
    // the large (10-inch) tablets begin.
    static constexpr float kTabletMinWidthDp = 720;
    static bool UsesTabletLayout(Int2 screenPixels, float density) {
        if (density <= 0) return UsesTabletLayout(screenPixels);
        return UsesTabletLayout(screenPixels) &&
               static_cast<float>(screenPixels.x) / density >= kTabletMinWidthDp;
    }

    void SwitchToTablet();
    void SetTool(int index);
    void PrevTool() override;
    void OpenToolSettings(int index);
    void OpenMenu(Menu* menu);

    // ---- Touch input and canvas navigation -----------------------------------------------------
    bool TouchInCanvas();
    bool GetTouchStart();
    bool GetTouchRelease();
    void OnTouchStart();
    Task TouchStartCo(Int2 pos);
    void OnTouchUpdate();
    void UpdateTouchPos();
    void UpdateTwoFinger();
    void Zoom(float amount);
    void MoveCanvas(Float2 movement);
    void UpdateCanvasBounds();
    // Finishes what a tap released before its confirmation left behind: the confirmation itself,
    // then a shape the tool still holds in the preview. Actions outside the canvas (undo, a
    // frame change, a tool switch, a menu) call it first, so they find the tap done on the frame
    // and with the tool it was made with. With endStroke a stroke in progress ends as well.
    void SettlePendingTap(bool endStroke);
    // A pixel position moved into the frame on the canvas.
    Int2 ClampToFrame(Int2 pos) const;

    // ---- Canvas display ------------------------------------------------------------------------
    void DisplayImage(const StoredImage& image);
    static Int2 GetCanvasSize(Int2 imageSize);
    void GenerateBackImages(Int2 size, int sizeS);
    void UpdateOnionSkin();
    void OnionButton();
    void ToggleGrid();
    void UpdateArrowButtons();

    // ---- Palette -------------------------------------------------------------------------------
    Rgba CurrentColor() const override;
    bool AddColor(Rgba color) override;
    void SetColor(int index);
    // Selects a swatch whatever the tap delay, which guards against presses that fall through
    // from a closing menu, not against a colour the user has just added.
    void SelectColor(int index) override;
    void UpdateColorButtons();
    static bool ColorEqual(Rgba color1, Rgba color2);

    // ---- Frame list and undo -------------------------------------------------------------------
    void AddImage(ImagePtr newImage);
    void AddImage(ImagePtr newImage, int index);
    void RemoveImage(int index);
    int SwapImages(int index, int newIndex);
    int MoveImage(int index, int amount);
    void SetImage(int index);
    void ChangeImage(int amount);
    // Takes back the newest frame operation of the animation strip, if nothing was drawn since;
    // otherwise the last edit of the current layer.
    void Undo();
    // Makes again what the last undo took back: the frame operation, or the layer's edit.
    void Redo();
    // Whether Redo would change anything now (the redo button's enabled state).
    bool CanRedo() const;

    // ---- Raster primitives (raster/) -----------------------------------------------------------
    PixelTexture& CurrentTex();
    void GPixel(Int2 pos, Rgba color);
    void GPixelNoApply(Int2 pos, Rgba color);
    void GLineOld(Int2 pos1, Int2 pos2, Rgba color);
    void GLine(Int2 pos1, Int2 pos2, Rgba color);
    void GLine(Int2 pos1, Int2 pos2, Rgba color, bool circleMode, Int2 minPos, Int2 maxPos);
    void SetCirclePixel(int x, int y, Int2 minPos, Int2 maxPos, Rgba color);
    std::vector<Rgba> GetPixels();
    void SetPixels(const std::vector<Rgba>& newPixels);
    std::vector<Rgba> GetEmptyColors(Rgba color);
    void GFinalize(bool clear) override;
    void GCircle(Int2 pos1, Int2 pos2, Rgba color);
    static float CalculateCircleY(float x, float a, float b);
    void Symmetrize(Int2 minPos, Int2 maxPos, int a, Rgba color);

    // The current frame's current layer.
    ImageLayer& CurrentLayer();
    PixelTexture& PreviewTex();

    // ---- What tools draw through (tools/tool_host.h) -------------------------------------------
    raster::Canvas CurrentCanvas() override;
    raster::Canvas LayerCanvas() override;
    TexturePtr PreviewTexture() override;
    void ShowPreview(bool shown) override;
    void SetPreviewTint(Rgba tint) override;
    Int2 TouchPixel() const override { return touchPosG; }
    // Keeps the buffer as pasteTex, enables the paste tool's button and selects that tool.
    void EnablePaste(TexturePtr buffer) override;
    TexturePtr PasteBuffer() const override { return pasteTex; }

    // ---- Fields --------------------------------------------------------------------------------
    bool touchControls = false;
    bool covered = false;
    int32_t tapDelay = 0;
    std::vector<PixelTool*> tools;
    PixelTool* currentTool = nullptr;
    int32_t currentToolIndex = 0;
    int32_t prevTool = 0;
    PictureView* canvasBack = nullptr;
    PictureView* canvasGrid = nullptr;
    TextureView* previewLayer = nullptr;
    TextureView* onionLayer = nullptr;
    Widget* onionMarker = nullptr;
    bool onionSkin = false;
    // Scene input: lit while the pixel grid is shown.
    Widget* gridMarker = nullptr;
    std::array<TextureView*, StoredImage::kLayerSlots> canvasLayers{};
    int32_t currentLayer = 0;
    ToolSettingMenu* toolSettingMenu = nullptr;
    AnimationMenu* animationMenu = nullptr;
    std::vector<ImagePtr> images;
    int32_t currentImage = 0;
    Int2 currentSize;
    int32_t squareSize = 0;
    float xCutoff = 0;
    float yCutoff = 0;
    // Scene input: device pixels per dp, or 0 when unknown. With it the layout is chosen by the
    // screen's width in dp as well as by its shape, and the tablet controls keep their size.
    float density = 0;
    // Scene input: the two control layouts; the phone layout starts active.
    ControlLayout phoneControls;
    ControlLayout tabletControls;
    // The layout in use: the phone's, or the tablet's from SwitchToTablet on.
    ControlLayout controls;
    Widget* zoomPivot = nullptr;
    Widget* colorMarker = nullptr;
    std::array<PictureView*, 20> colorButtons{};
    std::array<Rgba, 20> colors{};
    int32_t currentCol = 0;
    std::map<std::string, SpritePtr> backTex;
    std::map<std::string, SpritePtr> gridTex;
    Int2 touchPosG;
    Int2 lastTouchPosG;
    bool touching = false;
    Float2 touchPos;
    bool twoTouching = false;
    float touchDist = 0;
    float lastTouchDist = 0;
    Float2 touchMid;
    Float2 lastTouchMid;
    TexturePtr pasteTex;
    bool hideAds = false;
    // The menu over the canvas now, kept by the menus themselves: one at a time.
    Menu* openMenu = nullptr;
    // Scene input: the paste tool's index in `tools`, which the copy hands over to.
    int32_t pasteToolIndex = 10;
    // The animation strip's frame operations, for undo and redo.
    FrameHistory frameHistory;

    // Scene setting: layout units per sprite reference unit for the canvas pictures, so that one
    // checkerboard and one grid tile cover one frame pixel.
    float canvasUnitsPerReferenceUnit = 45;

    // Mouse-mode additions: wheel zoom about the pointer and middle-button pan.
    void UpdateMouseNavigation();

private:
    // Screen pixels → layout units factor.
    float UnitsPerPixel() const;
    // Back (Escape on the desktop) closes the menu over the canvas.
    void CloseMenuOnBack();

    // The confirmation of a stroke's first touch, and what it does once it is due; inProgress
    // when the finger is still down.
    void ConfirmFirstTouch(Int2 pos, bool inProgress);
    // Takes back the stroke just ended by a second finger when it had hardly begun: a pinch
    // that starts a moment after the first finger leaves no mark and no undo step.
    void TakeBackYoungStroke();
    // Keeps touchPosG and lastTouchPosG inside the frame before a tool reads them.
    void KeepTouchInFrame();

    // A first touch waiting for its confirmation; released once its stroke has ended.
    struct PendingTouch {
        uint64_t ticket;
        Int2 pos;
        bool released;
    };
    std::vector<PendingTouch> pendingTouches;

    // The stroke in progress, as far as taking it back needs.
    struct StrokeRecord {
        double startTime = 0;
        int drags = 0;
        Int2 firstPos;
        // How far, in pixels along either axis, the stroke has gone from its first pixel.
        int reach = 0;
        StoredImage* frame = nullptr;  // set once confirmed
        bool frameWasBlank = false;
    };
    StrokeRecord stroke;
    uint64_t nextTouchTicket = 0;
    bool settling = false;

    Menu* lastMenu = nullptr;
    bool canDrag = false;
    bool middlePanning = false;
    Float2 lastMiddlePos;
};

}  // namespace bw
