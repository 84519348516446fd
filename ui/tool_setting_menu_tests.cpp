/*
 * Tests the tool settings menu by opening it in a running app, moving handles or tapping buttons,
 * stepping frames, and then reading the tool's values, the labels and the preview. SettingsApp
 * puts recording tools behind the editor's own, so the first groups of tests choose exact ranges,
 * increments and choices and see what the preview call receives. Order matters there: a tool has
 * to be in the editor's list before it is opened by index, and a moved handle changes the value
 * only when the next frame runs. The later tests drive the scene's own tools with simulated mouse
 * or touch input, down to the painted pixels. The last one switches between this menu and the
 * colour menu and checks that the canvas is covered exactly while one of them is open.
 */
#include "ui/tool_setting_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/numeric.h"
#include "platform/widgets.h"
#include "raster/raster_test_support.h"
#include "tools/pixel_tool.h"
#include "ui/color_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Opaque, so a marked pixel cannot be confused with the transparent ones the texture is reset to
// before each mark.
constexpr Rgba kMark{0, 0.2f, 1, 1};

// Records what the menu hands its preview, and draws a mark so the texture visibly changes.
class RecordingTool : public PixelTool {
public:
    // Overwrites the whole texture from the blank array before marking, so only the latest call's
    // mark remains. After five calls the single mark is at x = 5, which lets a test tell the call
    // count from the pixels.
    void UpdateSettingsPreview(PixelTexture& tex, const std::vector<Rgba>& empty) override {
        ++calls;
        texture = &tex;
        emptySize = empty.size();
        // Starts true, so an array without pixels would count as clear too; emptySize has to be
        // checked along with it.
        emptyClear = true;
        for (const Rgba& c : empty)
            emptyClear = emptyClear && c == kTransparent;
        // A copy, because currentValues can change after this call. Comparing the two later shows
        // whether the preview was drawn with the values the tool ended up with.
        valuesAtCall = currentValues;
        tex.SetPixels(empty);
        // The remainder keeps x inside the 16 pixel wide texture however many frames run: call 15
        // marks x = 15, call 16 is back at 0.
        tex.SetPixel(calls % 16, 0, kMark);
        tex.Apply();
    }

    int calls = 0;
    // Kept only to compare its address with the menu's texture; the tool does not own it.
    PixelTexture* texture = nullptr;
    size_t emptySize = 0;
    bool emptyClear = false;
    std::vector<float> valuesAtCall;
};

// The default increment of 1 makes a whole-number setting, which the menu rounds. With any other
// increment, such as 0.5, the value follows the handle continuously.
ToolSetting Setting(const std::string& name, float min, float max, float value, float inc = 1) {
    return {name, SettingType::Slider, min, max, value, inc, {}};
}

// A real editor with test tools added after its own, opened through the controller.
class SettingsApp {
public:
    // The app settles before a test touches it, so test tools join a scene that is already
    // running.
    explicit SettingsApp(AppOptions o = {}) : app(o) { app.Settle(); }

    // Appends to the editor's list, so the tools already there keep their indices.
    RecordingTool* AddTool(const std::string& name, std::vector<ToolSetting> settings) {
        auto* tool = holder()->AddComponent<RecordingTool>();
        tool->toolName = name;
        tool->settings = std::move(settings);
        // Made after the scene started, so the defaults are copied here.
        tool->currentValues.clear();
        // Reads the tool's own list, since the parameter has been moved from. Values and settings
        // are matched by position, so there must be one value for each setting, in the same order.
        for (const ToolSetting& s : tool->settings)
            tool->currentValues.push_back(s.defaultValue);
        // Added last, when name, settings and values are complete, so the editor's list does not
        // hold a half-made tool.
        app.editor().tools.push_back(tool);
        return tool;
    }
    // The tool must be in the list. For one that is not, the result is the list's size, one past
    // the last valid index.
    int IndexOf(PixelTool* tool) {
        auto& tools = app.editor().tools;
        return static_cast<int>(std::find(tools.begin(), tools.end(), tool) - tools.begin());
    }
    // Goes through the editor and not straight to the menu, because the menu loads whichever tool
    // the editor names when it opens.
    void Open(PixelTool* tool) { app.editor().OpenToolSettings(IndexOf(tool)); }

