// The selection through the real scene: made with the tools, moved by a finger, changed by the
// selection bar, committed; every change one step that undo takes back and redo makes again; a
// pinch that takes a move back; drawing kept inside the selection.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"
#include "ui/menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// The copy tool, whose hold brings up the selection tools.
constexpr int kCopyTool = 9;

// On a little-endian machine the lowest byte is stored first, so 0xff0000ff lies in memory as ff
// 00 00 ff, opaque red, and 0xff00ff00 as 00 ff 00 ff, opaque green.
constexpr uint32_t kRedPixel = 0xff0000ffu;  // bytes R, G, B, A in memory order
constexpr uint32_t kGreenPixel = 0xff00ff00u;

using Pixels = std::map<std::pair<int, int>, uint32_t>;

// Rows follow one another without gaps, four bytes a pixel: on a texture 16 wide, (1, 1) starts at
// byte (16 + 1) * 4 = 68. The position must lie inside the texture, as nothing here checks it.
uint32_t At(const PixelTexture& t, int x, int y) {
    uint32_t v;
    std::memcpy(&v, t.bytes().data() + (static_cast<size_t>(y) * t.width() + x) * 4, 4);
    return v;
}

// Every pixel that is not transparent.
Pixels Drawn(const PixelTexture& t) {
    Pixels out;
    // Only a word of zero is left out. Two drawings therefore compare equal when the same
    // positions hold the same colours, whatever the sizes of their textures.
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (uint32_t v = At(t, x, y)) out[{x, y}] = v;
    return out;
}

// One running app for one test, settled before the test touches it. The helpers read the layer's
// own pixels (layer) and the canvas picture (Shown) separately, because the two differ while
// pixels float.
struct App {
    explicit App(bool touch = false) : app(AppOptions({1080, 2400}, touch)) { app.Settle(); }

    PixelEditor& e() { return app.editor(); }
    PixelTexture& layer() { return app.Layer(); }
    // Pixels put straight into the layer, as a finished drawing.
    void Paint(const Pixels& pixels) {
        // Only the listed pixels are written and the others keep what they had. The bytes are
        // changed directly, past the tools and the history, so painting adds no undo step.
        for (const auto& [p, v] : pixels)
            std::memcpy(layer().mutableBytes() +
                            (static_cast<size_t>(p.second) * layer().width() + p.first) * 4,
                        &v, 4);
        layer().Apply();
    }
    // What the canvas shows of layer 0: floating pixels over their layer.
    Pixels Shown() { return Drawn(*e().canvasLayers[0]->texture); }
    // A failed assertion returns from this helper only, and the test that called it runs on.
    void SelectTool() {
        app.Hold("tool." + std::to_string(kCopyTool), 30);
        ASSERT_EQ(e().currentToolIndex(), e().selectToolIndex);
    }
    // A missing control, one that is not a Button, one that is disabled and one that is hidden all
    // give false, so a false answer alone does not tell which it was.
    bool Enabled(const std::string& name) {
        auto* b = dynamic_cast<Button*>(app.Find(name));
        return b && b->interactable && b->activeInHierarchy();
    }

    TestApp app;
};

// The L of three red pixels and a green one apart, above the rows the selection bar covers.
const Pixels kShape{
    {{3, 7}, kRedPixel}, {{4, 7}, kRedPixel}, {{3, 8}, kRedPixel}, {{10, 14}, kGreenPixel}};

// The pixels of `in` inside the box moved by `f`, the rest kept.
template <typename F>
Pixels Moved(const Pixels& in, PixelRect box, F f) {
    // The kept pixels go in first and the moved ones second, so a moved pixel wins where both land
    // on one place, as floating pixels cover their layer. In a single pass the order of the map
    // would decide instead.
    Pixels out;
    for (const auto& [p, v] : in) {
        const bool inside =
            p.first >= box.x0 && p.first < box.x1 && p.second >= box.y0 && p.second < box.y1;
        if (!inside) out[p] = v;
    }
    // The source is read again rather than the result, so a pixel that lands inside the box is not
    // moved twice. The box is half open: x1 and y1 are the first column and row outside it.
    for (const auto& [p, v] : in) {
        const bool inside =
            p.first >= box.x0 && p.first < box.x1 && p.second >= box.y0 && p.second < box.y1;
        if (inside) out[f(p)] = v;
    }
    return out;
}

