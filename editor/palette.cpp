/*
 * Edits the palette and keeps the swatch buttons, their frames and the marker in agreement with
 * it. The colours live in the document, while the selected index and the page live in the session.
 * AddColor writes the document directly, whereas replacing, deleting and moving go through
 * ChangePalette and so through the history. A palette notice from the document leads to
 * KeepPaletteInStep, which brings selection and page back into range and redraws the swatches.
 */
#include <algorithm>
#include <memory>

#include "editor/pixel_editor.h"
#include "model/palette.h"

namespace bw {

void PixelEditor::SetSwatchFrame(int32_t swatch, Widget* frame) {
    if (swatch >= 0 && swatch < kSwatches) swatchFrames_[static_cast<size_t>(swatch)] = frame;
}

Widget* PixelEditor::swatchFrame(int32_t swatch) const {
    return swatch >= 0 && swatch < kSwatches ? swatchFrames_[static_cast<size_t>(swatch)] : nullptr;
}

Rgba PixelEditor::CurrentColor() const {
    const std::vector<Rgba>& p = colors();
    const int32_t i = currentCol();
    if (i < 0 || i >= static_cast<int32_t>(p.size())) return kTransparent;
    return p[static_cast<size_t>(i)];
}

bool PixelEditor::ColorEqual(Rgba color1, Rgba color2) {
    // Both bounds are inclusive, so 0.5 matches 0.51 but not 0.52. A NaN on either side fails the
    // comparisons and never matches.
    auto within = [](float a, float b) { return a >= b + -0.01f && a <= b + 0.01f; };
    return within(color1.r, color2.r) && within(color1.g, color2.g) && within(color1.b, color2.b) &&
           within(color1.a, color2.a);
}

bool PixelEditor::AddColor(Rgba color) {
    std::vector<Rgba> p = colors();
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) {
        if (ColorEqual(p[static_cast<size_t>(i)], color)) {
            SelectColor(i);
            return false;
        }
    }
    // The search above has already run, so a lone colour can still be matched and selected, but a
    // palette this short takes no new one.
    if (n < 2) return false;
    // The shift runs from the end so that each colour is copied before its place is overwritten.
    // The old swatch 17 lands on 18 and is then covered by black.
    if (n == kSwatches) {
        // The palette of twenty, as it always was: the last two swatches hold black and
        // transparent, and the colour before them goes.
        for (int i = n - 1; i >= 1; --i)
            p[static_cast<size_t>(i)] = p[static_cast<size_t>(i - 1)];
        p[0] = color;
        p[static_cast<size_t>(n - 2)] = kBlack;
        p[static_cast<size_t>(n - 1)] = kTransparent;
    } else {
        // Any other palette (a preset, an imported one) keeps every colour it has: the new one
        // goes in front, and only a full palette loses its last.
        p.insert(p.begin(), color);
        if (p.size() > palette::kMaxColors) p.pop_back();
    }
    // No command is recorded here, so undo does not take an added colour back. The selected index
    // stays and may now name another colour.
    document().SetPalette(std::move(p));
    UpdateColorButtons();
    return true;
}

void PixelEditor::SetColor(int index) {
    // Start sets tapDelay and Update counts it down, so early taps are dropped. SelectColor has no
    // such wait.
    if (tapDelay > 0) return;
    SelectColor(index);
}

void PixelEditor::SelectColor(int index) {
    if (index < 0 || index >= static_cast<int>(colors().size()) || index == currentCol()) return;
    session().SetCurrentCol(index);
    const int32_t page = index / std::max(swatchesPerPage_, 1);
    if (page != palettePage())
        ShowPalettePage(page);
    else
        PlaceColorMarker();
}

void PixelEditor::UpdateColorButtons() {
    const std::vector<Rgba>& p = colors();
    const int32_t base = SwatchBase();
    for (size_t i = 0; i < colorButtons.size(); ++i) {
        if (!colorButtons[i]) continue;
        const size_t c = static_cast<size_t>(base) + i;
        colorButtons[i]->color = c < p.size() ? p[c] : kTransparent;
        // Only swatches of the page on show, and only those with a colour, are shown.
        const bool shown = SwatchColorIndex(static_cast<int32_t>(i)) >= 0;
        if (colorButtons[i]->active() != shown) colorButtons[i]->SetActive(shown);
        if (swatchFrames_[i] && swatchFrames_[i]->active() != shown)
            swatchFrames_[i]->SetActive(shown);
    }
}

// ---- Pages ---------------------------------------------------------------------------------

