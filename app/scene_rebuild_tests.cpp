// A scene built again in the same run (the browser does so when the page is resized) over the
// same data folder: the frames the old scene held are handed to the new one, whose autosave has
// already restored the kept work.

#include <gtest/gtest.h>

#include <memory>

#include "app/test_app.h"
#include "storage/autosave.h"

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

}  // namespace
}  // namespace bw
