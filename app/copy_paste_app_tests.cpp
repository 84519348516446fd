#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "tools/copy_tool.h"
#include "tools/paste_tool.h"

// The copy and paste tools in the whole editor, driven through real mouse and touch input.
namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

constexpr int kDropper = 2;
constexpr int kCopy = 9;
constexpr int kPaste = 10;
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kDim{0, 0, 0, 0.3f};
constexpr Rgba kCorner{0, 1, 0, 0.5f};

// A colour of its own for every position, stored exactly.
Rgba Code(int x, int y) {
    return {static_cast<float>(x + 1) / 255.0f, static_cast<float>(y + 1) / 255.0f, 0.25f, 1};
}

void PaintCodes(PixelTexture& tex) {
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            tex.SetPixel(x, y, Code(x, y));
    tex.Apply();
}

void Fill(PixelTexture& tex, Rgba c) {
    tex.SetPixels(std::vector<Rgba>(static_cast<size_t>(tex.width()) * tex.height(), c));
    tex.Apply();
}

bool Stores(const PixelTexture& tex, Int2 p, Rgba c) {
    const uint8_t* b = &tex.bytes()[(static_cast<size_t>(p.y) * tex.width() + p.x) * 4];
    return b[0] == PixelTexture::ToByte(c.r) && b[1] == PixelTexture::ToByte(c.g) &&
           b[2] == PixelTexture::ToByte(c.b) && b[3] == PixelTexture::ToByte(c.a);
}

size_t Snapshots(TestApp& app) {
    PixelEditor& e = app.editor();
    return e.history().StrokesOn(e.images()[e.currentImage()]->layers[0].get());
}

// Adds a frame of the given size, every pixel `fill`, and shows it.
void ShowNewFrame(TestApp& app, Int2 size, Rgba fill) {
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(size);
    Fill(*image->layers[0]->tex, fill);
    app.editor().AddImage(image);
    app.editor().SetImage(static_cast<int>(app.editor().images().size()) - 1);
}

// A press on the title bar, away from the canvas and every button: it only ends the stroke.
void PressOutside(TestApp& app) {
    app.PressAt(app.Center("titlebar.name"));
}

TEST(CopyPasteApp, MouseSelectionThenPasteWithOneUndoStepEach) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());
    std::vector<uint8_t> original = app.Layer().bytes();

    app.Tap("tool.10");
    EXPECT_EQ(e.currentToolIndex(), 0) << "the paste button waits for a copy";
    app.Tap("tool.9");
    ASSERT_EQ(e.currentToolIndex(), kCopy);
    size_t before = Snapshots(app);

    // Drag the selection from (2, 2) to (5, 4) and look at it before letting go.
    Float2 from = app.PixelCenter({2, 2});
    app.backend().MouseMove(from);
    app.backend().MouseDown(from);
    app.Frames(4);
    app.backend().MouseMove(app.PixelCenter({4, 3}));
    app.Frames(1);
    Float2 to = app.PixelCenter({5, 4});
    app.backend().MouseMove(to);
    app.Frames(1);
    ASSERT_TRUE(e.previewLayer->active());
    const PixelTexture& preview = *e.previewLayer->texture;
    EXPECT_EQ(preview.appliedBytes(), preview.bytes());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 4;
            bool corner = (x == 2 || x == 5) && (y == 2 || y == 4);
            Rgba expected = corner ? kCorner : inside ? kTransparent : kDim;
            EXPECT_TRUE(Stores(preview, {x, y}, expected)) << x << "," << y;
        }
    }
    app.backend().MouseUp(to);
    app.Frames(1);

    ASSERT_NE(e.pasteTex(), nullptr);
    ASSERT_EQ(e.pasteTex()->size(), Int2(4, 3));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Stores(*e.pasteTex(), {i, j}, Code(2 + i, 2 + j)));
    EXPECT_EQ(e.currentToolIndex(), kPaste);
    EXPECT_EQ(e.prevTool(), kCopy);
    EXPECT_TRUE(e.controls.toolButtons[kPaste]->interactable);
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(app.Layer().bytes(), original);
    EXPECT_EQ(Snapshots(app), before + 1);

    // Paste with the finger ending at (12, 13): the buffer just fits in the top right corner.
    app.Stroke({{8, 8}, {10, 9}, {12, 13}});
    EXPECT_EQ(e.currentToolIndex(), kPaste) << "the paste tool stays current";
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(Snapshots(app), before + 2);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool pasted = x >= 12 && y >= 13;
            Rgba expected = pasted ? Code(x - 12 + 2, y - 13 + 2) : Code(x, y);
            EXPECT_TRUE(Stores(app.Layer(), {x, y}, expected)) << x << "," << y;
        }
    }
    std::vector<uint8_t> afterPaste = app.Layer().bytes();

    // And again on the next stroke.
    app.Stroke({{0, 0}});
    EXPECT_TRUE(Stores(app.Layer(), {0, 0}, Code(2, 2)));
    EXPECT_TRUE(Stores(app.Layer(), {3, 2}, Code(5, 4)));
    EXPECT_EQ(Snapshots(app), before + 3);

    app.Tap("undo");
    EXPECT_EQ(app.Layer().bytes(), afterPaste);
    app.Tap("undo");
    EXPECT_EQ(app.Layer().bytes(), original);
    app.Tap("undo");  // the copy's own step
    EXPECT_EQ(app.Layer().bytes(), original);
    EXPECT_EQ(Snapshots(app), before);
}

