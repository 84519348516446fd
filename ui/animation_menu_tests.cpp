/*
 * Drives the frame strip through a whole test app and checks it against the editor's frame list,
 * the widget tree and the undo history. A test builds a Fixture, adds frames, picks the current
 * one, opens the menu, then acts by tapping named widgets, typing keys or calling the menu
 * directly. Since timing, selection and tags live in the editor and its document, most checks
 * compare the strip with those rather than with the menu alone. Setup order matters: the log is
 * emptied just before the step whose thumbnails are counted, and playback advances only as
 * simulated frames are run.
 */
#include "ui/animation_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "ui/animation_image.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Adds blank frames of the given sizes after the start frame.
void AddFrames(PixelEditor& e, const std::vector<Int2>& sizes) {
    // The start app already holds one frame, so passing n sizes gives n + 1 frames, with the new
    // ones at indices 1 to n. The current frame stays at 0, and tests that need another call
    // SetImage afterwards.
    for (Int2 s : sizes) {
        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank(s);
        e.AddImage(image);
    }
}

// The list of frames as it stands, for comparing orders.
std::vector<StoredImage*> Order(const PixelEditor& e) {
    // Raw pointers identify the frames themselves, so two equal-looking frames that traded places
    // still compare as different. The vector owns nothing: after a deletion its entries are good
    // for comparing, not for dereferencing.
    std::vector<StoredImage*> out;
    for (const ImagePtr& p : e.images())
        out.push_back(p.get());
    return out;
}

// Walks up the parent chain, so a widget counts as inside itself and a null widget is inside
// nothing. Telling a clone's views from the template's needs this walk, because both have views of
// the same kind.
bool IsInside(const Widget* w, const Widget* ancestor) {
    for (; w; w = w->parent())
        if (w == ancestor) return true;
    return false;
}

// Captures the diagnostic log for the life of the object.
class LogCapture {
public:
    LogCapture() {
        // The sink holds a pointer to this object, so the object has to stay at one address until
        // the destructor puts the previous sink back.
        old_ = Log::SetSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { Log::SetSink(std::move(old_)); }
    std::vector<std::string> lines;

private:
    Log::Sink old_;
};

// Starts an app with one frame and lets it settle before a test touches it. The log is declared
// ahead of the app, so it is built first and destroyed last: whatever the app logs while starting
// or shutting down still finds a live sink.
struct Fixture {
    explicit Fixture(AppOptions o = {}) : app(o) { app.Settle(); }
    LogCapture log;  // the strip logs a line per thumbnail
    PixelEditor& e() { return app.editor(); }
    AnimationMenu& menu() { return *app.scene().animationMenu; }
    void Open() {
        e().OpenMenu(&menu());
        // A failed ASSERT returns from Open alone, not from the calling test, which then carries
        // on with a closed menu. That is also why Open has to return void.
        ASSERT_TRUE(menu().isOpen());
    }
    TestApp app;
};

// ---- The strip ---------------------------------------------------------------------------------

class StripLayoutTest : public ::testing::TestWithParam<int> {};

// Checks the strip's arithmetic: thumbnail i sits at 180 * i + 10, the plus control takes the
// place after the last one, and the content is 180 * n + 200 wide. For n = 5 the last thumbnail is
// at 730, the plus control at 910 and the width is 1100.
TEST_P(StripLayoutTest, PlacesThumbnailsPlusControlAndContentWidth) {
    const int n = GetParam();
    Fixture f;
    // One less than n, because the start frame is already there; with n = 1 the vector is empty
    // and nothing is added.
    AddFrames(f.e(), std::vector<Int2>(static_cast<size_t>(n - 1), Int2{16, 16}));
    f.Open();
    ASSERT_EQ(f.menu().images.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        AnimationImage* image = f.menu().images[static_cast<size_t>(i)];
        EXPECT_EQ(image->index, i);
        EXPECT_EQ(image->widget()->anchoredPosition, Float2(180.0f * i + 10, 0)) << i;
        EXPECT_EQ(image->widget()->localScale, Float2(1, 1));
        EXPECT_TRUE(image->widget()->activeInHierarchy());
        EXPECT_EQ(image->widget()->parent(), f.menu().imagePrefab->widget()->parent());
        EXPECT_EQ(image->widget()->name(), "anim.thumb." + std::to_string(i));
        // Looking the name up from the root as well shows that it leads to this very thumbnail,
        // which the tests that tap by name depend on.
        EXPECT_EQ(f.app.engine().root().Find("anim.thumb." + std::to_string(i)), image->widget());
        EXPECT_EQ(image->animationMenu, &f.menu());
    }
    EXPECT_EQ(f.menu().plusButton->anchoredPosition, Float2(180.0f * n + 10, 0));
    EXPECT_EQ(f.menu().contentBox->size().x, 180.0f * n + 200);
    EXPECT_FALSE(f.menu().imagePrefab->widget()->active()) << "the template stays hidden";
}

INSTANTIATE_TEST_SUITE_P(Frames, StripLayoutTest, ::testing::Values(1, 2, 5));

// A cloned thumbnail must have its references turned to its own child views. If one still pointed
// into the template, filling the clone would draw on the hidden template, and several thumbnails
// would share one marker.
TEST(AnimationMenuTest, ClonesPointAtTheirOwnViews) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.Open();
    AnimationImage* prefab = f.menu().imagePrefab;
    for (AnimationImage* image : f.menu().images) {
        ASSERT_NE(image, prefab);
        for (TextureView* v : image->layers)
            EXPECT_TRUE(IsInside(v, image->widget()));
        EXPECT_TRUE(IsInside(image->marker, image->widget()));
        EXPECT_TRUE(IsInside(image->layerIndicator, image->widget()));
        EXPECT_EQ(
            f.app.engine().root().Find("anim.thumb." + std::to_string(image->index) + ".marker"),
            image->marker);
    }
    for (TextureView* v : prefab->layers)
        EXPECT_FALSE(v->texture) << "the template shows nothing";
}

// One frame size and the sizes derived from it. The canvas fits the frame into 720 by 720 with
// whole-number results, and the thumbnail and preview scale that canvas size down to 160 and 300,
// so rounding happens twice.
struct SizeCase {
    Int2 frame;
    Int2 canvas;
    Float2 thumb;
    Float2 preview;
};

class ThumbnailSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The frame under test is added at index 1 and made current before opening, because the preview
// shows the selected frame while the thumbnails show both.
TEST_P(ThumbnailSizeTest, ScalesTheCanvasSizeDownToThumbnailAndPreview) {
    const SizeCase& c = GetParam();
    Fixture f;
    AddFrames(f.e(), {c.frame});
    f.e().SetImage(1);
    // Dropping what startup logged leaves exactly the lines of this opening, so the count below
    // equals the number of thumbnails built.
    f.log.lines.clear();
    f.Open();
    AnimationImage* image = f.menu().images[1];
    EXPECT_EQ(image->size, c.frame);
    EXPECT_EQ(image->layers[0]->size(), c.thumb);
    EXPECT_EQ(f.menu().previewLayers[0]->size(), c.preview);
    // The preview shares the frame's own texture object, so scaling is done by the view's size and
    // not by making a smaller picture.
    EXPECT_EQ(f.menu().previewLayers[0]->texture, f.e().images()[1]->layers[0]->tex);
    ASSERT_EQ(f.log.lines.size(), 2u) << "one line per thumbnail";
    EXPECT_EQ(f.log.lines[0], "720,720");
    EXPECT_EQ(f.log.lines[1], std::to_string(c.canvas.x) + "," + std::to_string(c.canvas.y));
}