    ToolSettingMenu& menu() { return *app.scene().toolSettingMenu; }
    // The row must be 0 to 2 here and in the two helpers below: the arrays are indexed without a
    // range check, and a negative row would become a huge index.
    Widget* handle(int i) { return menu().settingBars[static_cast<size_t>(i)]; }
    bool rowShown(int i) { return menu().settingChunks[static_cast<size_t>(i)]->active(); }
    std::string label(int i) { return menu().settingTexts[static_cast<size_t>(i)]->text; }

    TestApp app;

private:
    // Creates the widget on first use and then reuses it, so several tools added by one test are
    // components of the same widget.
    Widget* holder() {
        if (!holder_) holder_ = app.engine().root().Add<Widget>("test.tools");
        return holder_;
    }
    // Null until the first AddTool; afterwards it points to a widget under the app's root.
    Widget* holder_ = nullptr;
};

// ---- Handle position to value ----------------------------------------------------------------

struct ValueCase {
    float min, max, inc;
    float handleX;
    // Compared exactly, without a tolerance, so a fractional expectation has to be written with
    // the same float arithmetic the menu ends up doing, as in the case with 100.0f / 620.0f.
    float expected;
    const char* what;
};

// GoogleTest finds this overload through the argument's namespace. Without it, a failing case
// would be printed as the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class HandleValueTest : public ::testing::TestWithParam<ValueCase> {};

// The expected value is min + x / 620 × (max − min), rounded when the increment is 1. For −5 to 5
// with the handle at 155 that is −5 + 0.25 × 10 = −2.5, which goes to the even neighbour −2; at
// 465 it is 2.5, which goes to 2.
TEST_P(HandleValueTest, FollowsTheHandleAndRoundsWholeNumberSettingsHalfToEven) {
    const ValueCase& c = GetParam();
    SettingsApp s;
    RecordingTool* tool = s.AddTool("Test", {Setting("V", c.min, c.max, c.min, c.inc)});
    s.Open(tool);
    // Must come after Open, which places the handle from the tool's current value and would
    // overwrite a position set earlier.
    s.handle(0)->anchoredPosition.x = c.handleX;
    s.app.Frames(1);
    ASSERT_EQ(tool->currentValues.size(), 1u);
    EXPECT_EQ(tool->currentValues[0], c.expected) << c.what;
    // It is the value the preview was drawn with.
    EXPECT_EQ(tool->valuesAtCall, tool->currentValues) << c.what;
    // Where nobody touches the handle, the value holds from frame to frame.
    s.app.Frames(3);
    EXPECT_EQ(tool->currentValues[0], c.expected) << c.what;
}

// x ÷ 620 is exact for 155 (a quarter), so these halves are exact halves.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleValueTest,
    ::testing::Values(ValueCase{0, 7, 1, 0, 0, "left end gives min"},
                      ValueCase{0, 7, 1, 620, 7, "right end gives max"},
                      ValueCase{-3, 4, 1, 0, -3, "negative min at the left end"},
                      ValueCase{0, 10, 1, 155, 2, "2.5 goes to 2"},
                      ValueCase{1, 11, 1, 155, 4, "3.5 goes to 4"},
                      ValueCase{-5, 5, 1, 155, -2, "-2.5 goes to -2"},
                      ValueCase{-5, 5, 1, 465, 2, "2.5 from a negative min goes to 2"},
                      ValueCase{0, 7, 1, 221, 2, "2.495 is nearer 2"},
                      ValueCase{0, 7, 1, 222, 3, "2.506 is nearer 3"},
                      ValueCase{0, 7, 0.5f, 100, 0 + (100.0f / 620.0f) * 7,
                                "inc 0.5 is not stepped"},
                      ValueCase{-5, 5, 0.5f, 155, -2.5f, "nor are its halves rounded"},
                      ValueCase{0, 1, 2, 310, 0.5f, "any inc but 1 is continuous"}));

