#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/layout_units.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "ui/menu.h"

namespace bw {

class Label;
class PixelTool;
class TextureView;
class Widget;

// The settings of one tool as up to three slider rows, with the tool's name and its live
// preview. The handles are dragged by slider hold buttons; each frame the menu turns their
// positions into the tool's values and has the tool redraw its preview.
class ToolSettingMenu : public Menu {
public:
    static constexpr int kRows = 3;
    // A handle's anchored x runs from 0 to this many layout units.
    static constexpr float kTrackLength = units::kSliderLength;
    static constexpr float kHandleY = 30;

    // Called at the first opening: makes the preview texture.
    void Initialize() override;
    // Reads the handles into the tool's values and redraws the preview.
    void Update() override;

    void LoadSettings();

    Label* toolText = nullptr;
    TextureView* preview = nullptr;
    std::array<Widget*, kRows> settingChunks{};
    std::array<Label*, kRows> settingTexts{};
    std::array<Widget*, kRows> settingBars{};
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

    TexturePtr previewTex_;
    std::vector<Rgba> empty_;
};

}  // namespace bw