// Follows one selection through its three history steps, which are the selecting, the lift with
// its move, and the commit, then walks them back and forth.
TEST(SelectionEditingTest, ADragLiftsAndMovesTheSelectionAndACommitWritesIt) {
    App a;
    a.Paint(kShape);
    a.SelectTool();
    EXPECT_TRUE(a.Enabled("select.all")) << "the bar shows with a selection tool";
    EXPECT_FALSE(a.Enabled("select.commit"));
    // Counted after the tool is chosen, so that the expectations below measure only what the
    // strokes add.
    const size_t steps = a.e().history().undoCount();
    a.app.Stroke({{2, 6}, {5, 9}});
    const Selection* s = a.e().ActiveSelection();
    ASSERT_NE(s, nullptr);
    // A stroke takes in both of its end pixels, while bounds are half open: from (2, 6) to (5, 9)
    // gives 2, 6, 6, 10. The three red pixels are inside and the green one at (10, 14) is not.
    EXPECT_EQ(s->bounds(), (PixelRect{2, 6, 6, 10}));
    EXPECT_FALSE(s->floating());
    EXPECT_EQ(a.e().history().undoCount(), steps + 1);
    EXPECT_TRUE(a.app.Find("canvas.selection")->activeInHierarchy()) << "the outline shows";

    // Grabbed on a pixel of the selection, the finger takes it five pixels right and leaves it.
    a.app.Stroke({{3, 7}, {5, 7}, {8, 7}, {9, 5}});
    s = a.e().ActiveSelection();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->floating());
    // Only the grab and the release count: from (3, 7) to (9, 5) is +6 and -2, which takes the
    // box's corner from (2, 6) to (8, 4).
    EXPECT_EQ(s->offset(), Int2(8, 4));
    EXPECT_EQ(a.e().history().undoCount(), steps + 2) << "the lift and the move are one step";
    EXPECT_EQ(Drawn(a.layer()), kShape) << "the layer keeps its pixels until the commit";
    // The red pixels land on (9, 5), (10, 5) and (9, 6); the green one stays where it was.
    const Pixels moved = Moved(kShape, {2, 6, 6, 10}, [](std::pair<int, int> p) {
        return std::pair<int, int>{p.first + 6, p.second - 2};
    });
    EXPECT_EQ(a.Shown(), moved);
    EXPECT_TRUE(a.Enabled("select.commit"));

    a.app.Tap("select.commit");
    EXPECT_EQ(Drawn(a.layer()), moved);
    EXPECT_FALSE(a.e().SelectionFloats());
    ASSERT_NE(a.e().ActiveSelection(), nullptr) << "what was committed stays selected";
    EXPECT_EQ(a.e().ActiveSelection()->bounds(), (PixelRect{8, 4, 12, 8}));

    // Back step by step, and forward again.
    a.app.Tap("undo");
    // The first undo takes back only the commit: the layer has its old pixels again, and the moved
    // ones float where they were, so the canvas looks the same.
    EXPECT_EQ(Drawn(a.layer()), kShape);
    EXPECT_TRUE(a.e().SelectionFloats());
    EXPECT_EQ(a.Shown(), moved);
    a.app.Tap("undo");
    // The second undo puts the floating pixels down where they were lifted, and the third removes
    // the selection itself.
    EXPECT_FALSE(a.e().SelectionFloats());
    EXPECT_EQ(a.Shown(), kShape);
    a.app.Tap("undo");
    EXPECT_EQ(a.e().ActiveSelection(), nullptr);
    for (int i = 0; i < 3; ++i)
        a.app.Tap("redo");
    EXPECT_EQ(Drawn(a.layer()), moved);
    EXPECT_FALSE(a.e().SelectionFloats());
}