TEST(CopyPasteApp, TouchCopyAndPasteWrappingAtTheEdges) {
    TestApp app(AppOptions({1080, 2400}, true));
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());

    app.Tap("tool.9");
    ASSERT_EQ(e.currentToolIndex(), kCopy);
    app.Stroke({{7, 8}, {8, 8}, {9, 9}});  // a 3 × 2 selection from (7, 8)
    ASSERT_NE(e.pasteTex(), nullptr);
    ASSERT_EQ(e.pasteTex()->size(), Int2(3, 2));
    ASSERT_EQ(e.currentToolIndex(), kPaste);

    Fill(app.Layer(), kBlue);
    app.Stroke({{12, 12}, {15, 15}});
    const Int2 columns[3] = {{0, 15}, {1, 0}, {2, 1}};  // buffer column, then frame column
    const Int2 rows[2] = {{0, 15}, {1, 0}};
    std::vector<Int2> written;
    for (Int2 c : columns) {
        for (Int2 r : rows) {
            EXPECT_TRUE(Stores(app.Layer(), {c.y, r.y}, Code(7 + c.x, 8 + r.x)))
                << c.y << "," << r.y;
            written.push_back({c.y, r.y});
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool isWritten = false;
            for (Int2 w : written)
                isWritten = isWritten || w == Int2(x, y);
            if (!isWritten) {
                EXPECT_TRUE(Stores(app.Layer(), {x, y}, kBlue)) << x << "," << y;
            }
        }
    }
}

TEST(CopyPasteApp, BufferSurvivesFrameChangesAndPastesIntoOtherSizes) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());
    app.Tap("tool.9");
    app.Stroke({{2, 2}, {5, 4}});  // 4 × 3
    ASSERT_EQ(e.currentToolIndex(), kPaste);
    std::vector<uint8_t> first = app.Layer(0).bytes();

    // A smaller frame: the finger at (6, 6) wraps to columns 6, 7, 0, 1 and rows 6, 7, 0.
    ShowNewFrame(app, {8, 8}, kBlue);
    ASSERT_EQ(e.currentSize, Int2(8, 8));
    app.Stroke({{6, 6}});
    const int cols[4] = {6, 7, 0, 1};
    const int rowsAt[3] = {6, 7, 0};
    int pasted = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Rgba expected = kBlue;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j)
                    if (cols[i] == x && rowsAt[j] == y) expected = Code(2 + i, 2 + j);
            if (!(expected == kBlue)) ++pasted;
            EXPECT_TRUE(Stores(app.Layer(1), {x, y}, expected)) << x << "," << y;
        }
    }
    EXPECT_EQ(pasted, 12);

    // A larger one, then back to the first frame: the same buffer each time.
    ShowNewFrame(app, {32, 20}, kBlue);
    app.Stroke({{30, 3}});
    EXPECT_TRUE(Stores(app.Layer(2), {30, 3}, Code(2, 2)));
    EXPECT_TRUE(Stores(app.Layer(2), {31, 5}, Code(3, 4)));
    EXPECT_TRUE(Stores(app.Layer(2), {0, 3}, Code(4, 2)));
    EXPECT_TRUE(Stores(app.Layer(2), {1, 5}, Code(5, 4)));
    EXPECT_TRUE(Stores(app.Layer(2), {2, 3}, kBlue));

    e.SetImage(0);
    EXPECT_EQ(app.Layer(0).bytes(), first) << "other frames are left alone";
    app.Stroke({{10, 10}});
    EXPECT_TRUE(Stores(app.Layer(0), {10, 10}, Code(2, 2)));
    EXPECT_TRUE(Stores(app.Layer(0), {13, 12}, Code(5, 4)));
}

