// Frame times and tags as steps of the history: tags follow the frames as they come and go, and
// every step taken back gives the times and tags exactly as they were.

#include "model/animation_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "model/document.h"
#include "model/frame_commands.h"
#include "model/history.h"

namespace bw {
namespace {

using Direction = FrameTag::Direction;

// The frame's duration stays 0 here, which the document reads as having no time of its own, so
// adding the frame gives it the work's time.
ImagePtr Blank(Int2 size = {4, 4}) {
    auto f = std::make_shared<StoredImage>();
    f->InitializeBlank(size);
    return f;
}

// Replaces the whole list through SetFrames, which writes the work's current time into each new
// frame; a test that wants another time has to set it before this call.
void Fill(Document& d, int n) {
    std::vector<ImagePtr> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back(Blank());
    d.SetFrames(frames);
}

TEST(FrameTimeTest, ANewFrameTakesTheWorksTimeAndACopyItsOwn) {
    Document d;
    // This comes before Fill because a later change of the work's time leaves the frames already
    // in the list as they are.
    d.SetTiming(70);
    Fill(d, 1);
    EXPECT_EQ(d.DurationAt(0), 70);
    d.SetDuration(*d.frames()[0], 250);
    // The copy constructor carries the 250 over, and InsertFrame keeps a duration above 0, so the
    // copy does not fall back to 70.
    auto copy = std::make_shared<StoredImage>(*d.frames()[0]);
    EXPECT_EQ(copy->duration, 250);
    d.InsertFrame(1, copy);
    d.InsertFrame(2, Blank());
    EXPECT_EQ(d.DurationAt(1), 250);
    EXPECT_EQ(d.DurationAt(2), 70);
    // Held within 1 to 9999, and a frame of another work is not touched.
    d.SetDuration(*d.frames()[2], 0);
    EXPECT_EQ(d.DurationAt(2), 1);
    d.SetDuration(*d.frames()[2], 20000);
    EXPECT_EQ(d.DurationAt(2), 9999);
    auto stranger = Blank();
    d.SetDuration(*stranger, 500);
    EXPECT_EQ(stranger->duration, 0);
    EXPECT_EQ(d.DurationAt(7), 70) << "off the list: the work's time";
}

// Both ends of a tag are inclusive, so {2, 2} covers one frame. A tag that goes is written with
// from > to, as in 1, 0; the two numbers themselves are not compared then.
struct TagCase {
    const char* what;
    FrameTag before;
    int32_t removed;
    // The tag after the removal; from > to when it goes.
    int32_t from, to;
};

class RemovedFrameTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(RemovedFrameTagTest, FollowsAndComesBackWhole) {
    const TagCase& c = GetParam();
    Document d;
    Fill(d, 6);
    // The second tag sits on the last of six frames and each case removes an index from 0 to 4, so
    // it has to end at 4 whether or not the first tag survives.
    d.SetTags({c.before, {"other", 5, 5, Direction::Forward}});
    History h(d);
    h.Perform(std::make_unique<RemoveFrameCommand>(c.removed));
    const bool gone = c.from > c.to;
    // This stops the test on a wrong count, because tags()[0] and back() below rely on the tags
    // being there.
    ASSERT_EQ(d.tags().size(), gone ? 1u : 2u) << c.what;
    if (!gone) {
        EXPECT_EQ(d.tags()[0].from, c.from) << c.what;
        EXPECT_EQ(d.tags()[0].to, c.to) << c.what;
    }
    EXPECT_EQ(d.tags().back().from, 4) << c.what << ": a tag after the frame moves back";
    const std::vector<FrameTag> after = d.tags();
    ASSERT_TRUE(h.Undo(nullptr).done);
    // Shifting tags is not enough to pass this: with 1..3 cut to 1..2 by removing frame 3,
    // inserting a frame at 3 leaves 1..2, since only ends at or after the index move. The old end
    // has to come back by itself.
    EXPECT_EQ(d.tags(), (std::vector<FrameTag>{c.before, {"other", 5, 5, Direction::Forward}}))
        << c.what;
    ASSERT_TRUE(h.Redo(nullptr).done);
    EXPECT_EQ(d.tags(), after) << c.what;
}

// The start moves back only for a removal before it, the end also for a removal at it. Removing 0
// turns 1..3 into 0..2, removing 1 or 3 gives 1..2, and removing 2 from 2..2 leaves 2..1, which is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovedFrameTagTest,
    ::testing::Values(TagCase{"inside", {"walk", 1, 3, Direction::Reverse}, 2, 1, 2},
                      TagCase{"its first", {"walk", 1, 3, Direction::PingPong}, 1, 1, 2},
                      TagCase{"its last", {"walk", 1, 3, Direction::Forward}, 3, 1, 2},
                      TagCase{"before it", {"walk", 1, 3, Direction::Forward}, 0, 0, 2},
                      TagCase{"after it", {"walk", 1, 3, Direction::Forward}, 4, 1, 3},
                      TagCase{"its only frame", {"blink", 2, 2, Direction::Forward}, 2, 1, 0}));

// Any order of frames added, removed and moved, and of tags set, taken back to the start and
// made again gives every state back: the tags, the times and the frames.
TEST(AnimationHistoryTest, UndoAndRedoOfAnyStepsGiveEveryStateBack) {
    // The seed is fixed, so a failing round can be repeated; the generator runs on across rounds,
    // so each round continues the sequence instead of starting it over.
    std::mt19937 rng(9);
    for (int round = 0; round < 40; ++round) {
        Document d;
        Fill(d, 5);
        d.SetTags({{"a", 0, 2, Direction::Forward}, {"b", 2, 4, Direction::PingPong}});
        History h(d);
        // Frames are compared by address, so undo has to put back the same objects; a copy with
        // equal pixels would fail.
        struct State {
            std::vector<const StoredImage*> frames;
            std::vector<int32_t> times;
            std::vector<FrameTag> tags;
            int32_t timing;
            bool operator==(const State&) const = default;
        };
        auto state = [&] {
            State s;
            for (int32_t i = 0; i < d.frameCount(); ++i) {
                s.frames.push_back(d.frames()[static_cast<size_t>(i)].get());
                s.times.push_back(d.DurationAt(i));
            }
            s.tags = d.tags();
            s.timing = d.timing();
            return s;
        };
        // The first entry is the state before any step, which undoing everything must reach; the
        // last is the one redoing everything must reach.
        std::vector<State> states{state()};
        for (int step = 0; step < 30; ++step) {
            const int32_t n = d.frameCount();
            // With one frame left, kinds 1 and 2 fall through to the tag branch. The list
            // therefore never becomes empty, and the remainders by n below never divide by zero.
            const int kind = static_cast<int>(rng() % 5);
            if (kind == 0) {
                // The remainder is by n + 1 because inserting at n, after the last frame, is
                // allowed.
                h.Perform(std::make_unique<InsertFrameCommand>(
                    static_cast<int32_t>(rng() % (n + 1)), Blank()));
            } else if (kind == 1 && n > 1) {
                h.Perform(std::make_unique<RemoveFrameCommand>(static_cast<int32_t>(rng() % n)));
            } else if (kind == 2 && n > 1) {
                h.Perform(std::make_unique<SwapFramesCommand>(static_cast<int32_t>(rng() % n),
                                                              static_cast<int32_t>(rng() % n)));
            } else if (kind == 3) {
                // Each frame is picked with even odds, with its present time as the one to go back
                // to. The new times run from 1 to 9999, so the document's limits do not alter
                // them.
                std::vector<SetDurationsCommand::FrameTime> times;
                for (int32_t i = 0; i < n; ++i)
                    if (rng() % 2)
                        times.push_back({d.frames()[static_cast<size_t>(i)], d.DurationAt(i),
                                         1 + static_cast<int32_t>(rng() % 9999)});
                std::optional<std::pair<int32_t, int32_t>> timing;
                if (rng() % 2) timing = {{d.timing(), 1 + static_cast<int32_t>(rng() % 500)}};
                h.Perform(std::make_unique<SetDurationsCommand>(std::move(times), timing));
            } else {
                std::vector<FrameTag> tags = d.tags();
                const int32_t from = static_cast<int32_t>(rng() % n);
                // Keeps from <= to < n: with n = 5 and from = 3 the remainder is by 2, so to is 3
                // or 4. SetTags would drop a tag outside the frames.
                const int32_t to = from + static_cast<int32_t>(rng() % (n - from));
                // The empty check has to come first, as it guards the remainder by tags.size() in
                // the erase.
                if (!tags.empty() && rng() % 2)
                    tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(rng() % tags.size()));
                else
                    tags.push_back(
                        {"t" + std::to_string(step), from, to, static_cast<Direction>(rng() % 3)});
                h.Perform(std::make_unique<SetTagsCommand>(d.tags(), std::move(tags)));
            }
            // Swapping a frame with itself is one such step. Skipping it leaves states.back()
            // equal to the present state, so the final comparison still holds.
            if (states.back() == state()) continue;  // a step that changed nothing
            states.push_back(state());
            // Removals and swaps must leave the tags inside the list too, so this is checked after
            // each step that changed something, not just after tag steps.
            for (const FrameTag& t : d.tags()) {
                ASSERT_GE(t.from, 0);
                ASSERT_LE(t.from, t.to);
                ASSERT_LT(t.to, d.frameCount());
            }
        }
        // Runs until no step is left to take back, which reaches the start only if the history
        // still holds the round's steps.
        while (h.Undo(nullptr).done) {
        }
        EXPECT_EQ(state(), states.front()) << round;
        while (h.Redo(nullptr).done) {
        }
        EXPECT_EQ(state(), states.back()) << round;
    }
}

