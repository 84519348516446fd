/*
 * Checks swapping, adding, removing and stepping through the editor's frames, and that each frame
 * keeps its own undo. Every test first replaces the app's frames through MakeFrames, then drives
 * the list by direct calls or by taps on the buttons. The direct calls are made outside an Action,
 * so they change the list without a history step and undo reaches strokes alone. Changing the list
 * leaves the canvas as it was until SetImage shows a frame.
 */
#include <gtest/gtest.h>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::TestApp;

// A frame list of n 16 × 16 frames, frame i filled with a colour that names it.
std::vector<ImagePtr> MakeFrames(PixelEditor& e, int n) {
    e.document().SetFrames({});
    for (int i = 0; i < n; ++i) {
        auto f = std::make_shared<StoredImage>();
        f->InitializeBlank({16, 16});
        // Only pixel (0, 0) carries the colour, red 0.2 for frame 2, so the places the tests draw
        // on start transparent.
        f->layers[0]->tex->SetPixel(0, 0, {i / 10.0f, 0, 0, 1});
        f->layers[0]->tex->Apply();
        e.AddImage(f);
    }
    e.SetImage(0);
    return e.images();
}

TEST(FrameListTest, SwapImagesOutsideTheListChangesNothing) {
    TestApp app;
    PixelEditor& e = app.editor();
    auto frames = MakeFrames(e, 4);
    struct Case {
        // The result is the index where the frame ends up, which is the old index when the target
        // is outside the list. Index 4 is the first one past four frames.
        int index, newIndex, result;
    } cases[] = {{2, 2, 2}, {0, -1, 0}, {3, 4, 3}, {3, 40, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(e.SwapImages(c.index, c.newIndex), c.result) << c.index << "->" << c.newIndex;
        EXPECT_EQ(e.images(), frames);
    }
    // Frames 1 and 3 change places and frame 2 stays.
    EXPECT_EQ(e.MoveImage(1, 2), 3);
    EXPECT_EQ(e.images()[3], frames[1]);
    EXPECT_EQ(e.images()[1], frames[3]) << "a swap, not a shift";
    EXPECT_EQ(e.images()[2], frames[2]);
}

TEST(FrameListTest, AddInsertRemoveKeepTheCanvasUntilSetImage) {
    TestApp app;
    PixelEditor& e = app.editor();
    auto frames = MakeFrames(e, 3);
    auto extra = std::make_shared<StoredImage>();
    extra->InitializeBlank({8, 8});
    e.AddImage(extra, 1);
    EXPECT_EQ(e.images().size(), 4u);
    EXPECT_EQ(e.images()[1], extra);
    EXPECT_EQ(e.images()[2], frames[1]);
    EXPECT_EQ(e.currentSize, Int2(16, 16)) << "the canvas stays until SetImage";
    EXPECT_EQ(e.canvasLayers[0]->texture, frames[0]->layers[0]->tex);
    e.SetImage(1);
    EXPECT_EQ(e.currentSize, Int2(8, 8));
    // Four frames have the indices 0 to 3, so 4 and -1 are both ignored.
    e.RemoveImage(4);
    e.RemoveImage(-1);
    EXPECT_EQ(e.images().size(), 4u);
    e.RemoveImage(0);
    EXPECT_EQ(e.images().front(), extra);
    EXPECT_EQ(e.images().size(), 3u);
}

TEST(FrameListTest, ChangeImageStopsAtTheEnds) {
    TestApp app;
    PixelEditor& e = app.editor();
    MakeFrames(e, 3);
    e.ChangeImage(-1);
    EXPECT_EQ(e.currentImage(), 0);
    e.ChangeImage(1);
    e.ChangeImage(1);
    // The third step asks for index 3 of three frames, which SetImage ignores.
    e.ChangeImage(1);
    EXPECT_EQ(e.currentImage(), 2);
    EXPECT_TRUE(e.controls.leftArrow->interactable);
    EXPECT_FALSE(e.controls.rightArrow->interactable);
    e.SetImage(7);
    EXPECT_EQ(e.currentImage(), 2);
}

TEST(FrameListTest, UndoActsOnTheCurrentFramesOwnHistory) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    MakeFrames(e, 2);
    app.Stroke({{3, 3}});  // pencil, white, on frame 0
    app.Tap("frame.next");
    app.Stroke({{5, 5}});  // on frame 1
    app.Tap("frame.prev");
    app.Tap("undo");
    EXPECT_EQ(app.Layer(0).GetPixel(3, 3), kTransparent);
    EXPECT_EQ(app.Layer(1).GetPixel(5, 5), kWhite) << "the other frame keeps its stroke";
    // Undo looks only at the current frame's layer, so it does not go on to frame 1's stroke.
    app.Tap("undo");  // nothing left on frame 0
    EXPECT_EQ(app.Layer(1).GetPixel(5, 5), kWhite);
    e.SwapImages(0, 1);
    // The index is still 0 after the swap, but another frame stands there and has to be displayed.
    e.SetImage(0);
    app.Tap("undo");
    EXPECT_EQ(app.Layer(0).GetPixel(5, 5), kTransparent) << "history moves with its frame";
}

TEST(FrameListTest, ArrowButtonsMoveBetweenFrames) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    MakeFrames(e, 3);
    app.Tap("frame.next");
    app.Tap("frame.next");
    EXPECT_EQ(e.currentImage(), 2);
    app.Tap("frame.next");  // disabled at the end
    EXPECT_EQ(e.currentImage(), 2);
    app.Tap("frame.prev");
    EXPECT_EQ(e.currentImage(), 1);
}

}  // namespace
}  // namespace bw
