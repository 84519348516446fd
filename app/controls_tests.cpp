// Both layouts, with and without a density, place the controls of one description: every tool of
// the tool table and every menu of the menu table gets its button, with its own action, whatever
// form and place a layout gives it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/menu_table.h"
#include "app/test_app.h"
#include "app/tool_table.h"
#include "editor/pixel_editor.h"
#include "model/stored_image.h"
#include "platform/widgets.h"
#include "ui/menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

struct Layout {
    const char* name;
    Int2 screen;
    float density;
    // How the first menu buttons look there, and those beyond them, which the sheet of the
    // "more" button lists everywhere but in the bar of the tablet measured in dp.
    MenuButtonForm menuForm;
    MenuButtonForm moreForm = MenuButtonForm::Listed;
    // The sheet lists its buttons in two columns, each icon over its short caption.
    bool captionedSheet = false;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

const Layout kLayouts[] = {
    {"PhoneByShape", {1080, 2400}, 0, MenuButtonForm::IconOnly},
    {"TabletByShape", {1600, 2560}, 0, MenuButtonForm::IconOnly},
    {"SmallTabletByShape", {1536, 2048}, 0, MenuButtonForm::IconOnly},
    {"PhoneWithMenuRow", {1080, 2400}, 2.625f, MenuButtonForm::Captioned},
    // Eight menus at 44 dp fill two columns of either phone's sheet, each icon over its short
    // caption.
    {"PhoneWithMenuSheet",
     {720, 1280},
     2.0f,
     MenuButtonForm::Captioned,
     MenuButtonForm::Captioned,
     true},
    {"PhoneWithPagedPalette",
     {480, 800},
     1.5f,
     MenuButtonForm::Captioned,
     MenuButtonForm::Captioned,
     true},
    {"TabletInDp", {1600, 2560}, 2.0f, MenuButtonForm::IconOnly, MenuButtonForm::IconOnly},
};

class Controls : public ::testing::TestWithParam<Layout> {
protected:
    Controls() : app(Options()) { app.Settle(); }

    static AppOptions Options() {
        AppOptions o(GetParam().screen, true);
        o.density = GetParam().density;
        return o;
    }

    // The texts of the labels on a button, in order.
    static std::vector<std::string> Captions(Widget& button) {
        std::vector<std::string> texts;
        button.ForEach([&](Widget& w) {
            if (auto* label = dynamic_cast<Label*>(&w)) texts.push_back(label->text);
        });
        return texts;
    }

    // The menu a row of the menu table opens, as the scene keeps it.
    Menu* MenuOf(const MenuEntry& row) {
        const std::map<std::string, Menu*> byButton = {
            {"open.color", app.scene().colorMenu},
            {"open.new", app.scene().newImageMenu},
            {"open.animation", app.scene().animationMenu},
            {"open.save", app.scene().saveMenu},
            {"open.files", app.scene().fileMenu},
            {"open.layers", app.scene().layersMenu},
            {"open.canvas", app.scene().canvasMenu},
            {"open.projects", app.scene().projectsMenu}};
        auto it = byButton.find(std::string(row.button));
        return it == byButton.end() ? nullptr : it->second;
    }

