// The selection as a value: what a mask selects, floating pixels clipped at the frame, how they
// show over their layer, and its changes as steps of the history.

#include "model/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "model/document.h"
#include "model/history.h"
#include "model/selection_commands.h"
#include "model/session.h"

namespace bw {
namespace {

// Sets one byte for each listed pixel; the points must lie within the size, as nothing here checks
// them.
PixelBlock Mask(Int2 size, std::initializer_list<Int2> in) {
    PixelBlock m(size, PixelBlock::kMask);
    for (Int2 p : in)
        m.bytes[m.Offset(p)] = 1;
    return m;
}

std::vector<uint8_t> Pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}

// The row is widened to size_t before the multiplication, and the factor 4 turns a pixel index
// into a byte offset.
void Put(std::vector<uint8_t>& bytes, Int2 size, Int2 p, std::vector<uint8_t> v) {
    std::memcpy(bytes.data() + (static_cast<size_t>(p.y) * size.x + p.x) * 4, v.data(), 4);
}

std::vector<uint8_t> Get(const std::vector<uint8_t>& bytes, Int2 size, Int2 p) {
    const size_t o = (static_cast<size_t>(p.y) * size.x + p.x) * 4;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(o),
            bytes.begin() + static_cast<std::ptrdiff_t>(o + 4)};
}

// InitializeBlank has to run before layers[0] is read, since a new frame has no layer in any slot.
// Passing {} as the hole stands for pixels that were pasted, not lifted.
std::shared_ptr<FloatingPixels> Floating(Int2 frameSize, PixelBlock pixels, PixelBlock mask,
                                         PixelBlock hole) {
    auto frame = std::make_shared<StoredImage>();
    frame->InitializeBlank(frameSize);
    auto f = std::make_shared<FloatingPixels>();
    f->pixels = std::move(pixels);
    f->mask = std::move(mask);
    f->frame = frame;
    f->layer = frame->layers[0];
    f->hole = std::move(hole);
    return f;
}

TEST(SelectionTest, AMaskSelectsItsPixelsAndNothingIsNothing) {
    const Selection none = Selection::Of(PixelBlock({4, 4}, PixelBlock::kMask));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.AppliesTo({4, 4}));
    const Selection s = Selection::Of(Mask({4, 4}, {{1, 2}, {3, 0}}));
    EXPECT_FALSE(s.empty());
    EXPECT_FALSE(s.floating());
    EXPECT_TRUE(s.AppliesTo({4, 4}));
    EXPECT_FALSE(s.AppliesTo({4, 5})) << "a frame of another size";
    EXPECT_TRUE(s.Has({1, 2}));
    EXPECT_FALSE(s.Has({2, 2}));
    // The upper sides are exclusive: pixels (1, 2) and (3, 0) span x from 1 to 3 and y from 0 to
    // 2, which gives {1, 0, 4, 3}.
    EXPECT_EQ(s.bounds(), (PixelRect{1, 0, 4, 3}));
    EXPECT_EQ(s.place(), Int2(1, 0));
    EXPECT_EQ(Selection::Nothing({2, 3}).place(), Int2(2, 3));
    EXPECT_TRUE(Selection::Nothing({2, 3}).empty());
}

TEST(SelectionTest, FloatingPixelsSelectWhereTheyLieClippedAtTheFrame) {
    // An L of three pixels in a 2 × 2 box.
    auto f = Floating({5, 4}, PixelBlock({2, 2}, PixelBlock::kPicture),
                      Mask({2, 2}, {{0, 0}, {1, 0}, {0, 1}}), {});
    // The L lands on (4, 3), (5, 3) and (4, 4); only the first of them lies on the 5 by 4 frame.
    const Selection s = Selection::Floating(f, {4, 3});
    ASSERT_TRUE(s.floating());
    EXPECT_EQ(s.frameSize(), Int2(5, 4));
    EXPECT_TRUE(s.Has({4, 3}));
    EXPECT_FALSE(s.Has({5, 3})) << "past the frame";
    EXPECT_EQ(s.bounds(), (PixelRect{4, 3, 6, 5})) << "the whole box, unclipped";
    const Selection moved = s.MovedTo({0, 0});
    EXPECT_EQ(moved.sharedFloating(), s.sharedFloating()) << "a move shares the pixels";
    EXPECT_TRUE(moved.Has({0, 1}));
    // The corner the L does not cover stays unselected after the move as well.
    EXPECT_FALSE(moved.Has({1, 1}));
    EXPECT_FALSE(moved == s);
    // Equality compares the mask by pointer, so this holds because a move to the same offset
    // returns a copy that shares the mask instead of placing a new one.
    EXPECT_TRUE(s.MovedTo({4, 3}) == s);
}

