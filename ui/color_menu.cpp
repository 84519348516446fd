/*
 * Composes a colour from polled pointer positions and shows it as markers, a saturation and value
 * square and a tinted button. Data runs two ways: a palette colour or typed hex goes through
 * CalculateSliders to marker positions, while a drag changes positions first and CalculateColor
 * derives the colour from them. Both paths set the hue that DrawSVGraph reads, so the square is
 * redrawn after them. The remembered swatch and colour tell a selection made elsewhere from the
 * picker's own edits. Until Initialize has run, Update does nothing.
 */
#include "ui/color_menu.h"

#include <algorithm>
#include <string>

#include "editor/pixel_editor.h"
#include "model/palette.h"
#include "model/palette_presets.h"
#include "platform/layout_units.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/text_fit.h"
#include "platform/widgets.h"
#include "storage/palette_files.h"
#include "storage/save_load.h"
#include "ui/hsv.h"

namespace bw {
namespace {

// Cells along one 500-unit region, less one: the highest cell index.
int32_t HighestCell(int32_t& inc, const char* name) {
    // Above 250 there would be a single cell and a division by zero; below 1, no cells at all.
    if (inc < 1 || inc > 250) {
        int32_t fixed = std::clamp(inc, int32_t{1}, int32_t{250});
        Log::Write("colour picker: " + std::string(name) + " " + std::to_string(inc) +
                   " is outside 1..250, using " + std::to_string(fixed));
        // Written back through the reference, because the marker arithmetic later multiplies and
        // divides by this same member.
        inc = fixed;
    }
    // Cells are numbered from 0: 500 / 2 gives 250 cells and a highest index of 249, and 500 / 4
    // gives 124. At the limit of 250 the result is 1, which still works as a divisor.
    return TruncToInt(ColorMenu::kRegionLength / static_cast<float>(inc)) - 1;
}

// Inside a region, the first and last units snap to its ends.
int32_t Snap(int32_t v, int32_t zone) {
    // With a zone of 15, 14 becomes 0 and 485 becomes 499, while 15 to 484 pass unchanged.
    if (v < zone) return 0;
    if (v >= 500 - zone) return 499;
    return v;
}

}  // namespace

void ColorMenu::Initialize() {
    hCount_ = HighestCell(hInc, "hInc");
    svCount_ = HighestCell(svInc, "svInc");

    // PixelTexture is always drawn with point filtering and never wraps, so edges are clamped.
    squareTex_ = MakeTexture(svCount_ + 1, svCount_ + 1);
    if (svPallete) svPallete->texture = squareTex_;

    hueTex_ = MakeTexture(80, hCount_ + 1);
    transTex_ = MakeTexture(hCount_ + 1, 80);
    // Both strips share one cell count: hue rises with the row in the first, alpha with the column
    // of the white second. The loop includes hCount_, so the last cell gets exactly 1.
    for (int32_t i = 0; i <= hCount_; ++i) {
        Rgba hue = HsvToRgb(static_cast<float>(i) / static_cast<float>(hCount_), 1, 1);
        Rgba trans{1, 1, 1, static_cast<float>(i) / static_cast<float>(hCount_)};
        for (int32_t k = 0; k < 80; ++k) {
            hueTex_->SetPixel(k, i, hue);
            transTex_->SetPixel(i, k, trans);
        }
    }
    hueTex_->Apply();
    transTex_->Apply();
    if (hSlider) hSlider->texture = hueTex_;
    if (tSlider) tSlider->texture = transTex_;

    initialized = true;
}

void ColorMenu::OnOpen() {
    // A panel left open at the last closing would keep the picker's controls hidden and make
    // Update ignore the pointer.
    if (palettesPanel && palettesPanel->active()) palettesPanel->SetActive(false);
    for (Widget* w : {svDot, addControl})
        if (w && !w->active()) w->SetActive(true);
    TakeSelection();
}

void ColorMenu::TakeSelection() {
    // FollowPalette comes here too, so a press still down when the selection changes is also
    // ignored until it is lifted.
    ignoreOpeningPress_ = editor->TouchInCanvas();
    currentColor = editor->CurrentColor();
    ShowColor();
    RememberSelection();
}

void ColorMenu::ShowColor() {
    CalculateSliders();
    DrawSVGraph();
    UpdateAddButton();
}

void ColorMenu::AddColor() {
    // An equal colour already on the palette has been selected by the editor instead.
    if (editor->AddColor(currentColor)) editor->SelectColor(0);
    // The selection now holds the colour composed here (or one within the palette's tolerance):
    // the markers stay where the user put them.
    RememberSelection();
}

void ColorMenu::ReplaceColor() {
    editor->ReplaceColor(currentColor);
    // The swatch holds the colour composed here: the markers stay where the user put them.
    RememberSelection();
}

void ColorMenu::DeleteColor() {
    // The picker then follows the colour selected in its place.
    editor->DeleteColor();
}

bool ColorMenu::TypeHex(const std::string& text) {
    std::optional<Rgba> typed = palette_file::ParseHexColor(text);
    if (!typed) {
        if (hexField) hexField->SetTextWithoutNotify(palette_file::HexColorText(currentColor));
        return false;
    }
    // Only the composed colour changes. The remembered selection stays as it was, so the next
    // Update does not put the swatch's colour back over the typed one.
    currentColor = *typed;
    ShowColor();
    if (hexField) hexField->SetTextWithoutNotify(palette_file::HexColorText(currentColor));
    return true;
}

bool ColorMenu::palettesOpen() const {
    return palettesPanel && palettesPanel->active();
}

void ColorMenu::TogglePalettes() {
    if (!palettesPanel) return;
    palettesPanel->SetActive(!palettesPanel->active());
    // The square's marker reaches past its region and the add button is a control of its own:
    // they go with the picker.
    for (Widget* w : {svDot, addControl})
        if (w) w->SetActive(!palettesPanel->active());
    if (palettesPanel->active()) SayOnPanel("", false);
}

void ColorMenu::SayOnPanel(const std::string& text, bool failed) {
    if (!paletteStatus) return;
    SetFittedText(*paletteStatus, text);
    paletteStatus->color = failed ? failureColor : statusColor;
}

void ColorMenu::TakePreset(size_t index) {
    std::span<const PalettePreset> presets = PalettePresets();
    if (index < presets.size()) {
        std::vector<Rgba> colors = presets[index].Colors();
        // Counted before the move, after which the vector's contents can no longer be relied on.
        const size_t n = colors.size();
        editor->ReplacePalette(std::move(colors));
        SayOnPanel(std::string(presets[index].name) + ": " + std::to_string(n) + " colours", false);
        return;
    }
    // One past the last preset means the drawing's own colours; larger indexes do nothing.
    if (index != presets.size()) return;
    palette::ColorsInOrder found = palette::ColorsOfWork(editor->document());
    const size_t n = found.colors().size();
    if (n < palette::kMinColors) {
        SayOnPanel("The drawing has fewer than two colours", true);
        return;
    }
    editor->ReplacePalette(found.colors());
    SayOnPanel("From the drawing: " + std::to_string(n) + " colours" +
                   (found.cut() ? ", the first 256 of more" : ""),
               false);
}

void ColorMenu::ExportPalette() {
    std::string name = exportName ? exportName() : std::string();
    if (name.empty()) name = "palette";
    const std::vector<Rgba>& colors = editor->colors();
    const std::string gpl = palette_file::WriteGpl(colors, name);
    const std::string hex = palette_file::WriteHex(colors);
    // The order shows on failure: the .gpl file is written first and stays in place if the .hex
    // file then fails.
    for (const auto& [file, text] :
         {std::pair{name + ".gpl", &gpl}, std::pair{name + ".hex", &hex}}) {
        Status written = SaveLoad::SaveFile(Bytes(text->begin(), text->end()), file);
        if (!written) {
            Log::Write("Palette export stopped at " + file + ": " + written.error().message);
            SayOnPanel("Could not write " + file, true);
            return;
        }
    }
    SayOnPanel("Saved " + name + ".gpl and " + name + ".hex", false);
}

void ColorMenu::RememberSelection() {
    followedSwatch_ = editor->currentCol();
    followedColor_ = editor->CurrentColor();
}

void ColorMenu::FollowPalette() {
    // Index and colour are both compared, because a deletion can leave the index unchanged over a
    // different colour.
    if (editor->currentCol() == followedSwatch_ && editor->CurrentColor() == followedColor_) return;
    TakeSelection();
}

void ColorMenu::CalculateSliders() {
    Hsv hsv = RgbToHsv(currentColor);
    float hc = static_cast<float>(hCount_), hi = static_cast<float>(hInc);
    float sc = static_cast<float>(svCount_), si = static_cast<float>(svInc);
    // Fractions become layout units through cell count times cell size: with 249 and 2 the span is
    // 498, so a hue of 0.5 puts the bar at 249.
    currentHue = TruncToInt(hsv.h * hc * hi);
    currentCoords = {TruncToInt(hsv.s * sc * si), TruncToInt(hsv.v * sc * si)};
    currentTrans = TruncToInt(currentColor.a * hc * hi);
    currentH_ = hsv.h;
    currentS_ = hsv.s;
    currentV_ = hsv.v;
    // currentColor stays as the palette gave it, not rebuilt from the truncated markers.
    MoveMarkers();
}

void ColorMenu::CalculateColor() {
    float hc = static_cast<float>(hCount_), hi = static_cast<float>(hInc);
    float sc = static_cast<float>(svCount_), si = static_cast<float>(svInc);
    // The inverse of CalculateSliders: a hue bar at 249 gives 249 / 2 / 249 = 0.5.
    float h = static_cast<float>(currentHue) / hi / hc;
    float s = static_cast<float>(currentCoords.x) / si / sc;
    float v = static_cast<float>(currentCoords.y) / si / sc;
    float a = static_cast<float>(currentTrans) / hi / hc;
    Rgba rgb = HsvToRgb(h, s, v);
    currentColor = {rgb.r, rgb.g, rgb.b, a};
    currentH_ = h;
    currentS_ = s;
    currentV_ = v;
    MoveMarkers();
}

void ColorMenu::MoveMarkers() {
    if (svDot)
        svDot->anchoredPosition = {static_cast<float>(currentCoords.x),
                                   static_cast<float>(currentCoords.y)};
    // Each bar moves along one axis only; 40 is half of the 80 units across its strip.
    if (hBar) hBar->anchoredPosition = {40, static_cast<float>(currentHue)};
    if (tBar) tBar->anchoredPosition = {static_cast<float>(currentTrans), 40};
}

void ColorMenu::DrawSVGraph() {
    if (!squareTex_) return;
    int32_t n = svCount_ + 1;
    squarePixels_.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    float count = static_cast<float>(svCount_);
    for (int32_t j = 0; j < n; ++j) {
        float v = static_cast<float>(j) / count;
        for (int32_t i = 0; i < n; ++i) {
            Rgba c = HsvToRgb(currentH_, static_cast<float>(i) / count, v);
            // Columns rise with saturation and rows with value, stored row by row: with n at 125,
            // row 2, column 3 is element 253. Alpha is fixed at 1, so the transparency slider does
            // not alter the square.
            squarePixels_[static_cast<size_t>(j) * static_cast<size_t>(n) +
                          static_cast<size_t>(i)] = {c.r, c.g, c.b, 1};
        }
    }
    squareTex_->SetPixels(squarePixels_);
    squareTex_->Apply();
    if (svPallete) svPallete->texture = squareTex_;
}

void ColorMenu::UpdateAddButton() {
    if (addButton) addButton->color = currentColor;
}

void ColorMenu::Update() {
    if (!initialized) return;
    // Runs ahead of the panel check, so the picker also follows a preset taken while the panel is
    // open.
    FollowPalette();
    // Over the picker, the palettes panel takes the touches as widget events.
    if (palettesOpen()) return;
    if (!editor->TouchInCanvas()) {
        ignoreOpeningPress_ = false;
        return;
    }
    if (ignoreOpeningPress_) return;
    editor->UpdateTouchPos();
    float s = units::UnitsPerPixel(static_cast<float>(engine().screenPixels().x));
    float x = editor->touchPos.x * s;
    float y = editor->touchPos.y * s - units::kCanvasBottom;

    if (x >= kRegionLeft && x < kRegionLeft + kRegionLength) {
        if (y >= kSquareBottom && y < kSquareBottom + kRegionLength) {
            // Taking off the region's left and bottom edges gives 0 to 499: a press at x 300, y
            // 420 yields 250, 250. The square is not redrawn here, as its pixels depend on the hue
            // alone.
            currentCoords = {Snap(TruncToInt(x) - 50, 15), Snap(TruncToInt(y) - 170, 15)};
            CalculateColor();
            UpdateAddButton();
        } else if (y >= kTransBottom && y < kTransTop) {
            currentTrans = Snap(TruncToInt(x) - 50, 15);
            CalculateColor();
            UpdateAddButton();
        }
    }
    if (x >= kHueLeft && x < kHueRight && y >= kSquareBottom && y < kSquareBottom + kRegionLength) {
        // The hue strip begins at 590, past the square's end at 550, so one position cannot move
        // both. CalculateColor has to come before DrawSVGraph because it stores the new currentH_.
        currentHue = Snap(TruncToInt(y) - 170, 10);
        CalculateColor();
        DrawSVGraph();
        UpdateAddButton();
    }
}

}  // namespace bw
