// Undo and redo as the user reaches them: the buttons after strokes on several frames, the
// animation strip's frame operations, the new-image menu, and pinches that take a stroke back;
// and a long random session through real input against a plain model of the rule.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "ui/animation_menu.h"
#include "ui/toast.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

struct Fixture {
    explicit Fixture(bool touch = false) : app(AppOptions({1080, 2400}, touch)) {
        old = Log::SetSink([](std::string_view) {});  // the strip logs a line per thumbnail
        app.Settle();
    }
    ~Fixture() { Log::SetSink(std::move(old)); }

    PixelEditor& e() { return app.editor(); }
    AnimationMenu& menu() { return *app.scene().animationMenu; }
    bool Enabled(const std::string& name) {
        auto* b = dynamic_cast<Button*>(app.Find(name));
        return b && b->interactable;
    }
    // Fingers down on the canvas together and up again a moment later: two undo, three redo.
    void FingerTap(const std::vector<Float2>& at) {
        for (size_t i = 0; i < at.size(); ++i)
            app.backend().FingerDown(static_cast<int>(i) + 1, at[i]);
        app.Frames(4);
        for (size_t i = 0; i < at.size(); ++i)
            app.backend().FingerUp(static_cast<int>(i) + 1, at[i]);
        app.Frames(2);
    }
    // "Nothing to undo" and the like stay over the canvas a moment; the user taps them away, and
    // that tap draws nothing.
    void DismissToast() {
        if (!app.scene().toast->shown()) return;
        const std::vector<uint8_t> before = app.Layer().bytes();
        app.Tap("toast");
        EXPECT_FALSE(app.scene().toast->shown());
        EXPECT_EQ(app.Layer().bytes(), before);
    }
    void StripTap(const char* button) {
        app.Tap("open.animation");
        app.Tap(button);
        app.Tap("anim.close");
        app.Frames(12);
    }
    // Three frames, each with its own stroke (and so its own undo step); frame 1 selected.
    void ThreeDrawnFrames() {
        app.Stroke({{1, 1}});
        app.Tap("open.animation");
        app.Tap("anim.new");
        app.Tap("anim.new");
        app.Tap("anim.close");
        app.Frames(12);
        for (int i = 1; i <= 2; ++i) {
            app.Tap("frame.next");
            app.Stroke({{2 + i, 5}});
        }
        app.Tap("frame.prev");
        ASSERT_EQ(e().images().size(), 3u);
        ASSERT_EQ(e().currentImage(), 1);
    }
    std::vector<std::vector<uint8_t>> Pixels() {
        std::vector<std::vector<uint8_t>> out;
        for (const ImagePtr& f : e().images())
            out.push_back(f->layers[0]->tex->bytes());
        return out;
    }

    TestApp app;
    Log::Sink old;
};

struct FrameCase {
    const char* button;
    bool menuOpenForUndo;
};

std::string Name(const ::testing::TestParamInfo<FrameCase>& info) {
    std::string n = info.param.button;
    for (char& c : n)
        if (c == '.') c = '_';
    return n + (info.param.menuOpenForUndo ? "_MenuOpen" : "_MenuClosed");
}

class FrameOperationTest : public ::testing::TestWithParam<FrameCase> {};

