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

namespace bw {

class AnimationMenu;
class Menu;
class PixelTool;
class ToolSettingMenu;

// The editor's controller: the work (frame list), the palette, the canvas views, the current
// tool, and the turning of touches on the canvas into tool calls. One instance, reached by every
// tool and menu through PixelEditor::instance.
//
// Its operations are defined by topic: lifecycle, tools and menus (pixel_editor.cpp), touch input
// (touch_input.cpp), canvas display (canvas_display.cpp), palette (palette.cpp), frame list and
// undo (frame_list.cpp), and the raster primitives (raster/).
class PixelEditor : public Component {
public:
    PixelEditor();
    ~PixelEditor() override;

    static PixelEditor* instance;

    // ---- Lifecycle, tools and menus ------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;

    // The aspect (height ÷ width, single precision) below which the tablet layout is used, the
    // banner hides while drawing, and the tablet controls shrink to 0.7.
    static constexpr float kTabletAspect = 1.72f;
    static constexpr float kHideAdsAspect = 1.54f;
    static constexpr float kSmallTabletAspect = 1.36f;
    static float ScreenAspect(Int2 screenPixels);
    static bool UsesTabletLayout(Int2 screenPixels) {
        return ScreenAspect(screenPixels) < kTabletAspect;
    }

    void SwitchToTablet();
    void SetTool(int index);
    void PrevTool();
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
    Rgba CurrentColor() const;
    bool AddColor(Rgba color);
    void SetColor(int index);
    // Selects a swatch whatever the tap delay, which guards against presses that fall through
    // from a closing menu, not against a colour the user has just added.
    void SelectColor(int index);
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
    void GFinalize(bool clear);
    void GCircle(Int2 pos1, Int2 pos2, Rgba color);
    static float CalculateCircleY(float x, float a, float b);
    void Symmetrize(Int2 minPos, Int2 maxPos, int a, Rgba color);

    // The current frame's current layer.
    ImageLayer& CurrentLayer();
    PixelTexture& PreviewTex();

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
    Widget* phoneControls = nullptr;
    Widget* tabletControls = nullptr;
    Widget* zoomPivot = nullptr;
    Widget* toolMarker = nullptr;
    Widget* toolMarkerT = nullptr;
    std::vector<Button*> toolButtons;
    std::vector<Button*> toolButtonsT;
    Button* leftArrow = nullptr;
    Button* rightArrow = nullptr;
    Button* leftArrowT = nullptr;
    Button* rightArrowT = nullptr;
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
    // The animation strip's frame operations, for undo and redo.
    FrameHistory frameHistory;

    // Scene setting: layout units per sprite reference unit for the canvas pictures, so that one
    // checkerboard and one grid tile cover one frame pixel.
    float canvasUnitsPerReferenceUnit = 45;

    // Mouse-mode additions: wheel zoom about the pointer and middle-button pan.
    void UpdateMouseNavigation();

private:
    // Screen pixels → layout units factor, 720 ÷ screen width.
    float UnitsPerPixel() const;

    // The confirmation of the stroke's first touch, and what it does once it is due.
    void ConfirmFirstTouch(Int2 pos);
    // Keeps touchPosG and lastTouchPosG inside the frame before a tool reads them.
    void KeepTouchInFrame();

    // A first touch waiting for its confirmation; released once its stroke has ended.
    struct PendingTouch {
        uint64_t ticket;
        Int2 pos;
        bool released;
    };
    std::vector<PendingTouch> pendingTouches;
    uint64_t nextTouchTicket = 0;
    bool settling = false;

    Menu* lastMenu = nullptr;
    bool canDrag = false;
    bool middlePanning = false;
    Float2 lastMiddlePos;
};

}  // namespace bw
