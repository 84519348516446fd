#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bw {

enum class SettingType : int32_t { Slider = 1, Choices = 2 };

// One adjustable setting of a tool, shown as a slider in the tool settings menu.
struct ToolSetting {
    std::string settingName;
    SettingType type = SettingType::Slider;
    float min = 0;
    float max = 1;
    float defaultValue = 0;
    // Exactly 1 keeps the value at whole numbers; anything else leaves it continuous.
    float inc = 1;
    std::vector<std::string> choices;
};

}  // namespace bw
