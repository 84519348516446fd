// The parts of the layouts measured in dp that the screens without a density do not have: the
// frame counter, the palette's two pages, the sheet of menu buttons, the banner's own room.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/menu_table.h"
#include "app/screen_measure.h"
#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/local_banner_sdk.h"
#include "platform/widgets.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/layers_menu.h"
#include "ui/menu.h"
#include "ui/new_image_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

AppOptions Dp(Int2 screen, float density) {
    AppOptions o(screen, true);
    o.density = density;
    return o;
}

std::string Text(TestApp& app, const std::string& name) {
    auto* label = dynamic_cast<Label*>(app.Find(name));
    return label ? label->text : "(none)";
}

TEST(DpControlsTest, TheFrameCounterOnEveryLayout) {
    for (auto [screen, density] :
         {std::pair{Int2{1080, 2400}, 2.625f}, std::pair{Int2{720, 1280}, 2.0f},
          std::pair{Int2{480, 800}, 1.5f}, std::pair{Int2{1536, 2048}, 2.0f},
          std::pair{Int2{1600, 2560}, 2.0f}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        TestApp app(Dp(screen, density));
        app.Settle();
        ASSERT_TRUE(app.Find("frame.counter")->activeInHierarchy());
        EXPECT_EQ(Text(app, "frame.counter"), "1 / 1");
        PixelEditor& e = app.editor();
        for (int i = 0; i < 11; ++i) {
            auto frame = std::make_shared<StoredImage>();
            frame->InitializeBlank({16, 16});
            e.AddImage(frame);
        }
        e.SetImage(9);
        app.Frames(1);
        EXPECT_EQ(Text(app, "frame.counter"), "10 / 12");
        app.Tap("frame.next");
        EXPECT_EQ(Text(app, "frame.counter"), "11 / 12");
        // Two-digit counts shrink the type rather than run out of the cell.
        auto* label = dynamic_cast<Label*>(app.Find("frame.counter"));
        EXPECT_LE(label->fontSize * 0.7f * static_cast<float>(label->text.size()), label->size().x);
    }
}

// Where one row of swatches is all that fits, ten swatches show at a time: the page of the
// selected swatch, and the other one at the press of the page button.
TEST(DpControlsTest, TwoPagesOfSwatchesWhereOneRowFits) {
    TestApp app(Dp({480, 800}, 1.5f));
    app.Settle();
    PixelEditor& e = app.editor();
    auto shown = [&](int i) { return e.colorButtons[static_cast<size_t>(i)]->activeInHierarchy(); };
    ASSERT_EQ(e.currentCol(), 17);
    EXPECT_TRUE(shown(17));
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(e.colorButtons[3]->screenRect().min, e.colorButtons[13]->screenRect().min)
        << "both pages in the same places";
    EXPECT_TRUE(e.colorMarker->activeInHierarchy());

    app.Tap("palette.page");
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(17));
    EXPECT_FALSE(e.colorMarker->activeInHierarchy()) << "the selection is on the other page";
    app.Tap("swatch.2");
    EXPECT_EQ(e.currentCol(), 2);
    EXPECT_TRUE(e.colorMarker->activeInHierarchy());

    // A colour added in the picker lands on swatch 0: its page comes up.
    app.Tap("palette.page");
    EXPECT_TRUE(shown(17));
    e.AddColor({0.2f, 0.4f, 0.6f, 1});
    e.SelectColor(0);
    app.Frames(1);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(e.colorMarker->activeInHierarchy());
}

// Where the menu buttons have no row, one button opens them in a sheet; each opens its menu in
// the sheet's place, and Back closes whichever is open.
TEST(DpControlsTest, TheMenusSheet) {
    TestApp app(Dp({720, 1280}, 2.0f));
    app.Settle();
    Widget* sheet = app.Find("menu.more");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->activeInHierarchy());
    EXPECT_FALSE(app.Find("open.color")->activeInHierarchy());
    app.Tap("open.more");
    EXPECT_TRUE(sheet->activeInHierarchy());
    EXPECT_TRUE(app.editor().covered);
    app.Tap("open.animation");
    EXPECT_FALSE(sheet->activeInHierarchy());
    EXPECT_TRUE(app.scene().animationMenu->isOpen());
    app.Key(Key::Escape);
    EXPECT_FALSE(app.scene().animationMenu->isOpen());
    EXPECT_FALSE(app.editor().covered);
    app.Tap("open.more");
    app.Tap("open.more");
    EXPECT_FALSE(sheet->activeInHierarchy()) << "its button closes it again";
    app.Tap("open.more");
    app.Tap("more.close");
    EXPECT_FALSE(sheet->activeInHierarchy());
}