TEST(SelectionTest, FloatingPixelsShowOverTheHoleTheyLeftAndTransparentOnesLeaveTheLayer) {
    const Int2 size{4, 1};
    std::vector<uint8_t> layer(16, 0);
    for (int x = 0; x < 4; ++x)
        Put(layer, size, {x, 0}, Pixel(10, 20, 30, 255));
    // Lifted from (0, 0) and (1, 0): one opaque pixel, one of zero alpha with colour.
    PixelBlock pixels({2, 1}, PixelBlock::kPicture);
    std::memcpy(pixels.bytes.data(), Pixel(200, 0, 0, 255).data(), 4);
    std::memcpy(pixels.bytes.data() + 4, Pixel(0, 0, 0, 0).data(), 4);
    auto f = Floating(size, pixels, Mask({2, 1}, {{0, 0}, {1, 0}}), Mask(size, {{0, 0}, {1, 0}}));
    // ComposeFloating writes in place, so each case starts from a fresh copy of the layer.
    std::vector<uint8_t> shown = layer;
    ComposeFloating(Selection::Floating(f, {2, 0}), shown);
    EXPECT_EQ(Get(shown, size, {0, 0}), Pixel(0, 0, 0, 0)) << "the hole";
    EXPECT_EQ(Get(shown, size, {1, 0}), Pixel(0, 0, 0, 0)) << "the hole";
    EXPECT_EQ(Get(shown, size, {2, 0}), Pixel(200, 0, 0, 255)) << "put over";
    EXPECT_EQ(Get(shown, size, {3, 0}), Pixel(10, 20, 30, 255)) << "(0, 0, 0, 0) leaves it";

    // A pixel with colour and no alpha is put down, as the paste tool puts it.
    std::memcpy(pixels.bytes.data() + 4, Pixel(255, 255, 255, 0).data(), 4);
    // The helper took its pixels by value, so changing the local block above left the first
    // floating part alone. With no hole given, the layer's pixels at x = 0 and 1 must survive.
    auto g = Floating(size, pixels, Mask({2, 1}, {{0, 0}, {1, 0}}), {});
    shown = layer;
    ComposeFloating(Selection::Floating(g, {2, 0}), shown);
    EXPECT_EQ(Get(shown, size, {0, 0}), Pixel(10, 20, 30, 255)) << "pasted: no hole";
    EXPECT_EQ(Get(shown, size, {3, 0}), Pixel(255, 255, 255, 0));
    // Off the frame's edge nothing is written.
    shown = layer;
    // At x = 3 only the block's first column is on the frame; the second would fall on x = 4 and
    // is cut off.
    ComposeFloating(Selection::Floating(g, {3, 0}), shown);
    EXPECT_EQ(Get(shown, size, {3, 0}), Pixel(200, 0, 0, 255));
}

TEST(SelectionTest, SelectedPixelsCopyOnlyTheMaskWithinItsBounds) {
    const Int2 size{3, 3};
    // 3 by 3 pixels of 4 bytes, numbered 1 to 36, so that a pixel copied from the wrong place
    // shows up in the comparison.
    std::vector<uint8_t> layer(36);
    for (size_t i = 0; i < layer.size(); ++i)
        layer[i] = static_cast<uint8_t>(i + 1);
    const PixelBlock mask = Mask(size, {{1, 1}, {2, 2}});
    // The bounds are {1, 1, 3, 3}, so layer pixel (2, 2) becomes (1, 1) of the result and starts
    // at byte 12.
    const PixelBlock got = SelectedPixels(mask, layer, MaskBounds(mask));
    ASSERT_EQ(got.size, Int2(2, 2));
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin(), got.bytes.begin() + 4),
              Get(layer, size, {1, 1}));
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin() + 12, got.bytes.end()),
              Get(layer, size, {2, 2}));
    // Bytes 4 to 7 are layer pixel (2, 1), which is inside the bounds but not in the mask.
    EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin() + 4, got.bytes.begin() + 8), Pixel(0, 0, 0, 0))
        << "not selected";
}

TEST(SelectionTest, ChangesAreStepsOfTheHistoryAndAMoveCountsNoPixelsAgain) {
    Document document;
    // Declared before the history so that it is destroyed after it: the steps hold a reference to
    // this session.
    Session session;
    History history(document);
    int told = 0;
    auto sub = session.notices().Subscribe([&](const Change& c) {
        if (c.what == Change::What::Selection) ++told;
    });
    const uint64_t revision = session.revision();
    const Selection a = Selection::Of(Mask({8, 8}, {{1, 1}}));
    // The state before is read from the session here, while it is still empty; the last undo below
    // returns to it.
    history.Perform(std::make_unique<SelectionCommand>(session, session.selection(), a));
    EXPECT_TRUE(session.selection() == a);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(session.revision(), revision) << "what is selected is not kept with the work";

    // The picture takes 64 * 64 * 4 = 16384 bytes, and a mask of the same size takes 4096.
    PixelBlock big({64, 64}, PixelBlock::kPicture);
    PixelBlock all({64, 64}, PixelBlock::kMask);
    std::fill(all.bytes.begin(), all.bytes.end(), 1);
    auto f = Floating({64, 64}, big, all, all);
    const Selection lifted = Selection::Floating(f, {0, 0});
    auto lift = std::make_unique<SelectionCommand>(session, a, lifted);
    auto move = std::make_unique<SelectionCommand>(session, lifted, lifted.MovedTo({1, 0}));
    // Both sizes are read before Perform, which takes the commands over and leaves these pointers
    // null.
    EXPECT_GT(lift->memoryBytes(), big.bytes.size());
    // The move still counts two frame masks, 2 * 4096 = 8192 bytes plus the objects themselves,
    // because each position has a mask of its own.
    EXPECT_LT(move->memoryBytes(), big.bytes.size()) << "the shared pixels count once, at the lift";
    history.Perform(std::move(lift));
    history.Perform(std::move(move));
    EXPECT_EQ(session.selection().offset(), Int2(1, 0));
    ASSERT_TRUE(history.Undo(nullptr).done);
    // The command kept a copy sharing the same mask and pixels, so the pointer comparison finds
    // the restored state equal.
    EXPECT_TRUE(session.selection() == lifted);
    ASSERT_TRUE(history.Undo(nullptr).done);
    // The undo before this one went back from the lift to a; this one takes a away too.
    ASSERT_TRUE(history.Undo(nullptr).done);
    EXPECT_TRUE(session.selection().empty());
    ASSERT_TRUE(history.Redo(nullptr).done);
    EXPECT_TRUE(session.selection() == a);
}

}  // namespace
}  // namespace bw