    TestApp app;
};

TEST_P(Controls, EveryMenuButtonOpensItsOwnMenuWithItsCaption) {
    int buttons = 0, beyond = 0;
    for (const MenuEntry& row : kMenuTable) {
        if (!row.hasButton()) continue;
        ++buttons;
        beyond += row.place == MenuPlace::More ? 1 : 0;
        const std::string name(row.button);
        SCOPED_TRACE(name);
        Menu* expected = MenuOf(row);
        ASSERT_NE(expected, nullptr) << "a row the test does not know";
        const MenuButtonForm form =
            row.place == MenuPlace::More ? GetParam().moreForm : GetParam().menuForm;
        const bool sheet = form == MenuButtonForm::Listed ||
                           (GetParam().captionedSheet && form == MenuButtonForm::Captioned);
        if (sheet) {
            EXPECT_FALSE(app.Find(name)->activeInHierarchy()) << "in the sheet, until it opens";
            app.Tap("open.more");
        }
        Widget* button = app.Find(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy());
        std::vector<std::string> captions = Captions(*button);
        switch (form) {
            case MenuButtonForm::IconOnly:
                EXPECT_TRUE(captions.empty());
                break;
            case MenuButtonForm::Captioned:
                EXPECT_EQ(captions, std::vector<std::string>{std::string(row.caption)});
                break;
            case MenuButtonForm::Listed:
                EXPECT_EQ(captions, std::vector<std::string>{std::string(row.longCaption)});
                break;
        }
        app.Tap(name);
        EXPECT_EQ(app.editor().openMenu, expected);
        EXPECT_TRUE(expected->isOpen());
        expected->Close();
        app.Frames(12);
    }
    EXPECT_EQ(buttons, kMenuButtonCount + kMoreMenuCount);
    EXPECT_EQ(beyond, kMoreMenuCount);
    EXPECT_EQ(kMenuButtonCount, 5) << "the first menus are the five of the bar";
    // The sheet lists the menus beyond the first alone where the first have places of their own.
    if (Widget* sheet = app.engine().root().Find("menu.more");
        sheet && GetParam().menuForm != MenuButtonForm::Listed && !GetParam().captionedSheet) {
        int listed = 0;
        sheet->ForEach([&](Widget& w) { listed += w.name().starts_with("open.") ? 1 : 0; });
        EXPECT_EQ(listed, kMoreMenuCount);
    }
}

TEST_P(Controls, EveryToolButtonSelectsItsToolAndShowsItsSettings) {
    const bool tabs = GetParam().density == 0;
    PixelEditor& e = app.editor();
    ASSERT_EQ(e.controls.toolButtons.size(), static_cast<size_t>(kToolCount));
    for (int t = 0; t < kRowToolCount; ++t) {
        const ToolEntry& tool = kToolTable[static_cast<size_t>(t)];
        const std::string name = "tool." + std::to_string(t);
        SCOPED_TRACE(name);
        Button* button = e.controls.toolButtons[static_cast<size_t>(t)];
        ASSERT_EQ(button->name(), name);
        ASSERT_TRUE(button->activeInHierarchy());
        // A tab beside the button without a density, a badge on it (a second picture) with one;
        // the copy tool's mark says that a hold brings the selection tools.
        Widget* tab = app.engine().root().Find("toolsettings." + std::to_string(t));
        EXPECT_EQ(tab != nullptr && tab->activeInHierarchy(), tabs && tool.hasSize);
        EXPECT_EQ(button->children().size(), (!tabs && tool.hasSize) || t == kCopyTool ? 2u : 1u);
        if (t == kPasteTool) {
            EXPECT_FALSE(button->interactable) << "waits for the first copy";
            continue;
        }
        app.Tap(name);
        EXPECT_EQ(e.currentToolIndex(), t);
    }
    // The selection tools wait in the selection bar, which a hold of the copy tool brings up;
    // each has settings, shown by its badge and opened by a hold.
    Widget* bar = app.Find("select.bar");
    ASSERT_NE(bar, nullptr);
    app.Tap("tool.0");
    EXPECT_FALSE(bar->activeInHierarchy());
    app.Hold("tool." + std::to_string(kCopyTool), 30);
    EXPECT_EQ(e.currentToolIndex(), kSelectTool);
    EXPECT_TRUE(bar->activeInHierarchy());
    for (int t = kToolCount - 1; t >= kRowToolCount; --t) {
        const std::string name = "tool." + std::to_string(t);
        SCOPED_TRACE(name);
        Button* button = e.controls.toolButtons[static_cast<size_t>(t)];
        ASSERT_EQ(button->name(), name);
        // A paged bar shows the tools on its first page.
        ASSERT_TRUE(button->activeInHierarchy());
        EXPECT_EQ(button->children().size(), 2u);
        app.Tap(name);
        EXPECT_EQ(e.currentToolIndex(), t);
    }
    app.Hold("tool." + std::to_string(kToolCount - 1), 30);
    EXPECT_TRUE(app.scene().toolSettingMenu->isOpen());
    app.scene().toolSettingMenu->Close();
    app.Frames(12);

    // Holding a tool with settings opens them for that tool.
    const int line = ToolIndex("Line");
    ASSERT_TRUE(kToolTable[static_cast<size_t>(line)].hasSize);
    app.Tap("tool.0");
    app.Hold("tool." + std::to_string(line), 30);
    EXPECT_EQ(e.currentToolIndex(), line);
    EXPECT_TRUE(app.scene().toolSettingMenu->isOpen());
}

TEST_P(Controls, TheBarTheArrowsAndTheSwatchesDoTheSameEverywhere) {
    PixelEditor& e = app.editor();
    for (const char* name : {"undo", "redo", "grid", "onion", "frame.prev", "frame.next"}) {
        ASSERT_TRUE(app.Find(name)->activeInHierarchy()) << name;
    }
    const bool gridShown = e.gridMarker->activeInHierarchy();
    EXPECT_TRUE(gridShown) << "the grid starts shown";
    app.Tap("grid");
    EXPECT_NE(e.gridMarker->activeInHierarchy(), gridShown);
    EXPECT_FALSE(e.onionMarker->activeInHierarchy());
    app.Tap("onion");
    EXPECT_TRUE(e.onionMarker->activeInHierarchy());

    auto frame = std::make_shared<StoredImage>();
    frame->InitializeBlank({16, 16});
    e.AddImage(frame);
    e.SetImage(0);
    app.Frames(1);
    app.Tap("frame.next");
    EXPECT_EQ(e.currentImage(), 1);
    app.Tap("frame.prev");
    EXPECT_EQ(e.currentImage(), 0);

    // Each swatch on show selects its own colour.
    for (size_t i = 0; i < e.colorButtons.size(); ++i) {
        const std::string name = "swatch." + std::to_string(i);
        SCOPED_TRACE(name);
        ASSERT_EQ(e.colorButtons[i]->name(), name);
        if (!e.colorButtons[i]->activeInHierarchy()) continue;
        app.Tap(name);
        app.Frames(12);
        EXPECT_EQ(e.currentCol(), static_cast<int>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, Controls, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace bw
