// The layers panel through the real scene: its rows and buttons, the eye and the lock, the
// opacity slider and field, the name field, the limits, and how it follows the work.

#include "ui/layers_menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "ui/drag_track.h"
#include "ui/toast.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};

struct Fixture {
    explicit Fixture(AppOptions o = {}) : app(std::move(o)) { app.Settle(); }
    PixelEditor& e() { return app.editor(); }
    LayersMenu& menu() { return *app.scene().layersMenu; }
    const Document& doc() { return e().document(); }

    // As a finger opens it on the phone: from the sheet of the menus beyond the first.
    void Open() {
        app.Tap("open.more");
        app.Tap("open.layers");
        ASSERT_TRUE(menu().isOpen());
    }
    // A tap where the menu's buttons were, just after it closed, is no stroke: the next one
    // comes later.
    void Close() {
        app.Tap("layers.close");
        ASSERT_FALSE(menu().isOpen());
        app.Frames(20);
    }
    bool Shown(const std::string& name) {
        Widget* w = app.engine().root().Find(name);
        return w && w->activeInHierarchy();
    }
    bool Enabled(const std::string& name) {
        auto* b = dynamic_cast<Button*>(app.Find(name));
        return b && b->interactable;
    }
    // Three layers, a pixel of its own colour on each, the middle one current.
    void ThreeLayers() {
        e().AddLayer();
        e().AddLayer();
        const Rgba colors[] = {kRed, kGreen, kBlue};
        for (int k = 0; k < 3; ++k) {
            PixelTexture& t = *Frame().layers[static_cast<size_t>(k)]->tex;
            t.SetPixel(k, 0, colors[k]);
            t.Apply();
        }
        e().SelectLayer(1);
        app.Frames(1);
    }
    StoredImage& Frame(int i = 0) { return *e().images()[static_cast<size_t>(i)]; }
    // The layer objects of the first frame, slot by slot, with the slots' names.
    struct Slots {
        std::vector<const ImageLayer*> layers;
        std::vector<std::string> names;
        int32_t current = 0;
        friend bool operator==(const Slots&, const Slots&) = default;
    };
    Slots Now() {
        Slots s;
        for (int k = 0; k < e().layerCount(); ++k) {
            s.layers.push_back(Frame().layers[static_cast<size_t>(k)].get());
            s.names.push_back(doc().layers()[static_cast<size_t>(k)].name);
        }
        s.current = e().currentLayer();
        return s;
    }
    // The rows the panel shows, from the top of the screen down, by slot.
    std::vector<int> RowsTopDown() {
        std::vector<std::pair<float, int>> rows;
        for (int k = 0; k < LayersMenu::kSlots; ++k) {
            const std::string name = "layers.row." + std::to_string(k);
            if (Shown(name)) rows.push_back({-app.Find(name)->screenRect().min.y, k});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<int> slots;
        for (auto [y, k] : rows)
            slots.push_back(k);
        return slots;
    }
    std::string RowName(int slot) { return menu().rows[static_cast<size_t>(slot)].name->text; }
    void Type(const std::string& field, int erase, const std::string& text) {
        app.Tap(field);
        for (int i = 0; i < erase; ++i)
            app.Key(Key::Backspace);
        app.backend().Type(text);
        app.Frames(1);
        app.Key(Key::Return);
    }

    TestApp app;
};

// ---- The rows ----------------------------------------------------------------------------------

TEST(LayersMenuTest, OneRowALayerTopFirstWithItsNameAndTheCurrentOneLit) {
    Fixture f;
    f.Open();
    EXPECT_EQ(f.RowsTopDown(), std::vector<int>{0});
    EXPECT_EQ(f.RowName(0), "Layer 1");
    f.app.Tap("layers.add");
    f.app.Tap("layers.add");
    EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{2, 1, 0}));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.RowName(k), "Layer " + std::to_string(k + 1));
        EXPECT_EQ(f.menu().rows[static_cast<size_t>(k)].marker->activeInHierarchy(), k == 2);
        EXPECT_TRUE(f.Shown("layers.visible." + std::to_string(k)));
        EXPECT_TRUE(f.Shown("layers.lock." + std::to_string(k)));
    }
    EXPECT_FALSE(f.Shown("layers.row.3"));
    EXPECT_EQ(f.menu().nameField->text(), "Layer 3");
    EXPECT_EQ(f.menu().opacityField->text(), "100");
}

