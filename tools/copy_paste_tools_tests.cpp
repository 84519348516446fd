#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/image_layer.h"
#include "raster/test_canvas.h"
#include "tools/copy_tool.h"
#include "tools/paste_tool.h"

namespace bw {
namespace {

using test::Picture;
using test::Rows;
using test::StoresColor;

constexpr int kCopy = 9;
constexpr int kPaste = 10;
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

// A headless editor with the scene's eleven tool slots: placeholders, the copy tool at 9 and the
// paste tool at 10, one button per tool with the paste button disabled, the copy tool current.
// Strokes are fed to the current tool as the controller feeds them.
class Rig {
public:
    explicit Rig(Int2 size = {16, 16}) : canvas(size) {
        for (int i = 0; i < kCopy; ++i)
            canvas.AddTool<PixelTool>();
        copy = canvas.AddTool<CopyTool>();
        paste = canvas.AddTool<PasteTool>();
        Widget& root = editor().engine().root();
        for (int i = 0; i <= kPaste; ++i) {
            Button* b = root.Add<Button>("tool." + std::to_string(i));
            b->anchoredPosition = {static_cast<float>(i) * 50, 0};
            editor().toolButtons.push_back(b);
        }
        editor().toolButtons[kPaste]->interactable = false;
        editor().toolMarker = root.Add<Widget>("tool.marker");
        editor().SetTool(kCopy);
    }

    PixelEditor& editor() { return *canvas.editor; }
    PixelTexture& Layer() { return canvas.Layer(); }
    PixelTexture& Preview() { return canvas.Preview(); }

    void Begin(Int2 p) {
        editor().touchPosG = p;
        editor().lastTouchPosG = p;
        editor().currentTool->OnFirstTouch(p);
    }
    void DragTo(Int2 p) {
        editor().touchPosG = p;
        if (p != editor().lastTouchPosG) editor().currentTool->OnDrag();
        editor().lastTouchPosG = p;
    }
    void Release() { editor().currentTool->OnRelease(); }
    void Stroke(std::initializer_list<Int2> pixels) {
        auto it = pixels.begin();
        Begin(*it);
        for (++it; it != pixels.end(); ++it)
            DragTo(*it);
        Release();
    }

    // The copy buffer as the paste tool would take it, with the paste tool current.
    void UseBuffer(TexturePtr buffer) {
        editor().pasteTex = std::move(buffer);
        editor().SetTool(kPaste);
    }