// Fractions are cut off, not rounded. For 7 by 3 the canvas height is 720 * 3 / 7 = 308.57, so
// 308; the thumbnail then gets 308 * 160 / 720 = 68.4, so 68, and the preview 128. For 1 by 256
// the canvas is 2 wide, and 2 * 160 / 720 is below one, so the thumbnail's width becomes 0.
INSTANTIATE_TEST_SUITE_P(Frames, ThumbnailSizeTest,
                         ::testing::Values(SizeCase{{16, 16}, {720, 720}, {160, 160}, {300, 300}},
                                           SizeCase{{32, 16}, {720, 360}, {160, 80}, {300, 150}},
                                           SizeCase{{7, 3}, {720, 308}, {160, 68}, {300, 128}},
                                           SizeCase{{10, 16}, {450, 720}, {100, 160}, {187, 300}},
                                           SizeCase{{1, 256}, {2, 720}, {0, 160}, {0, 300}},
                                           SizeCase{
                                               {256, 255}, {720, 717}, {160, 159}, {300, 298}}));

TEST(AnimationMenuTest, LayerIndicatorShowsOnlyForSeveralLayersWithTheTopOne) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}});
    StoredImage& layered = *f.e().images()[1];
    // Slot 3 is filled while slots 1 and 2 stay as they were, so the indicator has to find the
    // highest layer present rather than count layers and use the count as an index.
    layered.layers[3] = std::make_shared<ImageLayer>(layered.size);
    // Four bytes per pixel for a 16 by 16 layer. The array's size has to match the texture, so
    // changing the frame size above means changing this too.
    layered.layers[3]->tex->SetBytes(std::vector<uint8_t>(16 * 16 * 4, 0));
    layered.layers[3]->tex->Apply();
    f.e().SetImage(1);
    f.Open();
    AnimationImage* single = f.menu().images[0];
    AnimationImage* multi = f.menu().images[1];
    EXPECT_FALSE(single->layerIndicator->active());
    EXPECT_TRUE(multi->layerIndicator->active());
    EXPECT_EQ(multi->layerIndicator->texture, layered.layers[3]->tex);
    // Several layers show as one picture of them composed, as the canvas and the exports do.
    EXPECT_TRUE(multi->layers[0]->active());
    // A different texture from the bottom layer's proves that slot 0 holds a composed picture; a
    // frame with one layer shows its own texture there instead.
    EXPECT_NE(multi->layers[0]->texture, layered.layers[0]->tex);
    for (int k = 1; k < StoredImage::kLayerSlots; ++k)
        EXPECT_FALSE(multi->layers[static_cast<size_t>(k)]->active()) << k;
    // The preview follows the thumbnail.
    EXPECT_TRUE(f.menu().previewLayers[0]->active());
    EXPECT_FALSE(f.menu().previewLayers[3]->active());
    EXPECT_EQ(f.menu().previewLayers[0]->texture, multi->layers[0]->texture);
}

TEST(AnimationMenuTest, HiddenLayerIsStillShownInThumbnailAndPreview) {
    Fixture f;
    // The flag is set straight on the layer, so the frame is selected again to make the canvas
    // take it up. The assertion after it confirms the canvas did hide the layer, without which the
    // test would prove nothing about the strip ignoring the flag.
    f.e().images()[0]->layers[0]->visible = false;
    f.e().SetImage(0);
    ASSERT_FALSE(f.e().canvasLayers[0]->active()) << "the canvas hides it";
    f.Open();
    AnimationImage* image = f.menu().images[0];
    EXPECT_TRUE(image->layers[0]->active());
    EXPECT_EQ(image->layers[0]->texture, f.e().images()[0]->layers[0]->tex);
    EXPECT_TRUE(f.menu().previewLayers[0]->active());
}

TEST(AnimationMenuTest, OpenSelectsTheCurrentFrameAndThumbnailsShowLiveTextures) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    // Picking the middle frame before opening tells a selection taken from the editor apart from
    // one that starts at the first or last thumbnail.
    f.e().SetImage(1);
    f.Open();
    EXPECT_TRUE(f.e().covered);
    EXPECT_EQ(f.menu().timing(), 100);
    EXPECT_EQ(f.menu().selected, 1);
    EXPECT_EQ(f.menu().selectedImage, f.menu().images[1]);
    for (AnimationImage* image : f.menu().images) {
        EXPECT_EQ(image->selected, image->index == 1);
        EXPECT_EQ(image->marker->active(), image->index == 1);
        EXPECT_EQ(image->layers[0]->texture,
                  f.e().images()[static_cast<size_t>(image->index)]->layers[0]->tex)
            << "by reference, so edits show without a rebuild";
    }
}

TEST(AnimationMenuTest, TappingAThumbnailSelectsItsFrame) {
    // Runs once with mouse input and once with touch, each in a new app, since a tap reaches the
    // thumbnail by a different input route.
    for (bool touch : {false, true}) {
        Fixture f({{1080, 2400}, touch});
        // Frame 1 is 8 by 8, unlike the frames around it, so the canvas size alone tells whether
        // the editor really switched to it.
        AddFrames(f.e(), {{8, 8}, {16, 16}});
        f.Open();
        f.app.Tap("anim.thumb.1");
        EXPECT_EQ(f.menu().selected, 1);
        EXPECT_EQ(f.e().currentImage(), 1);
        EXPECT_EQ(f.e().currentSize, Int2(8, 8)) << "the canvas shows it";
        EXPECT_TRUE(f.menu().images[1]->marker->active());
        EXPECT_FALSE(f.menu().images[0]->marker->active());
        EXPECT_EQ(f.menu().previewLayers[0]->texture, f.e().images()[1]->layers[0]->tex);
    }
}

// ---- Frame editing -----------------------------------------------------------------------------

TEST(AnimationMenuTest, NewFrameTakesTheLastFramesSizeAndKeepsTheSelection) {
    Fixture f;
    AddFrames(f.e(), {{12, 5}});
    // The selected frame is 0 while the last is 12 by 5, so a new frame of 12 by 5 shows that the
    // size comes from the end of the list, where the frame is appended, and not from the
    // selection.
    f.e().SetImage(0);
    f.Open();
    auto before = Order(f.e());
    f.app.Tap("anim.new");
    ASSERT_EQ(f.e().images().size(), 3u);
    EXPECT_EQ(f.e().images()[0].get(), before[0]);
    EXPECT_EQ(f.e().images()[1].get(), before[1]);
    EXPECT_EQ(f.e().images()[2]->size, Int2(12, 5));
    EXPECT_TRUE(f.e().images()[2]->blank);
    EXPECT_EQ(f.menu().selected, 0);
    EXPECT_EQ(f.e().currentImage(), 0);
    EXPECT_EQ(f.menu().images.size(), 3u);
    // The plus control after the last thumbnail does the same.
    f.app.Tap("anim.plus");
    EXPECT_EQ(f.e().images().size(), 4u);
    EXPECT_EQ(f.menu().plusButton->anchoredPosition, Float2(180.0f * 4 + 10, 0));
}