// Undo right after the operation gives back the same frames (the same objects) in the same order
// with the same frame selected; redo makes the operation again; a second redo does nothing.
TEST_P(FrameOperationTest, UndoTakesItBackAndRedoMakesItAgain) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> before = f.e().images();
    const auto pixels = f.Pixels();
    f.app.Tap("open.animation");
    f.app.Tap(GetParam().button);
    const std::vector<ImagePtr> after = f.e().images();
    const int32_t selectedAfter = f.e().currentImage();
    ASSERT_NE(after, before) << "the operation changed the list";
    if (!GetParam().menuOpenForUndo) {
        f.app.Tap("anim.close");
        f.app.Frames(12);
    }
    EXPECT_TRUE(f.Enabled("undo"));
    EXPECT_FALSE(f.Enabled("redo"));

    f.app.Tap("undo");
    EXPECT_EQ(f.e().images(), before);
    EXPECT_EQ(f.Pixels(), pixels);
    EXPECT_EQ(f.e().currentImage(), 1);
    EXPECT_EQ(f.menu().isOpen(), GetParam().menuOpenForUndo);
    if (GetParam().menuOpenForUndo) {
        ASSERT_EQ(f.menu().images.size(), before.size()) << "the strip shows the list again";
        EXPECT_EQ(f.menu().selected, 1);
    }
    EXPECT_TRUE(f.Enabled("redo"));

    f.app.Tap("redo");
    EXPECT_EQ(f.e().images(), after);
    EXPECT_EQ(f.e().currentImage(), selectedAfter);
    EXPECT_FALSE(f.Enabled("redo"));
    f.app.Tap("redo");
    EXPECT_EQ(f.e().images(), after);
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images(), before) << "a redone operation can be undone again";
}

INSTANTIATE_TEST_SUITE_P(
    AnimationStrip, FrameOperationTest,
    ::testing::Values(FrameCase{"anim.delete", true}, FrameCase{"anim.delete", false},
                      FrameCase{"anim.new", true}, FrameCase{"anim.copy", false},
                      FrameCase{"anim.left", true}, FrameCase{"anim.right", false}),
    Name);

TEST(FrameHistoryTest, ADeletedFrameComesBackWithItsOwnHistory) {
    Fixture f;
    f.ThreeDrawnFrames();
    const ImagePtr middle = f.e().images()[1];
    const std::vector<uint8_t> drawn = middle->layers[0]->tex->bytes();
    f.StripTap("anim.delete");
    ASSERT_EQ(f.e().images().size(), 2u);
    f.app.Tap("undo");
    ASSERT_EQ(f.e().images()[1], middle);
    EXPECT_EQ(middle->layers[0]->tex->bytes(), drawn);
    f.app.Tap("undo");
    EXPECT_EQ(middle->layers[0]->tex->GetPixel(3, 5), kTransparent) << "its own stroke undone";
    EXPECT_EQ(f.e().images().size(), 3u);
}

// A frame operation concerns every layer: after a stroke made since, undo takes the stroke back
// and then the operation, whatever frame is current.
TEST(FrameHistoryTest, AStrokeAfterTheOperationIsTakenBackFirstThenTheOperation) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> beforeDelete = f.e().images();
    f.StripTap("anim.delete");
    const std::vector<uint8_t> beforeStroke = f.app.Layer().bytes();
    f.app.Stroke({{9, 9}});
    f.app.Tap("undo");
    EXPECT_EQ(f.app.Layer().bytes(), beforeStroke) << "the stroke is taken back";
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images(), beforeDelete) << "then the deleted frame comes back";
    EXPECT_EQ(f.e().currentImage(), 1) << "and is shown";
}

TEST(FrameHistoryTest, SeveralOperationsAreTakenBackNewestFirst) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> start = f.e().images();
    f.app.Tap("open.animation");
    std::vector<std::vector<ImagePtr>> seen{start};
    for (const char* op : {"anim.copy", "anim.right", "anim.delete", "anim.new", "anim.left"}) {
        f.app.Tap(op);
        seen.push_back(f.e().images());
    }
    for (size_t i = seen.size() - 1; i > 0; --i) {
        f.app.Tap("undo");
        EXPECT_EQ(f.e().images(), seen[i - 1]) << "undo " << seen.size() - i;
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        f.app.Tap("redo");
        EXPECT_EQ(f.e().images(), seen[i]) << "redo " << i;
    }
}

// Any new action empties the redo list: a stroke taken back and then a frame added cannot come
// back, and undo takes back the new frame.
TEST(FrameHistoryTest, ANewActionLeavesNothingToRedo) {
    Fixture f;
    f.ThreeDrawnFrames();
    f.app.Tap("undo");  // frame 1's stroke
    ASSERT_TRUE(f.Enabled("redo"));
    const std::vector<ImagePtr> beforeNew = f.e().images();
    f.StripTap("anim.new");
    EXPECT_FALSE(f.Enabled("redo"));
    f.app.Tap("redo");
    EXPECT_EQ(f.app.Layer(1).GetPixel(3, 5), kTransparent) << "the stroke stays undone";
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images(), beforeNew) << "the new frame is taken back";
}

