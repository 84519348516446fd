#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/stored_image.h"
#include "model/workspace.h"
#include "platform/engine.h"
#include "platform/task.h"
#include "platform/types.h"
#include "platform/widgets.h"
#include "raster/canvas.h"
#include "tools/tool_host.h"

namespace bw {

class Menu;
class PixelTool;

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

// The editor's controller over the work (a Document), what is being edited of it (a Session)
// and their History: it turns touches on the canvas into tool calls and strokes, shows the current
// frame on the canvas views, and carries out the frame, palette and undo operations. It holds no
// work of its own. One instance (also kept in PixelEditor::instance); tools reach it as their
// ToolHost, menus and buttons through the scene.
//
// Its operations are defined by topic: lifecycle, tools and menus (pixel_editor.cpp), touch input
// (touch_input.cpp), canvas display (canvas_display.cpp), palette (palette.cpp), frame list and
// undo (frame_list.cpp), and the raster primitives (raster_forwards.cpp over raster/).
class PixelEditor : public Component, public ToolHost {
public:
    PixelEditor();
    ~PixelEditor() override;

    static PixelEditor* instance;

    // ---- The work ------------------------------------------------------------------------------
    Document& document() { return work_->document; }
    const Document& document() const { return work_->document; }
    Session& session() { return work_->session; }
    const Session& session() const { return work_->session; }
    History& history() { return work_->history; }
    const History& history() const { return work_->history; }
    const std::shared_ptr<Workspace>& workspace() const { return work_; }
    // Takes over the work of a scene built before this one (the browser after a rotation).
    // Called before the scene starts.
    void AdoptWorkspace(std::shared_ptr<Workspace> work);
    // The work came over from a scene built before this one.
    bool adoptedWork() const { return adopted_; }
    // Shows the work and the session as they are now, after a restore or on a work carried over.
    void ShowWork();
    // Makes the work a new one, as the app starts without a kept work: one blank 16 x 16 frame,
    // the starting palette, the first tool and every tool at its defaults.
    void StartBlankWork();

    // What the editor shows and edits now, by the names it always had.
    const std::vector<ImagePtr>& images() const { return document().frames(); }
    int32_t currentImage() const { return session().currentImage(); }
    int32_t currentLayer() const { return session().currentLayer(); }
    const std::vector<Rgba>& colors() const { return document().palette(); }
    int32_t currentCol() const { return session().currentCol(); }
    int32_t currentToolIndex() const { return session().currentTool(); }
    int32_t prevTool() const { return session().prevTool(); }
    bool onionSkin() const { return session().onion(); }
    PixelTool* currentTool() const;
    const TexturePtr& pasteTex() const { return session().copyBuffer(); }
    // A stroke on the canvas is in progress.
    bool stroking() const { return touching; }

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
    // The tool whose settings the settings menu shows.
    int settingsTool() const { return settingsTool_; }
    // Sets one setting of a tool: the tool's value and the session's record of it.
    void SetToolValue(int tool, size_t setting, float value);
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
    // The 20 swatches show the palette's first 20 colours.
    static constexpr int kSwatches = 20;
    Rgba CurrentColor() const override;
    bool AddColor(Rgba color) override;
    void SetColor(int index);
    // Selects a swatch whatever the tap delay, which guards against presses that fall through
    // from a closing menu, not against a colour the user has just added.
    void SelectColor(int index) override;
    void UpdateColorButtons();
    static bool ColorEqual(Rgba color1, Rgba color2);

    // ---- Frame list and undo -------------------------------------------------------------------
    // The changes of the frame list one user action makes are one step of the history, gathered
    // by an Action; outside one (set-up code) they change the list alone.
    void AddImage(ImagePtr newImage);
    void AddImage(ImagePtr newImage, int index);
    void RemoveImage(int index);
    int SwapImages(int index, int newIndex);
    int MoveImage(int index, int amount);
    void SetImage(int index);
    void ChangeImage(int amount);
    // Takes back the newest action that concerns the current layer.
    void Undo();
    // Makes again the newest action taken back that concerns the current layer.
    void Redo();
    bool CanUndo() const;
    // Whether Redo would change anything now (the redo button's enabled state).
    bool CanRedo() const;

    // ---- Layers (layers.cpp) --------------------------------------------------------------------
    // A layer is a slot across every frame. Each operation is one step of the history; the
    // current layer follows the layer it acts on.
    static constexpr int kMaxLayers = StoredImage::kLayerSlots;
    int32_t layerCount() const;
    void SelectLayer(int32_t slot);
    // A transparent layer above the current one, or a copy of it.
    void AddLayer();
    void CopyLayer();
    // Never the last one.
    void DeleteLayer();
    // One slot up (+1) or down (-1).
    void MoveLayer(int32_t amount);
    // The current layer over the one below it, at its opacity.
    void MergeLayerDown();
    void SetLayerVisible(int32_t slot, bool visible);
    void SetLayerLocked(int32_t slot, bool locked);
    void RenameLayer(int32_t slot, const std::string& name);
    // Opacity 0 to 100. A slider shows it live and keeps it as one step when it lets go.
    void ShowLayerOpacity(int32_t slot, int32_t opacity);
    void SetLayerOpacity(int32_t slot, int32_t opacity);