// ---- Opening --------------------------------------------------------------------------------

TEST(ToolSettingMenuTest, ATextureAndAClearArrayForThePreviewOncePerFrame) {
    SettingsApp s;
    RecordingTool* tool = s.AddTool("Test", {Setting("V", 0, 7, 2)});
    EXPECT_FALSE(s.app.editor().covered);
    s.Open(tool);
    ToolSettingMenu& m = s.menu();
    EXPECT_TRUE(m.isOpen());
    EXPECT_TRUE(s.app.editor().covered);
    ASSERT_NE(m.previewTex(), nullptr);
    EXPECT_EQ(m.previewTex()->size(), Int2(16, 16));
    EXPECT_EQ(m.preview->texture, m.previewTex()) << "the view shows the texture";
    for (const Rgba& c : m.previewTex()->GetPixels())
        EXPECT_EQ(c, kTransparent);
    EXPECT_EQ(tool->calls, 0) << "not before the first frame";

    s.app.Frames(5);
    EXPECT_EQ(tool->calls, 5);
    EXPECT_EQ(tool->texture, m.previewTex().get());
    // One entry for each pixel of the 16 × 16 texture.
    EXPECT_EQ(tool->emptySize, 256u);
    EXPECT_TRUE(tool->emptyClear);
    // What the tool drew is what the view shows.
    EXPECT_EQ(m.previewTex()->GetPixel(5, 0), kMark);

    m.Close();
    EXPECT_FALSE(s.app.editor().covered);
    s.app.Frames(3);
    EXPECT_EQ(tool->calls, 5) << "closed: no more previews";
    EXPECT_EQ(tool->currentValues[0], 2) << "the value stays in the tool";
}

TEST(ToolSettingMenuTest, TheFirstFrameAfterOpeningRoundsWholeNumberValues) {
    SettingsApp s;
    RecordingTool* whole = s.AddTool("Whole", {Setting("V", 0, 7, 0)});
    RecordingTool* smooth = s.AddTool("Smooth", {Setting("V", 0, 7, 0, 0.5f)});
    // Set before opening, since opening derives the handle position from the value. 2.6 lies
    // between two whole steps of the range 0 to 7, at x ≈ 230.3.
    whole->currentValues[0] = 2.6f;
    smooth->currentValues[0] = 2.6f;

    s.Open(whole);
    EXPECT_FLOAT_EQ(s.handle(0)->anchoredPosition.x, 2.6f / 7 * 620);
    EXPECT_EQ(s.handle(0)->anchoredPosition.y, 30);
    EXPECT_EQ(whole->currentValues[0], 2.6f) << "opening alone changes nothing";
    s.app.Frames(1);
    EXPECT_EQ(whole->currentValues[0], 3);
    // Only the value snaps. A handle snapped to 3 would stand at about 265.7, so a position still
    // near 230.3 shows that the menu did not write the rounded value back.
    EXPECT_FLOAT_EQ(s.handle(0)->anchoredPosition.x, 2.6f / 7 * 620) << "the handle is not moved";

    s.Open(smooth);
    s.app.Frames(1);
    // The value goes to a handle position and back in floats, so it may differ in the last digits.
    // The rounded value above can be compared exactly.
    EXPECT_NEAR(smooth->currentValues[0], 2.6f, 1e-6f) << "recomputed, not stepped";
    EXPECT_EQ(whole->currentValues[0], 3) << "the other tool is left alone";
}

TEST(ToolSettingMenuTest, AToolWithoutSettingsShowsItsNameAndNoRows) {
    SettingsApp s;
    RecordingTool* three =
        s.AddTool("Three", {Setting("A", 0, 7, 1), Setting("B", 0, 7, 2), Setting("C", 0, 7, 3)});
    RecordingTool* none = s.AddTool("Plain", {});
    // Opened first so that three rows are visible. The next opening then has to hide them, which a
    // menu that merely leaves rows alone would fail.
    s.Open(three);
    s.app.Frames(1);
    s.Open(none);
    EXPECT_EQ(s.menu().toolText->text, "Plain");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(s.rowShown(i)) << i;
    s.app.Frames(3);
    EXPECT_TRUE(none->currentValues.empty());
    EXPECT_EQ(three->currentValues, (std::vector<float>{1, 2, 3})) << "untouched";
    EXPECT_EQ(none->calls, 3) << "its preview is still asked for";
    // The scene says so instead of showing an empty panel.
    EXPECT_TRUE(s.app.Find("settings.none")->activeInHierarchy());
}