TEST(LayersMenuTest, ATapOnARowChoosesTheLayerTheToolsDrawOn) {
    Fixture f;
    f.ThreeLayers();
    f.Open();
    f.app.Tap("layers.row.0");
    EXPECT_EQ(f.e().currentLayer(), 0);
    EXPECT_TRUE(f.menu().rows[0].marker->activeInHierarchy());
    EXPECT_FALSE(f.menu().rows[1].marker->activeInHierarchy());
    EXPECT_EQ(f.menu().nameField->text(), "Layer 1");
    f.Close();
    f.app.Stroke({{5, 5}});
    EXPECT_NE(f.Frame().layers[0]->tex->GetPixel(5, 5), kTransparent);
    EXPECT_EQ(f.Frame().layers[1]->tex->GetPixel(5, 5), kTransparent);
    EXPECT_EQ(f.Frame().layers[2]->tex->GetPixel(5, 5), kTransparent);
}

// Each picture is the current frame's layer itself, so it shows every stroke as it is made; and
// it follows the current frame.
TEST(LayersMenuTest, ThePicturesAreTheCurrentFramesLayers) {
    Fixture f;
    f.e().AddLayer();
    auto second = std::make_shared<StoredImage>(f.Frame());
    f.e().AddImage(second);
    f.e().SetImage(0);
    f.Open();
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(f.menu().rows[static_cast<size_t>(k)].picture->texture,
                      f.Frame(frame).layers[static_cast<size_t>(k)]->tex);
        f.app.Tap("frame.next");
        ASSERT_EQ(f.e().currentImage(), 1);
    }
}

// ---- The buttons -------------------------------------------------------------------------------

// Each button with three layers, the middle one current: what it does, and that it is one step
// of the history which undo takes back whole and redo makes again.
struct ButtonCase {
    const char* button;
    std::function<void(Fixture&, const Fixture::Slots& before)> check;
};

const ButtonCase kButtonCases[] = {
    {"layers.add",
     [](Fixture& f, const Fixture::Slots& before) {
         ASSERT_EQ(f.e().layerCount(), 4);
         EXPECT_EQ(f.e().currentLayer(), 2) << "above the current one";
         EXPECT_EQ(f.Frame().layers[2]->tex->GetPixel(2, 0), kTransparent);
         EXPECT_EQ(f.Frame().layers[3].get(), before.layers[2]);
         EXPECT_EQ(f.RowName(2), "Layer 4");
     }},
    {"layers.copy",
     [](Fixture& f, const Fixture::Slots& before) {
         ASSERT_EQ(f.e().layerCount(), 4);
         EXPECT_EQ(f.e().currentLayer(), 2);
         EXPECT_EQ(f.Frame().layers[2]->tex->bytes(), before.layers[1]->tex->bytes());
         EXPECT_NE(f.Frame().layers[2].get(), before.layers[1]);
         EXPECT_EQ(f.RowName(2), "Layer 2 copy");
     }},
    {"layers.delete",
     [](Fixture& f, const Fixture::Slots& before) {
         ASSERT_EQ(f.e().layerCount(), 2);
         EXPECT_EQ(f.Frame().layers[1].get(), before.layers[2]);
         EXPECT_EQ(f.e().currentLayer(), 0);
         EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{1, 0}));
     }},
    {"layers.up",
     [](Fixture& f, const Fixture::Slots& before) {
         EXPECT_EQ(f.e().currentLayer(), 2);
         EXPECT_EQ(f.Frame().layers[2].get(), before.layers[1]);
         EXPECT_EQ(f.Frame().layers[1].get(), before.layers[2]);
         EXPECT_EQ(f.RowName(2), "Layer 2");
     }},
    {"layers.down",
     [](Fixture& f, const Fixture::Slots& before) {
         EXPECT_EQ(f.e().currentLayer(), 0);
         EXPECT_EQ(f.Frame().layers[0].get(), before.layers[1]);
         EXPECT_EQ(f.RowName(0), "Layer 2");
     }},
    {"layers.merge",
     [](Fixture& f, const Fixture::Slots&) {
         ASSERT_EQ(f.e().layerCount(), 2);
         EXPECT_EQ(f.e().currentLayer(), 0);
         const PixelTexture& merged = *f.Frame().layers[0]->tex;
         EXPECT_EQ(merged.GetPixel(0, 0), kRed);
         EXPECT_EQ(merged.GetPixel(1, 0), kGreen) << "the upper layer is in the lower one";
         EXPECT_EQ(f.Frame().layers[1]->tex->GetPixel(2, 0), kBlue);
     }},
};

class LayersButtonTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(LayersButtonTest, DoesItsOperationAsOneStep) {
    Fixture f;
    f.ThreeLayers();
    f.Open();
    const Fixture::Slots before = f.Now();
    const size_t steps = f.e().history().undoCount();
    f.app.Tap(GetParam().button);
    GetParam().check(f, before);
    EXPECT_EQ(f.e().history().undoCount(), steps + 1);
    const Fixture::Slots after = f.Now();
    EXPECT_NE(after, before);
    ASSERT_TRUE(f.Shown("undo")) << "undo stays in reach under the panel";
    f.app.Tap("undo");
    EXPECT_EQ(f.Now().layers, before.layers);
    EXPECT_EQ(f.Now().names, before.names);
    EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{2, 1, 0})) << "the rows follow the undo";
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f.RowName(k), before.names[static_cast<size_t>(k)]);
    f.app.Tap("redo");
    EXPECT_EQ(f.Now().layers, after.layers);
    EXPECT_EQ(f.Now().names, after.names);
}

INSTANTIATE_TEST_SUITE_P(EveryButton, LayersButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             std::string name = info.param.button + 7;  // past "layers."
                             return name;
                         });

// At most ten layers and never none; a move or merge only where there is a layer to go to.
TEST(LayersMenuTest, TheButtonsAreEnabledWhereTheyCanAct) {
    Fixture f;
    f.Open();
    auto enabled = [&] {
        std::vector<bool> on;
        for (const char* b : {"layers.add", "layers.copy", "layers.delete", "layers.up",
                              "layers.down", "layers.merge"})
            on.push_back(f.Enabled(b));
        return on;
    };
    using V = std::vector<bool>;
    EXPECT_EQ(enabled(), (V{true, true, false, false, false, false})) << "one layer";
    for (int n = 2; n <= LayersMenu::kSlots; ++n)
        f.app.Tap("layers.add");
    ASSERT_EQ(f.e().layerCount(), 10);
    EXPECT_EQ(enabled(), (V{false, false, true, false, true, true})) << "ten, the top current";
    const size_t steps = f.e().history().undoCount();
    f.app.Tap("layers.add");
    f.app.Tap("layers.copy");
    EXPECT_EQ(f.e().layerCount(), 10);
    EXPECT_EQ(f.e().history().undoCount(), steps) << "a disabled button makes no step";
    f.e().SelectLayer(4);
    f.app.Frames(1);
    EXPECT_EQ(enabled(), (V{false, false, true, true, true, true}));
    f.e().SelectLayer(0);
    f.app.Frames(1);
    EXPECT_EQ(enabled(), (V{false, false, true, true, false, false})) << "the bottom one";
    for (int n = 10; n > 1; --n)
        f.app.Tap("layers.delete");
    ASSERT_EQ(f.e().layerCount(), 1);
    EXPECT_FALSE(f.Enabled("layers.delete")) << "never the last one";
    f.app.Tap("layers.delete");
    EXPECT_EQ(f.e().layerCount(), 1);
}

