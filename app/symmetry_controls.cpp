/*
 * Builds the symmetry button and the axes over the canvas, and keeps both matched to the session
 * by looking at it on each update. A tap only tells the editor to cycle the mode; the two
 * components then pick up the change by themselves. The lines are children of the canvas and so
 * pan and zoom with it, while the handle is a child of the root and is placed from where the lines
 * land on screen.
 */
#include "app/symmetry_controls.h"

#include <algorithm>

#include "app/icons.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"

namespace bw {
namespace {

using Mode = Session::Symmetry::Mode;

Icon IconFor(Mode mode) {
    switch (mode) {
        case Mode::Horizontal:
            return Icon::MirrorHorizontal;
        case Mode::Both:
            return Icon::MirrorBoth;
        // Off shares the vertical icon; SymmetryButtonView dims it to tell the two apart.
        case Mode::Off:
        case Mode::Vertical:
            break;
    }
    return Icon::MirrorVertical;
}

// Keeps the button's icon and lit bar on the session's axes.
class SymmetryButtonView : public Component {
public:
    void Update() override {
        if (!editor || !icon) return;
        const Mode mode = editor->session().symmetry().mode;
        // Without this check a new sprite would be made on each update.
        if (mode == shown_) return;
        shown_ = mode;
        icon->sprite = MakeSprite(IconTexture(IconFor(mode)), 100);
        icon->color = mode == Mode::Off ? theme::kTextDim : kWhite;
        if (marker) marker->SetActive(mode != Mode::Off);
    }
    PixelEditor* editor = nullptr;
    PictureView* icon = nullptr;
    Widget* marker = nullptr;

private:
    // Nothing is shown yet, so the first frame sets the look.
    Mode shown_ = static_cast<Mode>(0xff);
};

// Places the axis lines on the frame and the handle on the band's edge, every frame, from the
// session's axes and the canvas as it is panned and zoomed now.
class SymmetryOverlay : public Component {
public:
    // Place works everything out from the current state and adds nothing to old positions, so
    // running it in both passes does not make the axes drift.
    void LateUpdate() override { Place(); }
    void Update() override { Place(); }

    PixelEditor* editor = nullptr;
    PictureView* vertical = nullptr;
    PictureView* horizontal = nullptr;
    Widget* grip = nullptr;
    float gripSize = 0;

private:
    void Place() {
        if (!editor || !vertical || !horizontal || !grip) return;
        const Session::Symmetry& s = editor->session().symmetry();
        const Int2 frame = editor->currentSize;
        const bool covered = editor->covered;
        vertical->SetActive(s.vertical() && frame.x > 0);
        horizontal->SetActive(s.horizontal() && frame.y > 0);
        // A covered canvas hides only the handle; the lines stay with the frame.
        grip->SetActive(!covered && (s.vertical() || s.horizontal()) && frame.x > 0 && frame.y > 0);
        // Has to come before the divisions by the frame's size below.
        if (frame.x <= 0 || frame.y <= 0 || !editor->canvasBack) return;
        const SymmetryAxes axes = editor->Symmetry();
        const Float2 display = editor->canvasBack->size();
        // A line one screen unit and a half wide whatever the zoom.
        const float scale = std::max(editor->canvasBack->localScale.x, 1.0f);
        // The canvas scale multiplies the line's width, so it is divided out here: at zoom 4 the
        // line is 0.375 units, drawn as 1.5. The floor of 1 keeps the divisor away from zero.
        const float thick = 1.5f / scale;
        // x2 counts half pixels. On a frame 16 wide, 16 is the middle and 15 is the centre of
        // pixel 7: 15 × 0.5 / 16 puts the line at 0.469 of the canvas width.
        vertical->anchoredPosition = {
            display.x * static_cast<float>(axes.x2) * 0.5f / static_cast<float>(frame.x), 0};
        vertical->sizeDelta = {thick, 0};
        horizontal->anchoredPosition = {
            0, display.y * static_cast<float>(axes.y2) * 0.5f / static_cast<float>(frame.y)};
        horizontal->sizeDelta = {0, thick};
        if (!grip->active()) return;
        const float half = gripSize * 0.5f;
        Float2 at;
        // With both axes on, the vertical one decides the handle's place. Its screen rectangle is
        // read only after the line was moved above.
        if (s.vertical()) {
            at = {vertical->screenRect().center().x, units::kCanvasTop - half};
        } else {
            at = {units::kReferenceWidth - half, horizontal->screenRect().center().y};
        }
        // Keeps the whole handle inside the band when the axis is panned out of view: a handle of
        // 60 stays at least 30 from each edge. It must be no larger than the band, because
        // std::clamp needs its low bound not above its high one.
        at.x = std::clamp(at.x, half, units::kReferenceWidth - half);
        at.y = std::clamp(at.y, units::kCanvasBottom + half, units::kCanvasTop - half);
        grip->anchoredPosition = at;
    }
};

}  // namespace

Button* BuildSymmetryButton(PixelEditor& editor, const Spot& spot, const BarLook& look) {
    PixelEditor* e = &editor;
    auto* b = kit::IconButton(*spot.parent, "symmetry", Icon::MirrorVertical, spot.icon,
                              [e] { e->CycleSymmetry(); });
    kit::PlaceAt(*b, spot.center, spot.size);
    auto* mark = kit::Panel(*b, "symmetry.marker", theme::kAccent, true);
    mark->sliceUnits = 3;
    mark->SetAnchor({0.5f, 0});
    mark->anchoredPosition = {0, look.markerY};
    mark->sizeDelta = look.marker;
    mark->SetActive(false);
    auto* view = b->AddComponent<SymmetryButtonView>();
    view->editor = &editor;
    // Relies on IconButton adding its picture before anything else; the cast is unchecked, so a
    // different first child would break it.
    view->icon = static_cast<PictureView*>(b->children().front().get());
    view->marker = mark;
    return b;
}

void BuildSymmetryOverlay(Widget& root, PixelEditor& editor, float grip) {
    if (!editor.canvasBack) return;
    // The same blue as theme::kAccent, written out with its own alpha, so a change of the accent
    // has to be made here too.
    constexpr Rgba kLine{0.31f, 0.616f, 1.0f, 0.85f};
    auto* vertical = kit::Panel(*editor.canvasBack, "canvas.symmetry.x", kLine, false);
    vertical->SetAnchor({0, 0}, {0.5f, 0});
    // Set after SetAnchor, so that the line spans the canvas from bottom to top and a height delta
    // of 0 means full height.
    vertical->anchorMax = {0, 1};
    vertical->SetActive(false);
    auto* horizontal = kit::Panel(*editor.canvasBack, "canvas.symmetry.y", kLine, false);
    horizontal->SetAnchor({0, 0}, {0, 0.5f});
    horizontal->anchorMax = {1, 0};
    horizontal->SetActive(false);

    auto* handle = kit::Panel(root, "symmetry.axis", theme::kPanelRaised, true);
    handle->SetAnchor({0, 0}, {0.5f, 0.5f});
    handle->sizeDelta = {grip, grip};
    auto* icon = kit::IconPicture(*handle, Icon::AxisGrip, grip * 0.6f);
    icon->color = theme::kAccent;
    handle->SetActive(false);
    editor.symmetryGrip = handle;

    auto* overlay = root.AddComponent<SymmetryOverlay>();
    overlay->editor = &editor;
    overlay->vertical = vertical;
    overlay->horizontal = horizontal;
    overlay->grip = handle;
    overlay->gripSize = grip;
}

}  // namespace bw
