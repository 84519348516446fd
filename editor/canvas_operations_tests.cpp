// The canvas menu through the real scene on a work of two frames of their own sizes with two
// layers: a resize about each anchor, crop, flips and the quarter turn, for every frame or the
// one shown; one step each; the canvas shows the new size; the work file brings it back.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "storage/autosave.h"
#include "ui/canvas_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// The copy tool, whose hold brings up the selection tools.
constexpr int kCopyTool = 9;
namespace fs = std::filesystem;

// A pixel's value that says where it came from: frame, layer, x and y.
uint32_t Mark(int frame, int layer, int x, int y) {
    return 0xff000000u | static_cast<uint32_t>(frame << 20 | layer << 16 | x << 8 | y);
}

uint32_t At(const PixelTexture& t, int x, int y) {
    uint32_t v;
    std::memcpy(&v, t.bytes().data() + (static_cast<size_t>(y) * t.width() + x) * 4, 4);
    return v;
}

const Int2 kSizes[2] = {{5, 3}, {2, 4}};

// Two frames of 5 × 3 and 2 × 4, each with two layers, every pixel marked.
void MakeWork(TestApp& app) {
    PixelEditor& e = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank(kSizes[1]);
    {
        PixelEditor::Action action(e);
        auto first = std::make_shared<StoredImage>();
        first->InitializeBlank(kSizes[0]);
        e.RemoveImage(0);
        e.AddImage(first);
        e.AddImage(second);
        e.SetImage(0);
    }
    e.AddLayer();
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 2; ++k) {
            PixelTexture& t =
                *e.images()[static_cast<size_t>(f)]->layers[static_cast<size_t>(k)]->tex;
            for (int y = 0; y < t.height(); ++y)
                for (int x = 0; x < t.width(); ++x) {
                    const uint32_t v = Mark(f, k, x, y);
                    std::memcpy(t.mutableBytes() + (static_cast<size_t>(y) * t.width() + x) * 4, &v,
                                4);
                }
            t.Apply();
            e.document().PixelsChanged(*e.images()[static_cast<size_t>(f)], k,
                                       PixelRect::Whole(t.size()));
        }
    e.history().Clear();
}

struct Fixture {
    explicit Fixture(AppOptions o = {}) : app(o) {
        app.Settle();
        MakeWork(app);
    }
    PixelEditor& e() { return app.editor(); }
    CanvasMenu& menu() { return *app.scene().canvasMenu; }
    void Open() {
        // Its button comes with the sheet of further menus.
        e().OpenMenu(&menu());
        app.Frames(1);
        ASSERT_TRUE(menu().isOpen());
    }
    void Resize(Int2 size, int anchor) {
        Open();
        static_cast<TextField*>(app.Find("canvas.width"))->SetText(std::to_string(size.x));
        static_cast<TextField*>(app.Find("canvas.height"))->SetText(std::to_string(size.y));
        app.Tap("canvas.anchor." + std::to_string(anchor));
        app.Tap("canvas.resize");
        app.Frames(12);
    }
    void Press(const std::string& button) {
        Open();
        app.Tap(button);
        app.Frames(12);
    }
    const PixelTexture& Layer(int frame, int layer) {
        return *e().images()[static_cast<size_t>(frame)]->layers[static_cast<size_t>(layer)]->tex;
    }
    TestApp app;
};

// What the new picture holds at (x, y) after a resize of a picture of `old` to `size` about
// `anchor`: margins from the left and the top, rounded down, as the picture reads.
uint32_t Expected(int frame, int layer, Int2 old, Int2 size, int anchor, int x, int y) {
    auto floorHalf = [](int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); };
    const int left = floorHalf((size.x - old.x) * (anchor % 3));
    const int top = floorHalf((size.y - old.y) * (anchor / 3));
    const int ox = x - left;
    const int oy = old.y - 1 - ((size.y - 1 - y) - top);
    if (ox < 0 || oy < 0 || ox >= old.x || oy >= old.y) return 0;
    return Mark(frame, layer, ox, oy);
}

TEST(CanvasOperationsTest, AResizeAboutEachAnchorKeepsEveryPixelWhereItSaysInOneStep) {
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE("anchor " + std::to_string(anchor));
        Fixture f;
        const LayerPtr before = f.e().images()[0]->layers[1];
        f.Resize({4, 6}, anchor);
        for (int frame = 0; frame < 2; ++frame)
            for (int k = 0; k < 2; ++k) {
                const PixelTexture& t = f.Layer(frame, k);
                ASSERT_EQ(t.size(), Int2(4, 6));
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 4; ++x)
                        ASSERT_EQ(At(t, x, y),
                                  Expected(frame, k, kSizes[frame], {4, 6}, anchor, x, y))
                            << "frame " << frame << " layer " << k << " at " << x << "," << y;
            }
        // The canvas shows the new frame, its layers composed (the upper one is opaque where it
        // has pixels, and nothing is under its margins), the preview at its size.
        EXPECT_EQ(f.e().currentSize, Int2(4, 6));
        EXPECT_EQ(f.e().canvasLayers[0]->texture->bytes(),
                  f.e().images()[0]->layers[1]->tex->bytes());
        EXPECT_EQ(f.e().previewLayer->texture->size(), Int2(4, 6));
        EXPECT_EQ(f.e().history().undoCount(), 1u);
        f.app.Tap("undo");
        EXPECT_EQ(f.e().images()[0]->layers[1], before) << "the old layer itself comes back";
        EXPECT_EQ(f.e().images()[1]->size, kSizes[1]);
        EXPECT_EQ(f.e().currentSize, kSizes[0]);
        EXPECT_EQ(f.e().canvasLayers[0]->texture->bytes(), before->tex->bytes());
    }
}

