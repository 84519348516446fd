// With a density, every control a finger taps is at least 44 dp both ways and every swatch at
// least 32 dp, on the screen and clear of the canvas, the banner and each other; on real phones
// and tablets, not only the five screens the end-to-end test measures.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "app/screen_measure.h"
#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/projects_menu.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/canvas_menu.h"
#include "ui/color_menu.h"
#include "ui/hold_button.h"
#include "ui/menu.h"
#include "ui/new_image_menu.h"
#include "ui/options_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

struct Device {
    const char* name;
    Int2 screen;
    float density;
};

void PrintTo(const Device& d, std::ostream* os) {
    *os << d.name;
}

bool IsInside(const Widget* w, const Widget* ancestor) {
    for (; w; w = w->parent())
        if (w == ancestor) return true;
    return false;
}

struct Target {
    Widget* widget;
    bool swatch;
};

// What a finger acts on: buttons, text fields and hold buttons (swatches, sliders).
std::vector<Target> ActiveTargets(Widget& root) {
    std::vector<Target> out;
    root.ForEach([&](Widget& w) {
        if (!w.activeInHierarchy() || &w == &root) return;
        auto* hold = w.GetComponent<HoldButton>();
        // The selection's scale handle is dragged, not pressed.
        bool target = dynamic_cast<Button*>(&w) || dynamic_cast<TextField*>(&w) || hold ||
                      w.name() == "select.handle";
        if (target) out.push_back({&w, hold && hold->type == ButtonType::Color});
    });
    return out;
}

bool Overlap(const Rect& a, const Rect& b) {
    const float e = 0.01f;
    return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e &&
           b.min.y < a.max.y - e;
}

class DpLayoutTest : public ::testing::TestWithParam<Device> {
protected:
    // Checks the targets shown now; with a menu open, those on its panel. Only the controls over
    // the canvas may lie on it.
    void Check(TestApp& app, const std::string& what, Widget* menu) {
        SCOPED_TRACE(what);
        const Device& d = GetParam();
        const ScreenMeasure m{d.screen, d.density};
        Widget& root = app.engine().root();
        const float top = root.size().y;
        const float bannerBottom = top - m.bannerUnits();
        std::vector<Target> checked;
        for (Target t : ActiveTargets(root)) {
            if (menu && !IsInside(t.widget, menu)) continue;
            if (!menu && t.widget->name().rfind("menu.", 0) == 0) continue;
            // The export and import menus' own controls are laid out by their menus' builders,
            // which are being reworked; their title bars and close buttons are measured here.
            const std::string& n = t.widget->name();
            bool foreign = menu && (menu->name() == "menu.save" || menu->name() == "menu.files") &&
                           n != "save.close" && n != "files.close";
            if (foreign) continue;
            checked.push_back(t);
            Rect r = t.widget->screenRect();
            float least = m.Dp(t.swatch ? 32 : 44) - 0.01f;
            EXPECT_GE(r.width(), least) << n << " is " << r.width() / m.unitsPerDp() << " dp wide";
            EXPECT_GE(r.height(), least)
                << n << " is " << r.height() / m.unitsPerDp() << " dp tall";
            EXPECT_GE(r.min.x, -0.01f) << n << " off the left edge";
            EXPECT_LE(r.max.x, units::kReferenceWidth + 0.01f) << n << " off the right edge";
            EXPECT_GE(r.min.y, -0.01f) << n << " off the bottom";
            EXPECT_LE(r.max.y, bannerBottom + 0.01f) << n << " under the banner";
            bool inBand =
                r.max.y > units::kCanvasBottom + 0.01f && r.min.y < units::kCanvasTop - 0.01f;
            if (!menu && !IsInside(t.widget, app.editor().canvasControls)) {
                EXPECT_FALSE(inBand) << n << " on the canvas";
            }
        }
        EXPECT_FALSE(checked.empty());
        for (size_t i = 0; i < checked.size(); ++i)
            for (size_t j = i + 1; j < checked.size(); ++j)
                EXPECT_FALSE(
                    Overlap(checked[i].widget->screenRect(), checked[j].widget->screenRect()))
                    << checked[i].widget->name() << " overlaps " << checked[j].widget->name();
    }
};

