#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/canvas_commands.h"
#include "model/frame_picture.h"
#include "model/selection.h"
#include "model/stored_image.h"
#include "model/workspace.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/task.h"
#include "platform/types.h"
#include "platform/widgets.h"
#include "raster/canvas.h"
#include "tools/tool_host.h"

namespace bw {

class Menu;
class PixelTool;
class SelectionOverlay;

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
// undo (frame_list.cpp), layers (layers.cpp), the selection (selection_editing.cpp), the canvas
// operations (canvas_operations.cpp), and the raster primitives (raster_forwards.cpp over
// raster/).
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
    // The frame pixel under a screen point (held inside the frame), as UpdateTouchPos maps the
    // touch; none while no frame is shown.
    std::optional<Int2> PixelUnder(Float2 screenPixels) const;
    // The same pixel, not held inside the frame (a handle may be dragged past its edge).
    std::optional<Int2> PointUnder(Float2 screenPixels) const;
    void UpdateTwoFinger();
    void Zoom(float amount);
    void MoveCanvas(Float2 movement);
    void UpdateCanvasBounds();
    // The zoom as a share of the frame fitted to the canvas square: 1 at rest.
    float zoomLevel() const;
    // The most the canvas zooms: 32 times the fit, or where one frame pixel covers a quarter of
    // the canvas square (half its side), whichever is larger.
    float MaxZoom() const;
    // The zoom buttons' steps of the fit, taken about the centre of the view.
    static constexpr std::array<float, 6> kZoomSteps{1, 2, 4, 8, 16, 32};
    void ZoomIn();
    void ZoomOut();
    // The frame fitted to the canvas square again.
    void FitZoom();
    // Sets the zoom keeping the frame's point at the centre of the view where it is.
    void ZoomAboutCenter(float scale);
    // Finishes what a tap released before its confirmation left behind: the confirmation itself,
    // then a shape the tool still holds in the preview. Actions outside the canvas (undo, a
    // frame change, a tool switch, a menu) call it first, so they find the tap done on the frame
    // and with the tool it was made with. With endStroke a stroke in progress ends as well.
    void SettlePendingTap(bool endStroke);
    // A pixel position moved into the frame on the canvas.
    Int2 ClampToFrame(Int2 pos) const;
    // Whether a press at a screen point is meant for a control over the canvas rather than the
    // canvas: a button or a field (its own controls, the toast).
    bool PressIsForControl(Float2 screenPixels) const;
    // Whether it lands where a button of a menu was that closed a moment ago: the finger was
    // still aiming at it, and a tap there leaves nothing on the canvas.
    bool AimedAtClosedMenu(Float2 screenPixels) const;
    // Called by a menu as it closes, with where its controls were (layout units).
    void NoteMenuClosed(std::vector<Rect> controls);
    // How long after a menu closes a tap where its controls were still counts as theirs.
    static constexpr double kClosedMenuSeconds = 0.3;

    // ---- Canvas display ------------------------------------------------------------------------
    void DisplayImage(const StoredImage& image);
    static Int2 GetCanvasSize(Int2 imageSize);
    void GenerateBackImages(Int2 size, int sizeS);
    void UpdateOnionSkin();
    void OnionButton();
    // The onion skin's options, shown at once.
    void SetOnionOptions(const Session::OnionOptions& options);
    // The frames the onion skin shows now, nearest first: each frame's index, and how many
    // frames before (negative) or after (positive) the current one it is.
    std::vector<std::pair<int32_t, int32_t>> OnionFrames() const;
    void ToggleGrid();
    void UpdateArrowButtons();

    // ---- Palette -------------------------------------------------------------------------------
    // The palette holds 2 to 256 colours. The 20 swatches show 20 of them at a time, or fewer
    // where a layout shows fewer (swatchesPerPage()), and the palette pages when it has more;
    // colours are named by their index in the palette, swatches by their place.
    static constexpr int kSwatches = 20;
    Rgba CurrentColor() const override;
    // Not a step of the history: the colour picker's add and the dropper leave undo as it is.
    bool AddColor(Rgba color) override;
    void SetColor(int index);
    // Selects a colour whatever the tap delay, which guards against presses that fall through
    // from a closing menu, not against a colour the user has just added. Its page comes up.
    void SelectColor(int index) override;
    void UpdateColorButtons();
    static bool ColorEqual(Rgba color1, Rgba color2);

    // The pages of swatches: how many the palette fills, the one on show, and the colour a
    // swatch shows there (-1 for a swatch that shows none).
    int32_t palettePages() const;
    int32_t palettePage() const;
    void ShowPalettePage(int32_t page);
    // The next page, and the first after the last.
    void TurnPalettePage();
    int32_t SwatchColorIndex(int32_t swatch) const;