// Runs five changes on one floating selection and works out the expected picture beside it, each
// step starting from the result of the one before.
TEST(SelectionEditingTest, FlipTurnAndNudgeMoveThePixelsOfTheSelectionOnly) {
    App a;
    a.Paint(kShape);
    a.SelectTool();
    // A 5 × 2 box from (2, 7): the L's foot and the pixel beside it.
    a.app.Stroke({{2, 7}, {6, 8}});
    const PixelRect box{2, 7, 7, 9};
    Pixels want = kShape;
    // The box is where the selection lies before the step. The functions capture nothing, so they
    // fit a plain function pointer and get the box as an argument.
    struct Step {
        const char* button;
        PixelRect box;
        std::pair<int, int> (*move)(std::pair<int, int>, PixelRect);
    };
    // Flip about the box; a quarter turn clockwise about its centre, rounded down: the 5 × 2
    // box becomes 2 × 5 at (3, 5); the nudges move one pixel.
    const Step steps[] = {
        {"select.flipx", box,
         [](std::pair<int, int> p, PixelRect b) {
             // The first column changes places with the last: in columns 2 to 6, x = 3 becomes 2 +
             // (6 - 3) = 5, and x = 4 in the middle stays.
             return std::pair<int, int>{b.x0 + (b.x1 - 1 - p.first), p.second};
         }},
        {"select.flipy", box,
         [](std::pair<int, int> p, PixelRect b) {
             return std::pair<int, int>{p.first, b.y0 + (b.y1 - 1 - p.second)};
         }},
        {"select.rotate", box,
         [](std::pair<int, int> p, PixelRect b) {
             // Worked within the box: the row becomes the column, and the column, counted from the
             // far end, becomes the row. After both flips a red pixel is at (5, 8), which is x =
             // 3, y = 1 in the box, and it goes to (3 + 1, 5 + (4 - 3)) = (4, 6).
             const int x = p.first - b.x0, y = p.second - b.y0, w = b.x1 - b.x0;
             return std::pair<int, int>{3 + y, 5 + (w - 1 - x)};
         }},
        {"select.right",
         {3, 5, 5, 10},
         [](std::pair<int, int> p, PixelRect) {
             return std::pair<int, int>{p.first + 1, p.second};
         }},
        {"select.down",
         {4, 5, 6, 10},
         [](std::pair<int, int> p, PixelRect) {
             // Rows count upwards, so a nudge down takes one from y.
             return std::pair<int, int>{p.first, p.second - 1};
         }},
    };
    // Holds the picture from before each step, so that entry i is what the undo of step i must
    // bring back.
    std::vector<Pixels> shown;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        const size_t before = a.e().history().undoCount();
        shown.push_back(a.Shown());
        a.app.Tap(step.button);
        want = Moved(want, step.box, [&](std::pair<int, int> p) { return step.move(p, step.box); });
        EXPECT_EQ(a.Shown(), want);
        EXPECT_EQ(a.e().history().undoCount(), before + 1);
        EXPECT_EQ(Drawn(a.layer()), kShape) << "nothing written before the commit";
    }
    // The turned box 3, 5, 5, 10 went one right and one down.
    EXPECT_EQ(a.e().ActiveSelection()->bounds(), (PixelRect{4, 4, 6, 9}));
    a.app.Tap("select.commit");
    EXPECT_EQ(Drawn(a.layer()), want);
    // This undo takes back the commit alone; the loop after it then undoes the five changes, last
    // one first.
    a.app.Tap("undo");
    // The index is tested before it is lowered, so the loop runs from 4 down to 0 and ends without
    // the unsigned value wrapping into use.
    for (size_t i = shown.size(); i-- > 0;) {
        a.app.Tap("undo");
        EXPECT_EQ(a.Shown(), shown[i]) << "undo of " << steps[i].button;
    }
}

