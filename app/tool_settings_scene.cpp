#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/marker_art.h"
#include "app/menu_scenes.h"
#include "app/screen_measure.h"
#include "app/theme.h"
#include "app/ui_kit.h"
#include "editor/pixel_editor.h"
#include "platform/layout_units.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"
#include "ui/hold_button.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

constexpr int kRows = ToolSettingMenu::kRows;
// The track starts where the slider hold button measures from.
constexpr float kTrackLeft = units::kSliderStart;
constexpr float kRowHeight = 124;
constexpr float kRowPitch = 128;
constexpr float kFirstRowBottom = 268;
constexpr float kStripHeight = 80;
constexpr float kRailBottom = 10;  // the handle's y of 30 is measured from here

// Shows each row's value next to its name and fills the rail up to the handle; says so when the
// tool has nothing to set. Runs after the menu, so it shows this frame's values.
class SettingsReadout : public Component {
public:
    void Update() override {
        if (!menu) return;
        PixelTool* tool = menu->currentTool;
        bool any = false;
        for (int i = 0; i < kRows; ++i) {
            Widget* chunk = menu->settingChunks[i];
            if (!chunk || !chunk->active() || !tool) continue;
            any = true;
            const int setting = menu->RowSetting(i);
            auto at = static_cast<size_t>(setting);
            if (setting >= 0 && at < tool->currentValues.size() && at < tool->settings.size()) {
                float v = tool->currentValues[at];
                const std::vector<std::string>& choices = tool->settings[at].choices;
                char buf[32];
                // A setting of choices shows the one chosen.
                if (!choices.empty())
                    std::snprintf(buf, sizeof buf, "%s",
                                  choices[static_cast<size_t>(
                                              std::clamp(static_cast<int>(std::lround(v)), 0,
                                                         static_cast<int>(choices.size()) - 1))]
                                      .c_str());
                else if (tool->settings[at].inc == 1.0f)
                    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(v)));
                else
                    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
                if (values[i]->text != buf) values[i]->text = buf;
            }
            if (Widget* bar = menu->settingBars[i])
                fills[i]->sizeDelta.x = std::fmax(0.0f, bar->anchoredPosition.x);
        }
        for (const ToolSettingMenu::ChoiceButton& c : menu->choiceButtons)
            any = any || (c.button && c.button->active());
        if (notice) notice->SetActive(tool && !any);
        if (previewCard) previewCard->SetActive(any);
    }

    ToolSettingMenu* menu = nullptr;
    std::array<Label*, kRows> values{};
    std::array<Widget*, kRows> fills{};
    Widget* notice = nullptr;
    Widget* previewCard = nullptr;
};

// The tool's name, top left, and the notice shown when it has nothing to set.
void BuildToolName(Widget& content, ToolSettingMenu& menu, SettingsReadout& readout) {
    auto* name = kit::Text(content, "settings.tool", "", 44, theme::kText, TextAlign::Left);
    name->bold = true;
    name->SetAnchor({0, 0}, {0, 0});
    name->anchoredPosition = {kTrackLeft, 580};
    name->sizeDelta = {380, 60};
    menu.toolText = name;
    auto* notice = kit::Text(content, "settings.none", "This tool has no settings.", 26,
                             theme::kTextDim, TextAlign::Left);
    notice->SetAnchor({0, 0}, {0, 0});
    notice->anchoredPosition = {kTrackLeft, 520};
    notice->sizeDelta = {600, 40};
    notice->SetActive(false);
    readout.notice = notice;
}