TEST(ToolSettingMenuTest, AnotherToolReplacesRowsLabelsAndHandles) {
    SettingsApp s;
    RecordingTool* three = s.AddTool("Three", {Setting("Alpha", 0, 10, 5), Setting("Beta", 0, 7, 7),
                                               Setting("Gamma", -5, 5, -5)});
    RecordingTool* one = s.AddTool("One", {Setting("Size", 0, 4, 1)});
    s.Open(three);
    EXPECT_EQ(s.menu().toolText->text, "Three");
    EXPECT_EQ(s.label(0), "Alpha");
    EXPECT_EQ(s.label(1), "Beta");
    EXPECT_EQ(s.label(2), "Gamma");
    // Position is (value − min) / (max − min) × 620: 5 of 0 to 10 is halfway at 310, 7 of 0 to 7
    // is the end at 620, and −5 of −5 to 5 is the start at 0.
    EXPECT_FLOAT_EQ(s.handle(0)->anchoredPosition.x, 310);
    EXPECT_FLOAT_EQ(s.handle(1)->anchoredPosition.x, 620);
    EXPECT_FLOAT_EQ(s.handle(2)->anchoredPosition.x, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s.rowShown(i)) << i;
    s.app.Frames(1);
    EXPECT_EQ(three->currentValues, (std::vector<float>{5, 7, -5}));
    EXPECT_FALSE(s.app.Find("settings.none")->activeInHierarchy());

    s.Open(one);
    EXPECT_EQ(s.menu().toolText->text, "One");
    EXPECT_EQ(s.label(0), "Size");
    // 1 of 0 to 4 is a quarter of the track: 620 / 4 = 155.
    EXPECT_FLOAT_EQ(s.handle(0)->anchoredPosition.x, 155);
    EXPECT_TRUE(s.rowShown(0));
    EXPECT_FALSE(s.rowShown(1));
    EXPECT_FALSE(s.rowShown(2));
    // Hidden rows no longer feed any tool.
    s.handle(1)->anchoredPosition.x = 0;
    s.app.Frames(2);
    EXPECT_EQ(one->currentValues, (std::vector<float>{1}));
    // If the second row still fed Beta, its handle at 0 would have turned the 7 into 0.
    EXPECT_EQ(three->currentValues, (std::vector<float>{5, 7, -5}));
}

TEST(ToolSettingMenuTest, ToolsThatBreakTheLimitsDoNotCrashTheMenu) {
    SettingsApp s;
    // Four settings (one more than there are rows) and an empty range.
    RecordingTool* odd = s.AddTool("Odd", {Setting("A", 2, 2, 2), Setting("B", 0, 7, 1),
                                           Setting("C", 0, 7, 2), Setting("D", 0, 7, 3)});
    s.Open(odd);
    EXPECT_EQ(s.handle(0)->anchoredPosition.x, 0) << "an empty range puts the handle at the start";
    s.app.Frames(1);
    // A has min = max = 2, so any handle position gives 2 + 0 = 2. D is the fourth slider and gets
    // no row, so it keeps its default of 3.
    EXPECT_EQ(odd->currentValues, (std::vector<float>{2, 1, 2, 3}));
    // A tool whose values were never made.
    RecordingTool* bare = s.AddTool("Bare", {Setting("A", 0, 7, 1)});
    // Leaves one setting with no value at its index. The row must then stay hidden, as there is
    // nothing to read or write, while the preview is still requested.
    bare->currentValues.clear();
    s.Open(bare);
    s.app.Frames(1);
    EXPECT_FALSE(s.rowShown(0));
    EXPECT_EQ(bare->calls, 1);
}