    // Each of these is one step of the history, and leaves the drawing's pixels as they are.
    // The selected colour becomes `color`.
    void ReplaceColor(Rgba color);
    // The selected colour goes, the palette keeping at least two; the next one is selected.
    void DeleteColor();
    // The colour at `from` goes to `to`, those between moving up one; it stays selected.
    void MoveColor(int32_t from, int32_t to);
    // Another palette (an imported one, a preset), of 2 to 256 colours.
    void ReplacePalette(std::vector<Rgba> newColors);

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

    // ---- Drawing aids (drawing_aids.cpp) --------------------------------------------------------
    // The symmetry button: off, a vertical axis, a horizontal one, both, then off again. Each
    // axis starts through the middle of the frame shown.
    void CycleSymmetry();
    // Moves the axes that are on from where they were, by half pixels, held within the frame.
    void MoveSymmetryAxes(const Session::Symmetry& from, int32_t dx2, int32_t dy2);
    // A touch at this screen pixel lands on the handle that drags the axes.
    bool OnSymmetryGrip(Float2 screenPixel) const;
    // What the tools read of the aids (tools/tool_host.h).
    SymmetryAxes Symmetry() const override;
    const std::vector<Rgba>& Palette() const override { return colors(); }
    std::vector<const PixelTexture*> FrameLayers() override;
    void FillMasked(std::vector<PixelMask> masks, uint32_t pixel,
                    std::optional<uint32_t> under) override;
    // ---- The selection (selection_editing.cpp) -------------------------------------------------
    // What is selected and what floats, as it applies to the frame shown: null when nothing is,
    // or when it was made on a frame of another size.
    const Selection* ActiveSelection() const;
    bool SelectionFloats() const;
    // The selection bar's actions, each one step. Those that move, turn or scale the selected
    // pixels lift them off the layer first; those that change what is selected commit first.
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void FlipSelection(bool horizontal);
    // A quarter clockwise about the selection's centre, rounded down.
    void RotateSelection();
    // By a whole factor (2 doubles it), nearest neighbour; the bottom-left pixel stays.
    void ScaleSelection(int32_t factor);
    void NudgeSelection(Int2 by);
    void DeleteSelection();
    void CopySelection();
    void CutSelection();
    // Floats the copy buffer where the selection was last.
    void PasteSelection();
    void CommitSelection();
    // Puts what floats back where it was lifted from (or drops pasted pixels).
    void CancelSelection();
    // Commits what floats, as its own step: a drawing tool, a frame or layer change, a menu or an
    // export does it first.
    void CommitFloating();
    // The scale handle: a drag sets the selected pixels' size, shown as it goes and kept as one
    // step at the release. The size grows by as many pixels as the finger moves from `grab`.
    void BeginHandleDrag(Int2 grab);
    void DragHandleTo(Int2 pixel);
    void EndHandleDrag(bool keep);
    bool draggingHandle() const { return handleFrom_.has_value(); }
    // The largest side floating pixels may be scaled to.
    static constexpr int32_t kMaxSelectionSide = 256;

    // ---- What the selection tools use (tools/tool_host.h) ----
    bool IsSelected(Int2 p) const override;
    void ShowSelecting(const std::vector<uint8_t>& mask) override;
    void Select(const std::vector<uint8_t>& mask, SelectMode mode) override;
    void MoveSelection(Int2 by) override;
    void EndSelectionMove(bool keep) override;

    // ---- The canvas (canvas_operations.cpp)
    // ------------------------------------------------------ Each is one step for every frame
    // (`wholeWork`) or the current one, each frame at its own size. The selection is committed and
    // dropped first, in the same step.
    static constexpr int32_t kMaxCanvasSide = 256;
    void ResizeCanvas(Int2 size, int32_t anchor, bool wholeWork);
    // To the selection, or without one to the smallest box holding every pixel that is not
    // transparent in the frames; false when there was nothing to crop to.
    bool CropCanvas(bool wholeWork);
    void FlipCanvas(bool horizontal, bool wholeWork);
    void RotateCanvas(bool wholeWork);