TEST(AnimationMenuTest, CopyInsertsAPixelCopyAfterTheSelectedFrame) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    StoredImage& source = *f.e().images()[1];
    source.layers[0]->tex->SetPixel(2, 3, {1, 0, 0, 1});
    source.layers[0]->tex->Apply();
    // The pixel is written directly into the texture, so the blank mark is cleared by hand. The
    // copy must take over both the pixels and this mark.
    source.blank = false;
    f.e().SetImage(1);
    f.Open();
    auto before = Order(f.e());
    f.app.Tap("anim.copy");
    ASSERT_EQ(f.e().images().size(), 4u);
    EXPECT_EQ(f.e().images()[1].get(), before[1]);
    // The frame that was at index 2 moves to 3 to make room: the copy goes right after its source,
    // not at the end of the list.
    EXPECT_EQ(f.e().images()[3].get(), before[2]);
    StoredImage& copy = *f.e().images()[2];
    // A shared texture would pass the pixel check below and yet let later drawing on one frame
    // show up in the other, so the textures must be different objects.
    EXPECT_NE(copy.layers[0]->tex, source.layers[0]->tex);
    EXPECT_EQ(copy.layers[0]->tex->GetPixel(2, 3), Rgba(1, 0, 0, 1));
    EXPECT_FALSE(copy.blank);
    EXPECT_EQ(f.menu().selected, 1) << "the selection stays on the source";
    EXPECT_EQ(f.e().currentImage(), 1);
}

TEST(AnimationMenuTest, DeleteWithOneFrameDoesNothing) {
    Fixture f;
    f.Open();
    // Holding a shared pointer keeps the frame alive, so the comparison below cannot be fooled by
    // a new frame that happened to get the same address. A work keeps at least one frame, and a
    // delete that swapped in a fresh blank one would fail here.
    ImagePtr only = f.e().images()[0];
    f.app.Tap("anim.delete");
    ASSERT_EQ(f.e().images().size(), 1u);
    EXPECT_EQ(f.e().images()[0], only);
    EXPECT_EQ(f.menu().images.size(), 1u);
}

TEST(AnimationMenuTest, DeletingTheSelectedLastOfThreeSelectsTheNewLast) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {8, 8}});
    auto before = Order(f.e());
    // With index 2 selected and deleted, two frames are left and 2 is past the end, so the
    // selection has to step back to 1. The 16 by 16 canvas size checked later confirms that the
    // editor followed, as the deleted frame was 8 by 8.
    f.e().SetImage(2);
    f.Open();
    f.app.Tap("anim.delete");
    ASSERT_EQ(f.e().images().size(), 2u);
    EXPECT_EQ(Order(f.e()), (std::vector<StoredImage*>{before[0], before[1]}));
    EXPECT_EQ(f.menu().selected, 1);
    EXPECT_EQ(f.e().currentImage(), 1);
    EXPECT_EQ(f.e().currentSize, Int2(16, 16));
    EXPECT_EQ(f.menu().images.size(), 2u);
    EXPECT_TRUE(f.menu().images[1]->marker->active());
    EXPECT_EQ(f.app.engine().root().Find("anim.thumb.2"), nullptr) << "its thumbnail is gone";
}

// The index stays at 1 but now means the former third frame, 4 by 4. The canvas must be reloaded
// although the index is unchanged; a check for a changed index alone would leave the deleted frame
// on show.
TEST(AnimationMenuTest, DeletingAMiddleFrameSelectsTheOneThatTakesItsPlace) {
    Fixture f;
    AddFrames(f.e(), {{8, 8}, {4, 4}});
    auto before = Order(f.e());
    f.e().SetImage(1);
    f.Open();
    f.menu().DeleteImage();
    EXPECT_EQ(Order(f.e()), (std::vector<StoredImage*>{before[0], before[2]}));
    EXPECT_EQ(f.menu().selected, 1);
    EXPECT_EQ(f.e().currentSize, Int2(4, 4));
}

// A move is described by the index selected, the signed distance, the resulting order as indices
// into the old list, and the index where the selection must end up.
struct MoveCase {
    int selected;
    int amount;
    std::vector<int> order;  // indices of the frames before the move
    int expectedSelected;
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, SwapsWithTheTargetAndKeepsTheMovedFrameSelected) {
    const MoveCase& c = GetParam();
    Fixture f;
    AddFrames(f.e(), {{8, 8}, {4, 4}});
    auto before = Order(f.e());
    f.e().SetImage(c.selected);
    f.Open();
    f.menu().MoveImage(c.amount);
    // Translates the case's indices into frame pointers taken before the move: {1, 0, 2} expects
    // the old second frame first, then the old first, then the old third.
    std::vector<StoredImage*> expected;
    for (int i : c.order)
        expected.push_back(before[static_cast<size_t>(i)]);
    EXPECT_EQ(Order(f.e()), expected);
    EXPECT_EQ(f.menu().selected, c.expectedSelected);
    EXPECT_EQ(f.e().currentImage(), c.expectedSelected);
    EXPECT_TRUE(f.menu().images[static_cast<size_t>(c.expectedSelected)]->marker->active());
}

// The target is the selected index plus the amount, and a target outside the list changes nothing,
// as with 0 and -1 or 1 and -5. A distance of two separates a swap from a shift: from 0 by 2 the
// order becomes {2, 1, 0}, where shifting would give {1, 2, 0}.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(MoveCase{0, -1, {0, 1, 2}, 0}, MoveCase{2, 1, {0, 1, 2}, 2},
                      MoveCase{0, 1, {1, 0, 2}, 1}, MoveCase{1, 1, {0, 2, 1}, 2},
                      MoveCase{2, -1, {0, 2, 1}, 1}, MoveCase{0, 2, {2, 1, 0}, 2},
                      MoveCase{1, -5, {0, 1, 2}, 1}));

TEST(AnimationMenuTest, MoveButtonsMoveTheSelectedFrame) {
    Fixture f;
    AddFrames(f.e(), {{8, 8}});
    auto before = Order(f.e());
    f.Open();
    f.app.Tap("anim.right");
    EXPECT_EQ(Order(f.e()), (std::vector<StoredImage*>{before[1], before[0]}));
    EXPECT_EQ(f.menu().selected, 1);
    f.app.Tap("anim.left");
    EXPECT_EQ(Order(f.e()), before);
    EXPECT_EQ(f.menu().selected, 0);
}

