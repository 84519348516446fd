#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Label;
class PictureView;
class TextField;
class TextureView;
class Widget;

// The colour picker: a saturation–value square for the current hue, a hue slider and a
// transparency slider, and a button that adds the composed colour to the palette. It is not fed
// widget events: each frame it polls the pointer and maps it onto fixed regions of the
// reference layout (layout units, y measured from the canvas band's bottom edge).
class ColorMenu : public Menu {
public:
    // Called at the first opening: builds the three textures once.
    void Initialize() override;
    // Follows the pointer on the square and the sliders.
    void Update() override;

    // The add button's tap: the composed colour into the palette, selected.
    void AddColor();
    // The selected swatch takes the composed colour, one step of the history.
    void ReplaceColor();
    // The selected swatch goes, the palette keeping two colours at least.
    void DeleteColor();
    // Called when the hex field's typing ends: RRGGBB or RRGGBBAA (with or without "#", any
    // case) moves the picker to that colour; anything else is refused and the field shows the
    // colour it showed before. Gives whether the text was taken.
    bool TypeHex(const std::string& text);

    // The palettes panel over the picker: well-known palettes and the drawing's own colours to
    // take, and the palette to export.
    void TogglePalettes();
    bool palettesOpen() const;
    // Palette `index` of PalettePresets(), or just past them the drawing's colours, replaces
    // the palette; the panel's line says what came of it.
    void TakePreset(size_t index);
    // Writes the palette into the album as NAME.gpl and NAME.hex, NAME being the save menu's
    // name or "palette"; each file whole or not at all, the first failure ending it there.
    void ExportPalette();

    void CalculateColor();
    void CalculateSliders();
    void DrawSVGraph();
    void UpdateAddButton();

    // The reference layout's regions, each 500 units long.
    static constexpr float kRegionLeft = 50;     // square and transparency slider
    static constexpr float kSquareBottom = 170;  // square and hue slider
    static constexpr float kTransBottom = 50;
    static constexpr float kTransTop = 130;
    static constexpr float kHueLeft = 590;
    static constexpr float kHueRight = 670;
    static constexpr float kRegionLength = 500;

    TextureView* svPallete = nullptr;
    TextureView* hSlider = nullptr;
    TextureView* tSlider = nullptr;
    PictureView* addButton = nullptr;
    Widget* svDot = nullptr;
    Widget* hBar = nullptr;
    Widget* tBar = nullptr;
    // Layout units per texture cell: hue and transparency, and the square.
    int32_t hInc = 2;
    int32_t svInc = 4;

    // Scene inputs, may be null: the hex field, the palettes panel and its line, and where the
    // export's name comes from.
    TextField* hexField = nullptr;
    Widget* palettesPanel = nullptr;
    // The add button as a whole, which the panel's export would lie over.
    Widget* addControl = nullptr;
    Label* paletteStatus = nullptr;
    std::function<std::string()> exportName;
    Rgba statusColor{0.54f, 0.565f, 0.627f, 1};
    Rgba failureColor{0.95f, 0.36f, 0.36f, 1};

    Rgba currentColor;
    Int2 currentCoords;
    int32_t currentHue = 0;
    int32_t currentTrans = 0;

    int32_t hCount() const { return hCount_; }
    int32_t svCount() const { return svCount_; }
    float currentH() const { return currentH_; }
    float currentS() const { return currentS_; }
    float currentV() const { return currentV_; }
    const TexturePtr& squareTexture() const { return squareTex_; }
    const TexturePtr& hueTexture() const { return hueTex_; }
    const TexturePtr& transTexture() const { return transTex_; }

protected:
    // Called when the menu opens: re-derives everything from the selected palette colour, with
    // the picker on show.
    void OnOpen() override;

private:
    void MoveMarkers();
    // A swatch chosen while the picker is open becomes the colour it edits.
    void FollowPalette();
    void RememberSelection();
    // The selected colour becomes the one composed, the markers following it.
    void TakeSelection();
    // The picker's markers, square and button from currentColor.
    void ShowColor();
    void SayOnPanel(const std::string& text, bool failed);

    int32_t hCount_ = 0;
    int32_t svCount_ = 0;
    float currentH_ = 0;
    float currentS_ = 0;
    float currentV_ = 0;
    TexturePtr squareTex_;
    TexturePtr hueTex_;
    TexturePtr transTex_;
    // Reused by every redraw of the square, which runs each frame of a hue drag.
    std::vector<Rgba> squarePixels_;
    // The palette's selection the picker last took its colour from.
    int32_t followedSwatch_ = -1;
    Rgba followedColor_;
    // The finger that opened the menu, from a button over the canvas band, is still listed: it
    // is not a touch on the picker, and is left alone until no finger or button is down.
    bool ignoreOpeningPress_ = false;
};

}  // namespace bw