// Choices settings are buttons beside the sliders, not rows: the rows hold the sliders alone,
// and each button stands in the first place the sliders leave, with its name and its choice.
TEST(ToolSettingMenuTest, ChoiceSettingsAreButtonsThatStepThroughTheirChoices) {
    SettingsApp s;
    // The value of a Choices setting is the index of the current choice, so four choices need the
    // range 0 to 3.
    ToolSetting dither = Setting("Dither", 0, 3, 0);
    dither.type = SettingType::Choices;
    dither.choices = {"Off", "50 %", "25 %", "75 %"};
    dither.control = "settings.dither";
    ToolSetting filled = Setting("Shape", 0, 1, 1);
    filled.type = SettingType::Choices;
    filled.choices = {"Outline", "Filled"};
    filled.control = "settings.filled";
    ToolSetting unknown = filled;
    unknown.control = "settings.nothing";  // no button has this name
    // This order fixes the indices used below: 0 Dither, 1 Width, 2 the setting without a button,
    // 3 Shape. Width is second in the tool but its only slider, so row 0 must map to setting 1.
    RecordingTool* tool = s.AddTool("Mixed", {dither, Setting("Width", 0, 10, 5), unknown, filled});
    s.Open(tool);
    ToolSettingMenu& m = s.menu();
    EXPECT_TRUE(s.rowShown(0));
    EXPECT_FALSE(s.rowShown(1));
    EXPECT_EQ(s.label(0), "Width");
    EXPECT_EQ(m.RowSetting(0), 1);
    EXPECT_EQ(m.RowSetting(1), -1);
    // Returns a pointer into the menu's vector, or null when no button has that control name. It
    // stays valid only as long as the vector is not resized.
    auto button = [&](const std::string& control) -> const ToolSettingMenu::ChoiceButton* {
        for (const auto& c : m.choiceButtons)
            if (c.control == control) return &c;
        return nullptr;
    };
    const auto* d = button("settings.dither");
    const auto* f = button("settings.filled");
    ASSERT_TRUE(d && f);
    ASSERT_GE(m.choiceSpots.size(), 4u);
    // The slider takes the first row; the buttons the two places of the second, in order.
    EXPECT_TRUE(d->button->active());
    EXPECT_TRUE(f->button->active());
    EXPECT_EQ(d->button->anchoredPosition, m.choiceSpots[2]);
    // Shape stands directly after Dither although another setting lies between them in the tool: a
    // setting without a button uses up no place.
    EXPECT_EQ(f->button->anchoredPosition, m.choiceSpots[3]);
    EXPECT_EQ(d->name->text, "Dither");
    EXPECT_EQ(d->value->text, "Off");
    EXPECT_FALSE(d->lit->active());
    EXPECT_EQ(f->value->text, "Filled");
    EXPECT_TRUE(f->lit->active());
    // The other tools' buttons stay hidden.
    for (const auto& c : m.choiceButtons)
        if (&c != d && &c != f) {
            EXPECT_FALSE(c.button->active()) << c.control;
        }

    s.app.Frames(2);
    EXPECT_EQ(tool->currentValues, (std::vector<float>{0, 5, 1, 1})) << "the slider feeds Width";
    // TapChoice takes an index into choiceButtons, not a setting index. Subtracting the start of
    // the vector gives it, since d points at one of its elements.
    const size_t di = static_cast<size_t>(d - m.choiceButtons.data());
    // Starting from 0, three taps step to the last choice, and the fourth wraps round to the
    // first.
    for (float want : {1.0f, 2.0f, 3.0f, 0.0f}) {
        m.TapChoice(di);
        EXPECT_EQ(tool->currentValues[0], want);
    }
    m.TapChoice(static_cast<size_t>(f - m.choiceButtons.data()));
    EXPECT_EQ(tool->currentValues[3], 0);
    EXPECT_EQ(f->value->text, "Outline");
    EXPECT_FALSE(f->lit->active());
    EXPECT_EQ(tool->currentValues[2], 1) << "a setting without a button keeps its value";
    // A value from outside the choices starts again from the first.
    tool->currentValues[0] = 17;
    // Stepping on with a plain remainder would give (17 + 1) % 4 = 2, so the expected 0 needs its
    // own check for values out of range.
    m.TapChoice(di);
    EXPECT_EQ(tool->currentValues[0], 0);
    // The preview is asked for with the values as they are.
    s.app.Frames(1);
    EXPECT_EQ(tool->valuesAtCall, tool->currentValues);
}