// Ten layers do not fit the phone's list: it scrolls, and the current row comes into view.
TEST(LayersMenuTest, TheListScrollsToTheCurrentLayer) {
    Fixture f;
    f.Open();
    for (int n = 2; n <= LayersMenu::kSlots; ++n)
        f.app.Tap("layers.add");
    const Rect view = f.app.Find("layers.list")->screenRect();
    auto inView = [&](int slot) {
        const Rect r = f.app.Find("layers.row." + std::to_string(slot))->screenRect();
        return r.min.y >= view.min.y - 0.01f && r.max.y <= view.max.y + 0.01f;
    };
    EXPECT_TRUE(inView(9));
    EXPECT_FALSE(inView(0)) << "the phone shows a few rows at once";
    f.e().SelectLayer(0);
    f.app.Frames(1);
    EXPECT_TRUE(inView(0));
    f.app.Tap("layers.row.0");
    EXPECT_EQ(f.e().currentLayer(), 0);
}

// ---- The eye and the lock ----------------------------------------------------------------------

struct ToggleCase {
    const char* prefix;
    bool LayerInfo::*flag;
    bool on;  // the flag before the tap
    const char* says;
};

class LayersToggleTest : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(LayersToggleTest, IsAStepAndALayerSoSetTakesNoStroke) {
    const ToggleCase& c = GetParam();
    Fixture f;
    f.ThreeLayers();
    f.Open();
    const std::string button = std::string(c.prefix) + "1";
    const LayersMenu::Row& row = f.menu().rows[1];
    Widget* onPicture = c.flag == &LayerInfo::visible ? row.eyeOpen : row.lockClosed;
    EXPECT_EQ(onPicture->activeInHierarchy(), c.on);
    const size_t steps = f.e().history().undoCount();
    f.app.Tap(button);
    EXPECT_EQ(f.doc().layers()[1].*c.flag, !c.on);
    EXPECT_EQ(onPicture->activeInHierarchy(), !c.on);
    EXPECT_EQ(f.doc().layers()[0].*c.flag, c.on) << "only its own layer";
    EXPECT_EQ(f.e().history().undoCount(), steps + 1);

    f.Close();
    const std::vector<uint8_t> pixels = f.Frame().layers[1]->tex->bytes();
    f.app.Stroke({{6, 6}, {7, 6}});
    EXPECT_EQ(f.Frame().layers[1]->tex->bytes(), pixels);
    EXPECT_EQ(f.e().history().undoCount(), steps + 1) << "no step for the refused stroke";
    // The refusal is said in the toast over the canvas.
    EXPECT_NE(f.app.scene().toast->text().find(c.says), std::string::npos)
        << f.app.scene().toast->text();

    f.Open();
    f.app.Tap(button);
    EXPECT_EQ(f.doc().layers()[1].*c.flag, c.on);
    f.app.Tap("undo");
    f.app.Tap("undo");
    EXPECT_EQ(f.doc().layers()[1].*c.flag, c.on) << "both taps undone";
    EXPECT_EQ(onPicture->activeInHierarchy(), c.on);
}

INSTANTIATE_TEST_SUITE_P(
    EyeAndLock, LayersToggleTest,
    ::testing::Values(ToggleCase{"layers.visible.", &LayerInfo::visible, true, "Layer 2 is hidden"},
                      ToggleCase{"layers.lock.", &LayerInfo::locked, false, "Layer 2 is locked"}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) {
        return std::string(info.param.flag == &LayerInfo::visible ? "Eye" : "Lock");
    });

// ---- The opacity
// ---------------------------------------------------------------------------------

struct SliderFixture : Fixture {
    explicit SliderFixture(bool touch) : Fixture(AppOptions({1080, 2400}, touch)), touch(touch) {}
    // The screen point `fraction` of the way along the slider's groove, `above` units over it.
    Float2 Along(float fraction, float above = 0) {
        DragTrack& track = *menu().opacityTrack;
        const Rect r = track.widget()->screenRect();
        const float x = r.min.x + track.inset + fraction * (r.width() - 2 * track.inset);
        return app.engine().root().PixelsFromUnits({x, r.center().y + above});
    }
    void Down(Float2 at) {
        if (touch)
            app.backend().FingerDown(3, at);
        else {
            app.backend().MouseMove(at);
            app.backend().MouseDown(at);
        }
        app.Frames(1);
    }
    void Move(Float2 at) {
        if (touch)
            app.backend().FingerMove(3, at);
        else
            app.backend().MouseMove(at);
        app.Frames(1);
    }
    void Up(Float2 at) {
        if (touch)
            app.backend().FingerUp(3, at);
        else
            app.backend().MouseUp(at);
        app.Frames(2);
    }
    int32_t opacity(int slot = 1) { return doc().layers()[static_cast<size_t>(slot)].opacity; }
    bool touch;
};