// The new-image menu and the import change the list as one step each: the lone untouched canvas
// they replace comes back with one undo.
TEST(FrameHistoryTest, TheNewImageMenuIsOneStep) {
    Fixture f;
    const ImagePtr start = f.e().images()[0];
    f.app.Tap("open.new");
    f.app.Tap("new.width");
    f.app.backend().Type("24");
    f.app.Frames(1);
    f.app.Tap("new.create");
    f.app.Frames(12);
    ASSERT_EQ(f.e().images().size(), 1u);
    ASSERT_EQ(f.e().images()[0]->size, Int2(24, 24));
    f.app.Tap("undo");
    ASSERT_EQ(f.e().images().size(), 1u);
    EXPECT_EQ(f.e().images()[0], start) << "the start-up canvas is back";
    EXPECT_EQ(f.e().currentSize, Int2(16, 16)) << "and shown";
    f.app.Tap("redo");
    EXPECT_EQ(f.e().images()[0]->size, Int2(24, 24));
}

TEST(FrameHistoryTest, UndoDuringPlaybackStopsItAndTakesTheOperationBack) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> before = f.e().images();
    f.app.Tap("open.animation");
    f.app.Tap("anim.copy");
    f.app.Tap("anim.play");
    f.app.Frames(20);
    ASSERT_TRUE(f.menu().animating);
    f.app.Tap("undo");
    EXPECT_FALSE(f.menu().animating);
    EXPECT_EQ(f.e().images(), before);
    EXPECT_EQ(f.e().currentImage(), 1);
    EXPECT_EQ(f.menu().images.size(), 3u);
}

// ---- What used to lose or resurrect work --------------------------------------------------------

// Each sequence as a user makes it, and the work it must leave.
TEST(OneHistoryTest, SequencesThatUsedToLoseOrResurrectWork) {
    {
        SCOPED_TRACE("draw, undo, add a frame, redo, undo, undo: one blank frame");
        Fixture f;
        f.app.Stroke({{3, 3}});
        f.app.Tap("undo");
        f.StripTap("anim.new");
        f.app.Tap("redo");
        f.app.Tap("undo");
        f.app.Tap("undo");
        ASSERT_EQ(f.e().images().size(), 1u);
        EXPECT_EQ(f.app.Layer(0).GetPixel(3, 3), kTransparent);
    }
    {
        SCOPED_TRACE("draw, add a frame, undo, undo, redo, redo: both come back");
        Fixture f;
        f.app.Stroke({{3, 3}});
        f.StripTap("anim.new");
        f.app.Tap("undo");
        f.app.Tap("undo");
        ASSERT_EQ(f.e().images().size(), 1u);
        ASSERT_EQ(f.app.Layer(0).GetPixel(3, 3), kTransparent);
        f.app.Tap("redo");
        f.app.Tap("redo");
        EXPECT_EQ(f.e().images().size(), 2u);
        EXPECT_EQ(f.app.Layer(0).GetPixel(3, 3), kWhite);
    }
}