int32_t PixelEditor::palettePages() const {
    const int32_t perPage = std::max(swatchesPerPage_, 1);
    const int32_t n = static_cast<int32_t>(colors().size());
    // Rounds up: 45 colours at 20 a page give 64 / 20 = 3. An empty palette still has one page,
    // which keeps the clamp and the modulo on this count valid.
    return std::max((n + perPage - 1) / perPage, 1);
}

int32_t PixelEditor::palettePage() const {
    return std::clamp(session().palettePage(), 0, palettePages() - 1);
}

// Integer division does the rounding: page 3 of ten swatches gives 30 / 20 * 20 = 20, so its
// colours 30 to 39 sit on swatches 10 to 19.
int32_t PixelEditor::SwatchBase() const {
    // A page of fewer than 20 swatches is part of the 20 they would show: the swatches keep
    // their places, and those of the other part are hidden.
    return palettePage() * std::max(swatchesPerPage_, 1) / kSwatches * kSwatches;
}

int32_t PixelEditor::SwatchColorIndex(int32_t swatch) const {
    if (swatch < 0 || swatch >= kSwatches) return -1;
    const int32_t perPage = std::max(swatchesPerPage_, 1);
    const int32_t first = palettePage() * perPage;
    const int32_t c = SwatchBase() + swatch;
    if (c < first || c >= first + perPage || c >= static_cast<int32_t>(colors().size())) return -1;
    return c;
}

void PixelEditor::ShowPalettePage(int32_t page) {
    session().SetPalettePage(std::clamp(page, 0, palettePages() - 1));
    UpdateColorButtons();
    PlaceColorMarker();
}

void PixelEditor::TurnPalettePage() {
    ShowPalettePage((palettePage() + 1) % palettePages());
}

void PixelEditor::PlaceColorMarker() {
    if (!colorMarker) return;
    // The selected colour may be on another page, which puts this outside 0 to 19, so the range is
    // tested before colorButtons is indexed.
    const int32_t swatch = currentCol() - SwatchBase();
    const bool shown = swatch >= 0 && swatch < kSwatches && SwatchColorIndex(swatch) >= 0 &&
                       colorButtons[static_cast<size_t>(swatch)];
    if (shown)
        colorMarker->anchoredPosition =
            colorButtons[static_cast<size_t>(swatch)]->anchoredPosition + Float2{0, 56};
    if (colorMarker->active() != shown) colorMarker->SetActive(shown);
}

void PixelEditor::KeepPaletteInStep() {
    const int32_t n = static_cast<int32_t>(colors().size());
    // The index is corrected first because ShowPalettePage places the marker from it.
    if (n > 0 && currentCol() >= n) session().SetCurrentCol(n - 1);
    ShowPalettePage(session().palettePage());
}

// ---- Edits -----------------------------------------------------------------------------------

void PixelEditor::ChangePalette(std::vector<Rgba> after) {
    if (after == colors()) return;
    Action action(*this);
    history().Perform(std::make_unique<SetPaletteCommand>(colors(), std::move(after)));
}

void PixelEditor::ReplaceColor(Rgba color) {
    const int32_t i = currentCol();
    if (i < 0 || i >= static_cast<int32_t>(colors().size())) return;
    std::vector<Rgba> p = colors();
    p[static_cast<size_t>(i)] = color;
    ChangePalette(std::move(p));
}

void PixelEditor::DeleteColor() {
    const int32_t i = currentCol();
    if (i < 0 || i >= static_cast<int32_t>(colors().size()) ||
        colors().size() <= palette::kMinColors)
        return;
    std::vector<Rgba> p = colors();
    // The selected index stays, so the following colour becomes the selected one. After deleting
    // the last colour, KeepPaletteInStep steps the index back.
    p.erase(p.begin() + i);
    ChangePalette(std::move(p));
}

void PixelEditor::MoveColor(int32_t from, int32_t to) {
    const int32_t n = static_cast<int32_t>(colors().size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    std::vector<Rgba> p = colors();
    const Rgba moved = p[static_cast<size_t>(from)];
    p.erase(p.begin() + from);
    // The target counts positions after the removal: moving 5 to 12 shifts the old 6 to 12 one
    // place down, and n - 1 appends.
    p.insert(p.begin() + to, moved);
    ChangePalette(std::move(p));
    SelectColor(to);
}

void PixelEditor::ReplacePalette(std::vector<Rgba> newColors) {
    if (newColors.size() < palette::kMinColors) return;
    if (newColors.size() > palette::kMaxColors) newColors.resize(palette::kMaxColors);
    ChangePalette(std::move(newColors));
}

}  // namespace bw
