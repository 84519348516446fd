#include "app/tool_table.h"

#include <string>

#include "platform/widget.h"

namespace bw {

std::vector<PixelTool*> MakeTools(Widget& holder) {
    const ToolSetting size{"Size", SettingType::Slider, 0, 7, 0, 1, {}};
    std::vector<PixelTool*> tools;
    for (const ToolEntry& entry : kToolTable) {
        PixelTool* tool = entry.add(holder);
        tool->toolName = std::string(entry.name);
        tool->toolId = std::string(entry.id);
        if (entry.hasSize) tool->settings = {size};
        tools.push_back(tool);
    }
    return tools;
}

}  // namespace bw
