/*
 * Drives the save menu inside a running test app, partly by calling its methods and partly by taps
 * and typed keys, and checks the files, the status line and the log. Text put into the name field
 * reaches SaveMenu::OnChange, which derives saveName and refreshes the buttons and the preview. An
 * export then runs its first step inside the starting call and one further step per frame, so
 * tests with several frames must let the app run before they look at the result. Successful
 * exports close the menu, while refused and failed ones leave it open with a reason.
 */
#include "storage/save_menu.h"
#include "storage/work_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/test_app.h"
#include "platform/log.h"
#include "storage/save_load.h"
#include "storage/storage_test_support.h"

namespace bw {
namespace {

using testing::GetBytes;
using testing::PatternPixels;
using testing::TestApp;
namespace fs = std::filesystem;

// Sorted for comparison with fixed lists. A folder that cannot be opened gives an empty list and
// no exception.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Log lines written while it lives.
class CapturedLog {
public:
    // `lines` is declared before old_ and so already exists when the sink is installed. The sink
    // holds a pointer to this object, which is why the destructor must put the old one back before
    // the members go.
    CapturedLog() : old_(Log::SetSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~CapturedLog() { Log::SetSink(old_); }
    std::vector<std::string> lines;

private:
    Log::Sink old_;
};

class SaveMenuTest : public ::testing::Test {
protected:
    SaveMenuTest() : app(testing::AppOptions({1080, 2400}, true)) { app.Settle(); }

    SaveMenu& menu() { return *app.scene().saveMenu; }
    TextField& field() { return *menu().nameInput; }
    Button& exportButton() { return *static_cast<Button*>(app.Find("save.export")); }
    std::string saveDir() { return app.files().saveDir(); }
    std::string status() { return menu().statusText->text; }

    // Makes the work `n` frames of 3 × 2 pixels, frame i filled with pattern `seed + i`.
    void UseFrames(int n, uint8_t seed = 0) {
        PixelEditor& e = app.editor();
        std::vector<ImagePtr> frames;
        for (int i = 0; i < n; ++i) {
            auto image = std::make_shared<StoredImage>();
            image->InitializeBlank({3, 2});
            // Different seeds give the frames different pixels, so a saved file shows which frame
            // it came from. The cast wraps seed + i at 256.
            image->layers[0]->tex->SetBytes(PatternPixels(3, 2, static_cast<uint8_t>(seed + i)));
            image->layers[0]->tex->Apply();
            frames.push_back(image);
        }
        e.document().SetFrames(frames);
        // Follows SetFrames so that index 0 refers to the new list.
        e.SetImage(0);
    }
    // A file that does not decode is reported by name and yields an empty vector, so the caller's
    // comparison fails too instead of reading a picture that is not there.
    std::vector<uint8_t> Saved(const std::string& name) {
        Result<TexturePtr> t = DecodePicture(GetBytes(saveDir() + "/" + name), 256);
        EXPECT_TRUE(t) << name;
        return t ? (*t)->bytes() : std::vector<uint8_t>{};
    }
    // Runs frames until the export in progress is over; an export takes a frame a picture.
    void FinishExport() {
        // The bound turns an export that never ends into a failed check instead of a test that
        // hangs.
        for (int i = 0; i < 1000 && menu().exporting(); ++i)
            app.Frames(1);
        EXPECT_FALSE(menu().exporting());
    }
    // The text is set after opening and before SaveImages, because the export takes its name from
    // saveName, which follows the field. On return the menu is closed after success and still open
    // after a failure.
    void Export(const std::string& text) {
        menu().Open();
        field().SetText(text);
        menu().SaveImages();
        FinishExport();
    }