// The same two-finger gesture is made twice: once right after the first finger moved, and once
// after the move had gone on for some time. Only the second leaves a change.
TEST(SelectionEditingTest, APinchTakesBackAMoveThatHadHardlyBegun) {
    App a(true);
    a.Paint(kShape);
    a.SelectTool();
    a.app.Stroke({{2, 6}, {5, 9}});
    const size_t steps = a.e().history().undoCount();
    // A copy, not a reference: it has to keep the old state while the editor's own selection
    // changes.
    const Selection before = a.e().session().selection();
    auto& b = a.app.backend();
    b.FingerDown(1, a.app.PixelCenter({3, 7}));
    a.app.Frames(5);
    // One pixel and one frame of movement, then the second finger lands, outside the selection.
    b.FingerMove(1, a.app.PixelCenter({4, 7}));
    a.app.Frames(1);
    b.FingerDown(2, a.app.PixelCenter({12, 12}));
    a.app.Frames(3);
    b.FingerUp(1, a.app.PixelCenter({4, 7}));
    b.FingerUp(2, a.app.PixelCenter({12, 12}));
    a.app.Frames(2);
    EXPECT_TRUE(a.e().session().selection() == before) << "no move";
    EXPECT_EQ(a.e().history().undoCount(), steps) << "no step";
    EXPECT_EQ(a.Shown(), kShape);

    // One that went on for a while is kept when the second finger lands.
    b.FingerDown(1, a.app.PixelCenter({3, 7}));
    a.app.Frames(5);
    // One pixel in each frame, then twenty frames at rest, which makes this drag much older than
    // the first when the second finger comes down.
    for (int x = 4; x <= 7; ++x) {
        b.FingerMove(1, a.app.PixelCenter({x, 7}));
        a.app.Frames(1);
    }
    a.app.Frames(20);
    b.FingerDown(2, a.app.PixelCenter({12, 12}));
    a.app.Frames(3);
    b.FingerUp(1, a.app.PixelCenter({7, 7}));
    b.FingerUp(2, a.app.PixelCenter({12, 12}));
    a.app.Frames(2);
    ASSERT_TRUE(a.e().SelectionFloats());
    // Four pixels right from the corner (2, 6). The lift and the move are again one step.
    EXPECT_EQ(a.e().session().selection().offset(), Int2(6, 6));
    EXPECT_EQ(a.e().history().undoCount(), steps + 1);
}

TEST(SelectionEditingTest, DrawingToolsDrawOnlyInsideTheSelection) {
    App a;
    a.SelectTool();
    // Selects columns 4 to 8 and rows 6 to 10, a square of 25 pixels.
    a.app.Stroke({{4, 6}, {8, 10}});
    a.app.Tap("tool.0");
    a.app.Tap("swatch.16");
    a.app.Stroke({{0, 8}, {15, 8}});
    Pixels drawn = Drawn(a.layer());
    // Without this check an empty drawing would pass the loop below without testing anything.
    ASSERT_FALSE(drawn.empty());
    for (const auto& [p, v] : drawn) {
        EXPECT_GE(p.first, 4);
        EXPECT_LE(p.first, 8);
        EXPECT_EQ(p.second, 8);
    }
    // The stroke crosses all 16 columns of row 8, but only the five selected ones take colour.
    EXPECT_EQ(drawn.size(), 5u);
    // The bucket too: a fill from outside reaches only what is selected.
    a.app.Tap("tool.6");
    a.app.Stroke({{0, 12}});
    drawn = Drawn(a.layer());
    // The five pixels of the stroke and the 20 others of the square.
    EXPECT_EQ(drawn.size(), 25u) << "the fill stays in the 5 × 5 selection";
    // Without a selection the stroke goes everywhere.
    a.e().SelectNone();
    // This tool leaves zero along its path, so row 8 must read empty from edge to edge.
    a.app.Tap("tool.1");
    a.app.Stroke({{0, 8}, {15, 8}});
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(At(a.layer(), x, 8), 0u) << x;
}