// ---- The real scene and the real pencil -------------------------------------------------------

class PencilSizeTest : public ::testing::TestWithParam<bool> {};

TEST_P(PencilSizeTest, DraggingTheHandleSetsTheSizeAndThePreview) {
    bool touch = GetParam();
    TestApp app({{1080, 2400}, touch});
    app.Settle();
    PixelTool& pencil = *app.editor().tools[0];
    ASSERT_EQ(pencil.toolName, "Pencil");
    app.Tap("toolsettings.0");
    ToolSettingMenu& m = *app.scene().toolSettingMenu;
    ASSERT_TRUE(m.isOpen());
    EXPECT_EQ(m.currentTool, &pencil);
    EXPECT_EQ(m.toolText->text, "Pencil");
    EXPECT_EQ(m.settingTexts[0]->text, "Size");
    EXPECT_FALSE(m.settingChunks[1]->active());

    // Press the handle where it is, then drag it to 3/7 of the track, off the strip on the way.
    Widget* handle = app.Find("settings.handle.0");
    ASSERT_EQ(handle, m.settingBars[0]);
    Float2 start = app.Center("settings.handle.0");
    // Pixels per layout unit: the layout is 720 units wide, so a 1080 pixel screen gives 1.5.
    // Input is in pixels, handle positions in layout units.
    float k = 1080.0f / 720.0f;
    // The track starts 50 units from the left edge, so x = (50 + 150) × 1.5 = 300 pixels is 150
    // units along it.
    Float2 off{(50 + 150) * k, start.y + 200 * k};  // over the panel, above the row
    Float2 target{(50 + 3.0f / 7 * 620) * k, start.y};
    // Runs a frame after the event, as move does, so the app handles the press before the next
    // event arrives.
    auto down = [&](Float2 p) {
        if (touch)
            app.backend().FingerDown(4, p);
        else {
            app.backend().MouseMove(p);
            app.backend().MouseDown(p);
        }
        app.Frames(1);
    };
    // Uses the same finger id as the press, 4, so the movement continues that touch and does not
    // count as another finger.
    auto move = [&](Float2 p) {
        if (touch)
            app.backend().FingerMove(4, p);
        else
            app.backend().MouseMove(p);
        app.Frames(1);
    };
    down(start);
    move(off);
    // The pointer is 200 units above the row, yet the handle keeps following its x, because the
    // press began on the handle.
    EXPECT_NEAR(handle->anchoredPosition.x, 150, 0.01f) << "still held off the strip";
    move(target);
    EXPECT_NEAR(handle->anchoredPosition.x, 3.0f / 7 * 620, 0.01f);
    if (touch)
        app.backend().FingerUp(4, target);
    else
        app.backend().MouseUp(target);
    app.Frames(2);
    // The handle's place gives 3/7 × 7, which is 3 up to float error; rounding makes it exactly 3,
    // so no tolerance is needed.
    EXPECT_EQ(pencil.currentValues[0], 3);
    // Find gives a plain widget. The cast yields null if it is missing or not a label, and the
    // assertion stops the test before its text is read.
    auto* value = dynamic_cast<Label*>(app.Find("settings.value.0"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text, "3");

    // The pencil's band: 2·3 + 1 red rows centred on row 7.
    const PixelTexture& tex = *m.previewTex();
    // A band reaching 3 rows to each side of row 7 covers rows 4 to 10; the other nine rows must
    // be transparent.
    for (int y = 0; y < 16; ++y) {
        Rgba want = y >= 4 && y <= 10 ? Rgba(1, 0, 0, 1) : kTransparent;
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(tex.GetPixel(x, y), want) << x << "," << y;
    }

    app.Tap("settings.close");
    EXPECT_FALSE(m.isOpen());
    EXPECT_FALSE(app.editor().covered);
    EXPECT_EQ(pencil.currentValues[0], 3) << "kept after closing";
}

// The name function makes test names end in mouse or touch instead of a parameter index.
INSTANTIATE_TEST_SUITE_P(Modes, PencilSizeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "touch" : "mouse"; });