    test::TestCanvas canvas;
    CopyTool* copy = nullptr;
    PasteTool* paste = nullptr;
};

// ---- Copy ----------------------------------------------------------------------------------

TEST(CopyTool, TapCopiesTheTappedPixelAndSwitchesToPaste) {
    for (Int2 tap : {Int2{0, 0}, Int2{15, 15}, Int2{7, 3}, Int2{0, 15}}) {
        SCOPED_TRACE(testing::PrintToString(tap));
        Rig rig;
        PixelEditor& e = rig.editor();
        PaintCodes(rig.Layer());
        std::vector<uint8_t> before = rig.Layer().bytes();

        rig.Begin(tap);
        EXPECT_TRUE(rig.canvas.preview->active());
        rig.Release();

        ASSERT_NE(e.pasteTex, nullptr);
        EXPECT_EQ(e.pasteTex->size(), Int2(1, 1));
        EXPECT_TRUE(StoresColor(*e.pasteTex, {0, 0}, Code(tap.x, tap.y)));
        EXPECT_EQ(e.pasteTex->appliedBytes(), e.pasteTex->bytes()) << "buffer not applied";
        EXPECT_EQ(e.currentTool, rig.paste);
        EXPECT_EQ(e.currentToolIndex, kPaste);
        EXPECT_EQ(e.prevTool, kCopy);
        EXPECT_TRUE(e.toolButtons[kPaste]->interactable);
        EXPECT_EQ(e.toolMarker->anchoredPosition, e.toolButtons[kPaste]->anchoredPosition);
        EXPECT_FALSE(rig.canvas.preview->active());
        EXPECT_EQ(&e.CurrentTex(), &rig.Layer());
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
        rig.Begin(c.stroke[0]);
        for (size_t k = 1; k < c.stroke.size(); ++k)
            rig.DragTo(c.stroke[k]);
        rig.Release();

        TexturePtr buffer = rig.editor().pasteTex;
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
        rig.canvas.UseColor(kTransparent);
        std::vector<uint8_t> layer = rig.Layer().bytes();

        rig.Begin(c.stroke[0]);
        for (size_t k = 1; k < c.stroke.size(); ++k)
            rig.DragTo(c.stroke[k]);

        EXPECT_TRUE(rig.canvas.preview->active());
        EXPECT_EQ(&rig.editor().CurrentTex(), &rig.Preview());
        EXPECT_EQ(Picture(rig.Preview()), c.preview);
        EXPECT_EQ(rig.Preview().appliedBytes(), rig.Preview().bytes()) << "preview not applied";
        EXPECT_EQ(rig.Layer().bytes(), layer) << "dragging leaves the layer alone";
        rig.Release();
        EXPECT_EQ(rig.Layer().bytes(), layer);
    }
}

TEST(CopyTool, CopiesOnlyTheCurrentLayer) {
    Rig rig({8, 8});
    PixelEditor& e = rig.editor();
    PaintCodes(rig.Layer());
    auto& upper = e.images[0]->layers[1];
    upper = std::make_unique<ImageLayer>(Int2{8, 8});
    test::Fill(*upper->tex, test::kRed);

    rig.Stroke({{1, 1}, {3, 2}});
    ASSERT_NE(e.pasteTex, nullptr);
    ASSERT_EQ(e.pasteTex->size(), Int2(3, 2));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(StoresColor(*e.pasteTex, {i, j}, Code(1 + i, 1 + j)));

    // With the upper slot current, only its red is copied.
    e.currentLayer = 1;
    e.SetTool(kCopy);
    rig.Stroke({{0, 0}, {1, 1}});
    ASSERT_EQ(e.pasteTex->size(), Int2(2, 2));
    EXPECT_EQ(test::PixelsOf(*e.pasteTex, test::kRed).size(), 4u);
}

TEST(CopyTool, SecondCopyReplacesTheBuffer) {
    Rig rig;
    PixelEditor& e = rig.editor();
    PaintCodes(rig.Layer());
    rig.Stroke({{0, 0}, {2, 1}});
    TexturePtr first = e.pasteTex;
    ASSERT_EQ(first->size(), Int2(3, 2));

    e.SetTool(kCopy);
    rig.Stroke({{10, 10}, {11, 13}});
    ASSERT_NE(e.pasteTex, first);
    ASSERT_EQ(e.pasteTex->size(), Int2(2, 4));
    EXPECT_TRUE(StoresColor(*e.pasteTex, {0, 0}, Code(10, 10)));
    EXPECT_TRUE(StoresColor(*e.pasteTex, {1, 3}, Code(11, 13)));

    // The paste tool takes the new buffer at its next first touch.
    test::Fill(rig.Layer(), kBlue);
    rig.Stroke({{4, 4}});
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
        rig.UseBuffer(buffer);

        // The first touch shows the buffer at once.
        rig.Begin(c.finger);
        EXPECT_TRUE(rig.canvas.preview->active());
        EXPECT_EQ(rig.Preview().bytes(), ModelPaste({16, 16}, *buffer, c.finger));
        EXPECT_EQ(rig.Preview().appliedBytes(), rig.Preview().bytes()) << "preview not applied";
        rig.Release();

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
        EXPECT_FALSE(rig.canvas.preview->active());
    }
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
            rig.UseBuffer(buffer);

            // Shown at the first place, then dragged to the finger.
            rig.Begin({5, 5});
            rig.DragTo(finger);
            std::vector<uint8_t> model = ModelPaste({16, 16}, *buffer, finger);
            ASSERT_EQ(rig.Preview().bytes(), model);
            EXPECT_EQ(rig.Preview().appliedBytes(), model);
            rig.Release();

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