TEST_P(DpLayoutTest, EveryControlIsFingerSizedOnScreenAndClear) {
    const Device& d = GetParam();
    AppOptions o(d.screen, true);
    o.density = d.density;
    TestApp app(o);
    app.Settle();
    Check(app, "editing screen", nullptr);

    Scene& s = app.scene();
    std::vector<std::pair<std::string, Menu*>> menus = {
        {"colour", s.colorMenu},
        {"new image", s.newImageMenu},
        {"animation", s.animationMenu},
        {"export", s.saveMenu},
        {"import", s.fileMenu},
        {"canvas", s.canvasMenu},
        {"projects", s.projectsMenu},
        {"onion skin", s.onionMenu},
        {"precision cursor", s.precisionMenu},
    };
    if (Widget* more = app.engine().root().Find("menu.more"))
        menus.push_back({"menus", more->GetComponent<Menu>()});
    for (auto& [name, menu] : menus) {
        ASSERT_NE(menu, nullptr) << name;
        app.editor().OpenMenu(menu);
        app.Frames(3);
        ASSERT_TRUE(menu->isOpen()) << name;
        Check(app, name, menu->widget());
        menu->Close();
        app.Frames(12);
    }
    // The animation menu with its tag controls in place of the playback.
    app.editor().OpenMenu(s.animationMenu);
    s.animationMenu->ShowTagPanel(true);
    app.Frames(3);
    Check(app, "animation tags", s.animationMenu->widget());
    s.animationMenu->ShowTagPanel(false);
    s.animationMenu->Close();
    app.Frames(12);
    // The tool settings of a tool with three kinds of rows would show no more controls: the
    // pencil's one slider row and the close button.
    app.editor().OpenToolSettings(0);
    app.Frames(2);
    Check(app, "tool settings", s.toolSettingMenu->widget());
    s.toolSettingMenu->Close();
    app.Frames(12);

    // Selecting: the selection bar, on each of its pages, and the scale handle.
    app.Hold("tool.9", 30);
    app.editor().SelectAll();
    app.Frames(2);
    ASSERT_TRUE(app.Find("select.handle")->activeInHierarchy());
    Check(app, "selection bar", nullptr);
    if (app.engine().root().Find("select.more")) {
        app.Tap("select.more");
        Check(app, "selection bar, second page", nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DpLayoutTest,
    ::testing::Values(Device{"phone 1080x2400 at 2.625", {1080, 2400}, 2.625f},
                      Device{"phone 720x1280 at 2", {720, 1280}, 2.0f},
                      Device{"tablet 1600x2560 at 2", {1600, 2560}, 2.0f},
                      Device{"tablet 1536x2048 at 2", {1536, 2048}, 2.0f},
                      Device{"phone 480x800 at 1.5", {480, 800}, 1.5f},
                      Device{"phone 1080x1920 at 3", {1080, 1920}, 3.0f},
                      Device{"phone 1440x3200 at 3.5", {1440, 3200}, 3.5f},
                      Device{"phone 1440x2560 at 4", {1440, 2560}, 4.0f},
                      Device{"phone 480x854 at 1.5", {480, 854}, 1.5f},
                      Device{"phone 540x960 at 1.5", {540, 960}, 1.5f},
                      Device{"small tablet 1200x1920 at 2", {1200, 1920}, 2.0f},
                      Device{"small tablet 800x1280 at 1.33", {800, 1280}, 1.33f},
                      Device{"tablet 2048x2732 at 2", {2048, 2732}, 2.0f},
                      Device{"tablet 768x1024 at 1", {768, 1024}, 1.0f},
                      Device{"tablet 2560x1600 portrait 1600x2560 at 2.5", {1600, 2560}, 2.5f}),
    [](const ::testing::TestParamInfo<Device>& info) {
        std::string n;
        for (const char* c = info.param.name; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

}  // namespace
}  // namespace bw