TEST(AnimationHistoryTest, ATimeStepLeavesAFrameThatWentAlone) {
    Document d;
    Fill(d, 2);
    History h(d);
    // This pointer keeps the frame alive after it leaves the list, so its duration can still be
    // read at the end.
    ImagePtr second = d.frames()[1];
    // The before values of 100 are given by the test, not read from the document; undo writes back
    // exactly these.
    h.Perform(std::make_unique<SetDurationsCommand>(
        std::vector<SetDurationsCommand::FrameTime>{{d.frames()[0], 100, 40}, {second, 100, 60}},
        std::pair<int32_t, int32_t>{100, 30}));
    EXPECT_EQ(d.DurationAt(0), 40);
    EXPECT_EQ(d.DurationAt(1), 60);
    EXPECT_EQ(d.timing(), 30);
    // The second frame leaves the work outside the history (a work read back).
    d.SetFrames({d.frames()[0]});
    // Undo sets the work's time, then goes through the frames from last to first. SetDuration does
    // not find the second frame in the list and returns, and the first still gets its 100.
    ASSERT_TRUE(h.Undo(nullptr).done);
    EXPECT_EQ(d.DurationAt(0), 100);
    EXPECT_EQ(d.timing(), 100);
    EXPECT_EQ(second->duration, 60) << "not the work's frame any more";
}