// The live preview, top right: 16 × 16 texels at 12.5 units each, over a checkerboard.
void BuildPreviewCard(Widget& content, ToolSettingMenu& menu, SettingsReadout& readout) {
    constexpr float kPreview = 200;
    auto* card = content.Add<Widget>("settings.preview.card");
    card->SetAnchor({0, 0}, {0, 0});
    card->anchoredPosition = {units::kReferenceWidth - kTrackLeft - kPreview - 4, 430};
    card->sizeDelta = {kPreview + 4, kPreview + 44};
    readout.previewCard = card;
    auto* frame = kit::Panel(*card, "settings.preview.frame", theme::kSwatchBorder, false);
    frame->SetAnchor({0, 1}, {0, 1});
    frame->sizeDelta = {kPreview + 4, kPreview + 4};
    auto* checker = kit::Checker(*frame, kPreview / 16);
    checker->StretchToParent(2, 2, 2, 2);
    auto* preview = frame->Add<TextureView>("settings.preview");
    preview->StretchToParent(2, 2, 2, 2);
    menu.preview = preview;
    auto* previewCaption =
        kit::Text(*card, "settings.preview.caption", "Preview", 20, theme::kTextDim);
    previewCaption->SetAnchor({0.5f, 0}, {0.5f, 0});
    previewCaption->sizeDelta = {kPreview, 32};
}

// The rail with its groove, its fill up to the handle, and the handle itself.
Widget* BuildRail(Widget& strip, const std::string& n, SettingsReadout& readout, int i) {
    auto* rail = strip.Add<Widget>("settings.rail." + n);
    rail->SetAnchor({0, 0}, {0, 0});
    rail->anchoredPosition = {kTrackLeft, kRailBottom};
    rail->sizeDelta = {ToolSettingMenu::kTrackLength, 2 * ToolSettingMenu::kHandleY};
    auto* groove = kit::Panel(*rail, "", theme::kButton, true);
    groove->sliceUnits = 5;
    groove->SetAnchor({0, 0}, {0, 0.5f});
    groove->anchoredPosition = {0, ToolSettingMenu::kHandleY};
    groove->sizeDelta = {ToolSettingMenu::kTrackLength, 10};
    auto* fill = kit::Panel(*rail, "", theme::kAccent, true);
    fill->sliceUnits = 5;
    fill->SetAnchor({0, 0}, {0, 0.5f});
    fill->anchoredPosition = {0, ToolSettingMenu::kHandleY};
    fill->sizeDelta = {0, 10};
    readout.fills[static_cast<size_t>(i)] = fill;

    auto* handle = rail->Add<PictureView>("settings.handle." + n);
    handle->SetAnchor({0, 0}, {0.5f, 0.5f});
    handle->anchoredPosition = {0, ToolSettingMenu::kHandleY};
    handle->sizeDelta = {48, 48};
    handle->sprite = art::DiscSprite();
    return handle;
}

// Row i: the setting's name and value, and a slider the whole row wide.
void BuildSliderRow(Widget& content, ToolSettingMenu& menu, SettingsReadout& readout,
                    PixelEditor& editor, int i) {
    std::string n = std::to_string(i);
    auto* row = content.Add<Widget>("settings.row." + n);
    row->SetAnchor({0, 0}, {0, 0});
    row->anchoredPosition = {0, kFirstRowBottom - kRowPitch * static_cast<float>(i)};
    row->sizeDelta = {units::kReferenceWidth, kRowHeight};
    row->SetActive(false);
    menu.settingChunks[i] = row;

    auto* label = kit::Text(*row, "settings.label." + n, "", 28, theme::kText, TextAlign::Left);
    label->bold = true;
    label->SetAnchor({0, 0}, {0, 0});
    label->anchoredPosition = {kTrackLeft, kStripHeight};
    label->sizeDelta = {400, 40};
    menu.settingTexts[i] = label;
    auto* value = kit::Text(*row, "settings.value." + n, "", 28, theme::kAccent, TextAlign::Right);
    value->bold = true;
    value->SetAnchor({0, 0}, {1, 0});
    value->anchoredPosition = {units::kReferenceWidth - kTrackLeft, kStripHeight};
    value->sizeDelta = {200, 40};
    readout.values[static_cast<size_t>(i)] = value;

    // The whole row's width takes the touch and keeps input focus, so a finger that slides off
    // the strip keeps dragging the handle.
    auto* strip = row->Add<PictureView>("settings.track." + n);
    strip->SetAnchor({0, 0}, {0, 0});
    // Measured in dp, the whole row takes the touch: the strip alone is under 44 dp on phones.
    strip->sizeDelta = {units::kReferenceWidth,
                        MenuBuildMeasure().knowsDp() ? kRowHeight : kStripHeight};
    strip->color = kTransparent;
    strip->raycastTarget = true;
    strip->selectable = true;
    Widget* handle = BuildRail(*strip, n, readout, i);
    menu.settingBars[i] = handle;

    auto* hold = strip->AddComponent<HoldButton>();
    hold->editor = &editor;
    hold->type = ButtonType::Slider;
    hold->bar = handle;
}