// Three ways of leaving a floating selection, each in a fresh app so that no case sees the history
// or the pixels of another.
TEST(SelectionEditingTest, ADrawingToolAFrameChangeOrAMenuCommitWhatFloatsFirst) {
    struct Case {
        const char* name;
        void (*act)(App&);
    };
    const Case cases[] = {
        {"a drawing tool", [](App& a) { a.app.Tap("tool.0"); }},
        {"a menu", [](App& a) { a.app.Tap("open.color"); }},
        {"the next frame",
         [](App& a) {
             // A blank second frame of the same size gives the next button somewhere to go. It is
             // added directly on the editor, so the arrow buttons are brought up to date by hand.
             auto f = std::make_shared<StoredImage>();
             f->InitializeBlank({16, 16});
             a.e().AddImage(f);
             a.e().UpdateArrowButtons();
             a.app.Tap("frame.next");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App a;
        a.Paint(kShape);
        a.SelectTool();
        a.app.Stroke({{2, 6}, {5, 9}});
        a.app.Tap("select.right");
        ASSERT_TRUE(a.e().SelectionFloats());
        // Counted while the pixels already float, so the one step more can only come from leaving
        // them.
        const size_t steps = a.e().history().undoCount();
        c.act(a);
        EXPECT_FALSE(a.e().SelectionFloats());
        EXPECT_EQ(a.e().history().undoCount(), steps + 1) << "the commit is its own step";
        // Read from the first stored frame and not from the frame shown, which in the last case is
        // already the blank one.
        EXPECT_EQ(Drawn(*a.e().images()[0]->layers[0]->tex),
                  Moved(kShape, {2, 6, 6, 10}, [](std::pair<int, int> p) {
                      return std::pair<int, int>{p.first + 1, p.second};
                  }));
    }
}

// The selected 2 × 2 square holds three red pixels and an empty one at (4, 8), so a copy has to
// carry the gap along too.
TEST(SelectionEditingTest, CopyCutDeleteAndPasteUseTheSelectedPixels) {
    App a;
    a.Paint(kShape);
    a.SelectTool();
    a.app.Stroke({{3, 7}, {4, 8}});
    EXPECT_FALSE(a.Enabled("select.paste")) << "nothing copied yet";
    a.app.Tap("select.copy");
    ASSERT_NE(a.e().pasteTex(), nullptr);
    EXPECT_EQ(a.e().pasteTex()->size(), Int2(2, 2));
    // The copy has its own origin at the selection's corner: (0, 1) is (3, 8) of the layer, red,
    // and (1, 1) is (4, 8), empty.
    EXPECT_EQ(At(*a.e().pasteTex(), 0, 1), kRedPixel);
    EXPECT_EQ(At(*a.e().pasteTex(), 1, 1), 0u);
    EXPECT_TRUE(
        a.e().controls.toolButtons[static_cast<size_t>(a.e().pasteToolIndex)]->interactable);
    EXPECT_EQ(a.e().currentToolIndex(), a.e().selectToolIndex) << "a copy keeps the tool";

    a.app.Tap("select.cut");
    // Only the green pixel is left, as it lay outside the selection.
    EXPECT_EQ(Drawn(a.layer()), (Pixels{{{10, 14}, kGreenPixel}}));
    a.app.Tap("undo");
    EXPECT_EQ(Drawn(a.layer()), kShape) << "the cut is one step";

    // The paste floats at the selection's place; moved on and committed, it is a copy.
    a.app.Tap("select.paste");
    ASSERT_TRUE(a.e().SelectionFloats());
    EXPECT_EQ(a.e().session().selection().offset(), Int2(3, 7));
    a.app.Tap("select.up");
    a.app.Tap("select.up");
    a.app.Tap("select.commit");
    Pixels want = kShape;
    // Two nudges up from rows 7 and 8 put the copy in rows 9 and 10, clear of the original, which
    // is still there.
    want[{3, 9}] = kRedPixel;
    want[{4, 9}] = kRedPixel;
    want[{3, 10}] = kRedPixel;
    EXPECT_EQ(Drawn(a.layer()), want);

    // The commit left the pasted place selected, so the delete clears the copy and spares the
    // original below it.
    a.app.Tap("select.delete");
    want.erase({3, 9});
    want.erase({4, 9});
    want.erase({3, 10});
    EXPECT_EQ(Drawn(a.layer()), want) << "delete clears what is selected";
}

// Builds a selection out of three strokes, then turns it inside out, drops it and selects the
// whole frame.
TEST(SelectionEditingTest, TheModesAddToAndTakeFromTheSelection) {
    App a;
    a.SelectTool();
    a.app.Stroke({{1, 5}, {4, 8}});
    a.e().SetToolValue(a.e().selectToolIndex, 0, 1);  // add
    a.app.Stroke({{6, 10}, {7, 11}});
    const Selection* s = a.e().ActiveSelection();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Has({1, 5}) && s->Has({7, 11}));
    a.e().SetToolValue(a.e().selectToolIndex, 0, 2);  // take away
    // Covers the added square entirely and the first one except for its column 1 and its row 5.
    // Hence (1, 5) stays selected and (2, 6) does not.
    a.app.Stroke({{2, 6}, {7, 11}});
    s = a.e().ActiveSelection();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Has({1, 5}));
    EXPECT_FALSE(s->Has({2, 6}));
    EXPECT_FALSE(s->Has({7, 11}));
    a.app.Tap("select.invert");
    EXPECT_FALSE(a.e().ActiveSelection()->Has({1, 5}));
    EXPECT_TRUE(a.e().ActiveSelection()->Has({2, 6}));
    a.app.Tap("select.none");
    EXPECT_EQ(a.e().ActiveSelection(), nullptr);
    a.app.Tap("select.all");
    // The whole 16 × 16 frame, with the far edges exclusive.
    EXPECT_EQ(a.e().ActiveSelection()->bounds(), (PixelRect{0, 0, 16, 16}));
}