// The size set on the slider is the size the pencil paints with: one tap at size 2 leaves a
// 5 × 5 square, in one undo step; the eraser at size 1 then clears a 3 × 3 square out of it.
struct SizeMode {
    Int2 screen;
    float density;
    bool touch;
};

class SizeDrawsTest : public ::testing::TestWithParam<SizeMode> {};

TEST_P(SizeDrawsTest, TheSliderSizeIsTheBrushSize) {
    const SizeMode& mode = GetParam();
    AppOptions o(mode.screen, mode.touch);
    o.density = mode.density;
    TestApp app(o);
    app.Settle();
    PixelEditor& e = app.editor();
    ToolSettingMenu& m = *app.scene().toolSettingMenu;
    // Pixels per layout unit on this screen, for example 1080 / 720 = 1.5 or 480 / 720 ≈ 0.67.
    const float k = static_cast<float>(mode.screen.x) / 720.0f;
    // Opens the settings by holding the tool's button, sets the size, closes the menu and checks
    // the stored value. The lambda has to return void, because the ASSERT macros leave it with a
    // bare return.
    auto setSize = [&](int tool, int size) {
        app.Hold("tool." + std::to_string(tool), 30);
        ASSERT_TRUE(m.isOpen());
        ASSERT_EQ(m.currentTool, e.tools[static_cast<size_t>(tool)]);
        Float2 handle = app.Center("settings.handle.0");
        // Presses the track itself, with no drag; only the row's y comes from the handle. Size 2
        // is at 50 + 2/7 × 620 ≈ 227.1 units, or about 340.7 pixels at a scale of 1.5.
        app.PressAt({(50 + static_cast<float>(size) / 7 * 620) * k, handle.y}, 2);
        app.Tap("settings.close");
        ASSERT_FALSE(m.isOpen());
        ASSERT_EQ(e.tools[static_cast<size_t>(tool)]->currentValues[0], static_cast<float>(size));
        app.Frames(12);
    };
    // Lists the (2n + 1)² pixels centred on c: 25 for n = 2, 9 for n = 1.
    auto squareAround = [](Int2 c, int n) {
        std::vector<Int2> out;
        for (int y = c.y - n; y <= c.y + n; ++y)
            for (int x = c.x - n; x <= c.x + n; ++x)
                out.push_back({x, y});
        return out;
    };
    const Rgba white{1, 1, 1, 1};

    setSize(0, 2);
    app.PressAt(app.PixelCenter({8, 8}), 2);
    app.Frames(4);
    // Both lists are sorted before comparing, so the order in which pixels are collected does not
    // matter.
    auto painted = test::Sorted(test::PixelsOf(app.Layer(), white));
    EXPECT_EQ(painted, test::Sorted(squareAround({8, 8}, 2)));

    setSize(1, 1);
    app.PressAt(app.PixelCenter({9, 9}), 2);
    app.Frames(4);
    // The pencil covered 6 to 10 in x and y, and the eraser at (9, 9) clears 8 to 10 in both. What
    // stays white are the pixels with x or y below 8: 25 − 9 = 16.
    std::vector<Int2> left;
    for (Int2 p : squareAround({8, 8}, 2))
        if (p.x < 8 || p.y < 8) left.push_back(p);
    EXPECT_EQ(test::Sorted(test::PixelsOf(app.Layer(), white)), test::Sorted(left));

    // The first undo brings back only the erased pixels, giving the full square again; the second
    // removes the pencil's tap.
    app.Tap("undo");
    EXPECT_EQ(test::Sorted(test::PixelsOf(app.Layer(), white)), painted);
    app.Tap("undo");
    EXPECT_TRUE(test::PixelsOf(app.Layer(), white).empty()) << "one undo step per tap";
}

