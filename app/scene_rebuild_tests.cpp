// A scene built again in the same run (the browser does so when the page is resized) over the
// same data folder: the frames the old scene held are handed to the new one, whose autosave has
// already restored the kept work.

#include <gtest/gtest.h>

#include <memory>

#include "app/screen_column.h"
#include "app/test_app.h"
#include "storage/autosave.h"
#include "tools/pixel_tool.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

TEST(SceneRebuild, TheFramesOfTheOldSceneCarryOverWithTheWorkKept) {
    testing::TempServices folder;  // the data folder both scenes use, removed at the end
    const std::string dir = folder.dir();
    std::vector<ImagePtr> frames;
    {
        AppOptions o({1080, 2400}, true);
        o.keepWork = true;
        o.dataDir = dir;
        auto first = std::make_unique<TestApp>(o);
        first->Settle();
        first->Stroke({{2, 2}, {6, 2}});
        auto extra = std::make_shared<StoredImage>();
        extra->InitializeBlank({8, 8});
        first->editor().AddImage(extra);
        first->engine().SetPaused(true);
        frames = first->editor().images();
        AppOptions again({1575, 2400}, true);
        again.keepWork = true;
        again.dataDir = dir;
        first.reset();
        TestApp second(again);
        second.editor().document().SetFrames(frames);
        second.editor().SetImage(1);
        second.Settle();
        second.Stroke({{1, 1}, {3, 1}});
        second.Frames(90);
        ASSERT_NE(second.scene().autosave, nullptr);
        second.scene().autosave->Wait();  // the writer works on its own thread
        EXPECT_TRUE(std::filesystem::exists(dir + "/work.bwk"));
        EXPECT_EQ(second.editor().images().size(), 2u);
        EXPECT_EQ(second.Layer(0).GetPixel(2, 2), kWhite);
        EXPECT_EQ(second.Layer(1).GetPixel(2, 1), kWhite);
    }
}

// The whole work goes on in the scene built again: frames, the current frame, tool and colour,
// the tool settings, and the history, so that undo there takes back what was drawn before.
TEST(SceneRebuild, TheWorkGoesOnWithItsHistory) {
    testing::TempServices folder;
    const std::string dir = folder.dir();
    AppOptions o({1080, 2400}, true);
    o.keepWork = true;
    o.dataDir = dir;
    auto first = std::make_unique<TestApp>(o);
    first->Settle();
    first->Stroke({{2, 2}, {6, 2}});
    first->Tap("swatch.3");
    first->Tap("tool.3");
    first->editor().SetToolValue(3, 0, 4);
    first->Stroke({{9, 9}, {12, 9}});
    first->engine().SetPaused(true);
    std::shared_ptr<Workspace> work = first->editor().workspace();
    const std::vector<uint8_t> drawn = first->Layer(0).bytes();
    first.reset();

    AppOptions again({1575, 2400}, true);
    again.keepWork = true;
    again.dataDir = dir;
    again.workspace = work;
    TestApp second(again);
    EXPECT_EQ(second.Layer(0).bytes(), drawn);
    EXPECT_EQ(second.editor().currentCol(), 3);
    EXPECT_EQ(second.editor().currentToolIndex(), 3);
    EXPECT_EQ(second.editor().tools[3]->currentValues[0], 4) << "the line's size came along";
    EXPECT_EQ(second.editor().controls.toolMarker->anchoredPosition,
              second.editor().controls.toolButtons[3]->anchoredPosition);
    second.Settle();
    second.Tap("undo");
    EXPECT_EQ(second.Layer(0).GetPixel(10, 9), kTransparent) << "the line is taken back";
    EXPECT_EQ(second.Layer(0).GetPixel(4, 2), kWhite) << "and only the line";
    second.Tap("redo");
    EXPECT_EQ(second.Layer(0).bytes(), drawn);
    second.scene().autosave->SaveNow();
    EXPECT_EQ(second.scene().autosave->restored(), Autosave::Restored::kNothing)
        << "nothing read back over the carried work";
}

// Turned on its side, the screen gets its column; the work, the tool and the colour come along,
// and so they do when it is turned back.
TEST(SceneRebuild, ATurnIntoTheColumnAndBackKeepsTheWorkToolAndColour) {
    for (Int2 upright : {Int2{1080, 2400}, Int2{1536, 2048}}) {
        SCOPED_TRACE(::testing::Message() << upright.x << "x" << upright.y);
        testing::TempServices folder;
        const std::string dir = folder.dir();
        AppOptions o(upright, true);
        o.keepWork = true;
        o.dataDir = dir;
        auto app = std::make_unique<TestApp>(o);
        app->Settle();
        app->Stroke({{3, 3}, {7, 3}});
        app->Tap("swatch.5");
        app->Tap("tool.1");
        const std::vector<uint8_t> drawn = app->Layer(0).bytes();
        for (Int2 screen : {ColumnFor({upright.y, upright.x}).layout, upright}) {
            app->engine().SetPaused(true);
            std::shared_ptr<Workspace> work = app->editor().workspace();
            app.reset();
            AppOptions turned(screen, true);
            turned.keepWork = true;
            turned.dataDir = dir;
            turned.workspace = work;
            app = std::make_unique<TestApp>(turned);
            app->Settle();
            EXPECT_EQ(app->Layer(0).bytes(), drawn);
            EXPECT_EQ(app->editor().currentCol(), 5);
            EXPECT_EQ(app->editor().currentToolIndex(), 1);
            EXPECT_EQ(app->editor().controls.toolMarker->anchoredPosition,
                      app->editor().controls.toolButtons[1]->anchoredPosition);
        }
        app->Tap("undo");
        EXPECT_EQ(app->Layer(0).GetPixel(5, 3), kTransparent) << "the history came along";
    }
}

}  // namespace
}  // namespace bw
