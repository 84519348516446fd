/*
 * Lays out a tool's settings on a fixed set of sliders and choice buttons and writes changes back
 * to the tool. OnOpen picks the tool, and LoadSettings places its settings, noting in rowSetting_
 * and choiceSetting_ which setting a control stands for. After that Update reads the slider
 * handles and TapChoice steps the choices, both storing through SetValue. Update does nothing
 * until Initialize has made the preview texture.
 */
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
    // One entry for each of the 16 by 16 pixels; kept as a member because Update hands it to the
    // tool with the texture every frame.
    empty_.assign(256, kTransparent);
    previewTex_->SetPixels(empty_);
    previewTex_->Apply();
    if (preview) preview->texture = previewTex_;
    initialized = true;
}

void ToolSettingMenu::SetValue(size_t setting, float value) {
    // Through the editor, so that the session keeps it, when the tool is one of the editor's.
    const auto& tools = editor->tools;
    // The remembered index counts only while its slot still holds this tool. Otherwise the tool is
    // looked up again, and -1 marks one the editor does not have, whose value is written directly.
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
    // Without a valid settings tool the one shown before stays; if there was none, LoadSettings
    // returns early.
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
    // Here -1 means a control without a setting. Clearing both tables first keeps a control from
    // writing to an index left over from the previous tool.
    rowSetting_.fill(-1);
    choiceSetting_.assign(choiceButtons.size(), -1);
    const auto& settings = currentTool->settings;
    // Settings without a value have nowhere to go; sliders beyond the third have no row.
    const size_t count = std::min(settings.size(), currentTool->currentValues.size());
    size_t rows = 0;
    std::vector<size_t> choices;
    for (size_t i = 0; i < count; ++i) {
        const ToolSetting& s = settings[i];
        if (s.type == SettingType::Choices) {
            // Choices wait until the sliders are counted, since their places depend on how many
            // rows those take.
            choices.push_back(i);
            continue;
        }
        if (rows >= size_t{kRows}) continue;
        rowSetting_[rows] = static_cast<int>(i);
        if (settingTexts[rows]) settingTexts[rows]->text = s.settingName;
        if (settingBars[rows]) {
            // A range that is empty or reversed would put the handle at NaN or infinity.
            float x = s.max > s.min
                          ? (currentTool->currentValues[i] - s.min) / (s.max - s.min) * kTrackLength
                          : 0.0f;
            // The reverse of the sum in Update: the value 5 in a range from 1 to 9 puts the handle
            // at half of kTrackLength.
            settingBars[rows]->anchoredPosition = {x, kHandleY};
        }
        if (settingChunks[rows]) settingChunks[rows]->SetActive(true);
        ++rows;
    }
    // The choice buttons take the rows the sliders leave, two to a row.
    size_t spot = rows * 2;
    // With two slider rows the first choice goes to choiceSpots[4].
    for (size_t i : choices) {
        const std::string& control = settings[i].control;
        for (size_t b = 0; b < choiceButtons.size(); ++b) {
            // A button already given out is passed over, so two settings with the same control
            // name take two buttons of that name in turn.
            if (choiceButtons[b].control != control || choiceSetting_[b] >= 0) continue;
            if (spot < choiceSpots.size()) {
                choiceSetting_[b] = static_cast<int>(i);
                if (choiceButtons[b].button)
                    choiceButtons[b].button->anchoredPosition = choiceSpots[spot];
                ++spot;
            }
            // Reached even when the spots have run out: the setting then gets no button, and
            // ShowChoices hides the unused one.
            break;
        }
    }
    ShowChoices();
}

void ToolSettingMenu::TapChoice(size_t index) {
    if (!currentTool || index >= choiceSetting_.size() || choiceSetting_[index] < 0) return;
    const auto setting = static_cast<size_t>(choiceSetting_[index]);
    if (setting >= currentTool->settings.size() || setting >= currentTool->currentValues.size())
        return;
    const ToolSetting& s = currentTool->settings[setting];
    // At least 1, so that the remainder below never divides by zero when a setting lists no
    // choices.
    const int n = std::max(static_cast<int>(s.choices.size()), 1);
    const float v = currentTool->currentValues[setting];
    // A value from outside the choices (a hand-edited file) starts again from the first.
    const int at = v >= 0 && v < static_cast<float>(n) ? static_cast<int>(v) : n - 1;
    // With three choices, 1 goes to 2 and 2 wraps round to 0; a stored 7 is taken as 2 and so
    // gives 0 too.
    SetValue(setting, static_cast<float>((at + 1) % n));
    ShowChoices();
}

void ToolSettingMenu::ShowChoices() {
    for (size_t b = 0; b < choiceButtons.size(); ++b) {
        ChoiceButton& c = choiceButtons[b];
        const int setting = b < choiceSetting_.size() ? choiceSetting_[b] : -1;
        if (c.button) c.button->SetActive(setting >= 0);
        if (setting < 0 || !currentTool) continue;
        const ToolSetting& s = currentTool->settings[static_cast<size_t>(setting)];
        const float v = currentTool->currentValues[static_cast<size_t>(setting)];
        // A value below 1, past the last choice or NaN is shown as the first choice, so the cast
        // only meets numbers in range.
        const int at = v >= 1 && v < static_cast<float>(s.choices.size()) ? static_cast<int>(v) : 0;
        if (c.name && c.name->text != s.settingName) c.name->text = s.settingName;
        const std::string label =
            static_cast<size_t>(at) < s.choices.size() ? s.choices[static_cast<size_t>(at)] : "";
        if (c.value && c.value->text != label) c.value->text = label;
        // Lit for any choice but the first.
        if (c.lit) c.lit->SetActive(at != 0);
    }
}

void ToolSettingMenu::Update() {
    if (!currentTool || !initialized) return;
    const auto& settings = currentTool->settings;
    const auto& values = currentTool->currentValues;
    for (size_t i = 0; i < size_t{kRows}; ++i) {
        if (!settingChunks[i] || !settingChunks[i]->active()) continue;
        const int at = rowSetting_[i];
        if (at < 0 || static_cast<size_t>(at) >= settings.size() ||
            static_cast<size_t>(at) >= values.size() || !settingBars[i])
            continue;
        const ToolSetting& s = settings[static_cast<size_t>(at)];
        // The handle's place decides the value every frame, so code that changes a slider's value
        // while its row is active must move the handle too, as LoadSettings does.
        float x = settingBars[i]->anchoredPosition.x;
        float v = s.min + (x / kTrackLength) * (s.max - s.min);
        // Half the track in a range from 1 to 10 gives 5.5, which a step of 1 rounds to 6; other
        // steps keep the fraction.
        if (s.inc == 1.0f) v = static_cast<float>(RoundHalfToEven(v));
        SetValue(static_cast<size_t>(at), v);
    }
    // Comes after the loop so that the preview is drawn from this frame's values.
    currentTool->UpdateSettingsPreview(*previewTex_, empty_);
}

}  // namespace bw
