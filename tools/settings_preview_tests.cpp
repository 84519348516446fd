/*
 * Checks the settings preview of the drawing tools on a 16 x 16 texture, as rows of red. A table
 * pairs a tool and a size value with the rows expected; each entry gets a fresh tool and a texture
 * filled with blue beforehand. A second test checks that tools with no preview leave that blue
 * untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "raster/raster_test_support.h"
#include "tools/box_tool.h"
#include "tools/circle_tool.h"
#include "tools/dropper_tool.h"
#include "tools/eraser_tool.h"
#include "tools/line_tool.h"
#include "tools/pencil_tool.h"

namespace bw {
namespace {

using test::kRed;

// Lets the case table name a tool by value, since each case builds its own instance through
// MakeTool.
enum class Kind { Pencil, Eraser, Line, Dropper, Box, Circle };

std::unique_ptr<PixelTool> MakeTool(Kind kind) {
    switch (kind) {
        case Kind::Pencil:
            return std::make_unique<PencilTool>();
        case Kind::Eraser:
            return std::make_unique<EraserTool>();
        case Kind::Line:
            return std::make_unique<LineTool>();
        case Kind::Dropper:
            return std::make_unique<DropperTool>();
        case Kind::Box:
            return std::make_unique<BoxTool>();
        case Kind::Circle:
            return std::make_unique<CircleTool>();
    }
    // Reached only by a value outside the enumerators; the tests dereference the result without a
    // null check.
    return nullptr;
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Pencil:
            return "pencil";
        case Kind::Eraser:
            return "eraser";
        case Kind::Line:
            return "line";
        case Kind::Dropper:
            return "dropper";
        case Kind::Box:
            return "box";
        case Kind::Circle:
            return "circle";
    }
    return "?";
}

// Both ends are included, and last < first gives no rows: RowRange(5, 9) is 5, 6, 7, 8, 9.
std::vector<int> RowRange(int first, int last) {
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        rows.push_back(y);
    return rows;
}

struct PreviewCase {
    Kind tool;
    float value;
    std::vector<int> redRows;  // every other row is transparent
};

// The settings menu hands over a 16 x 16 texture that still shows an earlier preview.
TEST(SettingsPreview, DrawsTheSizeAsRedRows) {
    // The pencil and line rows run from 7 - n to 7 + n, with n the value truncated: 2.5 gives n =
    // 2 and rows 5 to 9. A value of 9 would span -2 to 16 and is cut to 0 to 15, while -1 puts the
    // start above the end and leaves nothing. The eraser expects exactly the rows the pencil
    // leaves out.
    const PreviewCase cases[] = {
        {Kind::Pencil, 0, {7}},
        {Kind::Pencil, 7, RowRange(0, 14)},
        {Kind::Eraser, 0, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}},
        {Kind::Eraser, 7, {15}},
        {Kind::Line, 0, {7}},
        {Kind::Line, 7, RowRange(0, 14)},
        // Truncation of a value between whole numbers.
        {Kind::Pencil, 2.5f, RowRange(5, 9)},
        {Kind::Line, 2.9f, RowRange(5, 9)},
        {Kind::Eraser, 2.5f, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15}},
        {Kind::Pencil, 3, RowRange(4, 10)},
        {Kind::Eraser, 3, {0, 1, 2, 3, 11, 12, 13, 14, 15}},
        // Beyond the setting's range the rows stop at the texture's edges.
        {Kind::Pencil, -1, {}},
        {Kind::Eraser, -1, RowRange(0, 15)},
        {Kind::Pencil, 9, RowRange(0, 15)},
        {Kind::Eraser, 9, {}},
        {Kind::Pencil, -30, {}},
        {Kind::Eraser, -30, RowRange(0, 15)},
        {Kind::Line, 40, RowRange(0, 15)},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << KindName(c.tool) << " " << c.value);
        std::unique_ptr<PixelTool> tool = MakeTool(c.tool);
        // A single setting puts the size at index 0. It must be in place before Awake, which sizes
        // currentValues to the settings; the case's value then replaces the default.
        tool->settings = {ToolSetting{"Size", SettingType::Slider, 0, 7, 0, 1, {}}};
        tool->Awake();
        tool->currentValues[0] = c.value;
        PixelTexture tex(16, 16);
        test::Fill(tex, test::kBlue);
        std::vector<Rgba> empty(256, kTransparent);

        tool->UpdateSettingsPreview(tex, empty);

        std::string expected;
        // Row 0 is the bottom of the texture, so the text is built from row 15 down.
        for (int y = 15; y >= 0; --y) {
            bool red = std::find(c.redRows.begin(), c.redRows.end(), y) != c.redRows.end();
            expected += std::string(16, red ? '#' : '.') + "\n";
        }
        EXPECT_EQ(test::Picture(tex, kRed), expected);
        // Pixels written without a following Apply would leave these two differing.
        EXPECT_EQ(tex.appliedBytes(), tex.bytes()) << "not applied";
    }
}

TEST(SettingsPreview, ToolsWithoutAPreviewLeaveTheTextureAlone) {
    for (Kind kind : {Kind::Dropper, Kind::Box, Kind::Circle}) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<PixelTool> tool = MakeTool(kind);
        PixelTexture tex(16, 16);
        test::Fill(tex, test::kBlue);
        tool->UpdateSettingsPreview(tex, std::vector<Rgba>(256, kTransparent));
        // 256 is the whole 16 x 16 texture, so a single changed pixel fails.
        EXPECT_EQ(test::PixelsOf(tex, test::kBlue).size(), 256u);
    }
}

}  // namespace
}  // namespace bw