TEST(SelectionEditingTest, TheHandleScalesTheSelectionByNearestNeighbour) {
    App a;
    a.Paint(kShape);
    a.SelectTool();
    a.app.Stroke({{3, 7}, {4, 8}});
    Widget* handle = a.app.Find("select.handle");
    ASSERT_TRUE(handle->activeInHierarchy());
    // Dragged two pixels right and up from where it was grabbed: a 4 × 4 of the 2 × 2.
    const Float2 from = a.app.Center("select.handle");
    // The distance between two diagonal neighbours is one frame pixel in screen units on both
    // axes, with the right sign for each, so the test needs no knowledge of the zoom.
    const Float2 pixel = a.app.PixelCenter({1, 1}) - a.app.PixelCenter({0, 0});
    auto& b = a.app.backend();
    b.MouseMove(from);
    b.MouseDown(from);
    // Frames run between the mouse events so that the app handles the press, the move and the
    // release one after another.
    a.app.Frames(2);
    b.MouseMove(from + pixel * 2);
    a.app.Frames(2);
    b.MouseUp(from + pixel * 2);
    a.app.Frames(1);
    const Selection* s = a.e().ActiveSelection();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->floating());
    EXPECT_EQ(s->floatingPixels()->pixels.size, Int2(4, 4));
    Pixels want{{{10, 14}, kGreenPixel}};
    // Each pixel of the 2 × 2 becomes a 2 × 2 block with the corner (3, 7) held fast. The empty
    // one at (4, 8) turns into columns 5 and 6 of rows 9 and 10, which leaves 12 red pixels.
    for (int y = 7; y < 11; ++y)
        for (int x = 3; x < 7; ++x)
            if (!(x >= 5 && y >= 9)) want[{x, y}] = kRedPixel;
    EXPECT_EQ(a.Shown(), want);
    // The whole factor doubles it again.
    a.app.Tap("select.scale");
    EXPECT_EQ(a.e().ActiveSelection()->floatingPixels()->pixels.size, Int2(8, 8));
}

TEST(SelectionEditingTest, TheOutlineMarchesOnlyWhileSomethingIsSelected) {
    App a;
    // With nothing selected the editor asks for no further frame on its own account.
    EXPECT_EQ(a.e().NextFrameDue(), Engine::kNever);
    a.SelectTool();
    a.app.Stroke({{0, 14}, {1, 15}});
    const double due = a.e().NextFrameDue();
    EXPECT_GT(due, a.app.engine().time());
    EXPECT_LT(due, a.app.engine().time() + 1);
    auto* view = dynamic_cast<TextureView*>(a.app.Find("canvas.selection"));
    ASSERT_NE(view, nullptr);
    // Copied, because the march repaints this same texture.
    const std::vector<uint8_t> first = view->texture->bytes();
    a.app.backend().RunSeconds(0.5);
    EXPECT_NE(view->texture->bytes(), first) << "it moved on";
    // The outline lies on the selection's edges: at its corner, not where two of its pixels meet.
    const PixelTexture& t = *view->texture;
    // The frame is 16 pixels wide, so this is the number of texels for each pixel.
    const int s = t.width() / 16;
    auto alpha = [&](int x, int y) {
        return t.bytes()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3];
    };
    // Light and dark dashes are both opaque, so alpha tells a line from no line whatever the phase
    // of the march.
    EXPECT_EQ(alpha(0, 14 * s), 255) << "the bottom-left texel";
    EXPECT_EQ(alpha(s / 2, 15 * s), 0) << "pixel (0, 15) on (0, 14)";
    EXPECT_EQ(alpha(s / 2, 13 * s), 0) << "outside";
    a.app.Tap("select.none");
    a.app.Tap("tool.0");
    EXPECT_FALSE(view->activeInHierarchy());
    EXPECT_EQ(a.e().NextFrameDue(), Engine::kNever);
}

