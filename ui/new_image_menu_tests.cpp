/*
 * Checks how the new image menu turns two typed sides into a frame, how it corrects its fields
 * while open, and what opening and closing it does to the canvas. Most tests write the fields
 * directly and call CreateNew or run frames; the later ones tap and type through the widgets, so
 * focus, the keyboard and the limits on typing take part. Each test builds its own app and settles
 * it first, since frames, fields and the check counter carry over from one opening to the next.
 */
#include "ui/new_image_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/event_system.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

using testing::TestApp;

// Texts of the two fields and the frame size that CreateNew must make of them.
struct SizeCase {
    const char* width;
    const char* height;
    Int2 expected;
};

class CreateNewTest : public ::testing::TestWithParam<SizeCase> {};

// The button is pressed at once, before any per-frame correction of the fields.
TEST_P(CreateNewTest, MakesAFrameOfTheTypedSize) {
    const SizeCase& c = GetParam();
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    NewImageMenu* menu = app.scene().newImageMenu;
    // The new frame is blank as well and the count stays 1, so only comparing the pointers shows
    // that the start frame was replaced.
    ImagePtr start = e.images()[0];
    e.OpenMenu(menu);
    menu->xInput->SetTextWithoutNotify(c.width);
    menu->yInput->SetTextWithoutNotify(c.height);
    menu->CreateNew();

    ASSERT_EQ(e.images().size(), 1u) << "the untouched start frame is replaced";
    EXPECT_NE(e.images()[0], start);
    EXPECT_EQ(e.images()[0]->size, c.expected) << '"' << c.width << "\" x \"" << c.height << '"';
    EXPECT_EQ(e.images()[0]->layers[0]->tex->size(), c.expected);
    // Still blank, so creating another frame right away would replace this one too.
    EXPECT_TRUE(e.images()[0]->blank);
    EXPECT_EQ(e.currentImage(), 0);
    EXPECT_EQ(e.currentSize, c.expected) << "the new frame is on the canvas";
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(e.covered);
}

// A side that does not read as a size takes the other one's value, and 16 stands in when neither
// does; only then is each side cut to 256. So "300" with an empty field gives 256 x 256.
// 2147483647 still reads as a number and is cut to 256, but 2147483648 and above count as no size,
// which is why "99999999999" with "20" gives 20 x 20.
INSTANTIATE_TEST_SUITE_P(
    Fields, CreateNewTest,
    ::testing::Values(SizeCase{"", "", {16, 16}}, SizeCase{"32", "", {32, 32}},
                      SizeCase{"", "10", {10, 10}}, SizeCase{"0", "20", {20, 20}},
                      SizeCase{"-4", "20", {20, 20}}, SizeCase{"20", "0", {20, 20}},
                      SizeCase{"300", "5", {256, 5}}, SizeCase{"5", "300", {5, 256}},
                      SizeCase{"300", "", {256, 256}}, SizeCase{"99999999999", "20", {20, 20}},
                      SizeCase{"2147483648", "", {16, 16}}, SizeCase{"2147483647", "3", {256, 3}},
                      SizeCase{"1", "1", {1, 1}}, SizeCase{" 7 ", "+7", {7, 7}},
                      SizeCase{"abc", "12", {12, 12}}, SizeCase{"-", "", {16, 16}},
                      SizeCase{"256", "256", {256, 256}}, SizeCase{"33", "17", {33, 17}}));

// A field's text and what the check in Update must leave in it.
struct CorrectionCase {
    const char* text;
    const char* corrected;
};

class FieldCorrectionTest : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(FieldCorrectionTest, OpenMenuRewritesFieldsOutsideTheRange) {
    const CorrectionCase& c = GetParam();
    TestApp app;
    app.Settle();
    NewImageMenu* menu = app.scene().newImageMenu;
    app.editor().OpenMenu(menu);
    menu->xInput->SetTextWithoutNotify(c.text);
    menu->yInput->SetTextWithoutNotify(c.text);
    // The counter may stand anywhere when the texts are set, but eleven frames in a row hold
    // exactly one check.
    app.Frames(NewImageMenu::kCheckEvery);
    EXPECT_EQ(menu->xInput->text(), c.corrected) << '"' << c.text << '"';
    EXPECT_EQ(menu->yInput->text(), c.corrected) << '"' << c.text << '"';
}