class LayersSliderTest : public ::testing::TestWithParam<bool> {};

// The layer shows each value as the slider moves, also when the finger strays off the track,
// and the whole drag is one step of the history.
TEST_P(LayersSliderTest, ADragShowsLiveAndIsOneStep) {
    SliderFixture f(GetParam());
    f.ThreeLayers();
    f.Open();
    const size_t steps = f.e().history().undoCount();
    f.Down(f.Along(0.2f));
    EXPECT_NEAR(f.opacity(), 20, 1);
    EXPECT_EQ(f.menu().opacityField->text(), std::to_string(f.opacity()));
    f.Move(f.Along(0.35f));
    EXPECT_NEAR(f.opacity(), 35, 1);
    // Far above the track, over the buttons: still the slider's drag.
    f.Move(f.Along(0.8f, 150));
    EXPECT_NEAR(f.opacity(), 80, 1);
    EXPECT_EQ(f.e().history().undoCount(), steps) << "nothing kept while it moves";
    f.Move(f.Along(0.5f));
    f.Up(f.Along(0.5f));
    EXPECT_NEAR(f.opacity(), 50, 1);
    const int32_t kept = f.opacity();
    EXPECT_EQ(f.opacity(0), 100) << "only the current layer";
    EXPECT_EQ(f.e().history().undoCount(), steps + 1);
    // The handle stands where the value is.
    EXPECT_NEAR(f.menu().opacityHandle->anchoredPosition.x,
                f.menu().opacityLength * static_cast<float>(kept) / 100.0f, 0.01f);
    f.app.Tap("undo");
    EXPECT_EQ(f.opacity(), 100) << "one undo takes the whole drag back";
    EXPECT_EQ(f.menu().opacityField->text(), "100");
    f.app.Tap("redo");
    EXPECT_EQ(f.opacity(), kept);
    // The ends of the track are 0 and 100.
    f.Down(f.Along(0));
    f.Up(f.Along(-0.1f));
    EXPECT_EQ(f.opacity(), 0);
    f.Down(f.Along(1));
    f.Up(f.Along(1.1f));
    EXPECT_EQ(f.opacity(), 100);
}

// A drag still going when the panel closes (Back) is kept as it stands.
TEST_P(LayersSliderTest, ClosingMidDragKeepsTheValue) {
    SliderFixture f(GetParam());
    f.Open();
    const size_t steps = f.e().history().undoCount();
    f.Down(f.Along(0.3f));
    f.app.Key(Key::Escape);
    ASSERT_FALSE(f.menu().isOpen());
    EXPECT_NEAR(f.opacity(0), 30, 1);
    EXPECT_EQ(f.e().history().undoCount(), steps + 1);
    f.Up(f.Along(0.9f));
    EXPECT_NEAR(f.opacity(0), 30, 1) << "the release after it changes nothing";
    f.app.Tap("undo");
    EXPECT_EQ(f.opacity(0), 100);
}

INSTANTIATE_TEST_SUITE_P(MouseAndFinger, LayersSliderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Finger" : "Mouse");
                         });

TEST(LayersMenuTest, TheOpacityFieldTakesATypedNumber) {
    struct Case {
        const char* typed;
        int32_t opacity;
    };
    Fixture f;
    f.Open();
    for (Case c : {Case{"40", 40}, Case{"250", 100}, Case{"", 100}, Case{"007", 7}}) {
        SCOPED_TRACE(c.typed);
        const int32_t before = f.doc().layers()[0].opacity;
        f.Type("layers.opacity.value", 3, c.typed);
        const int32_t expected = *c.typed ? c.opacity : before;
        EXPECT_EQ(f.doc().layers()[0].opacity, expected);
        EXPECT_EQ(f.menu().opacityField->text(), std::to_string(expected));
    }
    f.app.Tap("undo");
    EXPECT_EQ(f.doc().layers()[0].opacity, 100) << "the last change, 100 to 7";
}

