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

void ToolSettingMenu::SetValue(size_t setting, float value) {
    // Through the editor, so that the session keeps it, when the tool is one of the editor's.
    const auto& tools = editor->tools;
    if (currentToolIndex < 0 || currentToolIndex >= static_cast<int>(tools.size()) ||
        tools[static_cast<size_t>(currentToolIndex)] != currentTool) {
        auto it = std::find(tools.begin(), tools.end(), currentTool);
        currentToolIndex = it == tools.end() ? -1 : static_cast<int>(it - tools.begin());
    }
    if (currentToolIndex >= 0)
        editor->SetToolValue(currentToolIndex, setting, value);
    else
        currentTool->currentValues[setting] = value;
}

void ToolSettingMenu::OnOpen() {
    const int t = editor->settingsTool();
    if (t >= 0 && t < static_cast<int>(editor->tools.size())) {
        currentTool = editor->tools[static_cast<size_t>(t)];
        currentToolIndex = t;
    }
    LoadSettings();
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
    const auto& settings = currentTool->settings;
    const auto& values = currentTool->currentValues;
    for (size_t i = 0; i < size_t{kRows}; ++i) {
        if (!settingChunks[i] || !settingChunks[i]->active()) continue;
        if (i >= settings.size() || i >= values.size() || !settingBars[i]) continue;
        const ToolSetting& s = settings[i];
        float x = settingBars[i]->anchoredPosition.x;
        float v = s.min + (x / kTrackLength) * (s.max - s.min);
        if (s.inc == 1.0f) v = static_cast<float>(RoundHalfToEven(v));
        SetValue(i, v);
    }
    currentTool->UpdateSettingsPreview(*previewTex_, empty_);
}

}  // namespace bw