// Unlike in CreateNew, a text that is no valid size becomes 1 here, even "99999999999", while
// "300" becomes 256. An empty field stays empty, so that it can still take the other side's value,
// and " 7 " keeps its spaces because its number is in range.
INSTANTIATE_TEST_SUITE_P(Texts, FieldCorrectionTest,
                         ::testing::Values(CorrectionCase{"0", "1"}, CorrectionCase{"-5", "1"},
                                           CorrectionCase{"abc", "1"}, CorrectionCase{"-", "1"},
                                           CorrectionCase{"99999999999", "1"},
                                           CorrectionCase{"300", "256"},
                                           CorrectionCase{"257", "256"},
                                           CorrectionCase{"256", "256"}, CorrectionCase{"1", "1"},
                                           CorrectionCase{"42", "42"}, CorrectionCase{" 7 ", " 7 "},
                                           CorrectionCase{"", ""}));

TEST(NewImageMenuTest, FieldsAreCheckedInEveryEleventhFrame) {
    TestApp app;
    app.Settle();
    NewImageMenu* menu = app.scene().newImageMenu;
    app.editor().OpenMenu(menu);
    // Find the frame of a check, then expect the next one exactly eleven frames on.
    int waited = 0;
    // "0" is written anew before each frame until a check turns it into "1", which also means the
    // counter has just gone back to 0. The bound on waited ends the loop if no check ever comes.
    do {
        menu->xInput->SetTextWithoutNotify("0");
        app.Frames(1);
        ++waited;
    } while (menu->xInput->text() == "0" && waited <= NewImageMenu::kCheckEvery);
    ASSERT_EQ(menu->xInput->text(), "1");
    ASSERT_LE(waited, NewImageMenu::kCheckEvery);

    // Counting from 0, ten frames bring the counter to 10, still below kCheckEvery; the eleventh
    // reaches it and cuts 500 to 256.
    menu->xInput->SetTextWithoutNotify("500");
    app.Frames(NewImageMenu::kCheckEvery - 1);
    EXPECT_EQ(menu->xInput->text(), "500") << "no check in the ten frames between";
    app.Frames(1);
    EXPECT_EQ(menu->xInput->text(), "256");
}

TEST(NewImageMenuTest, ClosedMenuLeavesItsFieldsAlone) {
    TestApp app;
    app.Settle();
    NewImageMenu* menu = app.scene().newImageMenu;
    menu->xInput->SetTextWithoutNotify("0");
    // Long enough for three checks, at 11, 22 and 33 frames, if the closed menu were still
    // updated.
    app.Frames(40);
    EXPECT_EQ(menu->xInput->text(), "0");
}

TEST(NewImageMenuTest, DrawnOnFrameIsKeptAndTheNewOneAppended) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    // The stroke clears the frame's blank flag, and CreateNew replaces a lone frame only while
    // that is set.
    app.Stroke({{3, 3}, {4, 3}});
    ASSERT_FALSE(e.images()[0]->blank);
    ImagePtr drawn = e.images()[0];
    NewImageMenu* menu = app.scene().newImageMenu;
    e.OpenMenu(menu);
    menu->xInput->SetTextWithoutNotify("8");
    menu->yInput->SetTextWithoutNotify("4");
    menu->CreateNew();
    ASSERT_EQ(e.images().size(), 2u);
    EXPECT_EQ(e.images()[0], drawn);
    EXPECT_EQ(e.images()[1]->size, Int2(8, 4));
    EXPECT_EQ(e.currentImage(), 1);
    // The canvas must show the new frame's own texture, not just one of the same size.
    EXPECT_EQ(e.canvasLayers[0]->texture, e.images()[1]->layers[0]->tex);
}

TEST(NewImageMenuTest, WithSeveralFramesEvenBlankOnesTheNewOneIsAppended) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    // Both frames are blank, but replacement also requires that there is exactly one, so nothing
    // may be removed here.
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    e.AddImage(second);
    std::vector<ImagePtr> before = e.images();
    NewImageMenu* menu = app.scene().newImageMenu;
    e.OpenMenu(menu);
    menu->xInput->SetTextWithoutNotify("");
    menu->yInput->SetTextWithoutNotify("");
    menu->CreateNew();
    ASSERT_EQ(e.images().size(), 3u);
    EXPECT_EQ(e.images()[0], before[0]);
    EXPECT_EQ(e.images()[1], before[1]);
    EXPECT_EQ(e.currentImage(), 2);
    // The animation menu's selection has to follow the current frame.
    EXPECT_EQ(app.scene().animationMenu->selected, 2);
}

