#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "ui/options_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// A work of five frames with the onion skin on, the third frame shown.
struct FiveFrames {
    FiveFrames() : app(AppOptions({1080, 2400}, true)) {
        app.Settle();
        PixelEditor& e = app.editor();
        for (int i = 1; i < 5; ++i) {
            auto frame = std::make_shared<StoredImage>();
            frame->InitializeBlank({16, 16});
            e.AddImage(frame);
        }
        e.OnionButton();
        e.SetImage(2);
    }
    // What the onion views show, nearest first: each texture's frame and the view's colour.
    struct Shown {
        int frame;
        Rgba color;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::vector<Shown> Views() {
        PixelEditor& e = app.editor();
        std::vector<TextureView*> views{e.onionLayer};
        views.insert(views.end(), e.moreOnionLayers.begin(), e.moreOnionLayers.end());
        std::vector<Shown> out;
        for (TextureView* v : views) {
            if (!v->activeInHierarchy()) continue;
            int frame = -1;
            for (size_t i = 0; i < e.images().size(); ++i)
                if (e.images()[i]->layers[0]->tex == v->texture) frame = static_cast<int>(i);
            out.push_back({frame, v->color});
        }
        return out;
    }
    TestApp app;
};

// Without any option set the onion skin is as it always was: the frame before, plain, at 35 %.
TEST(OnionSkinTest, TheDefaultsShowTheFrameBeforeAsAlways) {
    FiveFrames f;
    EXPECT_EQ(f.Views(), (std::vector<FiveFrames::Shown>{{1, {1, 1, 1, 0.35f}}}));
    EXPECT_EQ(f.app.editor().onionLayer->color, (Rgba{1, 1, 1, 0.35f}));
}

// Each option in turn: which frames, how many, how opaque, tinted or plain, and the loop.
TEST(OnionSkinTest, TheOptionsChooseTheFramesAndTheirLook) {
    using Shown = FiveFrames::Shown;
    struct Case {
        std::string name;
        Session::OnionOptions options;
        int current;
        std::vector<Shown> shown;
    };
    const Rgba plain60{1, 1, 1, 0.6f}, red{1, 0.3f, 0.3f, 0.5f}, blue{0.35f, 0.55f, 1, 0.5f};
    const std::vector<Case> cases = {
        {"after", {false, true, 1, 35, false, false}, 2, {{3, {1, 1, 1, 0.35f}}}},
        {"both at 60 %", {true, true, 1, 60, false, false}, 2, {{1, plain60}, {3, plain60}}},
        {"two each way, farther fainter",
         {true, true, 2, 60, false, false},
         2,
         {{1, plain60}, {3, plain60}, {0, {1, 1, 1, 0.3f}}, {4, {1, 1, 1, 0.3f}}}},
        {"tinted", {true, true, 1, 50, true, false}, 2, {{1, red}, {3, blue}}},
        {"three before, from the second frame",
         {true, false, 3, 35, false, false},
         1,
         {{0, {1, 1, 1, 0.35f}}}},
        {"the loop shows the last before the first",
         {true, true, 1, 50, false, true},
         0,
         {{4, {1, 1, 1, 0.5f}}, {1, {1, 1, 1, 0.5f}}}},
        {"no loop, nothing before the first", {true, false, 1, 50, false, false}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiveFrames f;
        PixelEditor& e = f.app.editor();
        e.SetOnionOptions(c.options);
        e.SetImage(c.current);
        std::vector<Shown> views = f.Views();
        ASSERT_EQ(views.size(), c.shown.size());
        for (size_t i = 0; i < views.size(); ++i) {
            EXPECT_EQ(views[i].frame, c.shown[i].frame) << i;
            EXPECT_NEAR(views[i].color.a, c.shown[i].color.a, 1e-6f) << i;
            EXPECT_EQ(views[i].color.r, c.shown[i].color.r) << i;
            EXPECT_EQ(views[i].color.b, c.shown[i].color.b) << i;
        }
    }
}

// Holding the onion's switch opens its options and leaves the onion skin as it was; the
// options' buttons change what shows at once, and a tap of the switch turns it off.
TEST(OnionSkinTest, ALongPressOpensTheOptions) {
    FiveFrames f;
    PixelEditor& e = f.app.editor();
    f.app.Hold("onion", 30);
    ASSERT_TRUE(f.app.scene().onionMenu->isOpen());
    EXPECT_TRUE(e.onionSkin()) << "the hold is no tap";
    f.app.Tap("onion.show.both");
    f.app.Tap("onion.frames.more");
    f.app.Tap("onion.opacity.more");
    f.app.Tap("onion.tint.tinted");
    const Session::OnionOptions o = e.session().onionOptions();
    EXPECT_TRUE(o.previous && o.next);
    EXPECT_EQ(o.frames, 2);
    EXPECT_EQ(o.opacity, 40);
    EXPECT_TRUE(o.tinted);
    EXPECT_EQ(f.Views().size(), 4u);
    for (int i = 0; i < 3; ++i)
        f.app.Tap("onion.frames.more");
    EXPECT_EQ(e.session().onionOptions().frames, 3) << "three at most";
    f.app.Tap("onion.close");
    f.app.Frames(20);
    f.app.Tap("onion");
    EXPECT_FALSE(e.onionSkin());
    EXPECT_TRUE(f.Views().empty());
}

}  // namespace
}  // namespace bw