    // The frame operations made while it lives are one step of the history.
    class Action {
    public:
        explicit Action(PixelEditor& editor);
        ~Action();
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        PixelEditor& editor_;
    };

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
    // Keeps the buffer as the copy buffer, enables the paste tool's button and selects that tool.
    void EnablePaste(TexturePtr buffer) override;
    TexturePtr PasteBuffer() const override { return pasteTex(); }

    // ---- Scene inputs and input state ----------------------------------------------------------
    bool touchControls = false;
    bool covered = false;
    int32_t tapDelay = 0;
    std::vector<PixelTool*> tools;
    PictureView* canvasBack = nullptr;
    PictureView* canvasGrid = nullptr;
    TextureView* previewLayer = nullptr;
    TextureView* onionLayer = nullptr;
    Widget* onionMarker = nullptr;
    // Lit while the pixel grid is shown.
    Widget* gridMarker = nullptr;
    std::array<TextureView*, StoredImage::kLayerSlots> canvasLayers{};
    Menu* toolSettingMenu = nullptr;
    Menu* animationMenu = nullptr;
    Int2 currentSize;
    int32_t squareSize = 0;
    float xCutoff = 0;
    float yCutoff = 0;
    // Device pixels per dp, or 0 when unknown. With it the layout is chosen by the screen's width
    // in dp as well as by its shape, and the tablet controls keep their size.
    float density = 0;
    // The two control layouts; the phone layout starts active.
    ControlLayout phoneControls;
    ControlLayout tabletControls;
    // The layout in use: the phone's, or the tablet's from SwitchToTablet on.
    ControlLayout controls;
    Widget* zoomPivot = nullptr;
    Widget* colorMarker = nullptr;
    std::array<PictureView*, kSwatches> colorButtons{};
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
    bool hideAds = false;
    // The menu over the canvas now, kept by the menus themselves: one at a time.
    Menu* openMenu = nullptr;
    // The paste tool's index in `tools`, which the copy hands over to.
    int32_t pasteToolIndex = 10;
    // Layout units per sprite reference unit for the canvas pictures, so that one checkerboard
    // and one grid tile cover one frame pixel.
    float canvasUnitsPerReferenceUnit = 45;

    // Mouse-mode additions: wheel zoom about the pointer and middle-button pan.
    void UpdateMouseNavigation();

private:
    // Screen pixels → layout units factor.
    float UnitsPerPixel() const;
    // Back (Escape on the desktop) closes the menu over the canvas.
    void CloseMenuOnBack();
    // The layer undo acts on now: the current frame's current layer, if it has one.
    const ImageLayer* UndoTarget() const;
    // Shows the frame an undo or redo names, or keeps the current one within the list.
    void ShowAfterHistory(const StoredImage* shown);
    // The canvas shows images[currentImage], whatever changed the list.
    void KeepDisplayInStep();
    // Tells the document of what the tool just wrote into the current layer.
    void NoteToolStep();
    void Subscribe();
    // The session's current tool and the tool marker, from an index.
    void ChooseTool(int index);

    // The confirmation of a stroke's first touch, and what it does once it is due; inProgress
    // when the finger is still down.
    // Gives false when the current layer takes no stroke.
    bool ConfirmFirstTouch(Int2 pos, bool inProgress);
    // Takes back the stroke just ended by a second finger when it had hardly begun: a pinch
    // that starts a moment after the first finger leaves no mark and no undo step.
    void TakeBackYoungStroke();
    // Keeps touchPosG and lastTouchPosG inside the frame before a tool reads them.
    void KeepTouchInFrame();
    // Two fingers are a pinch when the later one landed on the canvas band; a finger on a button
    // or a swatch is a press of that control.
    bool IsPinch();
    // Notes which fingers landed on the canvas band.
    void TrackFingers();
    // Whether the current layer takes strokes; says why not once.
    bool LayerTakesStrokes();
    void SetLayerInfo(int32_t slot, LayerInfo info);
    // The opacity the slider started from, while it is dragged.
    std::optional<std::pair<int32_t, int32_t>> opacityBefore_;

    std::shared_ptr<Workspace> work_;
    bool adopted_ = false;
    ChangeNotifier::Subscription frameNotices_;
    ChangeNotifier::Subscription sessionNotices_;
    // The frame the canvas views show.
    const StoredImage* displayed_ = nullptr;
    // The current layer's texture version the document was last told of.
    uint64_t notedVersion_ = 0;
    const PixelTexture* notedTexture_ = nullptr;
    int settingsTool_ = 0;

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
    // Fingers by id that landed on the canvas band.
    std::vector<int32_t> bandFingers_;

    Menu* lastMenu = nullptr;
    bool canDrag = false;
    bool middlePanning = false;
    Float2 lastMiddlePos;
};

}  // namespace bw
