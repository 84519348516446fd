// Undo and redo as the user reaches them: the undo and redo buttons after strokes and after the
// animation strip's frame operations, with the strip open or closed.

#include "editor/frame_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

using testing::TestApp;

// Gives each test its own app, settled and with the log silenced. The app is a member, so it is
// already built when the constructor body swaps the sink.
struct Fixture {
    Fixture() {
        old = Log::SetSink([](std::string_view) {});  // the strip logs a line per thumbnail
        app.Settle();
    }
    // Puts the earlier sink back, as the sink is shared by the whole process and would otherwise
    // stay silent for later tests.
    ~Fixture() { Log::SetSink(std::move(old)); }

    PixelEditor& e() { return app.editor(); }
    AnimationMenu& menu() { return *app.scene().animationMenu; }
    // A null widget, or one that is not a Button, reads as disabled, since dynamic_cast then gives
    // null.
    bool Enabled(const std::string& name) {
        auto* b = dynamic_cast<Button*>(app.Find(name));
        return b && b->interactable;
    }
    // Three frames, each with its own stroke (and so its own undo step); frame 1 selected.
    void ThreeDrawnFrames() {
        // Frame i of 1 and 2 is drawn at (2 + i, 5): (3, 5) on frame 1 and (4, 5) on frame 2,
        // while frame 0 has (1, 1). The tests find a frame's stroke again by these places. The
        // strokes come after both anim.new steps, so the next undo on frame 1 takes back its
        // stroke and not a new frame.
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
        // ASSERT returns from the enclosing function, which is why this helper is void.
        ASSERT_EQ(e().images.size(), 3u);
        ASSERT_EQ(e().currentImage, 1);
    }
    // Copies the bytes of every frame's first layer. Comparing two frame lists compares pointers
    // only, so a frame whose pixels had changed would still compare equal there.
    std::vector<std::vector<uint8_t>> Pixels() {
        std::vector<std::vector<uint8_t>> out;
        for (const ImagePtr& f : e().images)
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
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so
    // "anim.delete" with the menu open becomes "anim_delete_MenuOpen".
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
    // The copied list shares ownership of the frames, so a deleted one stays alive and can be
    // compared by identity.
    const std::vector<ImagePtr> before = f.e().images;
    const auto pixels = f.Pixels();
    f.app.Tap("open.animation");
    f.app.Tap(GetParam().button);
    const std::vector<ImagePtr> after = f.e().images;
    const int32_t selectedAfter = f.e().currentImage;
    // FrameHistory::Scope records nothing when the list is unchanged, and the undo below would
    // then reach a stroke instead.
    ASSERT_NE(after, before) << "the operation changed the list";
    if (!GetParam().menuOpenForUndo) {
        f.app.Tap("anim.close");
        f.app.Frames(12);
    }
    EXPECT_TRUE(f.Enabled("undo"));
    // Recording a step empties the redo list.
    EXPECT_FALSE(f.Enabled("redo"));

    f.app.Tap("undo");
    EXPECT_EQ(f.e().images, before);
    EXPECT_EQ(f.Pixels(), pixels);
    // Frame 1 was selected when the operation began, and the step keeps that as selectedBefore.
    EXPECT_EQ(f.e().currentImage, 1);
    // Undo refreshes a strip that is open but neither opens nor closes it.
    EXPECT_EQ(f.menu().isOpen(), GetParam().menuOpenForUndo);
    if (GetParam().menuOpenForUndo) {
        ASSERT_EQ(f.menu().images.size(), before.size()) << "the strip shows the list again";
        EXPECT_EQ(f.menu().selected, 1);
    }
    EXPECT_TRUE(f.Enabled("redo"));

    f.app.Tap("redo");
    EXPECT_EQ(f.e().images, after);
    EXPECT_EQ(f.e().currentImage, selectedAfter);
    EXPECT_FALSE(f.Enabled("redo"));
    f.app.Tap("redo");
    EXPECT_EQ(f.e().images, after);
    // Redo moved the step back to the undo list, so it is again the newest one there.
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images, before) << "a redone operation can be undone again";
}