// ---- The name ----------------------------------------------------------------------------------

TEST(LayersMenuTest, TheNameFieldRenamesTheCurrentLayer) {
    Fixture f;
    f.ThreeLayers();
    f.Open();
    const size_t steps = f.e().history().undoCount();
    f.Type("layers.name", 7, "Ink lines");
    EXPECT_EQ(f.doc().layers()[1].name, "Ink lines");
    EXPECT_EQ(f.RowName(1), "Ink lines");
    EXPECT_EQ(f.e().history().undoCount(), steps + 1) << "one step, not one a letter";
    // 24 characters at most, counted as characters.
    f.Type("layers.name", 9, "ÄÖÜ45678901234567890123456789");
    EXPECT_EQ(f.doc().layers()[1].name, "ÄÖÜ456789012345678901234");
    // An empty name leaves the layer its own.
    f.Type("layers.name", 24, "");
    EXPECT_EQ(f.doc().layers()[1].name, "ÄÖÜ456789012345678901234");
    EXPECT_EQ(f.menu().nameField->text(), "ÄÖÜ456789012345678901234");
    f.app.Tap("undo");
    f.app.Tap("undo");
    EXPECT_EQ(f.doc().layers()[1].name, "Layer 2");
    // A name being typed is kept for the layer it was typed for, whichever row is tapped next.
    f.app.Tap("layers.name");
    f.app.backend().Type("!");
    f.app.Frames(1);
    f.app.Tap("layers.row.0");
    EXPECT_EQ(f.doc().layers()[1].name, "Layer 2!");
    EXPECT_EQ(f.doc().layers()[0].name, "Layer 1");
    EXPECT_EQ(f.menu().nameField->text(), "Layer 1");
    // Also when the current layer changes by other means while the field is being typed in.
    f.app.Tap("layers.name");
    f.app.backend().Type("?");
    f.app.Frames(1);
    f.e().SelectLayer(2);
    f.app.Frames(1);
    EXPECT_EQ(f.menu().nameField->text(), "Layer 1?") << "what is being typed stays";
    f.app.Key(Key::Return);
    EXPECT_EQ(f.doc().layers()[0].name, "Layer 1?");
    EXPECT_EQ(f.doc().layers()[2].name, "Layer 3");
    EXPECT_EQ(f.menu().nameField->text(), "Layer 3");
}

// ---- Following the work ------------------------------------------------------------------------

// What the editor does while the panel is open, by any way, shows in it at once.
TEST(LayersMenuTest, FollowsTheWorkWhileOpen) {
    Fixture f;
    f.Open();
    f.e().AddLayer();
    f.app.Frames(1);
    EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{1, 0}));
    f.e().RenameLayer(0, "Sky");
    f.e().SetLayerLocked(0, true);
    f.app.Frames(1);
    EXPECT_EQ(f.RowName(0), "Sky");
    EXPECT_TRUE(f.menu().rows[0].lockClosed->activeInHierarchy());
    f.app.Tap("undo");
    f.app.Tap("undo");
    EXPECT_EQ(f.RowName(0), "Layer 1");
    EXPECT_FALSE(f.menu().rows[0].lockClosed->activeInHierarchy());
    f.app.Tap("undo");
    EXPECT_EQ(f.RowsTopDown(), std::vector<int>{0}) << "the added layer taken back";
    // Changes made while it was closed show when it opens.
    f.Close();
    f.e().AddLayer();
    f.e().RenameLayer(1, "Ink");
    f.Open();
    EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{1, 0}));
    EXPECT_EQ(f.RowName(1), "Ink");
}

