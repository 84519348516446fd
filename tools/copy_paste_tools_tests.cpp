#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/copy_tool.h"
#include "tools/paste_tool.h"
#include "tools/tool_test_host.h"

namespace bw {
namespace {

using test::Picture;
using test::Rows;
using test::StoresColor;
using test::StrokeDriver;
using test::ToolTestHost;

constexpr Rgba kBlue{0, 0, 1, 1};

// A colour of its own for every position up to 254 × 254, stored exactly.
Rgba Code(int x, int y) {
    return {static_cast<float>(x + 1) / 255.0f, static_cast<float>(y + 1) / 255.0f, 0.25f, 1};
}

void PaintCodes(PixelTexture& tex) {
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, Code(x, y));
    tex.Apply();
}

TexturePtr CodedBuffer(Int2 size) {
    TexturePtr tex = MakeTexture(size.x, size.y);
    PaintCodes(*tex);
    return tex;
}

// The bytes a pixel of this colour stores.
std::vector<uint8_t> StoredBytesOf(Rgba c) {
    return {PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b),
            PixelTexture::ToByte(c.a)};
}

// The preview a paste with the finger at t shows, pixel by pixel as the paste rule reads:
// one subtraction of the width (height) past the right (top) edge, anything still outside
// left out.
std::vector<uint8_t> ModelPaste(Int2 frame, const PixelTexture& buffer, Int2 t) {
    PixelTexture model(frame.x, frame.y);
    for (int i = 0; i < buffer.width(); ++i) {
        for (int j = 0; j < buffer.height(); ++j) {
            int a = t.x + i;
            if (a >= frame.x) a -= frame.x;
            int b = t.y + j;
            if (b >= frame.y) b -= frame.y;
            if (a < 0 || a >= frame.x || b < 0 || b >= frame.y) continue;
            model.SetPixel(a, b, buffer.GetPixel(i, j));
        }
    }
    return model.bytes();
}

// A host with both tools. The copy hands its buffer to the host, which keeps it for the paste
// tool; switching from one tool to the other is the editor's, so each stroke names its tool.
struct Rig {
    explicit Rig(Int2 size = {16, 16}) : host(size) {}

    PixelTexture& Layer() { return host.Layer(); }
    PixelTexture& Preview() { return host.Preview(); }
    StrokeDriver Copy() { return StrokeDriver(copy, host); }
    StrokeDriver Paste() { return StrokeDriver(paste, host); }

    ToolTestHost host;
    CopyTool copy;
    PasteTool paste;
};

// ---- Copy ----------------------------------------------------------------------------------

TEST(CopyTool, TapCopiesTheTappedPixelAndHandsItOver) {
    for (Int2 tap : {Int2{0, 0}, Int2{15, 15}, Int2{7, 3}, Int2{0, 15}}) {
        SCOPED_TRACE(testing::PrintToString(tap));
        Rig rig;
        PaintCodes(rig.Layer());
        std::vector<uint8_t> before = rig.Layer().bytes();
        StrokeDriver stroke = rig.Copy();

        stroke.Begin(tap);
        EXPECT_TRUE(rig.host.previewShown);
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{});
        stroke.Release();

        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"EnablePaste"});
        TexturePtr buffer = rig.host.pasteBuffer;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->size(), Int2(1, 1));
        EXPECT_TRUE(StoresColor(*buffer, {0, 0}, Code(tap.x, tap.y)));
        EXPECT_EQ(buffer->appliedBytes(), buffer->bytes()) << "buffer not applied";
        EXPECT_FALSE(rig.host.previewShown);
        EXPECT_EQ(rig.Layer().bytes(), before) << "a copy changes nothing";
    }
}

struct SelectionCase {
    const char* name;
    std::vector<Int2> stroke;  // first touch, then the drags; the last is the release's
};

TEST(CopyTool, SelectionIsTheSameInEveryDragDirection) {
    const SelectionCase cases[] = {
        {"up right", {{2, 2}, {4, 3}}},
        {"down left", {{4, 3}, {2, 2}}},
        {"down right", {{2, 3}, {4, 2}}},
        {"up left", {{4, 2}, {2, 3}}},
        {"through a larger rectangle and back", {{2, 2}, {9, 12}, {0, 0}, {4, 3}}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        PaintCodes(rig.Layer());
        rig.Copy().Play(c.stroke);

        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"EnablePaste"});
        TexturePtr buffer = rig.host.pasteBuffer;
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->size(), Int2(3, 2));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(StoresColor(*buffer, {i, j}, Code(2 + i, 2 + j))) << i << "," << j;
    }
}