// The frame arrows stay usable while the menu is open: the strip and the preview follow them,
// and the frame operations act on the frame the strip shows selected.
TEST(AnimationMenuTest, FrameArrowsMoveTheStripSelectionAndDeleteActsOnIt) {
    Fixture f;
    PixelEditor& e = f.e();
    AddFrames(e, {{16, 16}, {16, 16}});
    // Each frame gets a colour of its own, so a copy, which is a new object and cannot be known by
    // its pointer, can still be traced to its source.
    const Rgba fills[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        PixelTexture& tex = *e.images()[static_cast<size_t>(i)]->layers[0]->tex;
        // 256 is the pixel count of a 16 by 16 frame, the size of the start frame and of both
        // frames added here.
        tex.SetPixels(std::vector<Rgba>(256, fills[i]));
        tex.Apply();
    }
    StoredImage* red = e.images()[0].get();
    StoredImage* blue = e.images()[2].get();
    e.SetImage(2);
    f.Open();
    // Collects the indices of the lit markers. Comparing the whole list with a single index
    // catches a marker left on at the previous frame as well as one missing at the new frame.
    auto marked = [&] {
        std::vector<int> out;
        for (AnimationImage* image : f.menu().images)
            if (image->marker->active()) out.push_back(image->index);
        return out;
    };
    ASSERT_EQ(marked(), std::vector<int>{2});

    f.app.Tap("frame.prev");
    EXPECT_EQ(e.currentImage(), 1);
    EXPECT_EQ(f.menu().selected, 1);
    EXPECT_EQ(marked(), std::vector<int>{1}) << "the strip highlights the frame on the canvas";
    EXPECT_EQ(f.menu().previewLayers[0]->texture, e.images()[1]->layers[0]->tex);

    f.app.Tap("anim.delete");
    EXPECT_EQ(Order(e), (std::vector<StoredImage*>{red, blue})) << "green, the one shown, goes";
    EXPECT_EQ(marked(), std::vector<int>{1});
    EXPECT_EQ(e.currentImage(), 1);

    f.app.Tap("frame.prev");
    // After the arrow the current frame is red at index 0, so the copy lands at 1 and pushes blue
    // to 2. A strip that had missed the arrow would have copied blue.
    f.app.Tap("anim.copy");
    ASSERT_EQ(e.images().size(), 3u);
    EXPECT_EQ(e.images()[0].get(), red);
    EXPECT_EQ(e.images()[1]->layers[0]->tex->GetPixel(0, 0), fills[0]) << "the copy is of red";
    EXPECT_EQ(marked(), std::vector<int>{0});
}

// ---- Timing field ------------------------------------------------------------------------------

struct TimingCase {
    const char* start;  // typed first, to set the timing
    const char* text;
    int timing;
    const char* shown;
};

// Types into the timing field through the keyboard, as a user does: the field's own limits on
// length and characters apply to every key.
void TypeTiming(Fixture& f, const std::string& text) {
    TextField* field = f.menu().timingInput;
    if (!field->focused()) f.app.Tap("anim.timing");
    ASSERT_TRUE(field->focused());
    // End puts the caret behind the text, so that the backspaces delete towards the front. Twelve
    // exceed the longest accepted time, 9999, and the surplus ones act on an empty field.
    f.app.backend().PressKey(Key::End);
    for (size_t i = 0; i < 12; ++i)
        f.app.backend().PressKey(Key::Backspace);
    f.app.Frames(1);
    for (char c : text) {
        f.app.backend().Type(std::string(1, c));
        // Running a frame after each key lets the field handle and correct its text before the
        // next one arrives, as in real typing; sent all at once, the keys could be corrected just
        // once at the end.
        f.app.Frames(1);
    }
}

class TypedTimingTest : public ::testing::TestWithParam<TimingCase> {};

// Clearing the field between the two texts passes through the empty state, where the time is
// already 1 although the field stays empty, so that the user can type a new number.
TEST_P(TypedTimingTest, CorrectsTheFieldAndTheTiming) {
    const TimingCase& c = GetParam();
    Fixture f;
    f.Open();
    TypeTiming(f, c.start);
    TypeTiming(f, c.text);
    EXPECT_EQ(f.menu().timing(), c.timing) << '"' << c.text << '"';
    EXPECT_EQ(f.menu().timingInput->text(), c.shown) << '"' << c.text << '"';
}

// Values are held between 1 and 9999 and the field is rewritten when it was out of range. Typing
// 12000 goes through 1, 12, 120 and 1200, all accepted, and the last key gives 12000, which
// becomes 9999. An empty text is the exception: the time is 1 but nothing is written into the
// field.
INSTANTIATE_TEST_SUITE_P(Keys, TypedTimingTest,
                         ::testing::Values(TimingCase{"100", "0", 1, "1"},
                                           TimingCase{"100", "12000", 9999, "9999"},
                                           TimingCase{"100", "10000", 9999, "9999"},
                                           TimingCase{"100", "9999", 9999, "9999"},
                                           TimingCase{"100", "", 1, ""},
                                           TimingCase{"100", "40", 40, "40"},
                                           TimingCase{"300", "99999999999", 9999, "9999"}));

// Texts set whole rather than typed key by key (a key at a time never leaves a lone sign behind
// an emptied field, and letters are refused): the same rules hold.
class SetTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SetTimingTest, CorrectsTheFieldAndTheTiming) {
    const TimingCase& c = GetParam();
    Fixture f;
    f.Open();
    TextField* field = f.menu().timingInput;
    field->SetText(c.start);
    field->SetText(c.text);
    EXPECT_EQ(f.menu().timing(), c.timing) << '"' << c.text << '"';
    EXPECT_EQ(field->text(), c.shown) << '"' << c.text << '"';
}

// A text that is not a whole number brings the last good time back, so 4a gives 300 and not 4. The
// start values 250 and 300 differ from the default of 100, which shows that the previous time is
// restored and not the default. Spaces around a number are accepted and left in the field.
INSTANTIATE_TEST_SUITE_P(Texts, SetTimingTest,
                         ::testing::Values(TimingCase{"250", "abc", 250, "250"},
                                           TimingCase{"100", " 40 ", 40, " 40 "},
                                           TimingCase{"300", "4a", 300, "300"},
                                           TimingCase{"100", "-5", 1, "1"},
                                           TimingCase{"300", "-", 300, "300"}));

TEST(AnimationMenuTest, SubmittingAnEmptyTimingFieldWritesOne) {
    Fixture f;
    f.Open();
    TextField* field = f.menu().timingInput;
    // Through the keyboard: focus, clear, confirm.
    f.app.Tap("anim.timing");
    ASSERT_TRUE(field->focused());
    // Three backspaces remove the three digits of the default time, 100. The time becomes 1 while
    // the field is still empty, and the 1 is written out only on Return.
    for (int i = 0; i < 3; ++i)
        f.app.backend().PressKey(Key::Backspace);
    f.app.Frames(1);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(f.menu().timing(), 1);
    f.app.backend().PressKey(Key::Return);
    f.app.Frames(1);
    EXPECT_EQ(field->text(), "1");
    EXPECT_EQ(f.menu().timing(), 1);
    // A field with text is left as it is.
    field->SetTextWithoutNotify("250");
    f.menu().OnSubmit("250");
    EXPECT_EQ(field->text(), "250");
}

TEST(AnimationMenuTest, TypedTimingIsUsed) {
    Fixture f;
    f.Open();
    f.app.Tap("anim.timing");
    // Two backspaces turn 100 into 1, and typing 25 behind it gives 125, so the caret must be at
    // the end once the field has been tapped.
    f.app.backend().PressKey(Key::Backspace);
    f.app.backend().PressKey(Key::Backspace);
    f.app.Frames(1);
    f.app.backend().Type("25");
    f.app.Frames(1);
    EXPECT_EQ(f.menu().timingInput->text(), "125");
    EXPECT_EQ(f.menu().timing(), 125);
}