    rig.Stroke({{0, 0}, {n - 1, 0}});
    ASSERT_EQ(rig.editor().currentTool, rig.paste);
    rig.Stroke({{0, 5}});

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

TEST(PasteTool, StaysCurrentAndPastesAgainOnTheNextStroke) {
    Rig rig;
    PixelEditor& e = rig.editor();
    test::Fill(rig.Layer(), kBlue);
    rig.UseBuffer(CodedBuffer({2, 2}));
    rig.Stroke({{1, 1}, {2, 2}, {3, 4}});
    EXPECT_EQ(e.currentTool, rig.paste);
    rig.Stroke({{10, 10}});
    EXPECT_EQ(e.currentTool, rig.paste);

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

// The dropper can hand a stroke to either tool after its own first touch; the drags that follow
// must not draw into a preview left from an earlier stroke.
TEST(CopyPasteTools, DragWithoutOwnFirstTouchWritesNothing) {
    for (int tool : {kCopy, kPaste}) {
        SCOPED_TRACE(tool == kCopy ? "copy" : "paste");
        Rig rig({8, 8});
        PixelEditor& e = rig.editor();
        PaintCodes(rig.Layer());
        TexturePtr buffer = CodedBuffer({3, 3});
        e.pasteTex = buffer;
        // An earlier stroke of the same tool, which leaves its preview texture behind.
        e.SetTool(tool);
        rig.Stroke({{1, 1}, {2, 2}});
        e.pasteTex = buffer;
        e.SetTool(tool);
        std::vector<uint8_t> layer = rig.Layer().bytes();
        test::Fill(rig.Preview(), kBlue);
        std::vector<uint8_t> preview = rig.Preview().bytes();

        e.lastTouchPosG = {0, 0};
        for (Int2 p : {Int2{4, 4}, Int2{6, 1}})
            rig.DragTo(p);
        EXPECT_EQ(rig.Preview().bytes(), preview);
        EXPECT_EQ(rig.Preview().appliedBytes(), preview);
        rig.Release();

        EXPECT_FALSE(rig.canvas.preview->active());
        EXPECT_EQ(rig.Layer().bytes(), layer);
        EXPECT_EQ(e.pasteTex, buffer) << "no copy without a first touch";
        EXPECT_EQ(e.currentToolIndex, tool);
    }
}

TEST(CopyPasteTools, ReleaseWithoutFirstTouchOnlyHidesThePreview) {
    for (int tool : {kCopy, kPaste}) {
        SCOPED_TRACE(tool == kCopy ? "copy" : "paste");
        Rig rig({8, 8});
        PixelEditor& e = rig.editor();
        PaintCodes(rig.Layer());
        TexturePtr buffer = CodedBuffer({2, 2});
        e.pasteTex = buffer;
        e.SetTool(tool);
        test::Fill(rig.Preview(), test::kRed);
        rig.canvas.preview->SetActive(true);
        std::vector<uint8_t> layer = rig.Layer().bytes();
        e.touchPosG = {3, 3};

        rig.Release();

        EXPECT_FALSE(rig.canvas.preview->active());
        EXPECT_EQ(rig.Layer().bytes(), layer);
        EXPECT_EQ(e.pasteTex, buffer);
        EXPECT_EQ(e.currentToolIndex, tool);
        EXPECT_FALSE(e.toolButtons[kPaste]->interactable);
    }
}

// The paste tool puts the preview view's display tint back to opaque white at every release.
TEST(PasteTool, ReleaseSetsThePreviewTintToOpaqueWhite) {
    for (bool touched : {true, false}) {
        SCOPED_TRACE(touched ? "after a first touch" : "without a first touch");
        Rig rig({8, 8});
        rig.UseBuffer(CodedBuffer({2, 2}));
        rig.canvas.preview->color = {1, 0, 0, 0.4f};
        if (touched) rig.Begin({2, 2});
        EXPECT_EQ(rig.canvas.preview->color, Rgba(1, 0, 0, 0.4f)) << "only the release sets it";
        rig.Release();
        EXPECT_EQ(rig.canvas.preview->color, kWhite);
    }
}

// The copy tool is the only way to the paste tool in the scene; without a buffer a first touch
// has nothing to show and the stroke leaves everything as it was.
TEST(PasteTool, WithoutABufferAStrokeChangesNothing) {
    Rig rig({8, 8});
    PaintCodes(rig.Layer());
    std::vector<uint8_t> layer = rig.Layer().bytes();
    rig.editor().SetTool(kPaste);
    rig.Begin({2, 2});
    rig.DragTo({3, 3});
    EXPECT_FALSE(rig.canvas.preview->active());
    rig.Release();
    EXPECT_EQ(rig.Layer().bytes(), layer);
    EXPECT_FALSE(rig.canvas.preview->active());
}

}  // namespace
}  // namespace bw