    TestApp app;
};

TEST_F(SaveMenuTest, BuildsTheSafeNameOneUtf16UnitAtATime) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // SafeName tests single UTF-16 units. A character outside the basic plane is two surrogates,
    // and neither counts as a letter, so even a mathematical letter is dropped.
    const Case cases[] = {
        {"a b", "a_b"},
        {"x.y/z", "xyz"},
        {"--__", "--__"},
        {"\u00c51\u00b2", "\u00c51\u00b2"},  // Å1²: a letter, a digit, another number
        {"\u00bd\u216b\u01c5\u02b0", "\u00bd\u216b\u01c5\u02b0"},  // ½ Ⅻ ǅ ʰ: No, Nl, Lt, Lm
        {"\u6f22\u5b57", "\u6f22\u5b57"},                          // 漢字: other letters
        {"!!!", ""},
        {"cat\U0001F600s", "cats"},  // 😀 is a surrogate pair: both halves go
        {"\U0001D400x", "x"},        // 𝐀 is a letter, but outside the BMP
        {"a\tb", "ab"},
        {"a\u00a0b", "ab"},  // no-break space is not a space
        {"my cat!", "my_cat"},
        {"  ", "__"},
    };
    menu().Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field().SetText(c.typed);
        // The name is up to date as soon as the text is set, without a frame in between.
        EXPECT_EQ(menu().saveName, c.name);
        EXPECT_EQ(field().text(), c.typed) << "the field keeps what was typed";
    }
}

TEST_F(SaveMenuTest, ButtonsFollowTheTypedTextNotTheSafeName) {
    app.Tap("open.save");
    ASSERT_TRUE(menu().isOpen());
    EXPECT_FALSE(exportButton().interactable);
    app.Tap("save.name");
    app.backend().Type("!");
    app.Frames(1);
    EXPECT_EQ(field().text(), "!");
    EXPECT_EQ(menu().saveName, "");
    // "!" leaves nothing for a file name, yet the button is enabled: the refusal comes when the
    // export is started, so the user gets a reason and not a dead button.
    EXPECT_TRUE(exportButton().interactable);
    app.backend().PressKey(Key::Backspace);
    app.Frames(1);
    EXPECT_FALSE(exportButton().interactable);
}

// A name the safe-name rule leaves empty would write a hidden ".png" (or "..gif"): every kind is
// refused with one line, nothing is written and the menu stays open for another name.
TEST_F(SaveMenuTest, ANameWithNothingLeftIsRefusedWithALine) {
    menu().Open();
    for (const char* typed : {"!!!", "..", ".", "\U0001F600\U0001F431"}) {
        SCOPED_TRACE(typed);
        field().SetText(typed);
        ASSERT_EQ(menu().saveName, "");
        for (void (SaveMenu::*kind)() : {&SaveMenu::SaveImages, &SaveMenu::SaveGif,
                                         &SaveMenu::SaveSheet, &SaveMenu::SaveWork}) {
            (menu().*kind)();
            // Gives an export that had wrongly started the frames it would need to write
            // something.
            app.Frames(3);
            EXPECT_TRUE(menu().isOpen());
            EXPECT_FALSE(menu().exporting());
            EXPECT_EQ(status(), "The name needs a letter or a number");
        }
    }
    EXPECT_TRUE(Names(saveDir()).empty());
    field().SetText("ok");
    menu().SaveWork();
    app.Frames(3);
    // The listing holds just this file, so the refused attempts left nothing behind, and the menu
    // works again as soon as the name is usable.
    EXPECT_EQ(Names(saveDir()), std::vector<std::string>{"ok.bwk"});
    Result<RestoredWork> back = DecodeWork(GetBytes(saveDir() + "/ok.bwk"));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->frames.size(), app.editor().images().size());
}

TEST_F(SaveMenuTest, OpeningCoversTheCanvasAndDelaysTaps) {
    app.Tap("open.save");
    EXPECT_TRUE(app.editor().covered);
    EXPECT_EQ(app.editor().tapDelay, 10);
    app.Tap("save.close");
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(app.editor().covered);
}

TEST_F(SaveMenuTest, TypedAndExportedThroughRealInput) {
    app.Stroke({{2, 3}, {5, 3}});
    app.Tap("open.save");
    app.Tap("save.name");
    app.backend().Type("my cat!");
    app.Frames(1);
    EXPECT_EQ(menu().previewText->text, "Writes my_cat.png");
    app.Tap("save.export");
    // A single frame is a single step with no wait after it, so the export finishes and closes the
    // menu while the tap is handled.
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(app.editor().covered);
    EXPECT_EQ(Names(saveDir()), std::vector<std::string>{"my_cat.png"});
    // Equal bytes mean the drawn stroke was exported unscaled and with its alpha intact.
    EXPECT_EQ(Saved("my_cat.png"), app.Layer().bytes());
    EXPECT_EQ(status(), "Saved 1 picture to \u2026/Brackwen");
}