TEST(CanvasOperationsTest, CropFlipAndTurnForEveryFrameOrTheOneShown) {
    Fixture f;
    // This frame only: the other keeps its pixels.
    f.Open();
    f.app.Tap("canvas.scope");
    EXPECT_FALSE(f.menu().wholeWork());
    f.app.Tap("canvas.rotate");
    f.app.Frames(12);
    EXPECT_EQ(f.e().images()[0]->size, Int2(3, 5));
    EXPECT_EQ(f.e().images()[1]->size, kSizes[1]);
    EXPECT_EQ(At(f.Layer(0, 0), 0, 0), Mark(0, 0, 4, 0));
    EXPECT_EQ(At(f.Layer(0, 1), 2, 4), Mark(0, 1, 0, 2)) << "the top-left pixel goes top right";

    // Flips of every frame.
    f.Press("canvas.scope");
    EXPECT_TRUE(f.menu().wholeWork());
    f.app.Tap("canvas.close");
    f.app.Frames(12);
    f.Press("canvas.flipx");
    EXPECT_EQ(At(f.Layer(1, 0), 0, 0), Mark(1, 0, 1, 0));
    f.Press("canvas.flipy");
    EXPECT_EQ(At(f.Layer(1, 1), 0, 0), Mark(1, 1, 1, 3));

    // A crop to the selection, on each frame at its own size.
    f.app.Hold("tool." + std::to_string(kCopyTool), 30);
    f.e().SelectAll();
    const size_t steps = f.e().history().undoCount();
    // Select two columns: the middle of the turned 3 × 5 frame.
    std::vector<uint8_t> mask(15, 0);
    for (int y = 0; y < 5; ++y)
        mask[static_cast<size_t>(y * 3 + 1)] = mask[static_cast<size_t>(y * 3 + 2)] = 1;
    f.e().Select(mask, SelectMode::Replace);
    f.Press("canvas.crop");
    EXPECT_EQ(f.e().images()[0]->size, Int2(2, 5));
    EXPECT_EQ(f.e().images()[1]->size, Int2(1, 4)) << "the 2 × 4 frame keeps its second column";
    EXPECT_EQ(f.e().ActiveSelection(), nullptr) << "the selection goes with its canvas";
    EXPECT_EQ(f.e().history().undoCount(), steps + 2);

    // Without a selection, to what is drawn in every frame.
    f.app.Tap("undo");
    f.e().SelectNone();
    for (int frame = 0; frame < 2; ++frame)
        for (int k = 0; k < 2; ++k) {
            PixelTexture& t =
                *f.e().images()[static_cast<size_t>(frame)]->layers[static_cast<size_t>(k)]->tex;
            std::vector<uint8_t> clear(t.bytes().size(), 0);
            t.SetBytes(clear);
            t.Apply();
        }
    f.e().images()[0]->layers[1]->tex->SetPixel(1, 2, {1, 0, 0, 1});
    f.e().images()[0]->layers[1]->tex->Apply();
    f.e().images()[1]->layers[0]->tex->SetPixel(0, 3, {0, 1, 0, 1});
    f.e().images()[1]->layers[0]->tex->Apply();
    f.Press("canvas.crop");
    // The box holding both, (0, 2) to (1, 3) in the frames' own pixels, on each.
    EXPECT_EQ(f.e().images()[0]->size, Int2(2, 2));
    EXPECT_EQ(f.e().images()[1]->size, Int2(2, 2));
    EXPECT_EQ(f.e().images()[0]->layers[1]->tex->GetPixel(1, 0), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(f.e().images()[1]->layers[0]->tex->GetPixel(0, 1), (Rgba{0, 1, 0, 1}));
}

TEST(CanvasOperationsTest, NothingToCropToSaysSoAndChangesNothing) {
    Fixture f;
    for (int frame = 0; frame < 2; ++frame)
        for (int k = 0; k < 2; ++k) {
            PixelTexture& t =
                *f.e().images()[static_cast<size_t>(frame)]->layers[static_cast<size_t>(k)]->tex;
            t.SetBytes(std::vector<uint8_t>(t.bytes().size(), 0));
            t.Apply();
        }
    f.Press("canvas.crop");
    EXPECT_EQ(f.e().images()[0]->size, kSizes[0]);
    EXPECT_EQ(f.e().history().undoCount(), 0u);
    Widget* notice = f.app.Find("notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeInHierarchy());
}

TEST(CanvasOperationsTest, TheWorkFileBringsTheChangedCanvasBack) {
    std::string dir = (fs::temp_directory_path() / "brackwen-canvas-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::vector<std::vector<uint8_t>> kept;
    {
        AppOptions o;
        o.keepWork = true;
        o.dataDir = dir;
        Fixture f(o);
        f.Resize({7, 2}, 2);
        f.Press("canvas.rotate");
        f.app.scene().autosave->SaveNow();
        for (int frame = 0; frame < 2; ++frame)
            for (int k = 0; k < 2; ++k)
                kept.push_back(f.Layer(frame, k).bytes());
        EXPECT_EQ(f.e().images()[1]->size, Int2(2, 7));
    }
    {
        AppOptions o;
        o.keepWork = true;
        o.dataDir = dir;
        TestApp again(o);
        again.Settle();
        PixelEditor& e = again.editor();
        ASSERT_EQ(e.images().size(), 2u);
        size_t i = 0;
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(e.images()[static_cast<size_t>(frame)]->size, Int2(2, 7));
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(e.images()[static_cast<size_t>(frame)]
                              ->layers[static_cast<size_t>(k)]
                              ->tex->bytes(),
                          kept[i++]);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace bw