TEST(AnimationMenuTest, TimingIsKeptFromOneOpeningToTheNext) {
    Fixture f;
    f.Open();
    f.menu().timingInput->SetText("40");
    // The menu is closed without submitting the field, so the time must survive in the document
    // and not only in the text.
    f.menu().Close();
    f.Open();
    EXPECT_EQ(f.menu().timing(), 40);
}

// ---- Playback ----------------------------------------------------------------------------------

// Runs of equal values in a sequence: (value, length).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& seq) {
    // A change of value begins a new run, and a repeat lengthens the last one: 2, 2, 0, 0, 0, 2
    // gives (2, 2), (0, 3), (2, 1). The number of runs is therefore the number of frame changes
    // plus one.
    std::vector<std::pair<int, int>> runs;
    for (int v : seq) {
        if (runs.empty() || runs.back().first != v) runs.push_back({v, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST(AnimationMenuTest, PlaybackLoopsEveryFrameForAtLeastTheTiming) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.e().SetImage(2);
    f.Open();
    ASSERT_EQ(f.menu().timing(), 100);
    f.app.Tap("anim.play");
    ASSERT_TRUE(f.menu().animating);
    std::vector<int> shown, current;
    for (int i = 0; i < 150; ++i) {
        f.app.Frames(1);
        shown.push_back(f.menu().selected);
        current.push_back(f.e().currentImage());
    }
    EXPECT_EQ(shown, current) << "the canvas follows the strip";
    auto runs = Runs(shown);
    ASSERT_GE(runs.size(), 8u);
    EXPECT_EQ(runs[0].first, 2) << "playback starts from the selected frame";
    const float dt = f.app.backend().frameTime();
    // Run 1 is the first one that begins and ends under observation, so it sets the length for the
    // rest. The last run is left out of the comparison because the recording cuts it off.
    const int length = runs[1].second;
    for (size_t i = 1; i < runs.size(); ++i) {
        // Playback starts on the last frame, 2, so run 1 must already have wrapped to 0; run 4 is
        // again (4 - 1) % 3 = 0.
        EXPECT_EQ(runs[i].first, static_cast<int>((i - 1) % 3)) << "0, 1, 2, 0, ...";
        if (i + 1 < runs.size()) {
            EXPECT_EQ(runs[i].second, length) << "run " << i;
        }
    }
    EXPECT_GE(static_cast<float>(length) * dt, 0.1f - 1e-6f) << "at least 100 ms each";
    // No longer than the countdown needs: single-precision steps of one frame time from 0.1 s.
    int needed = 0;
    // Repeats the subtraction in single precision instead of dividing, so that rounding falls the
    // same way as in the menu's countdown. With a step of 0.03 s, 0.1 goes to 0.07, 0.04, 0.01 and
    // then below zero, which is 4 steps.
    for (float left = 100 / 1000.0f; left > 0; left -= dt)
        ++needed;
    EXPECT_EQ(length, needed);
    EXPECT_LE(length, 7);
    // The marker and the preview follow too.
    int now = f.menu().selected;
    EXPECT_TRUE(f.menu().images[static_cast<size_t>(now)]->marker->active());
    EXPECT_EQ(f.menu().previewLayers[0]->texture,
              f.e().images()[static_cast<size_t>(now)]->layers[0]->tex);

    // Stop while another frame is shown, so that the return to frame 2 is seen.
    while (f.menu().selected == 2)
        f.app.Frames(1);
    // Stopping goes back to the frame that was selected when playback began, not to the one being
    // shown.
    f.app.Tap("anim.pause");
    EXPECT_FALSE(f.menu().animating);
    EXPECT_EQ(f.menu().selected, 2);
    EXPECT_EQ(f.e().currentImage(), 2);
    f.app.Frames(30);
    EXPECT_EQ(f.menu().selected, 2) << "nothing moves once stopped";
}

TEST(AnimationMenuTest, PlaybackDisablesEditingAndShowsThePauseControl) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}});
    f.Open();
    ASSERT_FALSE(f.menu().pauseButton->active());
    // An empty list would let the loops below pass without checking a single button.
    ASSERT_FALSE(f.menu().imageButtons.empty());
    f.menu().PlayAnimation();
    EXPECT_TRUE(f.menu().pauseButton->active());
    EXPECT_FALSE(f.menu().timingInput->interactable);
    for (Button* b : f.menu().imageButtons)
        EXPECT_FALSE(b->interactable) << b->name();
    // A tap on a disabled editing button does nothing.
    f.app.Tap("anim.new");
    EXPECT_EQ(f.e().images().size(), 2u);
    f.menu().StopAnimation();
    EXPECT_FALSE(f.menu().pauseButton->active());
    EXPECT_TRUE(f.menu().timingInput->interactable);
    for (Button* b : f.menu().imageButtons)
        EXPECT_TRUE(b->interactable) << b->name();
}

TEST(AnimationMenuTest, ThumbnailTapDuringPlaybackHasNoEffect) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.e().SetImage(2);
    f.Open();
    f.menu().timingInput->SetText("9999");  // long enough that playback itself does not move
    f.menu().PlayAnimation();
    f.app.Tap("anim.thumb.0");
    // The selected frame alone has the long time, since the field sets the current frame's. The
    // frames that pass during the tap therefore cannot cause a move, and a changed selection could
    // come only from the tap.
    EXPECT_EQ(f.menu().selected, 2);
    EXPECT_EQ(f.e().currentImage(), 2);
    f.menu().StopAnimation();
    f.app.Tap("anim.thumb.0");
    EXPECT_EQ(f.menu().selected, 0) << "once stopped, taps select again";
}

TEST(AnimationMenuTest, ClosingDuringPlaybackStopsRestoresAndDestroysTheStrip) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.e().SetImage(1);
    f.Open();
    f.menu().PlayAnimation();
    // A 100 ms frame lasts at most 7 steps, so 9 steps reach the next frame but are far from
    // returning to frame 1, which takes three changes.
    f.app.Frames(9);  // past the first change
    ASSERT_NE(f.menu().selected, 1);
    f.app.Tap("anim.close");
    EXPECT_FALSE(f.menu().isOpen());
    EXPECT_FALSE(f.menu().animating);
    EXPECT_FALSE(f.e().covered);
    EXPECT_EQ(f.menu().selected, 1);
    EXPECT_EQ(f.e().currentImage(), 1);
    EXPECT_TRUE(f.menu().images.empty());
    EXPECT_EQ(f.app.engine().root().Find("anim.thumb.0"), nullptr);
    for (Button* b : f.menu().imageButtons)
        EXPECT_TRUE(b->interactable) << b->name();
    f.app.Frames(20);
    EXPECT_EQ(f.e().currentImage(), 1) << "no playback while closed";
}

// ---- Editing the strip in place -----------------------------------------------------------------

