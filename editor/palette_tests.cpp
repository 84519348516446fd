/*
 * Runs the whole editor through TestApp and checks the palette by its colours, its swatch views,
 * the selected index and the undo count. Parameterized cases cover adding colours, the edits that
 * go through the history, and dragging a swatch by mouse and by touch. Other tests cover pages of
 * twenty and of ten swatches. Tests that select through SetColor or tap swatches call Settle
 * first, because selections are ignored during the start-up delay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "model/palette.h"
#include "platform/pixel_texture.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// This is the start-up list of the editor read backwards, because AddColor puts each colour in
// front. White, added first, has been pushed to swatch 17, and black and transparent hold the last
// two places.
const Rgba kStartPalette[20] = {
    {1, 0.82f, 0.6f, 1},
    {0.53f, 0.61f, 1, 1},
    {0.64f, 1, 0.68f, 1},
    {1, 0.4f, 0.44f, 1},
    {1, 0.55f, 0.82f, 1},
    {0.66f, 0.32f, 0, 1},
    {0.49f, 0.49f, 0.49f, 1},
    {1, 0, 0.85f, 1},
    {0.69f, 0, 1, 1},
    {0, 1, 1, 1},
    {0.33f, 0.37f, 1, 1},
    {0, 0.64f, 0.73f, 1},
    {0.06f, 0.69f, 0.01f, 1},
    {0.13f, 1, 0, 1},
    {1, 0.97f, 0, 1},
    {1, 0.54f, 0, 1},
    {1, 0, 0, 1},
    {1, 1, 1, 1},
    {0, 0, 0, 1},
    {0, 0, 0, 0},
};

TEST(PaletteTest, StartsWithTheTableAndShowsIt) {
    TestApp app;
    PixelEditor& e = app.editor();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(e.colors()[i], kStartPalette[i]) << "swatch " << i;
        EXPECT_EQ(e.colorButtons[i]->color, kStartPalette[i]) << "swatch view " << i;
    }
}

// One call of AddColor on the start-up palette. When nothing is inserted, the selected index is
// that of the first swatch equal within the tolerance; when something is, the index stays at 17.
struct AddCase {
    Rgba color;
    bool inserted;
    int selected;  // after the call, with swatch 17 selected before
};

class AddColorTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddColorTest, InsertsAtTheFrontOrSelectsTheLowestEqualSwatch) {
    const AddCase& c = GetParam();
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    auto before = e.colors();
    EXPECT_EQ(e.AddColor(c.color), c.inserted);
    EXPECT_EQ(e.currentCol(), c.selected);
    if (c.inserted) {
        EXPECT_EQ(e.colors()[0], c.color);
        // Swatches 1 to 17 hold the old 0 to 16. The loop stops there because the last two are set
        // to black and transparent rather than shifted.
        for (int i = 1; i < 18; ++i)
            EXPECT_EQ(e.colors()[i], before[i - 1]);
        EXPECT_EQ(e.colors()[18], kBlack);
        EXPECT_EQ(e.colors()[19], kTransparent);
        EXPECT_EQ(e.colorButtons[0]->color, c.color);
    } else {
        EXPECT_EQ(e.colors(), before);
    }
}

// A match needs all four channels within 0.01. Red 0.515 is 0.025 away from the grey's 0.49, so it
// is inserted. Transparent white differs from white in alpha and from the last swatch in colour,
// so it is new as well. Alpha 0.995 is within reach of white, which is already selected, so the
// index stays 17.
INSTANTIATE_TEST_SUITE_P(
    Colors, AddColorTest,
    ::testing::Values(AddCase{{0.495f, 0.495f, 0.495f, 1}, false, 6},  // within 0.01 of grey
                      AddCase{{0.515f, 0.49f, 0.49f, 1}, true, 17},
                      AddCase{{0, 0, 0, 0}, false, 19},
                      AddCase{{1, 1, 1, 0}, true, 17},  // a transparent white
                      AddCase{{0, 0, 0, 1}, false, 18}, AddCase{{1, 1, 1, 0.995f}, false, 17},
                      AddCase{{1, 0.82f + 0.0101f, 0.6f, 1}, true, 17}));

TEST(PaletteTest, FullPaletteDropsSwatch17AndKeepsSelectionIndex) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    e.SetColor(5);
    // Both colours are copied before the call, since adding shifts the palette beneath these
    // indexes.
    Rgba was4 = e.colors()[4];
    Rgba was17 = e.colors()[17];
    EXPECT_TRUE(e.AddColor({0.3f, 0.2f, 0.1f, 1}));
    EXPECT_EQ(e.currentCol(), 5);
    EXPECT_EQ(e.CurrentColor(), was4) << "the same index now holds the colour one earlier";
    // The old swatch 17 is white, and it occurs only once in the start-up palette, so its absence
    // shows that it was the colour dropped.
    for (const Rgba& c : e.colors())
        EXPECT_NE(c, was17);
}

TEST(PaletteTest, SetColorIgnoresBadIndexesTheCurrentOneAndTheDelay) {
    TestApp app;
    PixelEditor& e = app.editor();
    e.SetColor(3);
    EXPECT_EQ(e.currentCol(), 17) << "start-up delay";
    // Settling lets the start-up delay run out. From here on an ignored call is due to its index
    // and not to the wait.
    app.Settle();
    Float2 marker = e.colorMarker->anchoredPosition;
    // 20 is one past the end, -1 is below the start, and 17 is the colour already selected.
    for (int bad : {20, -1, 17}) {
        e.SetColor(bad);
        EXPECT_EQ(e.currentCol(), 17);
        EXPECT_EQ(e.colorMarker->anchoredPosition, marker);
    }
    e.SetColor(19);
    EXPECT_EQ(e.currentCol(), 19);
    EXPECT_EQ(e.colorMarker->anchoredPosition,
              e.colorButtons[19]->anchoredPosition + Float2(0, 56));
}

TEST(PaletteTest, ColorEqualBoundsAreInclusiveAndNaNIsNeverEqual) {
    Rgba base{0.5f, 0.5f, 0.5f, 0.5f};
    // The sum is formed just as ColorEqual forms its bound, so both sides round alike and the test
    // lands exactly on the limit.
    EXPECT_TRUE(PixelEditor::ColorEqual({0.5f + 0.01f, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_TRUE(PixelEditor::ColorEqual({0.5f + -0.01f, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_FALSE(PixelEditor::ColorEqual({0.5f, 0.5f, 0.5f, 0.52f}, base));
    // Comparisons with NaN are false, so it must fail as the first argument and also as the
    // second, where it makes the bounds themselves NaN.
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(PixelEditor::ColorEqual({nan, 0.5f, 0.5f, 0.5f}, base));
    EXPECT_FALSE(PixelEditor::ColorEqual(base, {0.5f, nan, 0.5f, 0.5f}));
}

// ---- Edits of the palette, each a step of the history -----------------------------------------

// `n` distinct opaque colours of 8-bit channels, as a layer keeps them.
std::vector<Rgba> Colors(int n) {
    std::vector<Rgba> out;
    // Blue falls by one each time and keeps up to 256 colours distinct. Red alone would not: it
    // wraps at i = 52, where 260 becomes 4.
    for (int i = 0; i < n; ++i)
        out.push_back({PixelTexture::ToFloat(static_cast<uint8_t>(i * 5)),
                       PixelTexture::ToFloat(64),
                       PixelTexture::ToFloat(static_cast<uint8_t>(255 - i)), 1});
    return out;
}

struct EditCase {
    const char* name;
    std::function<void(PixelEditor&)> edit;
    // The palette after the edit, from the start-up palette, and the colour then selected.
    std::function<std::vector<Rgba>(std::vector<Rgba>)> expected;
    int selected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of the raw bytes of its std::function members.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class PaletteEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(PaletteEdit, IsOneUndoStepThatLeavesThePixelsAlone) {
    const EditCase& c = GetParam();
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    // The stroke is made first so that the history has a step below the palette edit. The undos at
    // the end can then tell the two apart.
    app.Stroke({{2, 2}, {5, 2}});
    const std::vector<uint8_t> pixels = app.Layer().bytes();
    const std::vector<Rgba> before = e.colors();
    const size_t steps = e.history().undoCount();
    // Selecting comes after the count was taken, so the check for steps + 1 also shows that a
    // selection adds no step.
    e.SetColor(5);
    c.edit(e);
    EXPECT_EQ(e.colors(), c.expected(before));
    EXPECT_EQ(e.currentCol(), c.selected);
    EXPECT_EQ(e.history().undoCount(), steps + 1);
    EXPECT_EQ(app.Layer().bytes(), pixels) << "the drawing keeps its pixels";
    // The edits leave page 0 on show, so swatch i holds colour i. With only three colours,
    // swatches 3 to 19 must have turned transparent.
    for (int i = 0; i < 20; ++i) {
        const size_t at = static_cast<size_t>(i);
        EXPECT_EQ(e.colorButtons[at]->color, at < e.colors().size() ? e.colors()[at] : kTransparent)
            << "swatch " << i;
    }
    e.Undo();
    EXPECT_EQ(e.colors(), before);
    // Undo restores the colours but not the earlier selection, so only its range is checked. After
    // the three-colour palette the index may stay at 2.
    EXPECT_LT(e.currentCol(), static_cast<int>(before.size()));
    EXPECT_EQ(e.colorButtons[19]->color, before[19]);
    EXPECT_EQ(app.Layer().bytes(), pixels) << "undo took back the palette, not the stroke";
    e.Redo();
    EXPECT_EQ(e.colors(), c.expected(before));
    // The first undo takes back the redone palette edit, the second the stroke beneath it.
    e.Undo();
    e.Undo();
    EXPECT_NE(app.Layer().bytes(), pixels) << "the stroke is the step before";
}

const Rgba kBlue{0.1f, 0.2f, 0.9f, 1};

// Every case starts with colour 5 selected. Edits that leave the index valid keep it, a move takes
// the selection to its target, and a palette of three colours pulls it back to 2, the last one
// left.
INSTANTIATE_TEST_SUITE_P(
    Edits, PaletteEdit,
    ::testing::Values(EditCase{"Replace", [](PixelEditor& e) { e.ReplaceColor(kBlue); },
                               [](std::vector<Rgba> p) {
                                   p[5] = kBlue;
                                   return p;
                               },
                               5},
                      EditCase{"Delete", [](PixelEditor& e) { e.DeleteColor(); },
                               [](std::vector<Rgba> p) {
                                   // The index stays 5 and now names the colour that was at 6.
                                   p.erase(p.begin() + 5);
                                   return p;
                               },
                               5},
                      EditCase{"MoveLater", [](PixelEditor& e) { e.MoveColor(5, 12); },
                               [](std::vector<Rgba> p) {
                                   Rgba moved = p[5];
                                   p.erase(p.begin() + 5);
                                   // The position is counted after the erase, so the colour ends
                                   // at index 12 exactly, and the old 6 to 12 each move down by
                                   // one.
                                   p.insert(p.begin() + 12, moved);
                                   return p;
                               },
                               12},
                      EditCase{"MoveEarlier", [](PixelEditor& e) { e.MoveColor(5, 0); },
                               [](std::vector<Rgba> p) {
                                   Rgba moved = p[5];
                                   p.erase(p.begin() + 5);
                                   p.insert(p.begin(), moved);
                                   return p;
                               },
                               0},
                      EditCase{"ReplacePalette",
                               [](PixelEditor& e) { e.ReplacePalette(Colors(40)); },
                               [](std::vector<Rgba>) { return Colors(40); }, 5},
                      EditCase{"ReplaceByAShorterPalette",
                               [](PixelEditor& e) { e.ReplacePalette(Colors(3)); },
                               [](std::vector<Rgba>) { return Colors(3); }, 2},
                      EditCase{"ReplaceByALongerOneKeeps256",
                               [](PixelEditor& e) {
                                   // 255 colours and two more make 257. The cut comes off the end,
                                   // so black goes and white stays as colour 255.
                                   std::vector<Rgba> many = Colors(255);
                                   many.push_back(kWhite);
                                   many.push_back(kBlack);
                                   e.ReplacePalette(many);
                               },
                               [](std::vector<Rgba>) {
                                   std::vector<Rgba> many = Colors(255);
                                   many.push_back(kWhite);
                                   return many;
                               },
                               5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteTest, EditsThatChangeNothingAreNoStep) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    e.ReplacePalette({kBlack, kWhite});
    // Counted after the first replacement, which is a step of its own. That replacement also
    // pulled the selection from 17 to 1, so the edits below act on a valid colour.
    const size_t steps = e.history().undoCount();
    e.DeleteColor();  // two colours stay two
    e.ReplaceColor(e.CurrentColor());
    e.MoveColor(1, 1);
    // Index 2 is one past the end of two colours, so the move is refused.
    e.MoveColor(0, 2);
    // A single colour is below the minimum and is refused as a whole. The next call passes the
    // size check but equals the present palette, which ChangePalette drops.
    e.ReplacePalette({kWhite});
    e.ReplacePalette({kBlack, kWhite});
    EXPECT_EQ(e.colors(), (std::vector<Rgba>{kBlack, kWhite}));
    EXPECT_EQ(e.history().undoCount(), steps);
}

TEST(PaletteTest, AddingAColourIsNoStepOfTheHistory) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    app.Stroke({{1, 1}});
    const size_t steps = e.history().undoCount();
    // AddColor sets the palette on the document without a command, so the stroke remains the
    // newest step and is what the undo below removes.
    EXPECT_TRUE(e.AddColor({0.3f, 0.2f, 0.1f, 1}));
    EXPECT_EQ(e.history().undoCount(), steps);
    const std::vector<Rgba> added = e.colors();
    e.Undo();
    EXPECT_EQ(e.colors(), added) << "undo takes back the stroke, not the colour";
}

TEST(PaletteTest, AddingToAPaletteOfAnotherLengthKeepsEveryColour) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    // This must not come within 0.01 of any colour from Colors(), or AddColor would select that
    // one and return false.
    const Rgba added{0.3f, 0.2f, 0.1f, 1};
    // None of these lengths is twenty, so each takes the branch that inserts in front without
    // forcing black and transparent at the end. Only the longest overflows by one and loses its
    // last colour.
    for (size_t length : {size_t{16}, size_t{64}, palette::kMaxColors}) {
        SCOPED_TRACE(length);
        const std::vector<Rgba> before = Colors(static_cast<int>(length));
        e.ReplacePalette(before);
        ASSERT_EQ(e.colors(), before);
        EXPECT_TRUE(e.AddColor(added));
        std::vector<Rgba> want = before;
        want.insert(want.begin(), added);
        if (want.size() > palette::kMaxColors) want.pop_back();
        EXPECT_EQ(e.colors(), want);
    }
}

// ---- Pages ---------------------------------------------------------------------------------

TEST(PaletteTest, TwentySwatchesAPageAndTheLastPageShowsWhatIsLeft) {
    TestApp app;
    app.Settle();
    PixelEditor& e = app.editor();
    Widget* pageButton = app.Find("palette.page");
    EXPECT_FALSE(pageButton->activeInHierarchy()) << "twenty colours need no pages";
    const std::vector<Rgba> colors = Colors(45);
    e.ReplacePalette(colors);
    // The page button is checked after a frame has run, both here and after the undo below.
    app.Frames(1);
    ASSERT_EQ(e.palettePages(), 3);
    EXPECT_TRUE(pageButton->activeInHierarchy());
    EXPECT_EQ(e.currentCol(), 17);
    // The taps start from page 0, so the third one wraps from the last page to the first.
    for (int page : {1, 2, 0}) {
        SCOPED_TRACE("page " + std::to_string(page));
        app.Tap("palette.page");
        EXPECT_EQ(e.palettePage(), page);
        EXPECT_EQ(static_cast<Label*>(pageButton->children().front().get())->text,
                  std::to_string(page + 1) + " / 3");
        for (int i = 0; i < 20; ++i) {
            const int c = page * 20 + i;
            // On page 2 this holds for swatches 0 to 4, which show colours 40 to 44. The other
            // fifteen are hidden along with their frames.
            const bool shown = c < 45;
            EXPECT_EQ(e.colorButtons[static_cast<size_t>(i)]->activeInHierarchy(), shown) << i;
            EXPECT_EQ(e.swatchFrame(i)->activeInHierarchy(), shown) << i;
            EXPECT_EQ(e.SwatchColorIndex(i), shown ? c : -1);
            if (shown) {
                EXPECT_EQ(e.colorButtons[static_cast<size_t>(i)]->color, colors[c]);
            }
        }
        EXPECT_EQ(e.colorMarker->activeInHierarchy(), page == 0) << "the ring on its own page";
    }
    // A swatch of the last page selects that page's colour, and the tools paint with it.
    app.Tap("palette.page");
    // The loop ended on page 0, so two taps lead to page 2, where swatch 4 stands for 2 * 20 + 4 =
    // 44.
    app.Tap("palette.page");
    app.Tap("swatch.4");
    EXPECT_EQ(e.currentCol(), 44);
    EXPECT_EQ(e.CurrentColor(), colors[44]);
    EXPECT_TRUE(e.colorMarker->activeInHierarchy());
    EXPECT_EQ(e.colorMarker->anchoredPosition, e.colorButtons[4]->anchoredPosition + Float2(0, 56));
    app.Stroke({{3, 3}});
    EXPECT_EQ(app.Layer().GetPixel(3, 3), colors[44]);

    // Selecting a colour elsewhere (the dropper, the picker) brings its page up.
    e.SelectColor(21);
    // 21 / 20 gives page 1, and 21 - 20 puts the marker on swatch 1.
    EXPECT_EQ(e.palettePage(), 1);
    EXPECT_EQ(e.colorMarker->anchoredPosition, e.colorButtons[1]->anchoredPosition + Float2(0, 56));

    // Undo back to twenty colours: the selection and the page stay within them.
    e.SelectColor(44);
    // The first undo takes back the stroke, the second the palette of 45. Index 44 and page 2 then
    // lie past the end and are pulled back to 19 and 0.
    e.Undo();
    e.Undo();
    EXPECT_EQ(e.colors().size(), 20u);
    EXPECT_EQ(e.currentCol(), 19);
    EXPECT_EQ(e.palettePage(), 0);
    app.Frames(1);
    EXPECT_FALSE(pageButton->activeInHierarchy());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(e.colorButtons[static_cast<size_t>(i)]->activeInHierarchy());
}

TEST(PaletteTest, WhereOneRowFitsPagesOfTenKeepTheSwatchesInTheirPlaces) {
    AppOptions o({480, 800}, true);
    o.density = 1.5f;
    TestApp app(o);
    app.Settle();
    PixelEditor& e = app.editor();
    // The figures below hold only for pages of ten, so the test stops here if this screen size and
    // density give another layout.
    ASSERT_EQ(e.swatchesPerPage(), 10);
    e.ReplacePalette(Colors(45));
    ASSERT_EQ(e.palettePages(), 5);
    e.ShowPalettePage(3);
    // Page 3 shows colours 30 to 39 on swatches 10 to 19.
    for (int i = 0; i < 20; ++i) {
        // Page 3 starts at colour 30 but its swatches count from 20. Swatches 0 to 9 would stand
        // for colours 20 to 29, which belong to page 2, so they are hidden.
        const bool shown = i >= 10;
        EXPECT_EQ(e.colorButtons[static_cast<size_t>(i)]->activeInHierarchy(), shown) << i;
        EXPECT_EQ(e.SwatchColorIndex(i), shown ? 20 + i : -1) << i;
    }
    // Page 4 starts at colour 40, a multiple of twenty, so its colours begin again at swatch 0.
    // Swatch 5 would be colour 45, one past the end.
    e.ShowPalettePage(4);
    EXPECT_EQ(e.SwatchColorIndex(0), 40);
    EXPECT_EQ(e.SwatchColorIndex(4), 44);
    EXPECT_EQ(e.SwatchColorIndex(5), -1);
    EXPECT_FALSE(e.colorButtons[5]->activeInHierarchy());
}

// ---- Moving a colour by dragging its swatch -----------------------------------------------

class SwatchDragTest : public ::testing::TestWithParam<bool> {};

TEST_P(SwatchDragTest, ALongPressCarriesAColourToAnotherSwatch) {
    const bool touch = GetParam();
    TestApp app(AppOptions({1080, 2400}, touch));
    app.Settle();
    PixelEditor& e = app.editor();
    auto& b = app.backend();
    // The three helpers send the same gesture by either device. The finger keeps the id 3
    // throughout, so that its events form one touch, and the mouse is moved to the place before it
    // is pressed.
    auto down = [&](Float2 at) {
        if (touch) {
            b.FingerDown(3, at);
        } else {
            b.MouseMove(at);
            b.MouseDown(at);
        }
    };
    auto move = [&](Float2 at) { touch ? b.FingerMove(3, at) : b.MouseMove(at); };
    auto up = [&](Float2 at) { touch ? b.FingerUp(3, at) : b.MouseUp(at); };
    const std::vector<Rgba> before = e.colors();
    const size_t steps = e.history().undoCount();
    Widget* ghost = app.Find("palette.drag");

    // Held half a second on swatch 3, carried over swatches 4 to 7, let go on swatch 8.
    down(app.Center("swatch.3"));
    app.Frames(30);
    EXPECT_TRUE(ghost->activeInHierarchy()) << "the colour is carried";
    for (const char* over : {"swatch.4", "swatch.5", "swatch.7", "swatch.8"}) {
        move(app.Center(over));
        app.Frames(1);
        EXPECT_EQ(e.currentCol(), 3) << "no swatch passed over is selected: " << over;
    }
    up(app.Center("swatch.8"));
    app.Frames(2);
    EXPECT_FALSE(ghost->activeInHierarchy());
    std::vector<Rgba> moved = before;
    // The same order of erase and insert as in MoveColor: the old 4 to 8 move down by one and the
    // carried colour ends at 8.
    moved.erase(moved.begin() + 3);
    moved.insert(moved.begin() + 8, before[3]);
    EXPECT_EQ(e.colors(), moved);
    EXPECT_EQ(e.currentCol(), 8) << "the colour carried stays selected";
    EXPECT_EQ(e.colorButtons[8]->color, before[3]);
    EXPECT_EQ(e.history().undoCount(), steps + 1);

    // A quick slide is no drag, and a drag let go off the swatches moves nothing.
    down(app.Center("swatch.10"));
    // Three frames are too short for a long press. Once the pointer has slid to the next swatch,
    // the longer hold there must not start a drag either.
    app.Frames(3);
    move(app.Center("swatch.11"));
    app.Frames(30);
    up(app.Center("swatch.11"));
    app.Frames(2);
    down(app.Center("swatch.12"));
    app.Frames(30);
    // The drag leaves the swatches for a pixel of the canvas. An unchanged undo count shows that
    // the release there neither moves the colour nor leaves a stroke.
    move(app.PixelCenter({8, 8}));
    app.Frames(2);
    up(app.PixelCenter({8, 8}));
    app.Frames(2);
    EXPECT_EQ(e.colors(), moved);
    EXPECT_EQ(e.history().undoCount(), steps + 1) << "nothing drawn, nothing moved";

    // The whole drag was one step, however many swatches it passed, so a single undo restores the
    // order.
    e.Undo();
    EXPECT_EQ(e.colors(), before);
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, SwatchDragTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Touch" : "Mouse"; });

}  // namespace
}  // namespace bw
