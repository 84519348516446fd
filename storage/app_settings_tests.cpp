#include "storage/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using testing::AppOptions;
using testing::TestApp;

TEST(AppSettingsTest, WhatIsWrittenIsReadBack) {
    AppSettings s;
    s.onion = {false, true, 3, 85, true, true};
    s.precisionOffsetDp = {40, 40};
    std::optional<AppSettings> back = AppSettings::Read(s.Write());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    EXPECT_EQ(AppSettings::Read(AppSettings{}.Write()), AppSettings{});
}

// A damaged file gives what it can: each good line, the defaults for the rest; a file of
// something else gives nothing.
TEST(AppSettingsTest, ADamagedFileKeepsTheDefaultsForWhatIsWrong) {
    const std::string header = "brackwen-settings 1\n";
    EXPECT_FALSE(AppSettings::Read(""));
    EXPECT_FALSE(AppSettings::Read("brackwen-settings 2\nonion.frames 2\n"));
    EXPECT_FALSE(AppSettings::Read("\x89PNG\r\n"));
    struct Case {
        std::string lines;
        AppSettings want;
    };
    AppSettings twoFrames;
    twoFrames.onion.frames = 2;
    AppSettings right;
    right.precisionOffsetDp = {30, 30};
    for (const Case& c :
         {Case{"onion.frames 2\n", twoFrames}, Case{"onion.frames 4\nonion.frames 2\n", twoFrames},
          Case{"onion.opacity 95\nonion.opacity 9\nonion.opacity 5x\n", {}},
          Case{"onion.loop 2\nonion.tinted yes\nonion.next -1\n", {}},
          Case{"onion.frames\nnonsense\n\nonion.frames 2 \n", {}},
          Case{"precision.offset.x 30\nprecision.offset.y 30\n", right},
          Case{"precision.offset.x 121\nprecision.offset.y -300\n", {}},
          Case{"colour.depth 99\nonion.frames 2\n", twoFrames}}) {
        SCOPED_TRACE(c.lines);
        std::optional<AppSettings> got = AppSettings::Read(header + c.lines);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.want);
    }
}

// The settings outlive the run: changed in one, they are there at the start of the next, in the
// file beside the work; the precision cursor itself starts off.
TEST(AppSettingsTest, TheyAreKeptBetweenRuns) {
    testing::TempServices folder;
    AppOptions o({1080, 2400}, true);
    o.keepWork = true;
    o.dataDir = folder.dir();
    {
        TestApp run(o);
        run.Settle();
        PixelEditor& e = run.editor();
        Session::OnionOptions onion = e.session().onionOptions();
        onion.next = true;
        onion.opacity = 70;
        e.SetOnionOptions(onion);
        e.TogglePrecision();
        Session::Precision p = e.session().precision();
        p.offsetDp = {50, 50};
        e.session().SetPrecision(p);
        run.Frames(2);
        run.engine().Quit();
    }
    ASSERT_TRUE(fs::exists(folder.dir() + "/" + AppSettingsKeeper::kFileName));
    TestApp again(o);
    again.Settle();
    const Session& s = again.editor().session();
    EXPECT_TRUE(s.onionOptions().next && s.onionOptions().previous);
    EXPECT_EQ(s.onionOptions().opacity, 70);
    EXPECT_EQ(s.precision().offsetDp, Float2(50, 50));
    EXPECT_FALSE(s.precision().on);
}

// A file that cannot be read leaves the defaults and the app runs; the next change writes a
// good one over it.
TEST(AppSettingsTest, AnUnreadableFileIsWrittenOverByTheNextChange) {
    testing::TempServices folder;
    const std::string path = folder.dir() + "/" + AppSettingsKeeper::kFileName;
    std::ofstream(path) << std::string(AppSettingsKeeper::kMostBytes + 1, 'x');
    AppOptions o({1080, 2400}, true);
    o.keepWork = true;
    o.dataDir = folder.dir();
    TestApp run(o);
    run.Settle();
    PixelEditor& e = run.editor();
    EXPECT_EQ(e.session().onionOptions(), Session::OnionOptions{});
    Session::OnionOptions onion;
    onion.frames = 3;
    e.SetOnionOptions(onion);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<AppSettings> read = AppSettings::Read(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->onion.frames, 3);
}

}  // namespace
}  // namespace bw