// A stroke taken back by a pinch that follows at once is gone from the history: no redo step
// brings the dot back, what could be redone before it still can be, and the next undo takes back
// the frame added before.
TEST(OneHistoryTest, AStrokeTakenBackByAPinchLeavesNoStep) {
    Fixture f(true);
    f.app.Stroke({{2, 2}});
    f.app.Tap("undo");
    ASSERT_TRUE(f.Enabled("redo"));
    f.StripTap("anim.new");
    ASSERT_EQ(f.e().images().size(), 2u);
    f.app.Tap("undo");  // the new frame
    ASSERT_TRUE(f.Enabled("redo"));
    // A dot, and a second finger on the canvas a moment later: a pinch.
    f.app.backend().FingerDown(1, f.app.PixelCenter({8, 8}));
    f.app.Frames(5);
    ASSERT_EQ(f.app.Layer(0).GetPixel(8, 8), kWhite) << "the dot was drawn";
    f.app.backend().FingerDown(2, f.app.PixelCenter({12, 12}));
    f.app.Frames(3);
    f.app.backend().FingerUp(2, f.app.PixelCenter({12, 12}));
    f.app.backend().FingerUp(1, f.app.PixelCenter({8, 8}));
    f.app.Frames(3);
    EXPECT_EQ(f.app.Layer(0).GetPixel(8, 8), kTransparent) << "no mark";
    EXPECT_TRUE(f.Enabled("redo")) << "the redo list is as before the stroke";
    f.app.Tap("redo");
    EXPECT_EQ(f.e().images().size(), 2u) << "the frame comes back";
    EXPECT_EQ(f.app.Layer(0).GetPixel(8, 8), kTransparent) << "the dot does not";
}

// A second finger that taps a button while the first draws presses that button; the stroke is
// no pinch and stays, and one undo takes back one step.
TEST(OneHistoryTest, ASecondFingerOnAButtonIsAPressNotAPinch) {
    for (const char* button : {"undo", "swatch.16"}) {
        SCOPED_TRACE(button);
        Fixture f(true);
        f.app.Stroke({{1, 1}});
        f.app.backend().FingerDown(1, f.app.PixelCenter({6, 6}));
        f.app.Frames(5);
        Float2 at = f.app.Center(button);
        f.app.backend().FingerDown(2, at);
        f.app.Frames(2);
        f.app.backend().FingerUp(2, at);
        f.app.Frames(2);
        f.app.backend().FingerUp(1, f.app.PixelCenter({6, 6}));
        f.app.Frames(2);
        if (std::string(button) == "undo") {
            EXPECT_EQ(f.app.Layer(0).GetPixel(6, 6), kTransparent) << "undo took the dot back";
            EXPECT_EQ(f.app.Layer(0).GetPixel(1, 1), kWhite) << "and only the dot";
        } else {
            EXPECT_EQ(f.app.Layer(0).GetPixel(6, 6), kWhite) << "the dot stays";
            EXPECT_EQ(f.e().currentCol(), 16) << "the swatch was pressed";
            f.app.Tap("undo");
            EXPECT_EQ(f.app.Layer(0).GetPixel(6, 6), kTransparent);
            EXPECT_EQ(f.app.Layer(0).GetPixel(1, 1), kWhite) << "one undo, one step";
        }
    }
}

// ---- A long session through real input against the rule ----------------------------------------

// The work as whole copies: the frame list, and every layer's pixels; the rule applied to them.
struct Model {
    struct Action {
        bool stroke = false;
        const ImageLayer* layer = nullptr;
        std::vector<uint8_t> before, after;
        std::vector<ImagePtr> framesBefore, framesAfter;
    };
    std::vector<ImagePtr> frames;
    std::vector<ImagePtr> seen;  // every frame ever in the work, so no address is used twice
    std::map<const ImageLayer*, std::vector<uint8_t>> pixels;
    std::vector<Action> undo, redo;

