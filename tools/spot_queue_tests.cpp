/*
 * Checks the queue's order and its rule against duplicates in two ways. Short scripts of adds and
 * takes spell out single situations with the expected result of each take, and a long random run
 * compares the queue with a plain list after every step. A separate test covers reuse after Reset.
 */
#include "tools/spot_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "raster/raster_test_support.h"

namespace bw {
namespace {

// '+' adds pos; '-' takes the first entry, which must be pos.
struct Step {
    char op;
    Int2 pos;
};

struct ScriptCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; hence no spaces.
    const char* name;
    Int2 frame;
    std::vector<Step> steps;
    // The number of entries still waiting after the last step.
    size_t left;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class SpotQueueScript : public testing::TestWithParam<ScriptCase> {};

// Adds are not checked one by one: a duplicate that slipped in shows up at a later take or in the
// final count.
TEST_P(SpotQueueScript, KeepsOrderAndUniqueness) {
    const ScriptCase& c = GetParam();
    SpotQueue queue;
    queue.Reset(c.frame);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (step.op == '+') {
            queue.Add(step.pos);
        } else {
            // TakeFirst requires a waiting entry, so an empty queue has to end the test here and
            // not merely record a failure.
            ASSERT_FALSE(queue.empty());
            EXPECT_EQ(queue.TakeFirst(), step.pos);
        }
    }
    EXPECT_EQ(queue.size(), c.left);
    EXPECT_EQ(queue.empty(), c.left == 0);
}

// Most scripts take everything they added and end at 0. The last two leave (0,0) waiting, so they
// end at 1: in the 7 × 1 frame the second add of (6,0) is ignored, and the one take removes (6,0).
INSTANTIATE_TEST_SUITE_P(
    Cases, SpotQueueScript,
    testing::Values(ScriptCase{"FirstInFirstOut",
                               {256, 256},
                               {{'+', {3, 4}},
                                {'+', {0, 0}},
                                {'+', {255, 7}},
                                {'-', {3, 4}},
                                {'-', {0, 0}},
                                {'-', {255, 7}}},
                               0},
                    ScriptCase{"WaitingPositionIsNotAddedTwice",
                               {16, 16},
                               {{'+', {1, 2}},
                                {'+', {2, 1}},
                                {'+', {1, 2}},
                                {'+', {2, 1}},
                                {'-', {1, 2}},
                                {'-', {2, 1}}},
                               0},
                    ScriptCase{"TakenPositionMayComeBackAtTheEnd",
                               {16, 16},
                               {{'+', {1, 2}},
                                {'+', {5, 5}},
                                {'-', {1, 2}},
                                {'+', {1, 2}},
                                {'+', {5, 5}},
                                {'-', {5, 5}},
                                {'-', {1, 2}}},
                               0},
                    // 1,23 and 12,3 must stay two positions.
                    ScriptCase{"DigitsDoNotRunTogether",
                               {256, 256},
                               {{'+', {1, 23}},
                                {'+', {12, 3}},
                                {'+', {123, 0}},
                                {'+', {0, 123}},
                                {'-', {1, 23}},
                                {'-', {12, 3}},
                                {'-', {123, 0}},
                                {'-', {0, 123}}},
                               0},
                    ScriptCase{"CornersOfTheLargestFrame",
                               {256, 256},
                               {{'+', {255, 255}},
                                {'+', {0, 255}},
                                {'+', {255, 0}},
                                {'+', {0, 0}},
                                {'-', {255, 255}},
                                {'-', {0, 255}},
                                {'-', {255, 0}}},
                               1},
                    ScriptCase{"WideFrame",
                               {7, 1},
                               {{'+', {6, 0}}, {'+', {0, 0}}, {'+', {6, 0}}, {'-', {6, 0}}},
                               1}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(SpotQueue, ResetForgetsEverythingWaiting) {
    SpotQueue queue;
    queue.Reset({8, 8});
    queue.Add({1, 1});
    queue.Add({2, 2});
    queue.Reset({4, 4});
    EXPECT_TRUE(queue.empty());
    // (1,1) was waiting before the Reset. If its flag had survived, this add would be dropped as a
    // duplicate and the size would stay 0.
    queue.Add({1, 1});
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.TakeFirst(), (Int2{1, 1}));
}

// Against a list searched from end to end, the literal form of the rule, on a long random run.
TEST(SpotQueue, MatchesALinearListOnARandomRun) {
    // The fixed seed repeats the same run every time, so the step number in a failure message can
    // be reproduced.
    std::mt19937 rng(9001);
    const Int2 frame{37, 21};
    SpotQueue queue;
    queue.Reset(frame);
    std::deque<Int2> list;
    for (int i = 0; i < 20000; ++i) {
        // About two steps in three add, and an empty list always does. The frame has just 37 × 21
        // = 777 positions, so many of the 20000 steps try one that is already waiting. Roughly
        // 6,700 takes from a queue that is seldom empty also bring it to the point where it drops
        // its taken entries.
        if (rng() % 3 != 0 || list.empty()) {
            Int2 pos{static_cast<int32_t>(rng() % frame.x), static_cast<int32_t>(rng() % frame.y)};
            queue.Add(pos);
            bool waiting = false;
            for (Int2 p : list)
                waiting = waiting || p == pos;
            if (!waiting) list.push_back(pos);
        } else {
            // Stops at the first difference, since the two would stay out of step from there on.
            ASSERT_EQ(queue.TakeFirst(), list.front()) << "after " << i << " steps";
            list.pop_front();
        }
        ASSERT_EQ(queue.size(), list.size());
    }
}

}  // namespace
}  // namespace bw