TEST(DocumentTagsTest, TagsOffTheFramesAreLeftOutAndEachChangeIsTold) {
    Document d;
    Fill(d, 3);
    int told = 0;
    // The handle has to be kept: the notifier holds the handler weakly, so dropping the handle
    // would end the subscription at once.
    auto sub = d.notices().Subscribe([&](const Change& c) {
        if (c.what == Change::What::Tags) ++told;
    });
    // With three frames the last valid index is 2. The three bad tags each break one rule: an end
    // of 3, an end before the start, and a start below 0.
    d.SetTags({{"ok", 0, 2, Direction::Forward},
               {"past", 1, 3, Direction::Forward},
               {"backwards", 2, 1, Direction::Forward},
               {"negative", -1, 0, Direction::Forward}});
    ASSERT_EQ(d.tags().size(), 1u);
    EXPECT_EQ(d.tags()[0].name, "ok");
    // Leaving tags out sends no notice of its own; the call as a whole sends one.
    EXPECT_EQ(told, 1);
    d.SetTags(d.tags());
    EXPECT_EQ(told, 1) << "the same tags are no change";
    // One frame remains, so the tag 0..2 ends past the list and goes. This is told as a change of
    // the frames, not of the tags.
    d.SetFrames({d.frames()[0]});
    EXPECT_TRUE(d.tags().empty()) << "a shorter list drops the tags past it";
}

}  // namespace
}  // namespace bw
