// The canvas operations as steps: every frame at its own size, every layer replaced by a new
// one, undo giving back the very layers older steps were made on.

#include "model/canvas_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/history.h"

namespace bw {
namespace {

// A pixel's value that says where it came from: frame, layer, x and y.
uint32_t Mark(int frame, int layer, int x, int y) {
    // The y takes bits 0 to 7, x bits 8 to 15, the layer 16 to 19 and the frame those from 20, so
    // Mark(1, 0, 1, 2) is 0xff100102. The top byte keeps any mark from being 0, the value of an
    // empty pixel.
    return 0xff000000u | static_cast<uint32_t>(frame << 20 | layer << 16 | x << 8 | y);
}

// Rows are stored from the bottom, so y = 0 is the lowest row. The copy avoids reading the byte
// buffer through a pointer of another type.
uint32_t At(const ImageLayer& layer, int x, int y) {
    uint32_t v;
    std::memcpy(&v, layer.tex->bytes().data() + (static_cast<size_t>(y) * layer.size.x + x) * 4, 4);
    return v;
}

// Two frames of their own sizes, each with two layers, every pixel marked.
struct Work {
    // The frames differ in width and height, so a change that used one frame's size for another
    // would show. They are put straight into the document and are not steps of the history.
    Work() {
        const Int2 sizes[2] = {{5, 3}, {2, 4}};
        for (int f = 0; f < 2; ++f) {
            auto frame = std::make_shared<StoredImage>();
            frame->size = sizes[f];
            for (int k = 0; k < 2; ++k) {
                std::vector<uint8_t> bytes(static_cast<size_t>(sizes[f].x * sizes[f].y) * 4);
                for (int y = 0; y < sizes[f].y; ++y)
                    for (int x = 0; x < sizes[f].x; ++x) {
                        const uint32_t v = Mark(f, k, x, y);
                        std::memcpy(bytes.data() + (static_cast<size_t>(y) * sizes[f].x + x) * 4,
                                    &v, 4);
                    }
                frame->layers[static_cast<size_t>(k)] =
                    std::make_shared<ImageLayer>(MakeTexture(sizes[f].x, sizes[f].y, bytes));
            }
            document.InsertFrame(f, frame);
        }
    }
    StoredImage& frame(int f) { return *document.frames()[static_cast<size_t>(f)]; }
    // The document has to be declared before the history, which is constructed from it.
    Document document;
    History history{document};
};

TEST(CanvasCommandTest, AResizeKeepsEveryPixelWhereItsAnchorSays) {
    for (int32_t anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE("anchor " + std::to_string(anchor));
        // A fresh work for each anchor, since a second resize would start from frames already 4 by
        // 6.
        Work w;
        CanvasChange c;
        c.kind = CanvasChange::Kind::Resize;
        // This narrows the first frame from 5 to 4 and widens the second from 2 to 4, so cutting
        // and padding are both tried.
        c.size = {4, 6};
        c.anchor = anchor;
        w.history.Perform(std::make_unique<CanvasCommand>(w.document.frames(), c));
        for (int f = 0; f < 2; ++f) {
            const Int2 old = f == 0 ? Int2{5, 3} : Int2{2, 4};
            StoredImage& frame = w.frame(f);
            ASSERT_EQ(frame.size, Int2(4, 6));
            // Margins in reading order, from the left and from the top, rounded down.
            const int col = anchor % 3, row = anchor / 3;
            const int dx = (4 - old.x) * col;
            // Plain division rounds towards zero, so negative margins need their own form: 4 - 5 =
            // -1 in the middle column gives -((1 + 1) / 2) = -1, where -1 / 2 would give 0.
            const int left = dx >= 0 ? dx / 2 : -((-dx + 1) / 2);
            const int dy = (6 - old.y) * row;
            const int top = dy >= 0 ? dy / 2 : -((-dy + 1) / 2);
            for (int k = 0; k < 2; ++k) {
                const ImageLayer& layer = *frame.layers[static_cast<size_t>(k)];
                ASSERT_EQ(layer.size, Int2(4, 6));
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 4; ++x) {
                        // Back to the old picture's pixel, rows counted from the top.
                        const int ox = x - left, oyTop = (6 - 1 - y) - top;
                        // For the 5 by 3 frame anchored at the top, y = 5 is row 0 from the top
                        // and comes from oy = 2; y = 2 is row 3, gives oy = -1 and must be empty.
                        const int oy = old.y - 1 - oyTop;
                        const bool inside = ox >= 0 && ox < old.x && oy >= 0 && oy < old.y;
                        EXPECT_EQ(At(layer, x, y), inside ? Mark(f, k, ox, oy) : 0u)
                            << "frame " << f << " layer " << k << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(CanvasCommandTest, UndoGivesBackTheOldLayersSoStrokesOnThemStaySafe) {
    Work w;
    StoredImage& frame = w.frame(0);
    const LayerPtr oldLayer = frame.layers[0];
    // A stroke on the old layer, before the canvas turns.
    w.history.BeginStroke(w.document.frames()[0], oldLayer);
    oldLayer->tex->SetPixel(0, 0, {0, 1, 0, 1});
    oldLayer->tex->Apply();
    w.history.CloseStroke();
    // A copy of the bytes, taken after the stroke, to show that the turn writes nothing into the
    // old layer.
    const std::vector<uint8_t> stroked = oldLayer->tex->bytes();

    CanvasChange c;
    c.kind = CanvasChange::Kind::Rotate;
    w.history.Perform(std::make_unique<CanvasCommand>(w.document.frames(), c));
    EXPECT_EQ(frame.size, Int2(3, 5));
    ASSERT_NE(frame.layers[0], oldLayer) << "a new layer";
    const LayerPtr turned = frame.layers[0];
    // A clockwise turn makes the 5 by 3 frame 3 by 5. The stroke at 0, 0 is not what lands here,
    // so the pixel still has its mark.
    EXPECT_EQ(At(*turned, 0, 0), Mark(0, 0, 4, 0))
        << "the bottom-right pixel goes to the bottom left";
    EXPECT_EQ(oldLayer->tex->bytes(), stroked) << "the old layer is left as it was";

    // A canvas step concerns every layer, so undo finds it from the turned layer even though the
    // stroke was made on another.
    ASSERT_TRUE(w.history.Undo(turned.get()).done);
    EXPECT_EQ(frame.layers[0], oldLayer);
    EXPECT_EQ(frame.size, Int2(5, 3));
    // Now the stroke, made on the old layer, can be taken back.
    ASSERT_TRUE(w.history.Undo(oldLayer.get()).done);
    // The mark returns only if the stroke's undo reaches the same layer object the frame now holds
    // again.
    EXPECT_EQ(At(*oldLayer, 0, 0), Mark(0, 0, 0, 0));
    // The first redo makes the stroke again and the second the turn, in the order they were first
    // done.
    ASSERT_TRUE(w.history.Redo(oldLayer.get()).done);
    ASSERT_TRUE(w.history.Redo(oldLayer.get()).done);
    EXPECT_EQ(frame.layers[0], turned) << "redo puts back the layer the first change made";
    EXPECT_EQ(frame.size, Int2(3, 5));
}

TEST(CanvasCommandTest, CropAndFlipsActOnEachFrameAtItsOwnSize) {
    Work w;
    CanvasChange crop;
    crop.kind = CanvasChange::Kind::Crop;
    // The far edges are exclusive: 4 - 1 by 3 - 1 gives 3 by 2 for the first frame, and the
    // second, 2 wide, keeps one column.
    crop.box = {1, 1, 4, 3};
    w.history.Perform(std::make_unique<CanvasCommand>(w.document.frames(), crop));
    EXPECT_EQ(w.frame(0).size, Int2(3, 2));
    EXPECT_EQ(At(*w.frame(0).layers[1], 0, 0), Mark(0, 1, 1, 1));
    EXPECT_EQ(w.frame(1).size, Int2(1, 2)) << "clipped to the narrower frame";
    // The crop moved the origin to 1, 1, so pixel 0, 1 was 1, 2 before.
    EXPECT_EQ(At(*w.frame(1).layers[0], 0, 1), Mark(1, 0, 1, 2));

    CanvasChange flip;
    flip.kind = CanvasChange::Kind::FlipX;
    // The second frame only.
    w.history.Perform(
        std::make_unique<CanvasCommand>(std::vector<ImagePtr>{w.document.frames()[0]}, flip));
    // The cropped frame is 3 wide, so x = 0 now holds its former x = 2, which was x = 3, y = 1
    // before the crop.
    EXPECT_EQ(At(*w.frame(0).layers[0], 0, 0), Mark(0, 0, 3, 1));
    EXPECT_EQ(At(*w.frame(1).layers[0], 0, 0), Mark(1, 0, 1, 1)) << "the other frame stays";

    CanvasChange missing;
    missing.kind = CanvasChange::Kind::Crop;
    // Past the edges of both frames, so each size stays the same and the step skips them; the
    // layer pointer must not change.
    missing.box = {10, 10, 12, 12};
    const LayerPtr before = w.frame(0).layers[0];
    w.history.Perform(std::make_unique<CanvasCommand>(w.document.frames(), missing));
    EXPECT_EQ(w.frame(0).layers[0], before) << "a box that misses the frame leaves it";
}

TEST(CanvasCommandTest, EveryChangeIsToldAsAChangeOfTheLayers) {
    Work w;
    int layers = 0;
    // The handle is kept for the whole test, as the subscription ends with it.
    auto sub = w.document.notices().Subscribe([&](const Change& c) {
        if (c.what == Change::What::Layers) ++layers;
    });
    CanvasChange c;
    c.kind = CanvasChange::Kind::FlipY;
    w.history.Perform(std::make_unique<CanvasCommand>(w.document.frames(), c));
    // Two frames with two layers each were changed, yet one step sends one notice.
    EXPECT_EQ(layers, 1);
    w.history.Undo(nullptr);
    EXPECT_EQ(layers, 2);
}

}  // namespace
}  // namespace bw
