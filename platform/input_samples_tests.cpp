// Every pointer sample of a frame, in order, beside the per-frame view; and what the input asks
// of the frames that follow when no event comes.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace bw {
namespace {

using K = RawEvent::Kind;
using P = TouchPhase;

// The id is the button for mouse events, with 0 as the default, and the finger's own id for touch
// events.
RawEvent Ev(K kind, Float2 at, int32_t id = 0) {
    return RawEvent::Make(kind, id, at);
}

// Gives a braced list a type, which EXPECT_EQ cannot deduce by itself. The parentheses of the call
// also keep the commas in the list from splitting the macro's arguments. Moves leave out the third
// value, so they compare against the member's default.
std::vector<PointerSample> Samples(std::initializer_list<PointerSample> s) {
    return s;
}

// Each case: the events of two frames, the samples each frame offers, and the view's position
// and phase (touch) or button state (mouse) in each.
struct MouseCase {
    const char* name;
    std::vector<RawEvent> first, second;
    std::vector<PointerSample> firstSamples, secondSamples;
    Float2 firstPosition, secondPosition;
    // Both flags are about button 0 only. The right-button case therefore expects false twice,
    // although its samples carry button 1.
    bool firstHeld, secondUp;
};

// Each case runs three frames: the first events, the second events, then none. In the case with
// press, moves and release together, the first frame's samples stop at (2, 1) while the view's
// position is already (9, 9). The second frame has no events of its own, yet it offers the release
// at (3, 1) and the move to (9, 9) that were held over.
TEST(InputSamples, MouseSamplesKeepEveryPositionInOrder) {
    const std::vector<MouseCase> cases = {
        {"two moves in one frame (an L)",
         {Ev(K::MouseDown, {0, 0}), Ev(K::MouseMove, {10, 0}), Ev(K::MouseMove, {10, 10})},
         {},
         Samples({{{0, 0}, P::Began, 0}, {{10, 0}, P::Moved}, {{10, 10}, P::Moved}}),
         {},
         {10, 10},
         {10, 10},
         true,
         false},
        {"the last move and the release in one frame",
         {Ev(K::MouseDown, {0, 0})},
         {Ev(K::MouseMove, {7, 3}), Ev(K::MouseUp, {8, 3})},
         Samples({{{0, 0}, P::Began, 0}}),
         Samples({{{7, 3}, P::Moved}, {{8, 3}, P::Ended, 0}}),
         {0, 0},
         {8, 3},
         true,
         true},
        {"press, moves and release in one frame: the release and what follows wait a frame",
         {Ev(K::MouseDown, {1, 1}), Ev(K::MouseMove, {2, 1}), Ev(K::MouseUp, {3, 1}),
          Ev(K::MouseMove, {9, 9})},
         {},
         Samples({{{1, 1}, P::Began, 0}, {{2, 1}, P::Moved}}),
         Samples({{{3, 1}, P::Ended, 0}, {{9, 9}, P::Moved}}),
         {9, 9},
         {9, 9},
         true,
         true},
        {"a second press while held is not a sample, as the view ignores it",
         {Ev(K::MouseDown, {1, 1}), Ev(K::MouseDown, {4, 4})},
         {},
         Samples({{{1, 1}, P::Began, 0}}),
         {},
         {4, 4},
         {4, 4},
         true,
         false},
        {"the right button's press and release",
         {Ev(K::MouseDown, {5, 5}, 1)},
         {Ev(K::MouseUp, {6, 5}, 1)},
         Samples({{{5, 5}, P::Began, 1}}),
         Samples({{{6, 5}, P::Ended, 1}}),
         {5, 5},
         {6, 5},
         false,
         false},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Input for each case, so no held button or postponed release carries over into the
        // next one.
        Input in;
        in.BeginFrame(c.first);
        EXPECT_EQ(in.mouseSamples(), c.firstSamples);
        EXPECT_EQ(in.mousePosition(), c.firstPosition) << "the view is as it always was";
        // Still held even when the release arrived in this same frame, because the view postpones
        // it too.
        EXPECT_EQ(in.GetMouseButton(0), c.firstHeld);
        in.BeginFrame(c.second);
        EXPECT_EQ(in.mouseSamples(), c.secondSamples);
        EXPECT_EQ(in.mousePosition(), c.secondPosition);
        // For a postponed release this is the frame that reports it, though c.second is empty.
        EXPECT_EQ(in.GetMouseButtonUp(0), c.secondUp);
        // Also shows that a release is postponed by one frame at most in these cases, and that the
        // samples of the second frame are not kept.
        in.BeginFrame({});
        EXPECT_TRUE(in.mouseSamples().empty()) << "a frame without events has no samples";
    }
}

struct TouchCase {
    const char* name;
    std::vector<RawEvent> first, second;
    std::vector<PointerSample> firstSamples, secondSamples;
    // The phases the view shows, which are those of the finger's last sample in that frame.
    TouchPhase firstPhase, secondPhase;
    Float2 secondPosition;
};

// The view and the samples may differ in position. With down, move and up in one frame, the view
// ends at (2, 2), where the move left it, while the Ended sample keeps the lift's own (3, 3). A
// cancel is the reverse: its event says (0, 0), but the sample repeats the last known place, (6,
// 6).
TEST(InputSamples, TouchSamplesKeepEveryPositionInOrder) {
    const std::vector<TouchCase> cases = {
        {"two moves in one frame",
         {Ev(K::FingerDown, {0, 0}, 3)},
         {Ev(K::FingerMove, {10, 0}, 3), Ev(K::FingerMove, {10, 10}, 3)},
         Samples({{{0, 0}, P::Began}}),
         Samples({{{10, 0}, P::Moved}, {{10, 10}, P::Moved}}),
         P::Began,
         P::Moved,
         {10, 10}},
        {"a move and the lift in one frame: the lift keeps its own place",
         {Ev(K::FingerDown, {0, 0}, 3)},
         {Ev(K::FingerMove, {4, 0}, 3), Ev(K::FingerUp, {5, 1}, 3)},
         Samples({{{0, 0}, P::Began}}),
         Samples({{{4, 0}, P::Moved}, {{5, 1}, P::Ended}}),
         P::Began,
         P::Ended,
         {5, 1}},
        {"down, move and up in one frame: the up comes with the view's end",
         {Ev(K::FingerDown, {0, 0}, 3), Ev(K::FingerMove, {2, 2}, 3), Ev(K::FingerUp, {3, 3}, 3)},
         {},
         Samples({{{0, 0}, P::Began}, {{2, 2}, P::Moved}}),
         Samples({{{3, 3}, P::Ended}}),
         P::Began,
         P::Ended,
         {2, 2}},
        {"a cancel, where the finger last was",
         {Ev(K::FingerDown, {0, 0}, 3)},
         {Ev(K::FingerMove, {6, 6}, 3), Ev(K::FingerCancel, {0, 0}, 3)},
         Samples({{{0, 0}, P::Began}}),
         Samples({{{6, 6}, P::Moved}, {{6, 6}, P::Canceled}}),
         P::Began,
         P::Canceled,
         {6, 6}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        in.BeginFrame(c.first);
        // ASSERT rather than EXPECT, since the lines below read the touch at index 0. That index
        // is a place in the list, not the finger's id, which is 3 in these cases.
        ASSERT_EQ(in.touchCount(), 1);
        EXPECT_EQ(in.GetTouchSamples(0), c.firstSamples);
        EXPECT_EQ(in.GetTouch(0).phase, c.firstPhase);
        in.BeginFrame(c.second);
        // A lifted or canceled finger stays in the list for the frame that reports its end, so the
        // count is still 1.
        ASSERT_EQ(in.touchCount(), 1);
        EXPECT_EQ(in.GetTouchSamples(0), c.secondSamples);
        EXPECT_EQ(in.GetTouch(0).phase, c.secondPhase);
        EXPECT_EQ(in.GetTouch(0).position, c.secondPosition);
    }
}

TEST(InputSamples, EachFingerHasItsOwnSamples) {
    Input in;
    // The events of the two fingers are interleaved: ids 1, 2, 1, 2, 1. They must split into three
    // samples and two, each in order of arrival.
    in.BeginFrame({Ev(K::FingerDown, {0, 0}, 1), Ev(K::FingerDown, {50, 0}, 2),
                   Ev(K::FingerMove, {1, 0}, 1), Ev(K::FingerMove, {51, 0}, 2),
                   Ev(K::FingerMove, {2, 0}, 1)});
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouchSamples(0),
              Samples({{{0, 0}, P::Began}, {{1, 0}, P::Moved}, {{2, 0}, P::Moved}}));
    EXPECT_EQ(in.GetTouchSamples(1), Samples({{{50, 0}, P::Began}, {{51, 0}, P::Moved}}));
    // Only finger 2 moves. Finger 1 must keep index 0 with an empty list, not show last frame's
    // samples or give up its place.
    in.BeginFrame({Ev(K::FingerMove, {52, 0}, 2)});
    EXPECT_TRUE(in.GetTouchSamples(0).empty()) << "a finger held still reports nothing";
    EXPECT_EQ(in.GetTouchSamples(1), Samples({{{52, 0}, P::Moved}}));
}

// A press held still changes nothing from one frame to the next: the input then asks for no
// frame, while every change it still has to report asks for exactly one more.
TEST(InputSamples, APointerHeldStillNeedsNoFrames) {
    Input in;
    // Nothing has happened yet, so there is nothing to report.
    EXPECT_FALSE(in.changesByItself());
    in.BeginFrame({Ev(K::MouseDown, {1, 1})});
    EXPECT_TRUE(in.changesByItself()) << "the press is taken back next frame";
    // The empty frame takes back the "just pressed" state; after it the button is simply held.
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself()) << "held still";
    in.BeginFrame({Ev(K::MouseMove, {2, 1})});
    EXPECT_FALSE(in.changesByItself()) << "a mouse move leaves nothing to report";
    in.BeginFrame({Ev(K::MouseUp, {2, 1})});
    EXPECT_TRUE(in.changesByItself()) << "the release is taken back next frame";
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself());

    // Press and release together: this frame shows the press and the release waits.
    in.BeginFrame({Ev(K::MouseDown, {1, 1}), Ev(K::MouseUp, {1, 1})});
    // Without new events this frame reports the waiting release, which itself has to be taken
    // back. So a click within one frame needs two empty frames to settle, not one.
    in.BeginFrame({});
    EXPECT_TRUE(in.changesByItself()) << "a release reported a frame late";
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself());

    in.BeginFrame({Ev(K::FingerDown, {1, 1}, 7)});
    EXPECT_TRUE(in.changesByItself()) << "a finger's begin turns stationary";
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself()) << "a finger held still";
    // Unlike a mouse move, a finger's move sets a phase, and the phase must change again once the
    // finger rests.
    in.BeginFrame({Ev(K::FingerMove, {3, 1}, 7)});
    EXPECT_TRUE(in.changesByItself()) << "a move turns stationary";
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself());
    in.BeginFrame({Ev(K::FingerUp, {3, 1}, 7)});
    EXPECT_TRUE(in.changesByItself()) << "an ended finger leaves the list";
    // The frame after the end drops the finger, which the count of 0 below confirms.
    in.BeginFrame({});
    EXPECT_FALSE(in.changesByItself());
    EXPECT_EQ(in.touchCount(), 0);
}