// The dropper, chosen while the paste tool is current, picks at its first touch and hands the
// rest of the stroke back to the paste tool, which had no first touch of its own in it.
TEST(CopyPasteApp, StrokeHandedOverByTheDropperPastesNothing) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());
    app.Tap("tool.9");
    app.Stroke({{0, 0}, {3, 3}});
    app.Stroke({{8, 8}});  // an earlier paste leaves its preview behind
    app.Tap("tool.2");
    ASSERT_EQ(e.currentToolIndex(), kDropper);
    ASSERT_EQ(e.prevTool(), kPaste);
    std::vector<uint8_t> layer = app.Layer().bytes();
    std::vector<uint8_t> preview = e.previewLayer->texture->bytes();

    Float2 at = app.PixelCenter({5, 5});
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(4);
    ASSERT_EQ(e.currentToolIndex(), kPaste) << "the dropper handed back";
    app.backend().MouseMove(app.PixelCenter({9, 2}));
    app.Frames(1);
    app.backend().MouseMove(app.PixelCenter({12, 6}));
    app.Frames(1);
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(e.previewLayer->texture->bytes(), preview);
    app.backend().MouseUp(app.PixelCenter({12, 6}));
    app.Frames(1);

    EXPECT_EQ(app.Layer().bytes(), layer);
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(e.currentToolIndex(), kPaste);
}

// A tap shorter than the confirmation wait is released first and confirmed afterwards, so its
// selection waits in the preview for the next release. A frame change before that release
// finishes the copy on the frame it was tapped on.
TEST(CopyPasteApp, QuickTappedCopyIsTakenFromTheTappedFrame) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());
    app.Tap("tool.9");
    Float2 at = app.PixelCenter({15, 15});
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(1);
    app.backend().MouseUp(at);
    app.Frames(4);
    ASSERT_TRUE(e.previewLayer->active()) << "confirmed after its release";

    ShowNewFrame(app, {4, 4}, kBlue);
    ASSERT_NE(e.pasteTex(), nullptr);
    EXPECT_EQ(e.pasteTex()->size(), Int2(1, 1));
    EXPECT_TRUE(Stores(*e.pasteTex(), {0, 0}, Code(15, 15))) << "the tapped frame's pixel";
    EXPECT_EQ(e.currentToolIndex(), kPaste);
    EXPECT_FALSE(e.previewLayer->active());
    PressOutside(app);
    EXPECT_EQ(e.pasteTex()->size(), Int2(1, 1));
}

// The same for the paste tool, released before its confirmation: the frame change confirms it
// on the frame it was tapped on and commits it there; the new frame is left alone.
TEST(CopyPasteApp, QuickTappedPasteLandsOnTheTappedFrame) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    PaintCodes(app.Layer());
    app.Tap("tool.9");
    app.Stroke({{0, 0}, {2, 2}});
    ASSERT_EQ(e.currentToolIndex(), kPaste);

    Float2 at = app.PixelCenter({15, 15});
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(1);
    app.backend().MouseUp(at);
    app.Frames(1);  // released, not yet confirmed
    const size_t steps = Snapshots(app);
    ShowNewFrame(app, {4, 4}, kBlue);
    std::vector<uint8_t> fresh = app.Layer().bytes();
    app.Frames(3);
    EXPECT_FALSE(e.previewLayer->active());
    EXPECT_EQ(app.Layer().bytes(), fresh) << "nothing reaches the new frame";
    EXPECT_EQ(app.editor().history().StrokesOn(app.editor().images()[1]->layers[0].get()), 0u);
    // The 3 x 3 buffer with its corner under (15, 15) wraps to columns 15, 0, 1 and rows 15, 0, 1.
    PixelTexture& tapped = app.Layer(0);
    EXPECT_EQ(app.editor().history().StrokesOn(app.editor().images()[0]->layers[0].get()),
              steps + 1);
    const int cols[3] = {15, 0, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_TRUE(Stores(tapped, {cols[i], cols[j]}, Code(i, j))) << i << "," << j;
    EXPECT_TRUE(Stores(tapped, {2, 2}, Code(2, 2)));
    EXPECT_TRUE(Stores(tapped, {14, 14}, Code(14, 14)));
    PressOutside(app);
    EXPECT_EQ(app.Layer().bytes(), fresh);
}

// The tablet layout has its own paste button; the copy enables that one.
TEST(CopyPasteApp, TabletLayoutEnablesItsOwnPasteButton) {
    TestApp app(AppOptions({1536, 2048}));
    app.Settle();
    PixelEditor& e = app.editor();
    ASSERT_EQ(e.controls.toolButtons[kPaste], e.tabletControls.toolButtons[kPaste]);
    EXPECT_FALSE(e.tabletControls.toolButtons[kPaste]->interactable);
    e.SetTool(kCopy);
    app.Stroke({{1, 1}});
    EXPECT_TRUE(e.tabletControls.toolButtons[kPaste]->interactable);
    EXPECT_EQ(e.currentToolIndex(), kPaste);
}

}  // namespace
}  // namespace bw
