#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bw {

enum class SettingType : int32_t { Slider = 1, Choices = 2 };

// One adjustable setting of a tool. A slider in the tool settings menu; a Choices setting is a
// button there instead, whose value is the index of one of its choices and which each tap moves
// on to the next.
struct ToolSetting {
    std::string settingName;
    SettingType type = SettingType::Slider;
    float min = 0;
    float max = 1;
    float defaultValue = 0;
    // Exactly 1 keeps the value at whole numbers; anything else leaves it continuous.
    float inc = 1;
    std::vector<std::string> choices;
    // The name of a Choices setting's button in the settings menu, which also names the setting
    // when a tool looks for it.
    std::string control{};
};

}  // namespace bw