// The same rule seen through the engine. A due time equal to the engine's current time asks for a
// frame at once, and kNever asks for none. A press and a release each cost one further frame, and
// the hold between them costs nothing.
TEST(EngineSchedule, APressHeldStillAsksForNoFrames) {
    Engine engine({{720, 1280}, 60, false});
    engine.StartScene();
    engine.RunFrame(0.5f, {});
    engine.RunFrame(0.01f, {Ev(K::MouseDown, {5, 5})});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), engine.time()) << "the press is reported";
    // NextScheduledFrame stays at kNever while NextFrameDue asks for a frame, so the two must not
    // be taken for one another.
    EXPECT_EQ(engine.NextScheduledFrame(), Engine::kNever) << "but no frames are counted";
    // This is the extra frame asked for above; once it has run, the engine may rest although the
    // button is still down.
    engine.RunFrame(0.01f, {});
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever) << "held still: nothing to run";
    engine.RunFrame(0.01f, {Ev(K::MouseUp, {5, 5})});
    EXPECT_DOUBLE_EQ(engine.NextFrameDue(), engine.time()) << "the release is reported";
    engine.RunFrame(0.01f, {});
    EXPECT_EQ(engine.NextFrameDue(), Engine::kNever);
}

}  // namespace
}  // namespace bw