// A work brought back at start shows its layers: their names, eyes, locks and opacities.
TEST(LayersMenuTest, ShowsARestoredWork) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "brackwen-layers-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    AppOptions o;
    o.keepWork = true;
    o.dataDir = folder;
    o.writeInBackground = false;
    {
        Fixture f(o);
        f.e().AddLayer();
        f.e().RenameLayer(1, "Ink");
        f.e().SetLayerVisible(0, false);
        f.e().SetLayerOpacity(1, 40);
        f.app.Frames(90);
        f.app.engine().Quit();
    }
    {
        Fixture f(o);
        f.Open();
        EXPECT_EQ(f.RowsTopDown(), (std::vector<int>{1, 0}));
        EXPECT_EQ(f.RowName(1), "Ink");
        EXPECT_TRUE(f.menu().rows[0].eyeShut->activeInHierarchy());
        EXPECT_FALSE(f.menu().rows[1].eyeShut->activeInHierarchy());
        f.app.Tap("layers.row.1");
        EXPECT_EQ(f.menu().opacityField->text(), "40");
        EXPECT_EQ(f.menu().rows[1].picture->texture, f.Frame().layers[1]->tex);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// ---- Where it lies -----------------------------------------------------------------------------

struct Screen {
    Int2 pixels;
    float density;
};

class LayersPanelPlaceTest : public ::testing::TestWithParam<Screen> {};

// Over the canvas band, never past it; the phone's sheet is across the lower part of the band,
// the tablet's column leaves the left half of the canvas in view. Every control lies inside the
// panel, and with a density is 44 dp at least.
TEST_P(LayersPanelPlaceTest, FitsTheBandAndLeavesTheCanvasInView) {
    const Screen s = GetParam();
    AppOptions o(s.pixels, true);
    o.density = s.density;
    Fixture f(o);
    f.e().OpenMenu(&f.menu());
    ASSERT_TRUE(f.menu().isOpen());
    const Rect panel = f.menu().widget()->screenRect();
    EXPECT_GE(panel.min.y, units::kCanvasBottom - 0.01f);
    EXPECT_LE(panel.max.y, units::kCanvasTop + 0.01f);
    EXPECT_LE(panel.max.x, units::kReferenceWidth + 0.01f);
    const bool tablet = PixelEditor::UsesTabletLayout(s.pixels, s.density);
    if (tablet) {
        EXPECT_GE(panel.min.x, units::kCanvasHalf - 0.01f);
    } else {
        EXPECT_EQ(panel.min.x, 0);
        EXPECT_LT(panel.max.y, units::kCanvasTop) << "some of the canvas stays in view";
    }
    const float unitsPerDp =
        s.density > 0 ? units::kReferenceWidth * s.density / static_cast<float>(s.pixels.x) : 0;
    int controls = 0;
    f.menu().widget()->ForEach([&](Widget& w) {
        const bool control = dynamic_cast<Button*>(&w) || dynamic_cast<TextField*>(&w) ||
                             w.name() == "layers.opacity";
        if (!control || !w.activeInHierarchy()) return;
        ++controls;
        const Rect r = w.screenRect();
        EXPECT_GE(r.min.x, panel.min.x - 0.01f) << w.name();
        EXPECT_LE(r.max.x, panel.max.x + 0.01f) << w.name();
        EXPECT_GE(r.min.y, panel.min.y - 0.01f) << w.name();
        EXPECT_LE(r.max.y, panel.max.y + 0.01f) << w.name();
        if (unitsPerDp > 0) {
            EXPECT_GE(r.width(), 44 * unitsPerDp - 0.01f) << w.name();
            EXPECT_GE(r.height(), 44 * unitsPerDp - 0.01f) << w.name();
        }
    });
    // The close control, one row with its eye and lock, six buttons, two fields and the slider.
    EXPECT_EQ(controls, 1 + 3 + 6 + 2 + 1);
}

INSTANTIATE_TEST_SUITE_P(FiveScreens, LayersPanelPlaceTest,
                         ::testing::Values(Screen{{1080, 2400}, 0}, Screen{{1080, 2400}, 2.625f},
                                           Screen{{720, 1280}, 2}, Screen{{1600, 2560}, 0},
                                           Screen{{1600, 2560}, 2}, Screen{{1536, 2048}, 0},
                                           Screen{{1536, 2048}, 2}, Screen{{480, 800}, 0},
                                           Screen{{480, 800}, 1.5f}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.pixels.x) + "x" +
                                    std::to_string(info.param.pixels.y) +
                                    (info.param.density > 0 ? "_dp" : "");
                         });

}  // namespace
}  // namespace bw