INSTANTIATE_TEST_SUITE_P(Modes, SizeDrawsTest,
                         ::testing::Values(SizeMode{{1080, 2400}, 0, false},
                                           SizeMode{{1080, 2400}, 0, true},
                                           SizeMode{{480, 800}, 1.5f, true},
                                           SizeMode{{1536, 2048}, 2.0f, false}));

TEST(ToolSettingsSceneTest, HandlesRunFromTheTrackStartAtY30) {
    for (Int2 screen : {Int2{1080, 2400}, Int2{1536, 2048}}) {
        TestApp app({screen, false});
        app.Settle();
        app.Tap("toolsettings.3");
        ToolSettingMenu& m = *app.scene().toolSettingMenu;
        ASSERT_EQ(m.currentTool, app.editor().tools[3]);
        for (int i = 0; i < 3; ++i) {
            Widget* h = m.settingBars[static_cast<size_t>(i)];
            ASSERT_EQ(h->name(), "settings.handle." + std::to_string(i));
            Float2 saved = h->anchoredPosition;
            // No frame runs between moving the handle and restoring it, so the menu does not turn
            // these trial positions into values of the tool.
            h->anchoredPosition = {0, 30};
            float atZero = h->screenRect().center().x;
            h->anchoredPosition = {620, 30};
            float atEnd = h->screenRect().center().x;
            h->anchoredPosition = saved;
            // These rectangles are in layout units, so the same numbers hold on both screens: the
            // track runs from 50 to 50 + 620 = 670, leaving 50 of the 720 units on the right.
            EXPECT_NEAR(atZero, 50, 1e-3f) << i;
            EXPECT_NEAR(atEnd, 670, 1e-3f) << i;
        }
        // Wide enough to take a thumb on every screen.
        float ppu = static_cast<float>(screen.x) / 720;
        // The strip's height is converted to pixels for the check. 48 pixels are 32 units on the
        // 1080 wide screen but only 22.5 on the 1536 wide one.
        Rect strip = app.Find("settings.track.0")->screenRect();
        EXPECT_GE(strip.height() * ppu, 48) << screen.x;
        EXPECT_GE(strip.width(), 700);
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The settings buttons sit outside the canvas band, so they can be pressed while another menu
// is open over it. The two must not both stay open: closing one would uncover the canvas under
// the other, and touches meant for that menu would paint.
TEST(MenuOverlapTest, SettingsAndAnotherMenuAreNeverOpenTogether) {
    TestApp app({{1080, 2400}, true});
    app.Settle();
    PixelEditor& e = app.editor();
    Menu& color = *app.scene().colorMenu;
    Menu& settings = *app.scene().toolSettingMenu;
    // Checks both rules after a step: at most one of the two menus is open, and the canvas is
    // covered exactly when one is. The step's name shows which switch broke them.
    auto consistent = [&](const char* step) {
        EXPECT_FALSE(color.isOpen() && settings.isOpen()) << step;
        EXPECT_EQ(e.covered, color.isOpen() || settings.isOpen()) << step;
    };
    app.Tap("open.color");
    // Tapped while the colour menu is still open, without closing it first, so opening the
    // settings has to close the other menu.
    app.Tap("toolsettings.0");
    EXPECT_TRUE(settings.isOpen());
    consistent("settings over the picker");
    app.Tap("settings.close");
    consistent("settings closed");
    app.Tap("open.color");
    EXPECT_TRUE(color.isOpen());
    consistent("picker after settings");
    app.Tap("toolsettings.1");
    // The opposite order: here the settings are open and the colour menu has to replace them.
    app.Tap("open.color");
    EXPECT_TRUE(color.isOpen());
    consistent("picker over settings");
    app.Tap("color.close");
    consistent("picker closed");
    // Nothing is open now, and the canvas answers again.
    app.Stroke({{3, 3}});
    // Paint arrives only if the canvas is no longer covered. It is white because the colour menu
    // was opened and closed without picking a colour.
    EXPECT_EQ(app.Layer().GetPixel(3, 3), kWhite);
}

}  // namespace
}  // namespace bw
