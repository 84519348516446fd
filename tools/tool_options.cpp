/*
 * Builds the choice settings that drawing tools offer, groups them by kind of tool, and reads a
 * chosen value back. A setting and its reader meet through the control name: OptionChoice finds
 * the setting by it and turns the float stored at the same index into a choice number.
 */
#include "tools/tool_options.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/pixel_tool.h"

namespace bw {
namespace {

ToolSetting Choices(std::string name, std::vector<std::string> choices, std::string_view control) {
    ToolSetting s;
    s.settingName = std::move(name);
    s.type = SettingType::Choices;
    s.min = 0;
    // Has to be read before `choices` is moved into the setting below, which leaves its size
    // unspecified.
    s.max = static_cast<float>(choices.size() - 1);
    s.defaultValue = 0;
    s.inc = 1;
    s.choices = std::move(choices);
    s.control = std::string(control);
    return s;
}

}  // namespace

ToolSetting PixelPerfectSetting() {
    return Choices("Pixel-perfect", {"Off", "On"}, option::kPixelPerfect);
}
// The position in the list is the value: 2 means 25 %, so reordering the texts changes what a
// value selects.
ToolSetting DitherSetting() {
    return Choices("Dither", {"Off", "50 %", "25 %", "75 %"}, option::kDither);
}
ToolSetting ShadeSetting() {
    return Choices("Shade", {"Off", "On"}, option::kShade);
}
ToolSetting ShadeDirectionSetting() {
    return Choices("Shade to", {"Lighter", "Darker"}, option::kShadeDirection);
}
ToolSetting ReplaceSetting() {
    return Choices("Replace colour", {"Off", "This frame", "All frames"}, option::kReplace);
}
ToolSetting FilledSetting() {
    return Choices("Shape", {"Outline", "Filled"}, option::kFilled);
}

std::vector<ToolSetting> PencilAids() {
    return {PixelPerfectSetting(), DitherSetting(), ShadeSetting(), ShadeDirectionSetting()};
}
std::vector<ToolSetting> EraserAids() {
    return {PixelPerfectSetting()};
}
std::vector<ToolSetting> BucketAids() {
    return {DitherSetting(), ReplaceSetting()};
}
std::vector<ToolSetting> ShapeAids() {
    return {FilledSetting()};
}

// With the four dither choices, 2.7 gives 2 and 9 gives 3. A control the tool lacks, or one with
// no current value, gives 0.
int OptionChoice(const PixelTool& tool, std::string_view control) {
    for (size_t i = 0; i < tool.settings.size() && i < tool.currentValues.size(); ++i) {
        const ToolSetting& s = tool.settings[i];
        if (s.type != SettingType::Choices || s.control != control) continue;
        const float v = tool.currentValues[i];
        // Written so that NaN also gives the first choice.
        if (!(v >= 1)) return 0;
        const int last = static_cast<int>(s.choices.size()) - 1;
        // Comparing before the cast keeps huge values and infinity from being converted to int. An
        // empty list makes `last` -1, which becomes 0.
        if (v >= static_cast<float>(last)) return last < 0 ? 0 : last;
        return static_cast<int>(std::floor(v));
    }
    return 0;
}

}  // namespace bw