// The sheet's buttons lie over the canvas band, where the picker reads the finger: the tap that
// opens the picker from the sheet is not a pick, and the next touch on the square is.
TEST(DpControlsTest, OpeningThePickerFromTheSheetPicksNothing) {
    for (auto [screen, density] :
         {std::pair{Int2{720, 1280}, 2.0f}, std::pair{Int2{480, 800}, 1.5f}}) {
        SCOPED_TRACE(screen.x);
        TestApp app(Dp(screen, density));
        app.Settle();
        PixelEditor& e = app.editor();
        ColorMenu& picker = *app.scene().colorMenu;
        app.Tap("open.more");
        Float2 button = app.Center("open.color");
        Float2 unitsAt = app.engine().root().UnitsFromPixels(button);
        ASSERT_GE(unitsAt.y - 100, ColorMenu::kSquareBottom) << "the button lies over the square";
        app.Tap("open.color");
        ASSERT_TRUE(picker.isOpen());
        EXPECT_EQ(picker.currentColor, e.CurrentColor());
        app.Frames(1);  // the finger is up a frame at least before it lands again
        app.PressAt(button, 2);
        EXPECT_NE(picker.currentColor, e.CurrentColor()) << "a touch of its own picks";
    }
}

// With a row of the first menu buttons, the sheet of the "more" button lists only the menus
// beyond them.
TEST(DpControlsTest, TheMenuRowWhereTheHeightAllows) {
    TestApp app(Dp({1080, 2400}, 2.625f));
    app.Settle();
    Widget* sheet = app.Find("menu.more");
    ASSERT_NE(sheet, nullptr);
    for (const MenuEntry& row : kMenuTable) {
        if (!row.hasButton()) continue;
        Widget* button = app.Find(std::string(row.button));
        ASSERT_NE(button, nullptr);
        bool inSheet = false;
        for (Widget* w = button; w; w = w->parent())
            inSheet |= w == sheet;
        EXPECT_EQ(inSheet, row.place == MenuPlace::More) << row.button;
        EXPECT_EQ(button->activeInHierarchy(), row.place == MenuPlace::First) << row.button;
    }
    app.Tap("open.more");
    app.Tap("open.layers");
    EXPECT_TRUE(app.scene().layersMenu->isOpen());
    EXPECT_FALSE(sheet->activeInHierarchy());
    app.Tap("layers.close");
    app.Frames(12);
    app.Tap("open.new");
    EXPECT_TRUE(app.scene().newImageMenu->isOpen());
    app.Tap("new.close");
    app.Frames(12);
    app.Tap("open.color");
    EXPECT_TRUE(app.scene().colorMenu->isOpen());
}

// The banner is a 50 dp banner where that is less than 90 units, and the controls keep out of
// its way, also where it shows only while a menu is open.
TEST(DpControlsTest, TheBannerNeverCoversTheControls) {
    for (auto [screen, density] :
         {std::pair{Int2{1536, 2048}, 2.0f}, std::pair{Int2{1600, 2560}, 2.0f},
          std::pair{Int2{480, 800}, 1.5f}, std::pair{Int2{1080, 2400}, 2.625f}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        const ScreenMeasure measure{screen, density};
        std::shared_ptr<LocalBannerSdk> sdk;
        AppOptions o = Dp(screen, density);
        o.enableAds = true;
        o.services = [&](Services& s) {
            sdk = std::make_shared<LocalBannerSdk>(false, measure.bannerUnits());
            s.ads = sdk;
        };
        TestApp app(o);
        app.Settle();
        for (Menu* menu :
             std::initializer_list<Menu*>{app.scene().animationMenu, app.scene().newImageMenu}) {
            app.editor().OpenMenu(menu);
            app.Frames(2);
            ASSERT_TRUE(sdk->bannerVisible());
            Rect banner = sdk->banner()->screenRect();
            EXPECT_NEAR(banner.height(), std::min(90.0f, measure.Dp(50)), 0.01f);
            for (const PictureView* swatch : app.editor().colorButtons) {
                if (swatch->activeInHierarchy()) {
                    EXPECT_LE(swatch->screenRect().max.y, banner.min.y + 0.01f) << swatch->name();
                }
            }
            for (const Button* tool : app.editor().controls.toolButtons)
                EXPECT_LE(tool->screenRect().max.y, banner.min.y + 0.01f) << tool->name();
            menu->Close();
            app.Frames(12);
        }
    }
}

}  // namespace
}  // namespace bw
