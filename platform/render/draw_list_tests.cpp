/*
 * Checks DrawList by collecting the list of one small screen before and after a change and
 * comparing the two. The fixture sets up a label, a texture view drawn directly and another under
 * a widget that composes its children. The tests then change a text, a texture or just the time,
 * and look at whether the lists are equal, at the damaged box or at when the caret next changes.
 */
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// A screen of 720 x 1280 pixels: one pixel per layout unit.
class DrawListTest : public testing::Test {
protected:
    DrawListTest() : engine_({{720, 1280}, 60, false}) {
        label_ = engine_.root().Add<Label>("label");
        label_->SetAnchor({0, 0}, {0, 0});
        label_->anchoredPosition = {20, 1000};
        label_->sizeDelta = {200, 40};
        label_->text = "Frame 1 / 1";

        loose_ = engine_.root().Add<TextureView>("loose");
        loose_->SetAnchor({0, 0}, {0, 0});
        // Positions give the lower left corner with y counted upward, so this view spans 600 to
        // 700 from the bottom and overlaps neither of the others.
        loose_->anchoredPosition = {400, 600};
        loose_->sizeDelta = {100, 100};
        loose_->texture = MakeTexture(4, 4);

        auto* area = engine_.root().Add<Widget>("area");
        area->SetAnchor({0, 0}, {0, 0});
        area->anchoredPosition = {0, 100};
        area->sizeDelta = {300, 300};
        area->clipChildren = true;
        area->composeChildren = true;
        composed_ = area->Add<TextureView>("composed");
        composed_->sizeDelta = {300, 300};
        composed_->texture = MakeTexture(4, 4);
    }

    DrawList Now(double t = 0) { return DrawList::Collect(engine_.root(), t); }

    Engine engine_;
    Label* label_ = nullptr;
    TextureView* loose_ = nullptr;
    TextureView* composed_ = nullptr;
};

TEST_F(DrawListTest, NothingChangedDrawsNothing) {
    DrawList a = Now(), b = Now(0.5);
    EXPECT_TRUE(a == b);
    auto damage = DrawList::Damage(a, b);
    // A value holding an empty box means there is nothing to draw; no value would mean drawing the
    // whole screen.
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->empty());
    EXPECT_TRUE(std::isinf(b.nextTimedChange())) << "no caret, nothing blinks";
}

TEST_F(DrawListTest, DamageCoversWhatChangedAndNoMore) {
    DrawList before = Now();
    loose_->texture->SetPixel(1, 1, kWhite);
    loose_->texture->Apply();
    DrawList after = Now();
    EXPECT_FALSE(before == after);
    auto damage = DrawList::Damage(before, after);
    ASSERT_TRUE(damage);
    // The view's rectangle, from the top: 1280 - 700 = 580 down to 680, grown by a pixel.
    EXPECT_EQ(*damage, (PixelBox{399, 579, 501, 681}));

    // Starting again from the latest list keeps the view's change out of the label's damage.
    before = after;
    label_->text = "Frame 1 / 2";
    damage = DrawList::Damage(before, Now());
    ASSERT_TRUE(damage);
    EXPECT_LE(damage->y0, 1280 - 1040);
    EXPECT_GE(damage->y1, 1280 - 1000);
    EXPECT_LT(damage->y1 - damage->y0, 200) << "the label's line, not the screen";
}

TEST_F(DrawListTest, ComposedTexturesAreLeftToTheRenderer) {
    DrawList before = Now();
    composed_->texture->SetPixel(0, 0, kWhite);
    composed_->texture->Apply();
    EXPECT_TRUE(before == Now()) << "the renderer's Prepare reports these";
    // The new texture has the same size, so the list notices which texture is set, not just its
    // dimensions.
    composed_->texture = MakeTexture(4, 4);
    EXPECT_FALSE(before == Now()) << "another texture is another picture";
}

TEST_F(DrawListTest, AFocusedFieldWakesTheScreenWhenItsCaretBlinks) {
    auto* field = engine_.root().Add<TextField>("field");
    field->SetAnchor({0, 0}, {0, 0});
    field->anchoredPosition = {20, 300};
    field->sizeDelta = {300, 60};
    field->Focus();
    // The caret is on at 2.25 and stays on until 2.6, then is off until 3.0, so the two expected
    // times are the ends of those stretches.
    DrawList shown = Now(2.25);
    EXPECT_DOUBLE_EQ(shown.nextTimedChange(), 2.6);
    EXPECT_TRUE(shown == Now(2.5)) << "the caret is still on";
    EXPECT_FALSE(shown == Now(2.6)) << "and off from its change on";
    EXPECT_DOUBLE_EQ(Now(2.7).nextTimedChange(), 3.0);
}

}  // namespace
}  // namespace bw