TEST(NewImageMenuTest, OpenAndCloseChangesNothingAndCanvasWaitsTenFrames) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    std::vector<ImagePtr> before = e.images();
    NewImageMenu* menu = app.scene().newImageMenu;
    e.OpenMenu(menu);
    EXPECT_TRUE(e.covered);
    EXPECT_EQ(e.tapDelay, 10);
    // Three times the delay passes while the menu covers the canvas. The wait checked below still
    // lasts its full ten frames, so it must not run down before the close.
    app.Frames(30);
    menu->Close();
    EXPECT_FALSE(e.covered);
    EXPECT_EQ(e.images(), before);

    Float2 at = app.PixelCenter({5, 5});
    app.backend().MouseMove(at);
    app.backend().MouseDown(at);
    app.Frames(1);
    // The frame run before the loop is the first after the close. Each turn checks one and runs
    // the next, so the loop covers frames 1 to 9 and the line after it frame 10.
    for (int i = 1; i < 10; ++i) {
        EXPECT_FALSE(e.touching) << "frame " << i << " after the close";
        app.Frames(1);
    }
    EXPECT_FALSE(e.touching) << "frame 10 after the close";
    // The press made during the wait is released first, so that the next one is a fresh press
    // after the delay.
    app.backend().MouseUp(at);
    app.Frames(1);
    app.backend().MouseDown(at);
    app.Frames(1);
    EXPECT_TRUE(e.touching) << "input resumes after ten frames";
}

TEST(NewImageMenuTest, FieldsKeepTheirTextFromOneOpeningToTheNext) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    NewImageMenu* menu = app.scene().newImageMenu;
    e.OpenMenu(menu);
    menu->xInput->SetTextWithoutNotify("24");
    // OpenMenu on the menu that is already open closes it, so the three calls open, close and open
    // again. Menu::Open by itself would only run the opening hook once more.
    e.OpenMenu(menu);
    EXPECT_FALSE(menu->isOpen());
    e.OpenMenu(menu);
    EXPECT_EQ(menu->xInput->text(), "24");
}

// Through the real widgets: tap a field, type, tap create.
TEST(NewImageMenuTest, TypedSizeMakesTheFrame) {
    for (bool touch : {false, true}) {
        TestApp app({{1080, 2400}, touch});
        app.Settle();
        app.Tap("open.new");
        ASSERT_TRUE(app.scene().newImageMenu->isOpen());
        app.Tap("new.width");
        EXPECT_TRUE(app.engine().events().wantsTextInput()) << "the keyboard comes up";
        app.backend().Type("32");
        // A frame has to run after typing, before the next tap moves the focus to the other field.
        app.Frames(1);
        app.Tap("new.height");
        app.backend().Type("16");
        app.Frames(1);
        EXPECT_EQ(app.scene().newImageMenu->xInput->text(), "32");
        EXPECT_EQ(app.scene().newImageMenu->yInput->text(), "16");
        app.Tap("new.create");
        PixelEditor& e = app.editor();
        ASSERT_EQ(e.images().size(), 1u) << "touch " << touch;
        EXPECT_EQ(e.images()[0]->size, Int2(32, 16));
        EXPECT_FALSE(app.scene().newImageMenu->isOpen());
    }
}

TEST(NewImageMenuTest, KeyboardGoesWhenTheMenuCloses) {
    TestApp app({{1080, 2400}, true});
    app.Settle();
    app.Tap("open.new");
    app.Tap("new.height");
    ASSERT_TRUE(app.engine().events().wantsTextInput());
    app.scene().newImageMenu->Close();
    app.Frames(1);
    EXPECT_FALSE(app.engine().events().wantsTextInput());
    // Typed after the close, with the height field the last one focused: its text must stay empty.
    app.backend().Type("5");
    app.Frames(1);
    EXPECT_EQ(app.scene().newImageMenu->yInput->text(), "") << "a hidden field takes no typing";
}

TEST(NewImageMenuTest, FieldsTakeOnlyShortNumbers) {
    TestApp app;
    app.Settle();
    app.Tap("open.new");
    app.Tap("new.width");
    // The letters are dropped and the length stops at three, so "1a2b34" leaves "123". That is
    // below 256, so the regular check cannot alter the result either.
    app.backend().Type("1a2b34");
    app.Frames(1);
    EXPECT_EQ(app.scene().newImageMenu->xInput->text(), "123");
    app.backend().PressKey(Key::Backspace);
    app.Frames(1);
    EXPECT_EQ(app.scene().newImageMenu->xInput->text(), "12");
}

TEST(NewImageMenuTest, PresetFillsBothFields) {
    TestApp app;
    app.Settle();
    app.Tap("open.new");
    app.Tap("new.preset.64");
    EXPECT_EQ(app.scene().newImageMenu->xInput->text(), "64");
    EXPECT_EQ(app.scene().newImageMenu->yInput->text(), "64");
    app.Tap("new.create");
    EXPECT_EQ(app.editor().images()[0]->size, Int2(64, 64));
}

}  // namespace
}  // namespace bw
