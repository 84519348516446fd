// A culled list draws the very pixels of the same list drawn child by child, and a window that
// redraws only what Changes reports while the list scrolls shows what a whole draw shows.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pixel_texture.h"
#include "platform/render/damage_region.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// An in-memory screen: a software renderer draws into a plain RGBA surface, so a test can compare
// exact bytes with no window open. What one draw leaves in the surface is still there for the
// next, and the partial redraws below build on that.
class Surface {
public:
    Surface(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        scene_ = std::make_unique<SceneRenderer>(renderer_);
    }
    ~Surface() {
        // Taken down in the reverse order of creation: the scene was built on the renderer and the
        // renderer draws into the surface, so neither may outlive what it uses.
        scene_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SceneRenderer& scene() { return *scene_; }
    std::vector<uint8_t> Pixels() {
        // SDL may queue draw commands until a present or a flush, so the present comes before the
        // pixels are read. The copy takes pitch times height bytes, which includes any padding at
        // the row ends.
        SDL_RenderPresent(renderer_);
        const auto* p = static_cast<const uint8_t*>(surface_->pixels);
        return std::vector<uint8_t>(p, p + static_cast<size_t>(surface_->pitch) * surface_->h);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

// A scrolled list of rows on a screen of 1.5 pixels per unit: rounded buttons, thumbnails
// (flipped, stretched), labels and see-through pictures, over a background.
class CulledList : public testing::Test {
protected:
    CulledList() : engine_({{1080, 1600}, 60, false}) {
        auto* back = engine_.root().Add<PictureView>("back");
        back->StretchToParent();
        back->color = {0.1f, 0.12f, 0.15f, 1};
        auto* view = back->Add<ScrollView>("view");
        view->SetAnchor({0, 0}, {0, 0});
        view->anchoredPosition = {40, 200};
        view->sizeDelta = {600, 500};
        view->color = {0.2f, 0.2f, 0.25f, 1};
        content_ = view->Add<Widget>("content");
        content_->anchorMin = {0, 1};
        content_->anchorMax = {1, 1};
        content_->pivot = {0.5f, 1};
        view->content = content_;
        // White with its corners cut on the slant: the distances to the nearest side and the
        // nearest end are added, so (0, 0) gives 0 and is clear, (3, 3) gives 6 and is half clear,
        // and (7, 0) gives 7 and is opaque. The cut stays inside the 8 texels that the rows set as
        // their slice.
        auto rounded = MakeTexture(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                int dx = std::min(x, 23 - x), dy = std::min(y, 23 - y);
                float a = dx + dy < 5 ? 0.0f : (dx + dy < 7 ? 0.5f : 1.0f);
                rounded->SetPixel(x, y, {1, 1, 1, a});
            }
        rounded->Apply();
        auto sprite = MakeSprite(rounded, 100);
        // Rows are 90 units tall and start 100 apart, which leaves gaps of 10, and row 299 ends at
        // 29990. They hang from the top edge of the content, so its own height plays no part in
        // where they land.
        for (int i = 0; i < 300; ++i) {
            auto* row = content_->Add<Button>("row." + std::to_string(i));
            row->anchorMin = {0, 1};
            row->anchorMax = {1, 1};
            row->pivot = {0.5f, 1};
            row->sizeDelta = {0, 90};
            row->anchoredPosition = {0, -100.0f * static_cast<float>(i)};
            row->sprite = sprite;
            row->mode = PictureView::Mode::Sliced;
            row->sliceTexels = 8;
            row->sliceUnits = 10;
            row->color = {0.3f + 0.001f * static_cast<float>(i), 0.3f, 0.4f, 1};
            auto* thumb = row->Add<TextureView>();
            thumb->SetAnchor({0, 0.5f}, {0, 0.5f});
            thumb->anchoredPosition = {10, 0};
            thumb->sizeDelta = {70, 70};
            thumb->texture = MakeTexture(7, 5);
            // Red depends on the row as well as on p, so a thumbnail drawn in a neighbour's place
            // would show. Every third pixel, from p = 0, has alpha 0.4 and lets the row's colour
            // through.
            for (int p = 0; p < 35; ++p)
                thumb->texture->SetPixel(p % 7, p / 7,
                                         {static_cast<float>((p * 37 + i) % 255) / 255.0f, 0.5f,
                                          0.25f, p % 3 ? 1.0f : 0.4f});
            thumb->texture->Apply();
            auto* text = row->Add<Label>();
            text->StretchToParent(100, 0, 20, 0);
            text->text = "picture " + std::to_string(i) + ".png";
            text->fontSize = 26;
            text->align = TextAlign::Left;
        }
    }

    Engine engine_;
    Widget* content_ = nullptr;
};

TEST_F(CulledList, DrawsTheSamePixelsAsTheListDrawnChildByChild) {
    Surface all(1080, 1600), culled(1080, 1600);
    // Both surfaces draw the same tree and only childCulling differs between the two draws. Offset
    // 12345.6 puts the view's top edge 45.6 units into row 123, so a row is cut; 29600 leaves rows
    // 296 to 299 with 110 empty units below them.
    for (float scrolled : {0.0f, 37.5f, 2000.0f, 12345.6f, 29600.0f}) {
        SCOPED_TRACE(scrolled);
        content_->anchoredPosition.y = scrolled;
        content_->childCulling = Widget::ChildCulling::None;
        all.scene().Draw(engine_.root(), 0);
        content_->childCulling = Widget::ChildCulling::Column;
        culled.scene().Draw(engine_.root(), 0);
        ASSERT_EQ(all.Pixels(), culled.Pixels());
    }
}

TEST_F(CulledList, ScrollingRedrawnWhereChangesSaysShowsWhatAWholeDrawShows) {
    content_->childCulling = Widget::ChildCulling::Column;
    // The first surface is patched step by step and the second redrawn in full, so a pixel missed
    // in one step stays stale and fails the comparison.
    Surface window(1080, 1600), whole(1080, 1600);
    DamageRegion damage;
    ASSERT_FALSE(window.scene().Changes(engine_.root(), 0, damage)) << "the first draw is whole";
    window.scene().Draw(engine_.root(), 0);
    // The view is 600 by 500 units, which is 900 by 750 or 675000 pixels. The limit at the end
    // allows 800000 a step on average, against 1728000 for the whole screen, so redrawing
    // everything at each step would fail.
    int64_t drawn = 0;
    // Step 1 drags 27.4 units, step 8 drags 123.3 and step 9 only 13.7; together the forty steps
    // scroll about 2658 units, some 26 rows.
    for (int step = 1; step <= 40; ++step) {
        SCOPED_TRACE(step);
        // Drags of uneven lengths, rows coming into and leaving the view each time.
        content_->anchoredPosition.y += 13.7f * static_cast<float>(step % 9 + 1);
        ASSERT_TRUE(window.scene().Changes(engine_.root(), 0, damage));
        window.scene().Draw(engine_.root(), 0, damage.boxes());
        drawn += damage.area();
        whole.scene().Draw(engine_.root(), 0);
        ASSERT_EQ(window.Pixels(), whole.Pixels());
    }
    // Only the list moved: the redrawn part stays near the list's own area.
    EXPECT_LT(drawn, int64_t{40} * 1000 * 800);
}

// Cards spread over the screen: each a small panel whose pictures, label and inner clipped
// panel lie outside its own rectangle, so that what a card reaches is only in its children.
TEST(DrawListPanels, ARedrawOfChangesPassingCardsByShowsWhatAWholeDrawShows) {
    Engine engine({{720, 1280}, 60, false});
    auto* back = engine.root().Add<PictureView>("back");
    back->StretchToParent();
    back->color = {0.1f, 0.12f, 0.15f, 1};
    std::vector<PictureView*> tiles;
    std::vector<Label*> labels;
    std::vector<Widget*> cards;
    for (int i = 0; i < 6; ++i) {
        auto* card = back->Add<Widget>("card." + std::to_string(i));
        card->SetAnchor({0, 0}, {0, 0});
        card->anchoredPosition = {60.0f + 300.0f * static_cast<float>(i % 2),
                                  100.0f + 380.0f * static_cast<float>(i / 2)};
        card->sizeDelta = {4, 4};
        cards.push_back(card);
        auto* tile = card->Add<PictureView>();
        tile->SetAnchor({0, 0}, {0, 0});
        tile->anchoredPosition = {20, 30};
        tile->sizeDelta = {200, 120};
        // At alpha 0.8 a tile blends with what lies under it, so painting it again without first
        // restoring the background would change its colour and fail the comparison.
        tile->color = {0.2f + 0.1f * static_cast<float>(i), 0.4f, 0.3f, 0.8f};
        tiles.push_back(tile);
        auto* label = card->Add<Label>();
        label->SetAnchor({0, 0}, {0, 0});
        label->anchoredPosition = {120, 200};
        label->sizeDelta = {220, 40};
        label->text = "card " + std::to_string(i);
        labels.push_back(label);
        auto* inner = card->Add<Widget>();
        inner->SetAnchor({0, 0}, {0, 0});
        inner->anchoredPosition = {150, 260};
        inner->sizeDelta = {90, 60};
        // The thumbnail is larger than this panel, so what the card reaches here is set by the
        // clip and not by the picture's own rectangle.
        inner->clipChildren = true;
        auto* thumb = inner->Add<TextureView>();
        thumb->SetAnchor({0, 0}, {0, 0});
        thumb->anchoredPosition = {-20, -10};
        thumb->sizeDelta = {120, 90};
        thumb->texture = MakeTexture(3, 2);
        for (int p = 0; p < 6; ++p)
            thumb->texture->SetPixel(
                p % 3, p / 3, {static_cast<float>(p) / 6.0f, 0.5f, 0.9f, p % 2 ? 1.0f : 0.5f});
        thumb->texture->Apply();
    }
    Surface window(720, 1280), whole(720, 1280);
    DamageRegion damage;
    ASSERT_FALSE(window.scene().Changes(engine.root(), 0, damage)) << "the first draw is whole";
    // Changes has just returned false, so there is no region to pass yet: null stands for a whole
    // draw, unlike the empty region a later step may pass.
    window.scene().DrawChanges(engine.root(), 0, nullptr);
    int damaged = 0;
    for (int step = 0; step < 24; ++step) {
        SCOPED_TRACE(step);
        // Cards come in the order 0, 5, 4, 3, 2, 1 and the kind of change in a cycle of four, so
        // recolouring and moving fall on even cards, new text and hiding on odd ones.
        const size_t card = static_cast<size_t>(step * 5 % 6);
        switch (step % 4) {
            case 0:
                tiles[card]->color.g = 0.05f * static_cast<float>(step % 7);
                break;
            case 1:
                labels[card]->text = "step " + std::to_string(step);
                break;
            case 2:
                cards[card]->anchoredPosition.x += 7.5f;
                break;
            case 3:
                cards[card]->SetActive(!cards[card]->active());
                break;
        }
        ASSERT_TRUE(window.scene().Changes(engine.root(), 0, damage));
        // Cards 3, 5 and 1 are hidden at steps 3, 7 and 11 and come back at 15, 19 and 23. The new
        // texts of steps 9, 13 and 17 fall on hidden cards, which leaves 21 of the 24 steps with
        // damage.
        damaged += !damage.empty();
        window.scene().DrawChanges(engine.root(), 0, &damage);
        whole.scene().Draw(engine.root(), 0);
        ASSERT_EQ(window.Pixels(), whole.Pixels());
    }
    // Changes to a hidden card show nothing; the rest redraw a part of the screen.
    EXPECT_GE(damaged, 18);
}

// The panel's hash does change, since its rectangle is part of it, but its box is empty and so
// nothing is reported. The result is an optional holding an empty box; no value at all would mean
// that the screen sizes differ.
TEST(DrawListPanels, APanelThatMovesDamagesNothingOfItsOwn) {
    Engine engine({{720, 1280}, 60, false});
    auto* panel = engine.root().Add<Widget>("panel");
    panel->SetAnchor({0, 0}, {0, 0});
    panel->sizeDelta = {300, 300};
    // The list stores hashes and boxes as they are now, so the panel can be changed afterwards and
    // still be compared with its earlier state.
    DrawList before = DrawList::Collect(engine.root(), 0);
    panel->sizeDelta = {300, 900};  // a list's content growing as rows are added
    panel->anchoredPosition = {10, 0};
    std::optional<PixelBox> damage = DrawList::Damage(before, DrawList::Collect(engine.root(), 0));
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->empty());
}

}  // namespace
}  // namespace bw
