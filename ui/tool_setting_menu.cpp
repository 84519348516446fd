#include "ui/tool_setting_menu.h"

#include <algorithm>
#include <cstddef>

#include "editor/pixel_editor.h"
#include "platform/numeric.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {

void ToolSettingMenu::Initialize() {
    previewTex_ = MakeTexture(16, 16);
    empty_.assign(256, kTransparent);
    previewTex_->SetPixels(empty_);
    previewTex_->Apply();
    if (preview) preview->texture = previewTex_;
    initialized = true;
}

void ToolSettingMenu::LoadSettings() {
    if (!currentTool) return;
    if (toolText) toolText->text = currentTool->toolName;
    for (Widget* chunk : settingChunks)
        if (chunk) chunk->SetActive(false);
    const auto& settings = currentTool->settings;
    // Rows beyond the third, or without a value, have nowhere to go.
    size_t shown = std::min({settings.size(), currentTool->currentValues.size(), size_t{kRows}});
    for (size_t i = 0; i < shown; ++i) {
        const ToolSetting& s = settings[i];
        if (settingTexts[i]) settingTexts[i]->text = s.settingName;
        if (settingBars[i]) {
            // A range that is empty or reversed would put the handle at NaN or infinity.
            float x = s.max > s.min
                          ? (currentTool->currentValues[i] - s.min) / (s.max - s.min) * kTrackLength
                          : 0.0f;
            settingBars[i]->anchoredPosition = {x, kHandleY};
        }
        if (settingChunks[i]) settingChunks[i]->SetActive(true);
    }
}

void ToolSettingMenu::Update() {
    if (!currentTool || !initialized) return;
    auto& settings = currentTool->settings;
    auto& values = currentTool->currentValues;
    for (size_t i = 0; i < size_t{kRows}; ++i) {
        if (!settingChunks[i] || !settingChunks[i]->active()) continue;
        if (i >= settings.size() || i >= values.size() || !settingBars[i]) continue;
        const ToolSetting& s = settings[i];
        float x = settingBars[i]->anchoredPosition.x;
        values[i] = s.min + (x / kTrackLength) * (s.max - s.min);
        if (s.inc == 1.0f) values[i] = static_cast<float>(RoundHalfToEven(values[i]));
    }
    currentTool->UpdateSettingsPreview(*previewTex_, empty_);
}

}  // namespace bw
