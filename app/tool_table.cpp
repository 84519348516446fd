/*
 * Creates the tools on one holder in kToolTable's order, so a tool's place in the returned vector
 * is its table index.
 */
#include "app/tool_table.h"

#include <string>
#include <utility>

#include "platform/widget.h"

namespace bw {

std::vector<PixelTool*> MakeTools(Widget& holder) {
    const ToolSetting size{"Size", SettingType::Slider, 0, 7, 0, 1, {}};
    std::vector<PixelTool*> tools;
    for (const ToolEntry& entry : kToolTable) {
        PixelTool* tool = entry.add(holder);
        tool->toolName = std::string(entry.name);
        tool->toolId = std::string(entry.id);
        // Assignment replaces the list, so it must come before the aids are appended.
        if (entry.hasSize) tool->settings = {size};
        if (entry.aids)
            for (ToolSetting& aid : entry.aids())
                tool->settings.push_back(std::move(aid));
        tools.push_back(tool);
    }
    return tools;
}

}  // namespace bw