// Frame 1 of 0 to 2 is selected, so both anim.left and anim.right have a neighbour to change
// places with. Delete runs with the strip open and closed, the other operations one way each.
INSTANTIATE_TEST_SUITE_P(
    AnimationStrip, FrameOperationTest,
    ::testing::Values(FrameCase{"anim.delete", true}, FrameCase{"anim.delete", false},
                      FrameCase{"anim.new", true}, FrameCase{"anim.copy", false},
                      FrameCase{"anim.left", true}, FrameCase{"anim.right", false}),
    Name);

TEST(FrameHistoryTest, ADeletedFrameComesBackWithItsOwnHistory) {
    Fixture f;
    f.ThreeDrawnFrames();
    const ImagePtr middle = f.e().images[1];
    const std::vector<uint8_t> drawn = middle->layers[0]->tex->bytes();
    f.app.Tap("open.animation");
    f.app.Tap("anim.delete");
    ASSERT_EQ(f.e().images.size(), 2u);
    f.app.Tap("anim.close");
    f.app.Frames(12);
    f.app.Tap("undo");
    ASSERT_EQ(f.e().images[1], middle);
    EXPECT_EQ(middle->layers[0]->tex->bytes(), drawn);
    // The frame step is used up, so this undo goes on to the stroke history that the returned
    // frame brought with it.
    f.app.Tap("undo");
    EXPECT_EQ(middle->layers[0]->tex->GetPixel(3, 5), kTransparent) << "its own stroke undone";
    // The two anim.new steps from the setup are not undone, because the strokes after them dropped
    // them.
    EXPECT_EQ(f.e().images.size(), 3u);
}

TEST(FrameHistoryTest, AStrokeAfterTheOperationMakesUndoGoBackToStrokes) {
    Fixture f;
    f.ThreeDrawnFrames();
    f.app.Tap("open.animation");
    f.app.Tap("anim.delete");
    f.app.Tap("anim.close");
    f.app.Frames(12);
    const std::vector<ImagePtr> afterDelete = f.e().images;
    const std::vector<uint8_t> beforeStroke = f.app.Layer().bytes();
    f.app.Stroke({{9, 9}});
    f.app.Tap("undo");
    EXPECT_EQ(f.app.Layer().bytes(), beforeStroke) << "the stroke is taken back";
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images, afterDelete) << "the deleted frame stays deleted";
    // With frame 1 deleted, the former frame 2 stands at index 1, and its stroke at (4, 5) is
    // found as 3 + 1.
    EXPECT_EQ(f.app.Layer().GetPixel(3 + f.e().currentImage, 5), kTransparent)
        << "the frame's earlier stroke is undone instead";
}

TEST(FrameHistoryTest, SeveralOperationsAreTakenBackNewestFirst) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> start = f.e().images;
    f.app.Tap("open.animation");
    // seen[i] is the list after i operations, with the start at 0. Each operation must change the
    // list, or it leaves no step and the undos run ahead of seen.
    std::vector<std::vector<ImagePtr>> seen{start};
    for (const char* op : {"anim.copy", "anim.right", "anim.delete", "anim.new", "anim.left"}) {
        f.app.Tap(op);
        seen.push_back(f.e().images);
    }
    // Six lists make five undos: i runs from 5 to 1, and the message counts them from 1.
    for (size_t i = seen.size() - 1; i > 0; --i) {
        f.app.Tap("undo");
        EXPECT_EQ(f.e().images, seen[i - 1]) << "undo " << seen.size() - i;
    }
    for (size_t i = 1; i < seen.size(); ++i) {
        f.app.Tap("redo");
        // Equal lists mean the same objects, so redoing a copy or a new frame must bring back the
        // frame first made, not make another.
        EXPECT_EQ(f.e().images, seen[i]) << "redo " << i;
    }
}

