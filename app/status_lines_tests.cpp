// Every status line fits its box on the five screens the editor is tried on, with the longest
// things they say: long file names, large counts, failures with their reasons.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "platform/render/ttf_text_measure.h"
#include "platform/text_fit.h"
#include "storage/export_job.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"
#include "storage/save_menu.h"
#include "storage/storage_test_support.h"
#include "ui/color_menu.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

const Int2 kScreens[] = {{1080, 2400}, {720, 1280}, {1600, 2560}, {1536, 2048}, {480, 800}};

// An export whose only use here is the line it ends with.
class DoneLineExport : public ExportJob {
public:
    explicit DoneLineExport(std::string done) : done_(std::move(done)) {}
    // One step that succeeds without writing a file, because the test expects the done line
    // straight after RunExport, with no frame run between.
    size_t StepCount() const override { return 1; }
    Status RunStep(size_t) override { return {}; }
    std::string FileFor(size_t) const override { return "x"; }
    std::string DoneText() const override { return done_; }

private:
    std::string done_;
};

class StatusLines : public ::testing::TestWithParam<Int2> {
protected:
    // The parameter is the screen in pixels, always with touch controls. Settle runs 51 frames,
    // past the start-up delay, before the test body starts.
    StatusLines() : app(testing::AppOptions(GetParam(), true)) { app.Settle(); }

    // Checks the label's line as drawn: one line no wider than the label, and what it says.
    void ExpectFits(const std::string& what, const std::string& starts, const std::string& ends) {
        SCOPED_TRACE(what);
        const Label& l = *label;
        // An empty line would pass the width check. A failed ASSERT leaves only this helper, so
        // the calling test still goes on.
        ASSERT_FALSE(l.text.empty());
        // Size and limit are both in screen pixels, and the weight counts because bold letters are
        // wider.
        float width = measure.LineWidth(l.text, LabelPixelSize(l), l.bold);
        EXPECT_LE(width, LabelPixelWidth(l))
            << '"' << l.text << "\" at " << LabelPixelSize(l) << " px";
        // rfind from position 0 can match only at the very start, so this is a prefix check.
        EXPECT_EQ(l.text.rfind(starts, 0), 0u) << l.text;
        EXPECT_TRUE(l.text.ends_with(ends)) << l.text;
    }

    // The work as `count` frames of 256 × 256 (one frame many times over: only the count shows).
    void UseFrames(size_t count) {
        auto frame = std::make_shared<StoredImage>();
        frame->InitializeBlank({256, 256});
        app.editor().document().SetFrames(std::vector<ImagePtr>(count, frame));
        // The last frame is chosen so that its number is as long as the count: 2000 gives index
        // 1999, shown as "2000 / 2000".
        app.editor().SetImage(static_cast<int>(count) - 1);
    }

    TestApp app;
    TtfTextMeasure measure;
    // Belongs to the scene. A test points it at the line to check before it calls ExpectFits.
    Label* label = nullptr;
};

TEST_P(StatusLines, TheFrameLineFits) {
    // Asks the root directly, since TestApp::Find fails the test when a widget is absent, and here
    // that only means a skip.
    auto* title = static_cast<Label*>(app.engine().root().Find("titlebar.status"));
    if (!title) GTEST_SKIP() << "no title bar on this screen";
    label = title;
    UseFrames(2000);
    // The label is written in its component's Update, so a frame has to run before the line is
    // read.
    app.Frames(1);
    ExpectFits("frame line", "Frame 2000 / 2000", "256 \u00d7 256");
}

