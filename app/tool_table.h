#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "app/icons.h"
#include "tools/box_tool.h"
#include "tools/bucket_tool.h"
#include "tools/circle_tool.h"
#include "tools/copy_tool.h"
#include "tools/dropper_tool.h"
#include "tools/eraser_tool.h"
#include "tools/lasso_tool.h"
#include "tools/line_tool.h"
#include "tools/magic_wand_tool.h"
#include "tools/outline_tool.h"
#include "tools/paste_tool.h"
#include "tools/pencil_tool.h"
#include "tools/rect_select_tool.h"
#include "tools/shadow_tool.h"
#include "tools/tool_options.h"

namespace bw {

class Widget;

// One tool of the editor: its name as the settings menu shows it, its button's icon, whether
// it has the "Size" setting, its drawing aids (after the size, in the order of its settings),
// how the scene makes it, and whether its button lies over the canvas (with the selection's
// controls) rather than in the rows of tools.
struct ToolEntry {
    // Stable: the work file keeps each tool's settings under it.
    std::string_view id;
    std::string_view name;
    Icon icon;
    bool hasSize;
    std::vector<ToolSetting> (*aids)();
    PixelTool* (*add)(Widget& holder);
    bool onCanvas = false;

    // Holding its button opens its settings.
    constexpr bool hasSettings() const { return hasSize || aids != nullptr; }
};

template <typename T>
PixelTool* AddTool(Widget& holder) {
    return holder.AddComponent<T>();
}

// Every tool by tool index. The rows of tool buttons, the tablet's row width, the settings tabs
// and the paste tool's index all follow from this table; a new tool needs a line here and its
// own files.
inline constexpr std::array kToolTable{
    ToolEntry{"pencil", "Pencil", Icon::Pencil, true, &PencilAids, &AddTool<PencilTool>},
    ToolEntry{"eraser", "Eraser", Icon::Eraser, true, &EraserAids, &AddTool<EraserTool>},
    ToolEntry{"dropper", "Dropper", Icon::Dropper, false, nullptr, &AddTool<DropperTool>},
    ToolEntry{"line", "Line", Icon::Line, true, nullptr, &AddTool<LineTool>},
    ToolEntry{"box", "Box", Icon::Box, false, &ShapeAids, &AddTool<BoxTool>},
    ToolEntry{"circle", "Circle", Icon::Circle, false, &ShapeAids, &AddTool<CircleTool>},
    ToolEntry{"bucket", "Bucket", Icon::Bucket, false, &BucketAids, &AddTool<BucketTool>},
    ToolEntry{"outline", "Outline", Icon::Outline, false, nullptr, &AddTool<OutlineTool>},
    ToolEntry{"shadow", "Shadow", Icon::Shadow, false, nullptr, &AddTool<ShadowTool>},
    ToolEntry{"copy", "Copy", Icon::Copy, false, nullptr, &AddTool<CopyTool>},
    ToolEntry{"paste", "Paste", Icon::Paste, false, nullptr, &AddTool<PasteTool>},
    ToolEntry{"rect-select", "Select", Icon::RectSelect, false, nullptr, &AddTool<RectSelectTool>,
              true},
    ToolEntry{"lasso", "Lasso", Icon::Lasso, false, nullptr, &AddTool<LassoTool>, true},
    ToolEntry{"magic-wand", "Magic wand", Icon::MagicWand, false, nullptr, &AddTool<MagicWandTool>,
              true},
};

inline constexpr int kToolCount = static_cast<int>(kToolTable.size());

// The tools in the rows of tool buttons: those before the first that lies over the canvas.
constexpr int RowToolCount() {
    int n = 0;
    while (n < kToolCount && !kToolTable[static_cast<size_t>(n)].onCanvas)
        ++n;
    return n;
}
inline constexpr int kRowToolCount = RowToolCount();
static_assert(kRowToolCount == 11, "the rows keep the eleven tools they always had");

constexpr int ToolIndex(std::string_view name) {
    for (int i = 0; i < kToolCount; ++i)
        if (kToolTable[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

// The copy hands its stroke to this tool; its button waits for the first copy.
inline constexpr int kPasteTool = ToolIndex("Paste");
static_assert(kPasteTool == 10, "the paste tool keeps index 10");
// A hold of the copy tool's button selects the selection tools, from this one.
inline constexpr int kCopyTool = ToolIndex("Copy");
// The selection bar's paste hands its pixels to this tool, which moves them.
inline constexpr int kSelectTool = ToolIndex("Select");

constexpr int ToolsWithSize() {
    int n = 0;
    for (const ToolEntry& t : kToolTable)
        n += t.hasSize ? 1 : 0;
    return n;
}

// Makes every tool on `holder`, named, with the "Size" setting (0 to 7, whole numbers) where it
// has one and its aids after it.
std::vector<PixelTool*> MakeTools(Widget& holder);

}  // namespace bw