    // A point of the frame shown (in pixels from its bottom-left corner) on the screen, in layout
    // units, as the canvas is panned and zoomed now.
    Float2 FramePointToUnits(Float2 point) const;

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
    // Keeps the buffer as the copy buffer and enables the paste tool's button.
    void KeepCopy(TexturePtr buffer);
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
    // The views of the other frames the onion skin may show, under onionLayer (which shows the
    // nearest), as many as its options allow past the first.
    std::vector<TextureView*> moreOnionLayers;
    Widget* onionMarker = nullptr;
    // Lit while the pixel grid is shown.
    Widget* gridMarker = nullptr;
    // The handle over the canvas that drags the mirror axes while they are shown.
    Widget* symmetryGrip = nullptr;
    std::array<TextureView*, StoredImage::kLayerSlots> canvasLayers{};
    Menu* toolSettingMenu = nullptr;
    Menu* animationMenu = nullptr;
    // The options of the onion skin and of the precision cursor.
    Menu* onionMenu = nullptr;
    Menu* precisionMenu = nullptr;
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
    // Lit while the precision cursor is on.
    Widget* precisionMarker = nullptr;
    Widget* colorMarker = nullptr;
    std::array<PictureView*, kSwatches> colorButtons{};
    // Scene input: the frame behind each swatch, shown and hidden with it.
    void SetSwatchFrame(int32_t swatch, Widget* frame);
    Widget* swatchFrame(int32_t swatch) const;
    // Scene input: how many swatches a page shows, 20, or 10 where a layout has room for one
    // row only.
    void SetSwatchesPerPage(int32_t count) { swatchesPerPage_ = count; }
    int32_t swatchesPerPage() const { return swatchesPerPage_; }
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
    // The view over the canvas that shows the selection's outline.
    TextureView* selectionOutline = nullptr;
    // The controls that lie over the canvas band (the selection tools and bar): a touch that lands
    // on one of them is not a stroke.
    Widget* canvasControls = nullptr;
    // The selection's scale handle, among the canvas controls.
    Widget* scaleHandle = nullptr;
    // The tool the selection bar's paste hands the pasted pixels to, so that a finger moves them.
    int32_t selectToolIndex = -1;

    // ---- Taps of several fingers (tap_gestures.cpp)
    // ---------------------------------------------- Two fingers on the canvas, down and up within
    // kFingerTapSeconds and moved less than kFingerTapDp, undo; three redo. A stroke the first
    // finger began is taken back first, as a pinch takes back one it cuts short, and the view is as
    // it was before the fingers came.
    static constexpr double kFingerTapSeconds = 0.3;
    static constexpr float kFingerTapDp = 8;
    // Device pixels per dp: the density, or without one the phone's 360 dp across the screen.
    float PixelsPerDp() const;

    // ---- The precision cursor (precision.cpp) ---------------------------------------------------
    // A crosshair at a fixed offset from the finger marks the pixel; the finger moves it without
    // drawing, and the draw button (or a second finger) draws from it.
    bool precisionOn() const { return session().precision().on; }
    void TogglePrecision();
    // The pixel the crosshair marks.
    Int2 crosshairPixel() const { return aim_.pixel; }
    // Where the crosshair sits for a finger at a screen point: the offset (dp) from it, shrunk
    // within its own length of the screen's edge it points away from, so that the finger at that
    // edge puts the crosshair on the frame's edge; held inside the frame where it shows.
    Float2 CrosshairPoint(Float2 finger) const;
    // Scene inputs: the crosshair over the canvas, and the button that draws from it.
    Widget* crosshair = nullptr;
    Button* precisionDrawButton = nullptr;