TEST_P(StatusLines, TheFileBrowsersLinesFit) {
    FileMenu& menu = *app.scene().fileMenu;
    label = menu.statusText;
    // With the extension this makes 204 bytes, within the 255 that common file systems allow for a
    // name.
    std::string longName = std::string(200, 'W') + ".png";  // the widest letter
    testing::PutPng(app.files().saveDir() + "/" + longName, 4, 4);
    menu.Open();
    app.Frames(5);
    ExpectFits("nothing ticked", "Tick pictures", "frames");
    ASSERT_EQ(menu.rows().size(), 1u);
    menu.rows()[0]->Tap();
    ExpectFits("one ticked", "1 picture ticked", "ticked");
    // Only the count matters here: the one ticked row and 9998 made-up paths give 9999.
    for (int i = 0; i < 9998; ++i)
        menu.AddSelected("/nowhere/" + std::to_string(i) + ".png");
    ExpectFits("many ticked", "9999 pictures ticked", "ticked");
    // Takes the made-up paths off again, so that the import below fails on the long name and not
    // on one of these.
    for (int i = 0; i < 9998; ++i)
        menu.RemoveSelected("/nowhere/" + std::to_string(i) + ".png");
    // The file goes while it is still ticked, so LoadImages cannot read it. The menu has to stay
    // open to show why.
    fs::remove(app.files().saveDir() + "/" + longName);
    menu.LoadImages();
    ASSERT_TRUE(menu.isOpen());
    ExpectFits("import failure", "Could not read W", "W.png");
    EXPECT_NE(label->text.find("\u2026"), std::string::npos) << "the name is shortened";

    // A palette that does not parse: its name, shortened if need be, and the reason whole.
    const std::string palette = std::string(60, 'W') + ".gpl";
    // The first line says only "GIMP", so the header check refuses the file.
    testing::PutBytes(app.files().saveDir() + "/" + palette, {'G', 'I', 'M', 'P', '\n'});
    menu.Close();
    app.Frames(12);
    // Opening again lists the folder anew: the picture is gone and the palette is the single row.
    menu.Open();
    app.Frames(5);
    ASSERT_EQ(menu.rows().size(), 1u);
    menu.rows()[0]->Tap();
    menu.LoadImages();
    ASSERT_TRUE(menu.isOpen());
    ExpectFits("palette refused", "W", ": it has no GIMP Palette header");
}

TEST_P(StatusLines, TheColourMenusPaletteLinesFit) {
    ColorMenu& menu = *app.scene().colorMenu;
    label = menu.paletteStatus;
    menu.Open();
    menu.TogglePalettes();
    // The exported palette takes its file name from the save menu, so the long name is set there.
    app.scene().saveMenu->saveName = std::string(48, 'W');
    menu.ExportPalette();
    ExpectFits("export", "Saved W", "W.hex");
    menu.TakePreset(3);
    ExpectFits("preset", "Endesga 32", "32 colours");
}

TEST_P(StatusLines, TheSaveMenusLinesFit) {
    SaveMenu& menu = *app.scene().saveMenu;
    // 200 frames number the files from _000 to _199, which the preview and progress lines below
    // rely on.
    UseFrames(200);
    menu.Open();
    std::string name(48, 'W');  // as long as the field takes, of the widest letter
    menu.nameInput->SetText(name);
    label = menu.previewText;
    ExpectFits("preview", "Writes W", "W_199.png");
    EXPECT_NE(label->text.find("_000.png \u2026 W"), std::string::npos) << label->text;

    label = menu.statusText;
    menu.SaveImages();
    ASSERT_TRUE(menu.exporting());
    ExpectFits("progress", "Exporting 1 of 200: W", "W_000.png");
    // A FIFO in the second file's place makes that save fail with a reason. It has to be there
    // before the next frame, which gets as far as that file.
    ASSERT_EQ(::mkfifo((app.files().saveDir() + "/" + name + "_001.png").c_str(), 0600), 0);
    app.Frames(1);
    ASSERT_FALSE(menu.exporting());
    ExpectFits("failure", "Could not save W", "W_001.png: it is a FIFO");

    // The FIFO is still in place, but no frame runs between these two calls, so closing stops the
    // export before it can fail there.
    menu.SaveImages();
    menu.Close();
    ExpectFits("stopped", "Export stopped after", "of 200");

    // Made only for its DoneText and never run. The 9999 entries share one image, so no large work
    // is built.
    PngFramesExport many(std::vector<ImagePtr>(9999, app.editor().images()[0]), name);
    menu.Open();
    menu.RunExport(std::make_unique<DoneLineExport>(many.DoneText()));
    ExpectFits("done", "Saved 9999 pictures to", "Brackwen");
}

INSTANTIATE_TEST_SUITE_P(FiveScreens, StatusLines, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Int2>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, hence "1080x2400".
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace bw