struct DimCase {
    const char* name;
    std::vector<Int2> stroke;  // first touch, then the drags
    std::string preview;       // rows from the top: ':' dimmed, '.' clear, 'g' a corner mark
};

TEST(CopyTool, DraggingDimsAllButTheSelectionAndMarksItsCorners) {
    const DimCase cases[] = {
        {"first touch dims everything",
         {{1, 1}},
         Rows({"::::::", "::::::", "::::::", "::::::", "::::::", "::::::"})},
        {"a rectangle",
         {{1, 1}, {4, 3}},
         Rows({"::::::", "::::::", ":g..g:", ":....:", ":g..g:", "::::::"})},
        {"the same rectangle dragged the other way",
         {{4, 3}, {1, 1}},
         Rows({"::::::", "::::::", ":g..g:", ":....:", ":g..g:", "::::::"})},
        {"one column",
         {{2, 0}, {2, 4}},
         Rows({"::::::", "::g:::", "::.:::", "::.:::", "::.:::", "::g:::"})},
        {"one row",
         {{5, 5}, {3, 5}},
         Rows({":::g.g", "::::::", "::::::", "::::::", "::::::", "::::::"})},
        {"two pixels",
         {{0, 0}, {1, 0}},
         Rows({"::::::", "::::::", "::::::", "::::::", "::::::", "gg::::"})},
        {"back to the first pixel",
         {{3, 3}, {5, 5}, {3, 3}},
         Rows({"::::::", "::::::", ":::g::", "::::::", "::::::", "::::::"})},
        {"the whole frame",
         {{0, 0}, {5, 5}},
         Rows({"g....g", "......", "......", "......", "......", "g....g"})},
    };
    for (const DimCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({6, 6});
        test::Fill(rig.Layer(), kBlue);
        test::Fill(rig.Preview(), test::kRed);  // what an earlier stroke left behind
        // The current colour does not matter: the copy never works in erase mode.
        rig.host.color = kTransparent;
        std::vector<uint8_t> layer = rig.Layer().bytes();
        StrokeDriver stroke = rig.Copy();

        stroke.Begin(c.stroke[0]);
        for (size_t k = 1; k < c.stroke.size(); ++k)
            stroke.DragTo(c.stroke[k]);

        EXPECT_TRUE(rig.host.previewShown);
        EXPECT_EQ(Picture(rig.Preview()), c.preview);
        EXPECT_EQ(rig.Preview().appliedBytes(), rig.Preview().bytes()) << "preview not applied";
        EXPECT_EQ(rig.Layer().bytes(), layer) << "dragging leaves the layer alone";
        stroke.Release();
        EXPECT_EQ(rig.Layer().bytes(), layer);
    }
}

// Each copy reads the layer the host hands it at that release: after a change of layer (or
// frame) the next copy takes the new one, and never the preview it has just drawn.
TEST(CopyTool, CopiesTheLayerItIsHandedAtTheRelease) {
    Rig rig({8, 8});
    PaintCodes(rig.Layer());

    rig.Copy().Play({{1, 1}, {3, 2}});
    TexturePtr buffer = rig.host.pasteBuffer;
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->size(), Int2(3, 2));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(StoresColor(*buffer, {i, j}, Code(1 + i, 1 + j)));

    // Another layer is current now: only its red is copied.
    rig.host.layer = MakeTexture(8, 8);
    test::Fill(rig.Layer(), test::kRed);
    rig.Copy().Play({{0, 0}, {1, 1}});
    ASSERT_EQ(rig.host.pasteBuffer->size(), Int2(2, 2));
    EXPECT_EQ(test::PixelsOf(*rig.host.pasteBuffer, test::kRed).size(), 4u);
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"EnablePaste", "EnablePaste"}));
}

