#include "app/canvas_controls.h"

#include <algorithm>
#include <utility>

#include "app/icons.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/numeric.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {
namespace {

// The readout's share of a row: a little wider than a step button, for "3200 %".
constexpr float kReadoutShare = 1.5f;

// A font at which the readout's text fits its button: digits, a space and the sign are at
// most about 0.62 of the size wide.
float ReadoutFont(const std::string& text, float boxWidth, float largest) {
    const float chars = static_cast<float>(std::max<size_t>(text.size(), 1));
    return std::min(largest, boxWidth * 0.84f / (0.62f * chars));
}

// Controls over the canvas hide while a menu covers it (the menus lie under them) and while the
// selection's own controls are over it, as the handle may lie anywhere.
class GiveWayToMenus : public Component {
public:
    void LateUpdate() override {
        if (!editor) return;
        const PixelTool* tool = editor->currentTool();
        const bool selecting = (tool && tool->selects()) || editor->ActiveSelection();
        for (const auto& child : widget()->children())
            child->SetActive(!editor->covered && !selecting);
    }
    PixelEditor* editor = nullptr;
};

}  // namespace

std::string ZoomText(float zoom) {
    return std::to_string(RoundHalfToEven(zoom * 100.0f)) + " %";
}

void ZoomReadout::LateUpdate() {
    if (!editor || !label) return;
    std::string text = ZoomText(editor->zoomLevel());
    if (text == shown_) return;
    label->fontSize = ReadoutFont(text, label->size().x, font);
    label->text = text;
    shown_ = std::move(text);
}

void BuildCanvasControls(PixelEditor& editor, const CanvasControlSpots& s) {
    PixelEditor* e = &editor;
    auto button = [](const Spot& spot, const std::string& name, Icon icon,
                     std::function<void()> click) {
        auto* b = kit::IconButton(*spot.parent, name, icon, spot.icon, std::move(click));
        kit::PlaceAt(*b, spot.center, spot.size);
        return b;
    };
    button(s.zoomOut, "zoom.out", Icon::ZoomOut, [e] { e->ZoomOut(); });
    auto* level = kit::TextButton(*s.zoomLevel.parent, "zoom.level", ZoomText(1), s.font,
                                  [e] { e->FitZoom(); });
    kit::PlaceAt(*level, s.zoomLevel.center, s.zoomLevel.size);
    auto* readout = level->AddComponent<ZoomReadout>();
    readout->editor = e;
    readout->label = static_cast<Label*>(level->children().front().get());
    readout->label->SetName("zoom.level.text");
    readout->font = s.font;
    button(s.zoomIn, "zoom.in", Icon::ZoomIn, [e] { e->ZoomIn(); });
    auto* precision = button(s.precision, "precision", Icon::Precision, nullptr);
    OpenOptionsOnHold(
        *precision, [e] { e->TogglePrecision(); }, [e] { e->OpenMenu(e->precisionMenu); });
    // Lit while the mode is on, as the grid's and the onion's switches are.
    auto* mark = kit::Panel(*precision, "precision.marker", theme::kAccent, true);
    mark->sliceUnits = 3;
    mark->SetAnchor({0.5f, 0});
    mark->anchoredPosition = {0, std::max(4.0f, s.precision.size.y * 0.1f)};
    mark->sizeDelta = {s.precision.size.x * 0.36f, std::max(4.0f, s.precision.size.y * 0.07f)};
    mark->SetActive(false);
    editor.precisionMarker = mark;
}

CanvasControlSpots CanvasControlRow(Widget& parent, Float2 origin, float width, float height,
                                    float gap) {
    const float cell = (width - 3 * gap) / (3 + kReadoutShare);
    const float readout = cell * kReadoutShare;
    const float y = origin.y + height * 0.5f;
    const float icon = std::min(cell, height) * 0.55f;
    float x = origin.x;
    auto next = [&](float w) {
        Spot s{&parent, {x + w * 0.5f, y}, {w, height}, icon};
        x += w + gap;
        return s;
    };
    CanvasControlSpots spots;
    spots.zoomOut = next(cell);
    spots.zoomLevel = next(readout);
    spots.zoomIn = next(cell);
    spots.precision = next(cell);
    spots.font = std::min(height * 0.36f, readout * 0.3f);
    return spots;
}

CanvasControlSpots CanvasControlCorner(Widget& layer, PixelEditor& editor, Float2 cell, float gap,
                                       float inset, float layerBottom) {
    auto* parent = layer.Add<Widget>("canvas.corner");
    parent->StretchToParent();
    parent->AddComponent<GiveWayToMenus>()->editor = &editor;
    // The canvas square's top-right corner, in the layer's units.
    const float right = units::kReferenceWidth - inset;
    const float top = units::kCanvasTop - layerBottom - inset;
    const float icon = std::min(cell.x, cell.y) * 0.55f;
    auto at = [&](int column, int row) {
        return Spot{parent,
                    {right - cell.x * 0.5f - static_cast<float>(1 - column) * (cell.x + gap),
                     top - cell.y * 0.5f - static_cast<float>(row) * (cell.y + gap)},
                    cell,
                    icon};
    };
    CanvasControlSpots spots;
    spots.zoomOut = at(0, 0);
    spots.zoomIn = at(1, 0);
    spots.zoomLevel = at(0, 1);
    spots.precision = at(1, 1);
    spots.font = cell.y * 0.34f;
    return spots;
}

}  // namespace bw
