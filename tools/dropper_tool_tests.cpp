#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_test_host.h"

// The dropper's side of a pick: which colour it hands the palette and what it asks for after.
// The palette's own rules and the switch back to the previous tool are the editor's, tested
// with the editor.
namespace bw {
namespace {

using test::StrokeDriver;
using test::ToolTestHost;

// Stored as whole bytes (51, 102, 153), so it reads back unchanged.
constexpr Rgba kNewColor{0.2f, 0.4f, 0.6f, 1};

struct DropperCase {
    const char* name;
    Rgba pixel;           // written into the layer under the touch
    Rgba picked;          // what AddColor must be handed: the pixel as the layer stores it
    bool addColorAnswer;  // true when the palette inserted the colour
    std::vector<std::string> calls;
};

TEST(DropperTool, HandsTheStoredColourToThePaletteAndGoesBack) {
    const DropperCase cases[] = {
        {"a new colour is selected once inserted",
         kNewColor,
         kNewColor,
         true,
         {"AddColor", "SelectColor(0)", "PrevTool"}},
        {"a colour the palette holds is selected by the palette itself",
         kNewColor,
         kNewColor,
         false,
         {"AddColor", "PrevTool"}},
        {"transparent", kTransparent, kTransparent, false, {"AddColor", "PrevTool"}},
        {"zero alpha that is not transparent",
         {1, 1, 1, 0},
         {1, 1, 1, 0},
         true,
         {"AddColor", "SelectColor(0)", "PrevTool"}},
        // (125, 126, 125) / 255 as stored, not the colour that was written.
        {"the stored bytes, not the written colour",
         {0.49f, 0.495f, 0.49f, 1},
         {125.0f / 255.0f, 126.0f / 255.0f, 125.0f / 255.0f, 1},
         false,
         {"AddColor", "PrevTool"}},
        {"half-transparent",
         {1, 0, 0, 0.5f},
         {1, 0, 0, 128.0f / 255.0f},
         true,
         {"AddColor", "SelectColor(0)", "PrevTool"}},
    };
    for (const DropperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToolTestHost host({4, 4});
        DropperTool dropper;
        test::Fill(host.Layer(), test::kBlue);
        host.Layer().SetPixel(2, 1, c.pixel);
        host.Layer().Apply();
        // What an earlier shape left in the hidden preview is not picked.
        test::Fill(host.Preview(), test::kRed);
        std::vector<uint8_t> layer = host.Layer().bytes();
        std::vector<uint8_t> preview = host.Preview().bytes();
        host.color = test::kRed;
        host.addColorAnswer = c.addColorAnswer;

        StrokeDriver(dropper, host).Play({{2, 1}});

        EXPECT_EQ(host.calls, c.calls);
        ASSERT_EQ(host.addedColors.size(), 1u);
        EXPECT_EQ(host.addedColors[0], c.picked);
        EXPECT_EQ(host.Layer().bytes(), layer) << "the dropper changed pixels";
        EXPECT_EQ(host.Preview().bytes(), preview);
        EXPECT_FALSE(host.previewShown);
    }
}

// The first touch names the pixel where the touch began; the finger may be elsewhere by then.
TEST(DropperTool, PicksAtTheFirstTouchNotWhereTheFingerIsNow) {
    ToolTestHost host({4, 4});
    DropperTool dropper;
    host.Layer().SetPixel(0, 3, kNewColor);
    host.Layer().SetPixel(3, 0, kWhite);
    host.Layer().Apply();
    StrokeDriver stroke(dropper, host);

    stroke.Begin({0, 3}, {3, 0});
    stroke.DragTo({2, 2});
    stroke.Release();

    EXPECT_EQ(host.addedColors, std::vector<Rgba>{kNewColor});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"AddColor", "SelectColor(0)", "PrevTool"}))
        << "only the first touch picks";
}

}  // namespace
}  // namespace bw