TEST(CopyTool, SecondCopyReplacesTheBuffer) {
    Rig rig;
    PaintCodes(rig.Layer());
    rig.Copy().Play({{0, 0}, {2, 1}});
    TexturePtr first = rig.host.pasteBuffer;
    ASSERT_EQ(first->size(), Int2(3, 2));

    rig.Copy().Play({{10, 10}, {11, 13}});
    TexturePtr second = rig.host.pasteBuffer;
    ASSERT_NE(second, first);
    ASSERT_EQ(second->size(), Int2(2, 4));
    EXPECT_TRUE(StoresColor(*second, {0, 0}, Code(10, 10)));
    EXPECT_TRUE(StoresColor(*second, {1, 3}, Code(11, 13)));
    EXPECT_EQ(first->size(), Int2(3, 2)) << "the first buffer is not written over";

    // The paste tool takes the new buffer at its next first touch.
    test::Fill(rig.Layer(), kBlue);
    rig.Paste().Play({{4, 4}});
    EXPECT_TRUE(StoresColor(rig.Layer(), {4, 4}, Code(10, 10)));
    EXPECT_TRUE(StoresColor(rig.Layer(), {5, 7}, Code(11, 13)));
    EXPECT_TRUE(StoresColor(rig.Layer(), {6, 4}, kBlue)) << "the old buffer was 3 wide";
}

// ---- Paste ---------------------------------------------------------------------------------

struct WrapCase {
    const char* name;
    Int2 finger;
    // Where each buffer pixel of a 3 × 2 buffer lands, in the order (0,0) (1,0) (2,0) (0,1)
    // (1,1) (2,1).
    std::vector<Int2> lands;
};

TEST(PasteTool, BufferWrapsOnceAtTheRightAndTopEdges) {
    const WrapCase cases[] = {
        {"bottom left", {0, 0}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"top right corner", {15, 15}, {{15, 15}, {0, 15}, {1, 15}, {15, 0}, {0, 0}, {1, 0}}},
        {"right edge", {14, 7}, {{14, 7}, {15, 7}, {0, 7}, {14, 8}, {15, 8}, {0, 8}}},
        {"top edge", {6, 15}, {{6, 15}, {7, 15}, {8, 15}, {6, 0}, {7, 0}, {8, 0}}},
        {"just fits", {13, 14}, {{13, 14}, {14, 14}, {15, 14}, {13, 15}, {14, 15}, {15, 15}}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        test::Fill(rig.Layer(), kBlue);
        TexturePtr buffer = CodedBuffer({3, 2});
        rig.host.pasteBuffer = buffer;
        StrokeDriver stroke = rig.Paste();

        // The first touch shows the buffer at once.
        stroke.Begin(c.finger);
        EXPECT_TRUE(rig.host.previewShown);
        EXPECT_EQ(rig.Preview().bytes(), ModelPaste({16, 16}, *buffer, c.finger));
        EXPECT_EQ(rig.Preview().appliedBytes(), rig.Preview().bytes()) << "preview not applied";
        stroke.Release();

        std::vector<Int2> written;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                Int2 at = c.lands[static_cast<size_t>(j * 3 + i)];
                written.push_back(at);
                EXPECT_TRUE(StoresColor(rig.Layer(), at, Code(i, j))) << i << "," << j;
            }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (!test::Contains(written, {x, y})) {
                    EXPECT_TRUE(StoresColor(rig.Layer(), {x, y}, kBlue)) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(rig.Layer().appliedBytes(), rig.Layer().bytes()) << "layer not applied";
        EXPECT_FALSE(rig.host.previewShown);
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{}) << "the paste tool stays current";
        EXPECT_EQ(rig.host.pasteBuffer, buffer);
    }
}

// A first touch is confirmed a moment after the touch began: the buffer is shown under the
// finger as it is by then, where the release will also commit it.
TEST(PasteTool, FirstTouchShowsTheBufferUnderTheFingerNow) {
    Rig rig;
    test::Fill(rig.Layer(), kBlue);
    TexturePtr buffer = CodedBuffer({3, 2});
    rig.host.pasteBuffer = buffer;
    StrokeDriver stroke = rig.Paste();

    stroke.Begin({2, 2}, {9, 5});
    EXPECT_EQ(rig.Preview().bytes(), ModelPaste({16, 16}, *buffer, {9, 5}));
    stroke.Release();

    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(StoresColor(rig.Layer(), {9 + i, 5 + j}, Code(i, j))) << i << "," << j;
    EXPECT_EQ(test::PixelsOf(rig.Layer(), kBlue).size(), 256u - 6u);
}

