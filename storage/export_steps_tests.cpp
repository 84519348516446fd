/*
 * Checks the planner in two ways, by exact plans for small cases and by walking large plans row by
 * row against its rules, and checks ScaleRow and ScaledSize on values small enough to read.
 */
#include "storage/export_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// A plan as text: steps split by '|', pieces "picture:first-end".
std::string Text(const std::vector<ExportStep>& steps) {
    std::string out;
    for (const ExportStep& step : steps) {
        if (!out.empty()) out += " | ";
        for (size_t i = 0; i < step.size(); ++i) {
            if (i) out += ' ';
            out += std::to_string(step[i].picture) + ":" + std::to_string(step[i].firstRow) + "-" +
                   std::to_string(step[i].endRow);
        }
    }
    return out;
}

TEST(PlanExportSteps, CutsRowsToTheBudgetAndGroupsSmallPictures) {
    struct Case {
        std::vector<Int2> sizes;
        uint64_t budget;
        bool onePicturePerStep;
        const char* plan;
    };
    // In the 10 × 5 case two rows fill the budget of 20, so the fifth row starts a step with 10
    // pixels to spare, and the 2 × 3 picture's 6 pixels fit behind it unless each picture needs
    // its own step.
    const Case cases[] = {
        // Small pictures share a step until the budget is reached.
        {{{4, 2}, {4, 2}, {4, 2}}, 16, false, "0:0-2 1:0-2 | 2:0-2"},
        {{{4, 2}, {4, 2}, {4, 2}}, 16, true, "0:0-2 | 1:0-2 | 2:0-2"},
        // A large picture is cut into bands; the last band leaves room for the next picture.
        {{{10, 5}, {2, 3}}, 20, false, "0:0-2 | 0:2-4 | 0:4-5 1:0-3"},
        {{{10, 5}, {2, 3}}, 20, true, "0:0-2 | 0:2-4 | 0:4-5 | 1:0-3"},
        // A row wider than the budget is a step of its own, never cut.
        {{{30, 2}}, 20, false, "0:0-1 | 0:1-2"},
        // A picture without pixels keeps its place, so its step can say what is wrong.
        {{{3, 3}, {0, 0}, {3, 3}}, 100, true, "0:0-3 | 1:0-0 | 2:0-3"},
        {{}, 100, false, ""},
    };
    for (const Case& c : cases) {
        // The expected plan names the case when a check fails.
        SCOPED_TRACE(c.plan);
        EXPECT_EQ(Text(PlanExportSteps(c.sizes, c.budget, c.onePicturePerStep)), c.plan);
    }
}

TEST(PlanExportSteps, EveryRowOnceInOrderAndNoStepOverTheBudget) {
    // The budgets run from 1, where each row is a step alone, to 2^30, which is more than the
    // pixels of all five pictures together, so that the whole plan is one step.
    const std::vector<Int2> sizes = {{256, 256}, {17, 3}, {4096, 4096}, {1, 1}, {300, 7}};
    for (uint64_t budget : {uint64_t{1}, uint64_t{1000}, uint64_t{1} << 18, uint64_t{1} << 30}) {
        SCOPED_TRACE(budget);
        std::vector<ExportStep> steps = PlanExportSteps(sizes, budget, false);
        size_t picture = 0;
        int32_t row = 0;
        for (const ExportStep& step : steps) {
            ASSERT_FALSE(step.empty());
            uint64_t pixels = 0;
            for (const RowPiece& piece : step) {
                // The walk moves to the next picture only when the current one's last row has been
                // seen, so a gap, a repeat or a picture out of order fails the asserts below.
                if (row == sizes[picture].y) {
                    ++picture;
                    row = 0;
                }
                ASSERT_EQ(piece.picture, picture);
                ASSERT_EQ(piece.firstRow, row);
                ASSERT_GT(piece.endRow, piece.firstRow);
                row = piece.endRow;
                pixels += static_cast<uint64_t>(piece.endRow - piece.firstRow) *
                          static_cast<uint64_t>(sizes[picture].x);
            }
            // The one excuse for going over the budget is a step of a single row, such as a row of
            // 4096 pixels with a budget of 1000.
            bool oneRow = step.size() == 1 && step[0].endRow - step[0].firstRow == 1;
            EXPECT_TRUE(pixels <= budget || oneRow) << pixels;
        }
        // The asserts in the loop see only pieces that exist; these two catch a plan that stops
        // early.
        EXPECT_EQ(picture, sizes.size() - 1);
        EXPECT_EQ(row, sizes.back().y);
    }
}

TEST(ScaleRow, RepeatsEachPixelScaleTimes) {
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two pixels, three times each, of four bytes.
    std::vector<uint8_t> out(2 * 3 * 4);
    ScaleRow(rgba, 2, 4, 3, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4,
                                         5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8}));
    const uint8_t indices[] = {9, 0, 4};
    std::vector<uint8_t> wide(3 * 2);
    ScaleRow(indices, 3, 1, 2, wide.data());
    EXPECT_EQ(wide, (std::vector<uint8_t>{9, 9, 0, 0, 4, 4}));
    std::vector<uint8_t> same(3);
    // Scale 1 takes the path that copies the row in one go.
    ScaleRow(indices, 3, 1, 1, same.data());
    EXPECT_EQ(same, (std::vector<uint8_t>{9, 0, 4}));
    EXPECT_EQ(ScaledSize({16, 9}, 4), Int2(64, 36));
}

}  // namespace
}  // namespace bw