TEST_F(SaveMenuTest, OneFrameGetsNoNumberSeveralGetThreeDigits) {
    struct Case {
        int frames;
        const char* typed;
        std::vector<std::string> files;
        const char* preview;
    };
    const Case cases[] = {
        {1, "cat", {"cat.png"}, "Writes cat.png"},
        {2, "cat", {"cat_000.png", "cat_001.png"}, "Writes cat_000.png and cat_001.png"},
        {3,
         "my cat!",
         {"my_cat_000.png", "my_cat_001.png", "my_cat_002.png"},
         "Writes my_cat_000.png \u2026 my_cat_002.png"},
        // A name with nothing left, such as "!!!", writes nothing: see
        // ANameWithNothingLeftIsRefusedWithALine.
        {2, "-", {"-_000.png", "-_001.png"}, "Writes -_000.png and -_001.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " x " + c.typed);
        // Empties the folder left by the case before, since the listing below must match exactly.
        for (const std::string& n : Names(saveDir()))
            fs::remove(saveDir() + "/" + n);
        UseFrames(c.frames, 40);
        menu().Open();
        field().SetText(c.typed);
        EXPECT_EQ(menu().previewText->text, c.preview);
        menu().SaveImages();
        FinishExport();
        EXPECT_FALSE(menu().isOpen());
        EXPECT_EQ(Names(saveDir()), c.files);
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(Saved(c.files[i]), PatternPixels(3, 2, static_cast<uint8_t>(40 + i)));
    }
}

TEST_F(SaveMenuTest, NumbersPadToThreeDigitsAndGrowPastThem) {
    EXPECT_EQ(SaveMenu::FileNameFor("a", 0, 2), "a_000");
    EXPECT_EQ(SaveMenu::FileNameFor("a", 7, 8), "a_007");
    EXPECT_EQ(SaveMenu::FileNameFor("a", 42, 43), "a_042");
    // The width of three is a minimum, not a limit: numbering starts at 0, so the last of 1001
    // frames is 1000 and gets four digits.
    EXPECT_EQ(SaveMenu::FileNameFor("a", 1000, 1001), "a_1000");
    EXPECT_EQ(SaveMenu::FileNameFor("a", 0, 1), "a");
}

TEST_F(SaveMenuTest, SavingAgainReplacesAndALongerEarlierExportsExtraFilesStay) {
    UseFrames(3, 10);
    Export("cat");
    UseFrames(2, 20);
    Export("cat");
    EXPECT_EQ(Names(saveDir()),
              (std::vector<std::string>{"cat_000.png", "cat_001.png", "cat_002.png"}));
    EXPECT_EQ(Saved("cat_000.png"), PatternPixels(3, 2, 20));
    EXPECT_EQ(Saved("cat_001.png"), PatternPixels(3, 2, 21));
    // The two-frame export writes numbers 000 and 001 and deletes nothing, so 002 still holds the
    // third frame of the first export, pattern 10 + 2 = 12.
    EXPECT_EQ(Saved("cat_002.png"), PatternPixels(3, 2, 12));
}

TEST_F(SaveMenuTest, AnUnwritableSaveFolderStopsTheExportAndKeepsTheMenuOpen) {
    UseFrames(3);
    // Even root cannot write into a plain file.
    fs::remove_all(saveDir());
    // A plain file now stands where the folder was, so creating the folder again must fail as
    // well.
    testing::PutBytes(saveDir(), {7});
    CapturedLog log;
    app.Tap("open.save");
    field().SetText("cat");
    app.Tap("save.export");
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(app.editor().covered);
    EXPECT_EQ(GetBytes(saveDir()), Bytes{7});
    EXPECT_EQ(Names(app.files().dir()), std::vector<std::string>{"Brackwen"});
    // rfind with position 0 tests the start of the text. The rest is the system's reason, which is
    // not fixed here.
    EXPECT_EQ(status().rfind("Could not save cat_000.png: ", 0), 0u) << status();
    EXPECT_EQ(menu().statusText->color, menu().failureColor);
    // Counts the menu's own line and ignores what other code may log about the same failure.
    size_t exportLines =
        std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
            return l.find("Export stopped at cat_000.png") != std::string::npos;
        });
    EXPECT_EQ(exportLines, 1u);
}