// Every thumbnail shows the frame at its place, sits at its place and carries its place's names.
void ExpectStripShowsTheFrames(Fixture& f) {
    const auto& frames = f.e().images();
    ASSERT_EQ(f.menu().images.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        AnimationImage* image = f.menu().images[i];
        std::string name = "anim.thumb." + std::to_string(i);
        EXPECT_EQ(image->index, static_cast<int>(i));
        EXPECT_EQ(image->size, frames[i]->size);
        EXPECT_EQ(image->layers[0]->texture, frames[i]->layers[0]->tex);
        EXPECT_EQ(image->widget()->anchoredPosition, Float2(180.0f * i + 10, 0));
        EXPECT_EQ(image->widget()->name(), name);
        EXPECT_EQ(image->marker->name(), name + ".marker");
        EXPECT_EQ(f.app.engine().root().Find(name), image->widget());
        EXPECT_EQ(image->marker->active(), static_cast<int>(i) == f.menu().selected);
    }
    EXPECT_EQ(f.menu().plusButton->anchoredPosition, Float2(180.0f * frames.size() + 10, 0));
    EXPECT_EQ(f.menu().contentBox->size().x, 180.0f * frames.size() + 200);
}

// An edit builds at most the one thumbnail it adds, whatever the length of the strip: the log
// has a line per thumbnail built, and the other thumbnails stay the same objects.
TEST(AnimationMenuTest, EditsChangeTheStripInPlace) {
    struct Edit {
        const char* name;
        // Index of the frame to select before the edit; -1 stands for the last one, whose index
        // depends on the length of the strip.
        int select;
        std::function<void(AnimationMenu&)> edit;
        // The number of thumbnails the edit may build, which is also the number of log lines it
        // may cause.
        size_t built;
    };
    const Edit edits[] = {
        {"new frame", 1, [](AnimationMenu& m) { m.NewImage(); }, 1},
        {"copy of the second", 1, [](AnimationMenu& m) { m.CopyImage(); }, 1},
        {"delete the second", 1, [](AnimationMenu& m) { m.DeleteImage(); }, 0},
        {"delete the last", -1, [](AnimationMenu& m) { m.DeleteImage(); }, 0},
        {"move the second right", 1, [](AnimationMenu& m) { m.MoveImage(1); }, 0},
        {"move the second left by one past the start", 1, [](AnimationMenu& m) { m.MoveImage(-2); },
         0},
    };
    for (int frames : {3, 40}) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::to_string(frames) + " frames, " + e.name);
            Fixture f;
            std::vector<Int2> sizes;  // each its own, to tell them apart
            // Widths run 9, 10, 11 and so on at a height of 8, so the size check in the strip
            // comparison notices a thumbnail that shows its neighbour's frame.
            for (int i = 1; i < frames; ++i)
                sizes.push_back({8 + i, 8});
            AddFrames(f.e(), sizes);
            f.e().SetImage(e.select < 0 ? frames - 1 : e.select);
            f.Open();
            std::vector<AnimationImage*> before = f.menu().images;
            f.log.lines.clear();
            e.edit(f.menu());
            EXPECT_EQ(f.log.lines.size(), e.built);
            ExpectStripShowsTheFrames(f);
            size_t kept = 0;
            for (AnimationImage* image : f.menu().images)
                kept += std::count(before.begin(), before.end(), image);
            // Thumbnails from before the edit must make up the whole strip except for the new one.
            // Copying in a strip of 3 leaves 4, of which 3 are old; deleting from it leaves 2,
            // both old.
            EXPECT_EQ(kept, f.menu().images.size() - e.built) << "the others are not rebuilt";
            f.app.Frames(1);
            EXPECT_EQ(f.e().currentImage(), f.menu().selected);
        }
    }
}

TEST(AnimationMenuTest, ManyEditsInARowKeepTheStripTrue) {
    Fixture f;
    AddFrames(f.e(), {{8, 8}, {9, 9}});
    f.Open();
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        switch (step % 5) {
            case 0:
                f.menu().NewImage();
                break;
            case 1:
                f.menu().CopyImage();
                break;
            case 2:
                // Gives 1, 0 and -1 in turn at steps 2, 7 and 12, so the moves go right, nowhere
                // and left, and some of them may point outside the list.
                f.menu().MoveImage(step % 3 - 1);
                break;
            case 3:
                f.app.Tap("anim.thumb." + std::to_string(step % f.menu().images.size()));
                break;
            default:
                // Each round of five steps adds two frames and deletes one, so the strip grows
                // from 3 frames to 15 and a delete never meets a lone frame.
                f.menu().DeleteImage();
                break;
        }
        ExpectStripShowsTheFrames(f);
        int marked = 0;
        for (AnimationImage* image : f.menu().images)
            marked += image->marker->active() ? 1 : 0;
        ASSERT_EQ(marked, 1);
    }
}

TEST(AnimationMenuTest, ReopeningRebuildsTheStripOnce) {
    Fixture f;
    f.Open();
    f.menu().Close();
    AddFrames(f.e(), {{16, 16}});
    f.Open();
    f.app.Frames(1);
    EXPECT_EQ(f.menu().images.size(), 2u);
    int thumbs = 0;
    f.app.engine().root().ForEach([&](Widget& w) {
        // The template carries the same component, so it is its hidden state that keeps it out of
        // the count.
        if (w.GetComponent<AnimationImage>() && w.activeInHierarchy()) ++thumbs;
    });
    EXPECT_EQ(thumbs, 2) << "the old thumbnails are gone";
}

// ---- Scrolling ---------------------------------------------------------------------------------

TEST(AnimationMenuTest, StripScrollsByDragAndWheelAndClampsWhenItShrinks) {
    Fixture f;
    // Seven added frames make eight, and the content 180 * 8 + 200 = 1640 wide, enough to scroll.
    AddFrames(f.e(), std::vector<Int2>(7, Int2{16, 16}));
    f.Open();
    Widget* content = f.menu().contentBox;
    ASSERT_EQ(content->anchoredPosition.x, 0);
    // A drag that starts on a thumbnail scrolls and does not select it.
    Float2 start = f.app.Center("anim.thumb.3");
    f.app.backend().MouseMove(start);
    f.app.backend().MouseDown(start);
    f.app.Frames(1);
    // The pointer moves in six steps of 60 with a frame run after each, so the strip sees a
    // continuing drag and not one jump between press and release.
    for (int i = 1; i <= 6; ++i) {
        f.app.backend().MouseMove({start.x - 60.0f * i, start.y});
        f.app.Frames(1);
    }
    f.app.backend().MouseUp({start.x - 360, start.y});
    f.app.Frames(1);
    EXPECT_LT(content->anchoredPosition.x, -100);
    EXPECT_EQ(f.menu().selected, 0);
    float dragged = content->anchoredPosition.x;
    f.app.backend().Wheel(f.app.Center("anim.strip"), 1);
    f.app.Frames(1);
    EXPECT_GT(content->anchoredPosition.x, dragged) << "the wheel scrolls back";
    // Scrolled to the end, then frames go: the strip stays filled from its start.
    f.app.backend().Wheel(f.app.Center("anim.strip"), -50);
    f.app.Frames(1);
    for (int i = 0; i < 6; ++i)
        f.menu().DeleteImage();
    EXPECT_EQ(f.menu().images.size(), 2u);
    EXPECT_EQ(content->anchoredPosition.x, 0);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// ---- Each frame's time ------------------------------------------------------------------------

// Typing sets the current frame's time alone; the typing, however many keys, is one step, kept
// when the field is submitted, and undo gives the time before back.
TEST(FrameTimeMenuTest, TheFieldSetsTheCurrentFramesTimeAsOneStep) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.e().SetImage(1);
    f.Open();
    // Undo steps are counted relative to this value, so steps made by the setup do not matter.
    const size_t steps = f.e().history().undoCount();
    TypeTiming(f, "250");
    EXPECT_EQ(f.e().document().DurationAt(1), 250) << "shown at once";
    EXPECT_EQ(f.e().document().DurationAt(0), 100);
    EXPECT_EQ(f.e().document().DurationAt(2), 100);
    EXPECT_EQ(f.e().document().timing(), 100) << "new frames keep the work's time";
    f.app.backend().PressKey(Key::Return);
    f.app.Frames(1);
    EXPECT_EQ(f.e().history().undoCount(), steps + 1) << "one step for the whole typing";
    // Another frame shows its own time in the field.
    f.app.Tap("anim.thumb.0");
    EXPECT_EQ(f.menu().timingInput->text(), "100");
    f.app.Tap("anim.thumb.1");
    EXPECT_EQ(f.menu().timingInput->text(), "250");
    f.e().Undo();
    EXPECT_EQ(f.e().document().DurationAt(1), 100);
    EXPECT_EQ(f.menu().timingInput->text(), "100");
    f.e().Redo();
    EXPECT_EQ(f.e().document().DurationAt(1), 250);
}

