#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/layout_units.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Button;
class Label;
class PixelTool;
class TextureView;
class Widget;

// The settings of one tool as up to three slider rows and the buttons of its Choices settings
// (its drawing aids), with the tool's name and its live preview. The handles are dragged by
// slider hold buttons; each frame the menu turns their positions into the tool's values and has
// the tool redraw its preview. A tap on a choice button moves its setting on to the next choice.
class ToolSettingMenu : public Menu {
public:
    static constexpr int kRows = 3;
    // A Choices setting's button: the scene makes one for each control name a tool uses.
    struct ChoiceButton {
        std::string control;
        Button* button = nullptr;
        Label* name = nullptr;
        Label* value = nullptr;
        // Lit while the setting is on anything but its first choice.
        Widget* lit = nullptr;
    };
    // A handle's anchored x runs from 0 to this many layout units.
    static constexpr float kTrackLength = units::kSliderLength;
    static constexpr float kHandleY = 30;

    // Called at the first opening: makes the preview texture.
    void Initialize() override;
    // Reads the handles into the tool's values and redraws the preview.
    void Update() override;

    void LoadSettings();
    // The next choice of the setting behind choice button `index`, after its last the first.
    void TapChoice(size_t index);
    // The tool's setting a slider row shows, or -1.
    int RowSetting(int row) const {
        return row >= 0 && row < kRows ? rowSetting_[static_cast<size_t>(row)] : -1;
    }

    Label* toolText = nullptr;
    TextureView* preview = nullptr;
    std::array<Widget*, kRows> settingChunks{};
    std::array<Label*, kRows> settingTexts{};
    std::array<Widget*, kRows> settingBars{};
    // Scene input: the choice buttons, and the places they take in order: two for each slider
    // row the tool does not use, from the first such row down.
    std::vector<ChoiceButton> choiceButtons;
    std::vector<Float2> choiceSpots;
    PixelTool* currentTool = nullptr;
    // currentTool's index in the editor's tools.
    int currentToolIndex = -1;

    const TexturePtr& previewTex() const { return previewTex_; }
    const std::vector<Rgba>& empty() const { return empty_; }

protected:
    // Called when the menu opens (again with every frame its hold button is held): loads the
    // settings of the tool the editor names. The values stay in the tool when the menu closes.
    void OnOpen() override;

private:
    void SetValue(size_t setting, float value);
    void ShowChoices();

    TexturePtr previewTex_;
    std::vector<Rgba> empty_;
    std::array<int, kRows> rowSetting_{-1, -1, -1};
    // The tool's setting behind each choice button, or -1 for one the tool does not have.
    std::vector<int> choiceSetting_;
};

}  // namespace bw