TEST_F(SaveMenuTest, AFailedWriteStopsAtThatFrameAndKeepsTheEarlierFiles) {
    auto faulty = std::make_shared<testing::FaultyFileSystem>(Services::Get().files);
    // The second write is that of frame index 1, so cat_000.png is complete and cat_001.png is the
    // file named in the error.
    faulty->failWrite = 2;
    std::shared_ptr<FileSystem> real = Services::Get().files;
    Services::Get().files = faulty;
    UseFrames(4, 30);
    CapturedLog log;
    Export("cat");
    // Restored before the checks, so an early return from an ASSERT cannot leave the faulty file
    // system installed, and the retry below writes through the real one.
    Services::Get().files = real;

    EXPECT_EQ(faulty->writes, 2) << "nothing is tried after the failed frame";
    EXPECT_TRUE(menu().isOpen());
    EXPECT_EQ(Names(saveDir()), std::vector<std::string>{"cat_000.png"});
    EXPECT_EQ(Saved("cat_000.png"), PatternPixels(3, 2, 30));
    EXPECT_EQ(status(), "Could not save cat_001.png: No space left on device");
    ASSERT_EQ(log.lines.size(), 1u);

    // The next try, with room again, writes everything and closes.
    EXPECT_TRUE(exportButton().interactable) << "a failed export can be tried again";
    // The name is not typed again: a failure leaves the field and saveName alone. The retry starts
    // from the first frame, so cat_000.png is written anew.
    menu().SaveImages();
    FinishExport();
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(Names(saveDir()).size(), 4u);
    EXPECT_EQ(status(), "Saved 4 pictures to \u2026/Brackwen");
    EXPECT_EQ(menu().statusText->color, menu().statusColor);
}

TEST_F(SaveMenuTest, ALongExportWritesAPictureAFrameUnderAProgressLine) {
    UseFrames(5, 50);
    menu().Open();
    field().SetText("cat");
    menu().SaveImages();
    for (int written = 1; written <= 5; ++written) {
        SCOPED_TRACE(written);
        // Holds for written = 1 before any frame has run, because RunExport carries out step 0
        // itself.
        EXPECT_EQ(Names(saveDir()).size(), static_cast<size_t>(written));
        if (written < 5) {
            EXPECT_TRUE(menu().isOpen());
            EXPECT_TRUE(menu().exporting());
            EXPECT_FALSE(exportButton().interactable) << "no second export meanwhile";
            char file[32];
            std::snprintf(file, sizeof file, "cat_%03d.png", written - 1);
            // The line is set before its step runs and stays until the next frame, so after two
            // files it reads "Exporting 2 of 5: cat_001.png". The fifth step has no wait after it:
            // the menu has closed by then, which is why this block stops at four.
            EXPECT_EQ(status(), "Exporting " + std::to_string(written) + " of 5: " + file);
            EXPECT_EQ(menu().statusText->color, menu().statusColor);
        }
        app.Frames(1);
    }
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(status(), "Saved 5 pictures to \u2026/Brackwen");
    EXPECT_TRUE(exportButton().interactable);
    for (int i = 0; i < 5; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "cat_%03d.png", i);
        EXPECT_EQ(Saved(file), PatternPixels(3, 2, static_cast<uint8_t>(50 + i)));
    }
}

TEST_F(SaveMenuTest, ClosingTheMenuStopsAnExportAndKeepsWhatWasWritten) {
    UseFrames(5);
    CapturedLog log;
    app.Tap("open.save");
    field().SetText("cat");
    app.Tap("save.export");
    ASSERT_TRUE(menu().exporting());
    app.Tap("save.close");  // pressed and released over three frames: three more pictures at most
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(menu().exporting());
    // How many steps fit in before the release is not fixed, so the count is read here and bounded
    // instead of compared with one number.
    size_t written = Names(saveDir()).size();
    ASSERT_GE(written, 1u);
    ASSERT_LT(written, 5u);
    // More frames than the steps that were left, so a task that had kept running would show.
    // EndExport clears exporting_ and raises the generation, and the waiting task returns when it
    // next wakes.
    app.Frames(10);
    EXPECT_EQ(Names(saveDir()).size(), written) << "nothing more is written";
    EXPECT_EQ(status(), "Export stopped after " + std::to_string(written) + " of 5");
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("Export stopped") == 0; }),
              1);
    // It can be started again, and then runs to its end.
    app.Frames(12);
    Export("cat");
    EXPECT_EQ(Names(saveDir()).size(), 5u);
    EXPECT_FALSE(menu().isOpen());
}