// A redone stroke is the newest change, like a new stroke: undo takes it back first.
TEST(FrameHistoryTest, ARedoneStrokeComesBeforeAnEarlierFrameOperation) {
    Fixture f;
    f.ThreeDrawnFrames();
    f.app.Tap("undo");  // frame 1's stroke, kept for redo
    f.app.Tap("open.animation");
    f.app.Tap("anim.new");
    f.app.Tap("anim.close");
    f.app.Frames(12);
    const std::vector<ImagePtr> afterNew = f.e().images;
    // The new frame's step emptied the frame redo list, so this redo falls to the stroke undone on
    // frame 1.
    f.app.Tap("redo");
    ASSERT_EQ(f.app.Layer(1).GetPixel(3, 5), kWhite) << "the stroke is back";
    // The redone stroke dropped the anim.new step. Had the step stayed, this undo would remove the
    // new frame.
    f.app.Tap("undo");
    EXPECT_EQ(f.app.Layer(1).GetPixel(3, 5), kTransparent) << "undo takes the redone stroke";
    EXPECT_EQ(f.e().images, afterNew) << "the new frame stays";
}

// The new-image menu and the import change the list without a step of their own: the steps no
// longer fit it, and undo goes back to strokes.
TEST(FrameHistoryTest, AListChangedAnotherWayDropsTheSteps) {
    Fixture f;
    f.ThreeDrawnFrames();
    f.app.Tap("open.animation");
    f.app.Tap("anim.delete");
    f.app.Tap("anim.close");
    f.app.Frames(12);
    auto extra = std::make_shared<StoredImage>();
    extra->InitializeBlank({8, 8});
    // Added at the end, so the current index still names the same frame, but the list no longer
    // equals the delete step's "after".
    f.e().AddImage(extra);
    const std::vector<ImagePtr> changed = f.e().images;
    f.app.Frames(1);
    // The mismatch makes FrameHistory::Undo clear its steps and return false, which leaves the
    // undo to the strokes.
    f.app.Tap("undo");
    EXPECT_EQ(f.e().images, changed);
    EXPECT_EQ(f.app.Layer().GetPixel(3 + f.e().currentImage, 5), kTransparent)
        << "the current frame's stroke is undone instead";
}

TEST(FrameHistoryTest, UndoDuringPlaybackStopsItAndTakesTheOperationBack) {
    Fixture f;
    f.ThreeDrawnFrames();
    const std::vector<ImagePtr> before = f.e().images;
    f.app.Tap("open.animation");
    f.app.Tap("anim.copy");
    f.app.Tap("anim.play");
    f.app.Frames(20);
    ASSERT_TRUE(f.menu().animating);
    f.app.Tap("undo");
    EXPECT_FALSE(f.menu().animating);
    EXPECT_EQ(f.e().images, before);
    // The selection comes from the step, whatever frame playback was showing when it was stopped.
    EXPECT_EQ(f.e().currentImage, 1);
    EXPECT_EQ(f.menu().images.size(), 3u);
}

// ---- Redo of strokes ---------------------------------------------------------------------------

TEST(RedoTest, RedoRestoresTheExactPixelsAndAnEditAfterUndoLeavesNothingToRedo) {
    Fixture f;
    EXPECT_FALSE(f.Enabled("redo")) << "nothing to redo at start";
    f.app.Stroke({{1, 1}, {6, 1}});
    f.app.Tap("swatch.16");
    // This stroke has another colour and crosses the first at (3, 1), so redoing the two in the
    // wrong order would give different bytes.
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
    // One undone stroke is still waiting here, and the new edit has to discard it.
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
    // Changing frames keeps frame 1's undone stroke, which the last redo of this test brings back.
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
    // Released after a single frame, so the redo tap follows while the press may still be pending.
    f.app.backend().MouseUp(at);
    // Redo settles a pending tap before it looks at the history, so the pixel at (7, 7) becomes
    // the newest edit and the stroke at (1, 1) can no longer return.
    f.app.Tap("redo");
    f.app.Frames(6);
    EXPECT_EQ(f.app.Layer().GetPixel(7, 7), kWhite);
    EXPECT_EQ(f.app.Layer().GetPixel(1, 1), kTransparent) << "the undone stroke stays undone";
}

}  // namespace
}  // namespace bw