TEST(FrameTimeMenuTest, ATimeTypedAndLeftUnsubmittedIsKeptByTheNextAction) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}});
    f.Open();
    TypeTiming(f, "70");
    // Read after typing but before another action: the typed time already shows in the document,
    // yet is not in the history. The tap on the new-frame button first stores it and then adds the
    // frame, which makes the two steps.
    const size_t steps = f.e().history().undoCount();
    f.app.Tap("anim.new");
    EXPECT_EQ(f.e().history().undoCount(), steps + 2) << "the time, then the new frame";
    f.e().Undo();
    EXPECT_EQ(f.e().document().frameCount(), 2);
    EXPECT_EQ(f.e().document().DurationAt(0), 70);
    f.e().Undo();
    EXPECT_EQ(f.e().document().DurationAt(0), 100);
}

TEST(FrameTimeMenuTest, TimeToAllGivesEveryFrameAndNewOnesTheCurrentFramesTime) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {8, 8}});
    f.Open();
    TypeTiming(f, "40");
    f.app.Tap("anim.timing.all");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.e().document().DurationAt(i), 40) << i;
    EXPECT_EQ(f.e().document().timing(), 40);
    f.app.Tap("anim.new");
    EXPECT_EQ(f.e().document().DurationAt(3), 40) << "a new frame takes the work's time";
    f.e().Undo();  // the new frame
    f.e().Undo();  // every frame's time
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.e().document().DurationAt(i), i == 0 ? 40 : 100) << i;
    EXPECT_EQ(f.e().document().timing(), 100);
}

// Playback shows each frame for its own time: a frame of 300 ms stays three times as long as one
// of 100 ms.
TEST(FrameTimeMenuTest, PlaybackShowsEachFrameForItsOwnTime) {
    Fixture f;
    AddFrames(f.e(), {{16, 16}, {16, 16}});
    f.e().document().SetDuration(*f.e().images()[1], 300);
    f.Open();
    f.app.Tap("anim.play");
    std::vector<int> shown;
    for (int i = 0; i < 200; ++i) {
        f.app.Frames(1);
        shown.push_back(f.menu().selected);
    }
    auto runs = Runs(shown);
    // Five runs guarantee three complete ones between the first and the last, and these are frames
    // 1, 2 and 0, so both lengths checked below have been measured.
    ASSERT_GE(runs.size(), 5u);
    int lengthOf[3] = {0, 0, 0};
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        lengthOf[runs[i].first] = runs[i].second;
    // As many frames as a single-precision countdown of one frame time a step needs.
    const float dt = f.app.backend().frameTime();
    auto needed = [dt](int ms) {
        int n = 0;
        for (float left = static_cast<float>(ms) / 1000.0f; left > 0; left -= dt)
            ++n;
        return n;
    };
    EXPECT_EQ(lengthOf[1], needed(300));
    EXPECT_EQ(lengthOf[2], needed(100));
    // Whole steps make the ratio inexact: with a step of 0.04 s, 100 ms takes 3 steps and 300 ms
    // takes 8, not 9. More than double is the part that holds regardless.
    EXPECT_GT(lengthOf[1], 2 * lengthOf[2]);
}

// ---- Tags -------------------------------------------------------------------------------------

struct TagFixture : Fixture {
    TagFixture() {
        AddFrames(e(), {{16, 16}, {16, 16}, {16, 16}, {16, 16}});  // five frames
        Open();
        app.Tap("anim.tags");
    }
    const std::vector<FrameTag>& tags() { return e().document().tags(); }
};

TEST(TagMenuTest, ATagIsMadeStretchedTurnedRenamedAndDeletedEachAsOneStep) {
    TagFixture f;
    ASSERT_TRUE(f.menu().tagPanelShown());
    EXPECT_FALSE(f.menu().playbackPanel->active());
    f.app.Tap("anim.thumb.1");
    f.app.Tap("anim.tag.add");
    ASSERT_EQ(f.tags().size(), 1u);
    EXPECT_EQ(f.tags()[0], (FrameTag{"Tag 1", 1, 1, FrameTag::Direction::Forward}));
    EXPECT_EQ(f.e().session().currentTag(), 0);
    f.app.Tap("anim.thumb.3");
    f.app.Tap("anim.tag.to");
    EXPECT_EQ(f.tags()[0].to, 3);
    f.app.Tap("anim.thumb.0");
    f.app.Tap("anim.tag.from");
    EXPECT_EQ(f.tags()[0].from, 0);
    f.e().SetImage(4);  // off the strip's visible part
    f.app.Tap("anim.tag.from");
    // The tag ran from 0 to 3, so a start at 4 would lie behind its end. The end is pulled along
    // to 4, keeping from no greater than to.
    EXPECT_EQ(f.tags()[0].from, 4) << "stretched past its end, it is the one frame";
    EXPECT_EQ(f.tags()[0].to, 4);
    f.app.Tap("anim.tag.direction");
    EXPECT_EQ(f.tags()[0].direction, FrameTag::Direction::Reverse);
    f.app.Tap("anim.tag.direction");
    EXPECT_EQ(f.tags()[0].direction, FrameTag::Direction::PingPong);
    EXPECT_EQ(f.menu().tagDirectionText->text, "Ping-pong");
    f.menu().tagNameInput->SetText("walk");
    EXPECT_EQ(f.tags()[0].name, "walk") << "shown as it is typed";
    f.app.Tap("anim.tag.add");  // keeps the name as a step, then a second tag over frame 4
    ASSERT_EQ(f.tags().size(), 2u);
    // The number is chosen by the names in use, not by how many tags there are: once the first tag
    // is called walk, Tag 1 is free again.
    EXPECT_EQ(f.tags()[1].name, "Tag 1") << "no other tag is called Tag N now";
    // Every step taken back in turn: the second tag, the name, the turns, the stretches, the tag.
    const std::vector<std::vector<FrameTag>> states = {
        {{"walk", 4, 4, FrameTag::Direction::PingPong}},
        {{"Tag 1", 4, 4, FrameTag::Direction::PingPong}},
        {{"Tag 1", 4, 4, FrameTag::Direction::Reverse}},
        {{"Tag 1", 4, 4, FrameTag::Direction::Forward}},
        {{"Tag 1", 0, 3, FrameTag::Direction::Forward}},
        {{"Tag 1", 1, 3, FrameTag::Direction::Forward}},
        {{"Tag 1", 1, 1, FrameTag::Direction::Forward}},
        {},
    };
    for (const auto& want : states) {
        f.e().Undo();
        EXPECT_EQ(f.tags(), want);
    }
    // Deleting is one step too.
    for (size_t i = 0; i < states.size(); ++i)
        f.e().Redo();
    // Undo and redo may leave another tag current, so the one to delete is named explicitly.
    // Afterwards no tag is current, even though one remains.
    f.e().session().SetCurrentTag(0);
    f.app.Tap("anim.tag.delete");
    EXPECT_EQ(f.tags().size(), 1u);
    EXPECT_EQ(f.e().session().currentTag(), -1);
    f.e().Undo();
    EXPECT_EQ(f.tags().size(), 2u);
}