TEST(PasteTool, BufferLargerThanTheFrameDropsWhatStaysOutside) {
    const Int2 buffers[] = {{20, 20}, {40, 7}, {7, 40}, {33, 33}};
    const Int2 fingers[] = {{0, 0}, {3, 9}, {15, 15}, {8, 0}, {0, 15}, {15, 1}};
    for (Int2 size : buffers) {
        for (Int2 finger : fingers) {
            SCOPED_TRACE(testing::PrintToString(size) + " at " + testing::PrintToString(finger));
            Rig rig;
            PixelTexture& layer = rig.Layer();
            test::Fill(layer, kBlue);
            TexturePtr buffer = CodedBuffer(size);
            rig.host.pasteBuffer = buffer;
            StrokeDriver stroke = rig.Paste();

            // Shown at the first place, then dragged to the finger.
            stroke.Begin({5, 5});
            stroke.DragTo(finger);
            std::vector<uint8_t> model = ModelPaste({16, 16}, *buffer, finger);
            ASSERT_EQ(rig.Preview().bytes(), model);
            EXPECT_EQ(rig.Preview().appliedBytes(), model);
            stroke.Release();

            // Every buffer pixel is opaque: where the preview shows one, the layer gets it;
            // elsewhere the layer keeps its blue.
            std::vector<uint8_t> expected = model;
            std::vector<uint8_t> blue = StoredBytesOf(kBlue);
            for (size_t at = 0; at < expected.size(); at += 4)
                if (expected[at + 3] == 0)
                    std::copy(blue.begin(), blue.end(),
                              expected.begin() + static_cast<ptrdiff_t>(at));
            EXPECT_EQ(layer.bytes(), expected);
        }
    }
}

struct BlendCase {
    const char* name;
    Rgba copied;  // the buffer pixel
    Rgba under;   // the layer pixel it is pasted over
    Rgba after;   // the layer pixel after the paste
};

// The buffer is copied from the layer itself, so the copy must keep zero-alpha colours too.
TEST(PasteTool, BufferPixelsReplaceWithoutBlendingAndTransparentOnesLeaveTheLayer) {
    const BlendCase cases[] = {
        {"transparent leaves an opaque pixel", kTransparent, kBlue, kBlue},
        {"transparent leaves a zero-alpha pixel", kTransparent, {1, 1, 1, 0}, {1, 1, 1, 0}},
        {"zero alpha that is not transparent replaces", {1, 1, 1, 0}, kBlue, {1, 1, 1, 0}},
        {"half-transparent replaces an opaque pixel", {1, 0, 0, 0.5f}, kBlue, {1, 0, 0, 0.5f}},
        {"opaque replaces opaque", test::kRed, kBlue, test::kRed},
        {"opaque replaces transparent", test::kRed, kTransparent, test::kRed},
    };
    Rig rig({8, 8});
    test::Fill(rig.Layer(), kBlue);
    const int n = static_cast<int>(std::size(cases));
    for (int k = 0; k < n; ++k) {
        rig.Layer().SetPixel(k, 0, cases[k].copied);
        rig.Layer().SetPixel(k, 5, cases[k].under);
    }
    rig.Layer().Apply();
    std::vector<uint8_t> before = rig.Layer().bytes();

    rig.Copy().Play({{0, 0}, {n - 1, 0}});
    ASSERT_EQ(rig.host.calls, std::vector<std::string>{"EnablePaste"});
    rig.Paste().Play({{0, 5}});

    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_TRUE(StoresColor(rig.Layer(), {k, 5}, cases[k].after));
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (y == 5 && x < n) continue;
            size_t at = (static_cast<size_t>(y) * 8 + x) * 4;
            EXPECT_TRUE(std::equal(before.begin() + static_cast<ptrdiff_t>(at),
                                   before.begin() + static_cast<ptrdiff_t>(at + 4),
                                   rig.Layer().bytes().begin() + static_cast<ptrdiff_t>(at)))
                << x << "," << y;
        }
    }
}

TEST(PasteTool, PastesAgainOnEveryStrokeWhereItEnds) {
    Rig rig;
    test::Fill(rig.Layer(), kBlue);
    rig.host.pasteBuffer = CodedBuffer({2, 2});
    rig.Paste().Play({{1, 1}, {2, 2}, {3, 4}});
    rig.Paste().Play({{10, 10}});
    EXPECT_EQ(rig.host.calls, std::vector<std::string>{}) << "the paste tool stays current";

    std::vector<Int2> pasted;
    for (Int2 at : {Int2{3, 4}, Int2{10, 10}})
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(StoresColor(rig.Layer(), {at.x + i, at.y + j}, Code(i, j)));
                pasted.push_back({at.x + i, at.y + j});
            }
    // Only where each stroke ended: the places the finger passed are not pasted.
    EXPECT_EQ(test::PixelsOf(rig.Layer(), kBlue).size(), 256u - pasted.size());
}