TEST_F(SaveMenuTest, AnExportOntoAFifoOrALinkIsRefusedAndLeavesIt) {
    UseFrames(1);
    // An ordinary open of a FIFO for writing waits for a reader, and there is none here, so
    // without the refusal the export would hang.
    ASSERT_EQ(::mkfifo((saveDir() + "/pipe.png").c_str(), 0600), 0);
    testing::PutBytes(saveDir() + "/elsewhere.txt", {'k'});
    // Writing through the link would overwrite elsewhere.txt; its single byte is checked at the
    // end.
    fs::create_symlink(saveDir() + "/elsewhere.txt", saveDir() + "/link.png");
    CapturedLog log;
    for (const char* name : {"pipe", "link"}) {
        SCOPED_TRACE(name);
        Export(name);
        EXPECT_TRUE(menu().isOpen());
    }
    // This is the line of the second name, as the status shows the latest attempt.
    EXPECT_EQ(status(), "Could not save link.png: it is a symbolic link");
    ASSERT_EQ(log.lines.size(), 2u);
    // The log keeps the whole message, while the status line shows just the part after its last ":
    // ".
    EXPECT_NE(log.lines[0].find("pipe.png: not a regular file: it is a FIFO"), std::string::npos)
        << log.lines[0];
    EXPECT_TRUE(fs::is_fifo(saveDir() + "/pipe.png"));
    EXPECT_TRUE(fs::is_symlink(saveDir() + "/link.png"));
    EXPECT_EQ(GetBytes(saveDir() + "/elsewhere.txt"), Bytes{'k'});
}

// Another kind of export, as an animated GIF would be: steps that build, a file written at the
// end. It runs in the same task, under the same progress line and failure rule.
class BuildThenWriteExport : public ExportJob {
public:
    // `calls` is held by reference, so the vector must outlive the job, which the menu's task owns
    // until the export is over.
    BuildThenWriteExport(size_t steps, std::vector<std::string>& calls, bool finishFails)
        : steps_(steps), calls_(calls), finishFails_(finishFails) {}
    size_t StepCount() const override { return steps_; }
    Status RunStep(size_t step) override {
        calls_.push_back("step " + std::to_string(step));
        return {};
    }
    Status Finish() override {
        calls_.push_back("finish");
        // The menu cuts this at the last ": " and puts its own "Could not save anim.gif: " in
        // front.
        if (finishFails_) return Error{"cannot write anim.gif: No space left on device"};
        return {};
    }
    // The step is ignored because there is one output file; the menu also asks for this name when
    // Finish fails.
    std::string FileFor(size_t) const override { return "anim.gif"; }
    std::string DoneText() const override { return "Saved anim.gif"; }

private:
    size_t steps_;
    std::vector<std::string>& calls_;
    bool finishFails_;
};

TEST_F(SaveMenuTest, OtherExportKindsRunInTheSameTask) {
    for (bool finishFails : {false, true}) {
        SCOPED_TRACE(finishFails ? "the end fails" : "all goes well");
        std::vector<std::string> calls;
        menu().Open();
        field().SetText("anim");
        // RunExport takes a finished job and skips the name check and the ExportRequest, so the
        // typed name plays no part in the file name here.
        menu().RunExport(std::make_unique<BuildThenWriteExport>(3, calls, finishFails));
        EXPECT_EQ(calls, std::vector<std::string>{"step 0"});
        EXPECT_EQ(status(), "Exporting 1 of 3: anim.gif");
        FinishExport();
        // Finish follows the last step and is called once. It runs in that same frame, since there
        // is no wait after the final step.
        EXPECT_EQ(calls, (std::vector<std::string>{"step 0", "step 1", "step 2", "finish"}));
        EXPECT_EQ(menu().isOpen(), finishFails);
        EXPECT_EQ(status(), finishFails ? "Could not save anim.gif: No space left on device"
                                        : "Saved anim.gif");
        // Closes the menu left open by the failing round; with no export in progress OnClose does
        // nothing.
        menu().Close();
        app.Frames(12);
    }
}

TEST_F(SaveMenuTest, TheNameSurvivesClosingAndSaveProjectDoesNothing) {
    menu().Open();
    field().SetText("keep me");
    menu().Close();
    menu().Open();
    // Both the field and saveName live in the menu object, which closing does not reset. OnOpen
    // then enables the buttons from the kept text, so nothing has to be typed again.
    EXPECT_EQ(field().text(), "keep me");
    EXPECT_EQ(menu().saveName, "keep_me");
    EXPECT_TRUE(exportButton().interactable);
    menu().SaveProject();
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(Names(saveDir()).empty());
}

}  // namespace
}  // namespace bw