    // Mouse-mode additions: wheel zoom about the pointer and middle-button pan.
    void UpdateMouseNavigation();

private:
    std::array<Widget*, kSwatches> swatchFrames_{};
    int32_t swatchesPerPage_ = kSwatches;
    friend class SelectionOverlay;
    // Screen pixels → layout units factor.
    float UnitsPerPixel() const;
    // One step of the history made from inside a tool's event, where no tap may be settled.
    class Step {
    public:
        explicit Step(PixelEditor& editor);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        PixelEditor& editor_;
    };
    // The selection as it applies to the frame shown, or nothing.
    Selection Current() const;
    // The current selection lifted off the current layer, or nothing when it cannot be (a locked
    // or hidden layer, which says why).
    std::optional<Selection> Lifted();
    // Performs the change of the selection, inside the step being gathered.
    void PerformSelection(Selection after);
    // Performs the commit of what floats (the pixels and the selection where they lie), inside
    // the step being gathered; `keepPixels` false drops them (a delete).
    void PerformCommit(bool keepPixels);
    // A change of the floating pixels by `change`, lifting them first: one step.
    template <typename Change>
    void TransformSelection(Change change);
    // Writes the layer's new pixels as a step of the history.
    void PerformPixels(const ImagePtr& frame, const LayerPtr& layer, std::vector<uint8_t> after);
    // Drawing tools draw only inside the selection: what the stroke wrote outside goes back.
    void ClipStrokeToSelection();
    // The frames a canvas operation acts on.
    std::vector<ImagePtr> CanvasFrames(bool wholeWork) const;
    void ChangeCanvas(const CanvasChange& change, bool wholeWork);
    // Whether the pointer starting now lands on a control over the canvas.
    bool OnCanvasControl(Float2 screenPixel) const;
    Float2 PointerPosition() const;
    // Runs a drag of the scale handle; true while one goes on.
    bool UpdateHandle();
    std::unique_ptr<SelectionOverlay> overlay_;
    ChangeNotifier::Subscription selectionNotices_;
    // A move of the selected pixels in progress: the selection when it began; `moveFailed_` when
    // they could not be lifted.
    std::optional<Selection> moveFrom_;
    std::optional<Selection> moveLifted_;
    bool moveFailed_ = false;
    // A drag of the scale handle in progress, likewise.
    std::optional<Selection> handleFrom_;
    std::optional<Selection> handleLifted_;
    Int2 handleGrab_;
    // The pixel under the pointer at the last UpdateTouchPos, not held inside the frame.
    Int2 pointerPixel_;
    // Set while undo or redo shows the frame they name, which commits nothing.
    bool showingHistory_ = false;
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
    // The palette as one step of the history.
    void ChangePalette(std::vector<Rgba> colors);
    // The selection within the palette and the swatches in step with it, after any change.
    void KeepPaletteInStep();
    // The first colour the swatches show on the page on show.
    int32_t SwatchBase() const;
    // The ring on the selected swatch, or hidden while its page is not on show.
    void PlaceColorMarker();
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
    // The stroke in progress was confirmed a moment ago and has hardly moved.
    bool StrokeIsYoung() const;
    // Keeps touchPosG and lastTouchPosG inside the frame before a tool reads them.
    void KeepTouchInFrame();
    // Two fingers are a pinch when the later one landed on the canvas band; a finger on a button
    // or a swatch is a press of that control.
    bool IsPinch();
    // Notes which fingers landed on the canvas band.
    void TrackFingers();
    // The pointer's samples of this frame: the mouse's (button 0 and moves), or touch 0's.
    const std::vector<PointerSample>& PointerSamples() const;
    // Each move of the pointer since the last frame is a step of the stroke of its own, in the
    // order it came, so a fast turn keeps its corner and a move in the frame of the release its
    // tail; a frame without a move is one step where the pointer is.
    void FollowSamples();
    // While a sample is followed, the position the touch is read at.
    std::optional<Float2> samplePosition_;
    // Whether the current layer takes strokes; says why not once.
    bool LayerTakesStrokes();
    void SetLayerInfo(int32_t slot, LayerInfo info);
    // The opacity the slider started from, while it is dragged.
    std::optional<std::pair<int32_t, int32_t>> opacityBefore_;

    std::shared_ptr<Workspace> work_;
    bool adopted_ = false;
    // The composed pictures the canvas and the onion skin show when a frame's layers are composed.
    FramePicture canvasPicture_;
    FramePicture onionPicture_;
    std::vector<FramePicture> moreOnionPictures_;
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
        bool aimedAtMenu;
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
        // It began where a menu's button was a moment before.
        bool aimedAtMenu = false;
    };
    StrokeRecord stroke;
    uint64_t nextTouchTicket = 0;
    bool settling = false;
    // Fingers by id that landed on the canvas band.
    std::vector<int32_t> bandFingers_;
    // A drag of the mirror axes in progress: where it began on the screen (layout units) and the
    // axes then.
    struct AxisDrag {
        Float2 start;
        Session::Symmetry from;
    };
    std::optional<AxisDrag> axisDrag_;
    // Follows a drag of the axes; false when none is in progress.
    bool DragSymmetryAxes();

    // The fingers of the touch in progress, while they may still be a tap of several.
    struct FingerTap {
        bool active = false;
        bool spoiled = false;
        double start = 0;
        int most = 0;
        std::vector<std::pair<int32_t, Float2>> landed;
        // The view when the second finger came.
        Float2 offset;
        float scale = 1;
        // The last touch ticket before the first finger came.
        uint64_t firstTicket = 0;
    };
    FingerTap fingerTap_;

    // The precision cursor's pointer: the finger (or the mouse, id -1) that aims, the one that
    // draws while it aims, and the pixel the crosshair marks.
    struct Aim {
        bool aiming = false;
        int32_t finger = 0;
        bool fingerDraws = false;
        int32_t drawFinger = 0;
        bool drawing = false;
        Int2 pixel;
    };
    Aim aim_;
    // Aims and draws while the precision cursor is on, in place of the strokes and the pinch.
    void FollowPrecision();
    // Puts the crosshair over its pixel, or hides it.
    void ShowCrosshair();
    // Starts, continues or ends the stroke drawn from the crosshair.
    void DrawFromCrosshair(bool want);
    // Follows the fingers of this frame; a tap of two or three undoes or redoes.
    void FollowFingerTap();

    // Where the last menu to close had its controls, and when it closed.
    struct ClosedMenu {
        double time = -1e30;
        std::vector<Rect> controls;
    };
    ClosedMenu closedMenu_;

    Menu* lastMenu = nullptr;
    bool canDrag = false;
    bool middlePanning = false;
    Float2 lastMiddlePos;
};

}  // namespace bw