TEST(TagMenuTest, BandsShowEachTagOverItsFramesInRowsThatDoNotMeet) {
    TagFixture f;
    // Tags a and b share frame 2 and so need two rows, while c touches neither and fits in the
    // first. Writing them straight to the document also checks that the bands follow its changes
    // without help from the menu's buttons.
    f.e().document().SetTags({{"a", 0, 2, FrameTag::Direction::Forward},
                              {"b", 2, 3, FrameTag::Direction::Reverse},
                              {"c", 4, 4, FrameTag::Direction::PingPong}});
    f.e().session().SetCurrentTag(1);
    ASSERT_EQ(f.menu().tagBands().size(), 3u);
    const Rect t0 = f.app.Find("anim.thumb.0")->screenRect();
    const Rect t2 = f.app.Find("anim.thumb.2")->screenRect();
    const Rect a = f.app.Find("anim.tag.band.0")->screenRect();
    const Rect b = f.app.Find("anim.tag.band.1")->screenRect();
    const Rect c = f.app.Find("anim.tag.band.2")->screenRect();
    EXPECT_NEAR(a.min.x, t0.min.x, 0.01f);
    EXPECT_NEAR(a.max.x, t2.max.x, 0.01f);
    EXPECT_NEAR(b.min.x, t2.min.x, 0.01f);
    // Screen y grows upwards here, so a lower row has its top edge at or below the bottom edge of
    // the row above; the small margin absorbs rounding.
    EXPECT_LT(b.max.y, a.min.y + 0.01f) << "b meets a at frame 2: a row lower";
    EXPECT_NEAR(c.max.y, a.max.y, 0.01f) << "c meets nothing: the first row";
    EXPECT_GE(a.min.y, t0.min.y) << "over the thumbnails";
    EXPECT_LE(a.max.y, t0.max.y);
    auto* bb = dynamic_cast<PictureView*>(f.app.Find("anim.tag.band.1"));
    EXPECT_EQ(bb->color, f.menu().tagBandActive) << "the current tag stands out";
    // A band takes no taps: the thumbnail under it is selected.
    f.app.Tap("anim.tag.band.0");
    EXPECT_EQ(f.e().currentImage(), 1);
    // Deleting a frame in the middle of a tag shrinks its band.
    f.e().SetImage(1);
    f.app.Tap("anim.delete");
    EXPECT_EQ(f.e().document().tags()[0].to, 1);
    const Rect shrunk = f.app.Find("anim.tag.band.0")->screenRect();
    EXPECT_NEAR(shrunk.max.x, f.app.Find("anim.thumb.1")->screenRect().max.x, 0.01f);
}

// Playback plays the current tag in its direction, each frame for its own time, and starts from
// the selected frame when the tag holds it.
TEST(TagMenuTest, PlaybackPlaysTheCurrentTagInItsDirection) {
    struct Case {
        FrameTag::Direction direction;
        int from;
        std::vector<int> order;
    };
    // The tag covers frames 1 to 3. Ping-pong turns at the ends without showing them twice: 2, 3,
    // 2, 1, 2. A start outside the tag begins at its first frame, or at its last in reverse, so
    // starting from 0 in reverse shows 3 right away.
    const Case cases[] = {
        {FrameTag::Direction::Forward, 2, {2, 3, 1, 2, 3, 1}},
        {FrameTag::Direction::Reverse, 2, {2, 1, 3, 2, 1, 3}},
        {FrameTag::Direction::PingPong, 2, {2, 3, 2, 1, 2, 3, 2, 1}},
        {FrameTag::Direction::Forward, 4, {1, 2, 3, 1}},
        {FrameTag::Direction::Reverse, 0, {3, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: a direction with value 1
        // starting from frame 2 reads 12.
        SCOPED_TRACE(static_cast<int>(c.direction) * 10 + c.from);
        TagFixture f;
        f.app.Tap("anim.tags");  // back to playback
        f.e().document().SetTags({{"t", 1, 3, c.direction}});
        f.e().session().SetCurrentTag(0);
        f.e().SetImage(c.from);
        f.app.Tap("anim.play");
        std::vector<int> shown;
        // Eight runs, the longest order listed, need at most 8 * 7 = 56 steps at 100 ms a frame,
        // so 70 steps cover each case.
        for (int i = 0; i < 70; ++i) {
            f.app.Frames(1);
            shown.push_back(f.menu().selected);
        }
        std::vector<int> order;
        for (auto [frame, n] : Runs(shown))
            order.push_back(frame);
        // Cuts the recorded order down to the expected length, as playback goes on beyond it. If
        // fewer runs were seen, the shorter list fails the comparison.
        order.resize(std::min(order.size(), c.order.size()));
        EXPECT_EQ(order, c.order);
        f.app.Tap("anim.pause");
        EXPECT_EQ(f.e().currentImage(), c.from) << "back where it started";
    }
}

TEST(TagMenuTest, ChoosingATagStepsThroughThemAndEveryFrame) {
    TagFixture f;
    f.e().document().SetTags(
        {{"a", 0, 1, FrameTag::Direction::Forward}, {"b", 3, 4, FrameTag::Direction::Forward}});
    // Frame 2 lies between the two tags and belongs to neither, so choosing the first one has to
    // move the current frame.
    f.e().SetImage(2);
    EXPECT_EQ(f.e().session().currentTag(), -1);
    f.app.Tap("anim.tag.next");
    EXPECT_EQ(f.e().session().currentTag(), 0);
    EXPECT_EQ(f.e().currentImage(), 0) << "its first frame, the current one lying outside it";
    EXPECT_EQ(f.menu().tagNameInput->text(), "a");
    // The text counts frames from 1 while the tag stores them from 0, so the range 0 to 1 reads as
    // 1 to 2.
    EXPECT_EQ(f.menu().tagInfo->text, "Frames 1 to 2, forward");
    f.app.Tap("anim.tag.next");
    EXPECT_EQ(f.e().session().currentTag(), 1);
    f.app.Tap("anim.tag.next");
    EXPECT_EQ(f.e().session().currentTag(), -1) << "every frame";
    // Stepping back from every frame, -1, wraps round to the last tag, so the choices form a ring
    // of -1, 0 and 1.
    f.app.Tap("anim.tag.prev");
    EXPECT_EQ(f.e().session().currentTag(), 1);
}

}  // namespace
}  // namespace bw