    void Keep(Action a) {
        undo.push_back(std::move(a));
        redo.clear();
    }
    void Learn(const std::vector<ImagePtr>& now) {
        for (const ImagePtr& f : now)
            if (std::find(seen.begin(), seen.end(), f) == seen.end()) {
                seen.push_back(f);
                pixels[f->layers[0].get()] = f->layers[0]->tex->bytes();
            }
    }
    bool Step(bool back, const ImageLayer* layer) {
        std::vector<Action>& from = back ? undo : redo;
        std::vector<Action>& to = back ? redo : undo;
        for (size_t i = from.size(); i-- > 0;) {
            Action& a = from[i];
            if (a.stroke && a.layer != layer) continue;
            if (a.stroke)
                pixels[a.layer] = back ? a.before : a.after;
            else
                frames = back ? a.framesBefore : a.framesAfter;
            to.push_back(std::move(a));
            from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    }
    bool CanRedo(const ImageLayer* layer) const {
        return std::any_of(redo.begin(), redo.end(),
                           [&](const Action& a) { return !a.stroke || a.layer == layer; });
    }
};

TEST(OneHistoryTest, ARandomSessionFollowsTheRule) {
    for (uint32_t seed : {3u, 17u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        Fixture f(true);
        Model m;
        m.frames = f.e().images();
        m.Learn(m.frames);
        auto pixel = [&] {
            return Int2{static_cast<int32_t>(rng() % 16), static_cast<int32_t>(rng() % 16)};
        };
        auto current = [&]() -> const ImageLayer* {
            return f.e().images()[static_cast<size_t>(f.e().currentImage())]->layers[0].get();
        };
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const ImageLayer* layer = current();
            const std::vector<uint8_t> before = layer->tex->bytes();
            const int op = static_cast<int>(rng() % 10);
            if (op <= 2) {
                // A stroke of a few pixels, in one of five colours.
                f.app.Tap("swatch." + std::to_string(12 + rng() % 5));
                f.app.Stroke({pixel(), pixel(), pixel()});
                m.Keep({true, layer, before, layer->tex->bytes(), {}, {}});
                m.pixels[layer] = layer->tex->bytes();
            } else if (op == 3) {
                // A pinch whose second finger lands within the confirmation wait: nothing. The
                // fingers spread, or it would be a tap of two fingers.
                const Float2 a = f.app.PixelCenter(pixel()), b = f.app.PixelCenter(pixel());
                f.app.backend().FingerDown(1, a);
                f.app.Frames(1);
                f.app.backend().FingerDown(2, b);
                f.app.Frames(2);
                f.app.backend().FingerMove(2, {b.x + 60, b.y});
                f.app.Frames(2);
                f.app.backend().FingerUp(1, a);
                f.app.backend().FingerUp(2, {b.x + 60, b.y});
                f.app.Frames(2);
            } else if (op == 4) {
                // A pinch a moment after a dot: the dot is taken back without a trace.
                const Float2 a = f.app.PixelCenter(pixel()), b = f.app.PixelCenter(pixel());
                f.app.backend().FingerDown(1, a);
                f.app.Frames(5);
                f.app.backend().FingerDown(2, b);
                f.app.Frames(1);
                f.app.backend().FingerMove(2, {b.x + 60, b.y});
                f.app.Frames(2);
                f.app.backend().FingerUp(1, a);
                f.app.backend().FingerUp(2, {b.x + 60, b.y});
                f.app.Frames(2);
            } else if (op == 5) {
                // A pinch late in a stroke: the stroke stays.
                Float2 a = f.app.PixelCenter(pixel());
                const Float2 b = f.app.PixelCenter(pixel());
                f.app.backend().FingerDown(1, a);
                f.app.Frames(5);
                for (int i = 0; i < 4; ++i) {
                    a = f.app.PixelCenter(pixel());
                    f.app.backend().FingerMove(1, a);
                    f.app.Frames(1);
                }
                f.app.Frames(12);
                f.app.backend().FingerDown(2, b);
                f.app.Frames(3);
                f.app.backend().FingerUp(1, a);
                f.app.backend().FingerUp(2, b);
                f.app.Frames(2);
                m.Keep({true, layer, before, layer->tex->bytes(), {}, {}});
                m.pixels[layer] = layer->tex->bytes();
            } else if (op == 6) {
                const char* ops[] = {"anim.new", "anim.copy", "anim.delete", "anim.left",
                                     "anim.right"};
                const std::vector<ImagePtr> framesBefore = f.e().images();
                f.StripTap(ops[rng() % 5]);
                if (f.e().images() != framesBefore) {
                    m.Learn(f.e().images());
                    m.Keep({false, nullptr, {}, {}, framesBefore, f.e().images()});
                    m.frames = f.e().images();
                }
            } else if (op == 7) {
                f.app.Tap(rng() % 2 ? "frame.next" : "frame.prev");
            } else if (op == 8) {
                // The button, or a tap of two fingers on the canvas.
                if (rng() % 2)
                    f.app.Tap("undo");
                else
                    f.FingerTap({f.app.PixelCenter(pixel()), f.app.PixelCenter(pixel())});
                m.Step(true, layer);
                f.DismissToast();
            } else {
                if (rng() % 2)
                    f.app.Tap("redo");
                else
                    f.FingerTap({f.app.PixelCenter(pixel()), f.app.PixelCenter(pixel()),
                                 f.app.PixelCenter(pixel())});
                m.Step(false, layer);
                f.DismissToast();
            }
            ASSERT_EQ(f.e().images(), m.frames);
            for (const ImagePtr& frame : m.seen)
                ASSERT_EQ(frame->layers[0]->tex->bytes(), m.pixels[frame->layers[0].get()]);
            ASSERT_EQ(f.Enabled("redo"), m.CanRedo(current()));
        }
    }
}

// ---- Redo of strokes ---------------------------------------------------------------------------

TEST(RedoTest, RedoRestoresTheExactPixelsAndAnEditAfterUndoLeavesNothingToRedo) {
    Fixture f;
    EXPECT_FALSE(f.Enabled("redo")) << "nothing to redo at start";
    f.app.Stroke({{1, 1}, {6, 1}});
    f.app.Tap("swatch.16");
    f.app.Stroke({{3, 0}, {3, 9}});
    const std::vector<uint8_t> both = f.app.Layer().bytes();
    EXPECT_FALSE(f.Enabled("redo"));
    f.app.Tap("undo");
    f.app.Tap("undo");
    EXPECT_TRUE(f.Enabled("redo"));
    f.app.Tap("redo");
    f.app.Tap("redo");
    EXPECT_EQ(f.app.Layer().bytes(), both);
    EXPECT_EQ(f.app.Layer().appliedBytes(), both) << "on screen too";
    EXPECT_FALSE(f.Enabled("redo"));

    f.app.Tap("undo");
    f.app.Stroke({{10, 10}});
    const std::vector<uint8_t> edited = f.app.Layer().bytes();
    EXPECT_FALSE(f.Enabled("redo"));
    f.app.Tap("redo");
    EXPECT_EQ(f.app.Layer().bytes(), edited);
}

TEST(RedoTest, RedoActsOnTheCurrentFramesOwnHistory) {
    Fixture f;
    f.ThreeDrawnFrames();
    f.app.Tap("undo");  // frame 1's stroke
    f.app.Tap("frame.next");
    EXPECT_FALSE(f.Enabled("redo")) << "frame 2 has nothing undone";
    f.app.Tap("redo");
    EXPECT_EQ(f.app.Layer(2).GetPixel(4, 5), kWhite);
    EXPECT_EQ(f.app.Layer(1).GetPixel(3, 5), kTransparent);
    f.app.Tap("frame.prev");
    f.app.Tap("redo");
    EXPECT_EQ(f.app.Layer(1).GetPixel(3, 5), kWhite);
}

// A quick tap is an edit of its own even before its confirmation: redo right after it finds
// nothing to redo, and undo then takes back the tap alone.
TEST(RedoTest, AQuickTapBeforeRedoIsANewEdit) {
    Fixture f;
    f.app.Stroke({{1, 1}});
    f.app.Tap("undo");
    Float2 at = f.app.PixelCenter({7, 7});
    f.app.backend().MouseMove(at);
    f.app.backend().MouseDown(at);
    f.app.Frames(1);
    f.app.backend().MouseUp(at);
    f.app.Tap("redo");
    f.app.Frames(6);
    EXPECT_EQ(f.app.Layer().GetPixel(7, 7), kWhite);
    EXPECT_EQ(f.app.Layer().GetPixel(1, 1), kTransparent) << "the undone stroke stays undone";
}

}  // namespace
}  // namespace bw