// The selection is made on a 16 × 16 frame and followed to a second of that size and then to one
// of 8 × 8, where no selection is active and its buttons are off.
TEST(SelectionEditingTest, ASelectionAppliesToFramesOfItsSizeOnly) {
    App a;
    a.SelectTool();
    a.app.Stroke({{0, 6}, {3, 9}});
    auto same = std::make_shared<StoredImage>();
    same->InitializeBlank({16, 16});
    auto other = std::make_shared<StoredImage>();
    other->InitializeBlank({8, 8});
    a.e().AddImage(same);
    a.e().AddImage(other);
    a.e().UpdateArrowButtons();
    a.app.Tap("frame.next");
    EXPECT_NE(a.e().ActiveSelection(), nullptr);
    a.app.Tap("frame.next");
    EXPECT_EQ(a.e().ActiveSelection(), nullptr);
    EXPECT_FALSE(a.Enabled("select.none"));
}

TEST(SelectionEditingTest, ALockedLayerIsSelectedOnButNotLifted) {
    App a;
    a.Paint(kShape);
    a.SelectTool();
    a.app.Stroke({{2, 6}, {5, 9}});
    a.e().SetLayerLocked(0, true);
    // Counted after the lock is set, so that only the drag and the flip are measured. Neither may
    // lift a pixel or add a step.
    const size_t steps = a.e().history().undoCount();
    a.app.Stroke({{3, 7}, {8, 7}});
    a.app.Tap("select.flipx");
    EXPECT_FALSE(a.e().SelectionFloats());
    EXPECT_EQ(a.e().history().undoCount(), steps);
    EXPECT_EQ(a.Shown(), kShape);
}

TEST(SelectionEditingTest, FloatingPixelsShowInTheirPlaceAmongTheOtherLayers) {
    App a;
    // Green below on layer 0, the red L on a layer over it.
    a.Paint({{{6, 7}, kGreenPixel}, {{7, 7}, kGreenPixel}});
    a.e().AddLayer();
    ASSERT_EQ(a.e().currentLayer(), 1);
    // The second layer's stored texture, held by reference so that the later checks see what the
    // commit and the undo write to it.
    PixelTexture& upper = *a.e().images()[0]->layers[1]->tex;
    for (const auto& [p, v] : kShape)
        if (v == kRedPixel) {
            std::memcpy(upper.mutableBytes() + (static_cast<size_t>(p.second) * 16 + p.first) * 4,
                        &v, 4);
        }
    upper.Apply();
    // The bytes were written behind the editor's back, so the frame is displayed again to bring
    // the canvas picture up to date.
    a.e().DisplayImage(*a.e().images()[0]);
    a.SelectTool();
    a.app.Stroke({{2, 6}, {5, 9}});
    // Three right: the red foot lands over the green.
    a.app.Stroke({{3, 7}, {6, 7}});
    ASSERT_TRUE(a.e().SelectionFloats());
    const Pixels shown = Drawn(*a.e().canvasLayers[0]->texture);
    // The two foot pixels come to (6, 7) and (7, 7), exactly over the green ones, so no green is
    // left to see.
    Pixels want{{{6, 8}, kRedPixel}, {{6, 7}, kRedPixel}, {{7, 7}, kRedPixel}};
    EXPECT_EQ(shown, want) << "the layers composed, the red one moved over the green";
    // The green pixels are covered, not overwritten: the lower layer still has both.
    EXPECT_EQ(Drawn(*a.e().images()[0]->layers[0]->tex).size(), 2u);
    a.app.Tap("select.commit");
    EXPECT_EQ(Drawn(upper), want);
    EXPECT_EQ(Drawn(*a.e().canvasLayers[0]->texture), want);
    // The first undo takes back the commit and the second the lift with its move.
    a.app.Tap("undo");
    a.app.Tap("undo");
    EXPECT_EQ(Drawn(*a.e().canvasLayers[0]->texture), (Pixels{{{6, 7}, kGreenPixel},
                                                              {{7, 7}, kGreenPixel},
                                                              {{3, 7}, kRedPixel},
                                                              {{4, 7}, kRedPixel},
                                                              {{3, 8}, kRedPixel}}))
        << "back as the layers were";
}

}  // namespace
}  // namespace bw