// A choice button: the setting's name over its choice, lit along its foot when the choice is
// not the first. Two to a slider row.
constexpr float kChoiceGap = 16;
constexpr Float2 kChoiceSize{(ToolSettingMenu::kTrackLength - kChoiceGap) * 0.5f, 104};

void BuildChoiceButtons(Widget& content, ToolSettingMenu& menu, const PixelEditor& editor) {
    for (int row = 0; row < kRows; ++row) {
        const float y = kFirstRowBottom - kRowPitch * static_cast<float>(row) + kRowHeight * 0.5f;
        menu.choiceSpots.push_back({kTrackLeft + kChoiceSize.x * 0.5f, y});
        menu.choiceSpots.push_back({kTrackLeft + kChoiceSize.x * 1.5f + kChoiceGap, y});
    }
    // One button for each control any tool names, in the order the tools name them.
    for (const PixelTool* tool : editor.tools) {
        if (!tool) continue;
        for (const ToolSetting& setting : tool->settings) {
            if (setting.type != SettingType::Choices || setting.control.empty()) continue;
            bool made = false;
            for (const auto& c : menu.choiceButtons)
                made = made || c.control == setting.control;
            if (made) continue;
            ToolSettingMenu::ChoiceButton c;
            c.control = setting.control;
            const size_t index = menu.choiceButtons.size();
            ToolSettingMenu* m = &menu;
            c.button = kit::TextButton(content, setting.control, "", 28,
                                       [m, index] { m->TapChoice(index); });
            c.button->SetAnchor({0, 0}, {0.5f, 0.5f});
            c.button->sizeDelta = kChoiceSize;
            c.value = static_cast<Label*>(c.button->children().front().get());
            c.value->color = theme::kAccent;
            c.value->StretchToParent(20, 14, 20, kChoiceSize.y * 0.45f);
            c.value->align = TextAlign::Left;
            c.name = kit::Text(*c.button, "", "", 22, theme::kTextDim, TextAlign::Left);
            c.name->StretchToParent(20, kChoiceSize.y * 0.52f, 20, 8);
            auto* lit = kit::Panel(*c.button, "", theme::kAccent, true);
            lit->sliceUnits = 3;
            lit->SetAnchor({0.5f, 0});
            lit->anchoredPosition = {0, 6};
            lit->sizeDelta = {kChoiceSize.x - 40, 6};
            lit->SetActive(false);
            c.lit = lit;
            c.button->SetActive(false);
            menu.choiceButtons.push_back(c);
        }
    }
}

}  // namespace

ToolSettingMenu* BuildToolSettingMenu(Widget& root, PixelEditor& editor) {
    MenuFrame f = BuildMenuFrame(root, "menu.settings", "Tool settings", "settings.close");
    auto* menu = f.panel->AddComponent<ToolSettingMenu>();
    f.close->onClick = [menu] { menu->Close(); };
    auto* readout = f.panel->AddComponent<SettingsReadout>();
    readout->menu = menu;
    BuildToolName(*f.content, *menu, *readout);
    BuildPreviewCard(*f.content, *menu, *readout);
    for (int i = 0; i < kRows; ++i)
        BuildSliderRow(*f.content, *menu, *readout, editor, i);
    BuildChoiceButtons(*f.content, *menu, editor);
    return menu;
}

}  // namespace bw