enum class Tool { Copy, Paste };

// The dropper can hand a stroke to either tool after its own first touch; the drags that follow
// must not draw into a preview left from an earlier stroke.
TEST(CopyPasteTools, DragWithoutOwnFirstTouchWritesNothing) {
    for (Tool tool : {Tool::Copy, Tool::Paste}) {
        SCOPED_TRACE(tool == Tool::Copy ? "copy" : "paste");
        Rig rig({8, 8});
        PaintCodes(rig.Layer());
        TexturePtr buffer = CodedBuffer({3, 3});
        rig.host.pasteBuffer = buffer;
        StrokeDriver stroke = tool == Tool::Copy ? rig.Copy() : rig.Paste();
        // An earlier stroke of the same tool, which leaves its preview texture behind.
        stroke.Play({{1, 1}, {2, 2}});
        rig.host.pasteBuffer = buffer;
        rig.host.calls.clear();
        std::vector<uint8_t> layer = rig.Layer().bytes();
        test::Fill(rig.Preview(), kBlue);
        std::vector<uint8_t> preview = rig.Preview().bytes();

        stroke.Touch({0, 0});
        for (Int2 p : {Int2{4, 4}, Int2{6, 1}})
            stroke.DragTo(p);
        EXPECT_EQ(rig.Preview().bytes(), preview);
        EXPECT_EQ(rig.Preview().appliedBytes(), preview);
        stroke.Release();

        EXPECT_FALSE(rig.host.previewShown);
        EXPECT_EQ(rig.Layer().bytes(), layer);
        EXPECT_EQ(rig.host.pasteBuffer, buffer) << "no copy without a first touch";
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{});
    }
}

TEST(CopyPasteTools, ReleaseWithoutFirstTouchOnlyHidesThePreview) {
    for (Tool tool : {Tool::Copy, Tool::Paste}) {
        SCOPED_TRACE(tool == Tool::Copy ? "copy" : "paste");
        Rig rig({8, 8});
        PaintCodes(rig.Layer());
        TexturePtr buffer = CodedBuffer({2, 2});
        rig.host.pasteBuffer = buffer;
        test::Fill(rig.Preview(), test::kRed);
        rig.host.ShowPreview(true);
        std::vector<uint8_t> layer = rig.Layer().bytes();
        StrokeDriver stroke = tool == Tool::Copy ? rig.Copy() : rig.Paste();
        stroke.Touch({3, 3});

        stroke.Release();

        EXPECT_FALSE(rig.host.previewShown);
        EXPECT_EQ(rig.Layer().bytes(), layer);
        EXPECT_EQ(rig.host.pasteBuffer, buffer);
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{}) << "no paste enabled, no switch";
    }
}

// The paste tool puts the preview view's display tint back to opaque white at every release.
TEST(PasteTool, ReleaseSetsThePreviewTintToOpaqueWhite) {
    for (bool touched : {true, false}) {
        SCOPED_TRACE(touched ? "after a first touch" : "without a first touch");
        Rig rig({8, 8});
        rig.host.pasteBuffer = CodedBuffer({2, 2});
        rig.host.previewTint = {1, 0, 0, 0.4f};
        StrokeDriver stroke = rig.Paste();
        if (touched) stroke.Begin({2, 2});
        EXPECT_EQ(rig.host.previewTint, Rgba(1, 0, 0, 0.4f)) << "only the release sets it";
        stroke.Release();
        EXPECT_EQ(rig.host.previewTint, kWhite);
    }
}

// The copy tool is the only way to the paste tool in the scene; without a buffer a first touch
// has nothing to show and the stroke leaves everything as it was.
TEST(PasteTool, WithoutABufferAStrokeChangesNothing) {
    Rig rig({8, 8});
    PaintCodes(rig.Layer());
    std::vector<uint8_t> layer = rig.Layer().bytes();
    StrokeDriver stroke = rig.Paste();
    stroke.Begin({2, 2});
    stroke.DragTo({3, 3});
    EXPECT_FALSE(rig.host.previewShown);
    stroke.Release();
    EXPECT_EQ(rig.Layer().bytes(), layer);
    EXPECT_FALSE(rig.host.previewShown);
    EXPECT_EQ(rig.host.calls, std::vector<std::string>{});
}

}  // namespace
}  // namespace bw
