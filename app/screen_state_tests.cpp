// What the user has open carried from one scene to the next, as the browser rebuilds the scene
// after a rotation: the menu, the typed text and the caret, on the layouts in dp and by shape.

#include "app/screen_state.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "app/screen_column.h"
#include "app/test_app.h"
#include "platform/event_system.h"
#include "storage/save_menu.h"
#include "ui/menu.h"
#include "ui/options_menu.h"
#include "ui/tool_setting_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// A density of 0 gives the layouts that follow the screen's shape, any other the ones measured in
// dp. The tablet cases use it too.
AppOptions Phone(Int2 screen, float density) {
    AppOptions o(screen, true);
    o.density = density;
    return o;
}

// Null when nothing has that name or when the widget found is not a text field.
TextField* Field(TestApp& app, const std::string& name) {
    return dynamic_cast<TextField*>(app.Find(name));
}

// One case of the parameterised test: the screen the state is taken on, the one it is restored on,
// and a label for messages and the test's name.
struct Turn {
    const char* what;
    AppOptions from, to;
};

// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the struct's bytes.
void PrintTo(const Turn& turn, std::ostream* out) {
    *out << turn.what;
}

class ScreenStateTest : public ::testing::TestWithParam<Turn> {};

// The first app is destroyed before the second is built, so whatever reaches the second has to
// come through the state alone.
TEST_P(ScreenStateTest, TheMenuTheTypedTextAndTheCaretComeAlong) {
    const Turn& turn = GetParam();
    ScreenState state;
    {
        TestApp before(turn.from);
        before.Settle();
        before.Tap("open.save");
        before.Tap("save.name");
        // Empties the name field before typing. The check of the whole text below fails if any of
        // the old name is left.
        for (int i = 0; i < 20; ++i)
            before.Key(Key::Backspace);
        before.backend().Type("r\u00f6ta");
        before.Frames(1);
        // The typed text is five bytes long, as the ö takes two. Two steps left pass the a and the
        // t, which moves the caret from 5 to 3.
        before.Key(Key::Left);
        before.Key(Key::Left);
        TextField* name = Field(before, "save.name");
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->text(), "r\u00f6ta");
        ASSERT_EQ(name->caret(), 3u) << "between the o with its two bytes and the t";
        state = TakeScreenState(before.scene(), before.engine());
    }
    EXPECT_EQ(state.menu, ScreenState::OpenMenu::kSave);
    EXPECT_EQ(state.focused, "save.name");

    TestApp after(turn.to);
    // The restore comes straight after the app is built, with no Settle before it, and the checks
    // follow a single frame.
    RestoreScreenState(state, after.scene(), after.engine());
    after.Frames(1);
    EXPECT_TRUE(after.scene().saveMenu->isOpen()) << turn.what;
    TextField* name = Field(after, "save.name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "r\u00f6ta") << turn.what;
    EXPECT_TRUE(after.engine().events().wantsTextInput()) << turn.what;
    EXPECT_EQ(after.engine().events().focused(), name) << turn.what;
    EXPECT_EQ(name->caret(), 3u) << turn.what;
    // Typing goes on where the caret stood, and the save menu hears of it as of any typing.
    after.backend().Type("x");
    after.Frames(1);
    // Inserted at byte 3, the x lands between the ö and the t. A caret left at the end would give
    // the x after the a instead.
    EXPECT_EQ(name->text(), "r\u00f6xta") << turn.what;
    // Exporting shows that the menu itself took the text and not just the field, because the file
    // is named after it.
    after.Tap("save.export");
    after.Frames(2);
    EXPECT_TRUE(std::filesystem::exists(after.files().saveDir() + "/r\u00f6xta.png")) << turn.what;
}

// The pairs go between layouts in dp and layouts by shape in both directions, and also from dp to
// dp. The columns come out as 675 × 1080 for the phone and 960 × 1536 for the tablet.
INSTANTIATE_TEST_SUITE_P(
    Rotations, ScreenStateTest,
    ::testing::Values(
        Turn{"a phone turned on its side", Phone({1082, 2402}, 2.625f), Phone({811, 1082}, 0)},
        Turn{"and back", Phone({811, 1082}, 0), Phone({1082, 2402}, 2.625f)},
        Turn{"a tablet turned", Phone({1536, 2048}, 2), Phone({2048, 1536}, 2)},
        // As the program lays out screens wider than tall: in a column.
        Turn{"a phone turned into its column", Phone({1080, 2400}, 2.625f),
             Phone(ColumnFor({2400, 1080}).layout, 0)},
        Turn{"a tablet turned into its column", Phone({1536, 2048}, 2),
             Phone(ColumnFor({2048, 1536}).layout, 2)},
        Turn{"and back upright", Phone(ColumnFor({2048, 1536}).layout, 0), Phone({1536, 2048}, 2)}),
    [](const ::testing::TestParamInfo<Turn>& info) {
        // GoogleTest accepts only letters, digits and underscores in a test's name, and each name
        // must be unique, so "and back" becomes "and_back". The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The tool travels as index 3, so the menu in the second app must point at that app's own
// third-index tool, not at the first app's.
TEST(ScreenStateTest, TheToolSettingsComeBackForTheirTool) {
    ScreenState state;
    {
        TestApp before(Phone({1082, 2402}, 2.625f));
        before.Settle();
        before.editor().OpenToolSettings(3);
        before.Frames(1);
        state = TakeScreenState(before.scene(), before.engine());
    }
    EXPECT_EQ(state.menu, ScreenState::OpenMenu::kToolSettings);
    EXPECT_EQ(state.settingsTool, 3);
    // No field was being typed into, so the restore ends before it touches the focus, and text
    // input stays off in the new scene.
    EXPECT_TRUE(state.focused.empty());
    TestApp after(Phone({1575, 2402}, 2.625f));
    RestoreScreenState(state, after.scene(), after.engine());
    after.Frames(1);
    ASSERT_TRUE(after.scene().toolSettingMenu->isOpen());
    EXPECT_EQ(after.scene().toolSettingMenu->currentTool, after.editor().tools[3]);
    EXPECT_FALSE(after.engine().events().wantsTextInput());
}

// The onion skin's and the precision cursor's options, opened by a long press, come along too.
TEST(ScreenStateTest, TheOptionMenusComeAlong) {
    for (const char* hold : {"onion", "precision"}) {
        SCOPED_TRACE(hold);
        ScreenState state;
        {
            TestApp before(Phone({1080, 2400}, 0));
            before.Settle();
            before.Hold(hold, 30);
            state = TakeScreenState(before.scene(), before.engine());
        }
        // Making a std::string compares the characters; comparing the two const char pointers
        // would compare addresses.
        const bool onion = std::string(hold) == "onion";
        EXPECT_EQ(state.menu,
                  onion ? ScreenState::OpenMenu::kOnion : ScreenState::OpenMenu::kPrecision);
        TestApp after(Phone({1536, 2048}, 2));
        RestoreScreenState(state, after.scene(), after.engine());
        after.Frames(1);
        OptionsMenu* menu = onion ? after.scene().onionMenu : after.scene().precisionMenu;
        EXPECT_TRUE(menu->isOpen());
    }
}

// With kNone no menu is found, so the restore returns at once and leaves the new editor with no
// open menu and uncovered.
TEST(ScreenStateTest, NothingOpenStaysNothingOpen) {
    ScreenState state;
    {
        TestApp before(Phone({1082, 2402}, 2.625f));
        before.Settle();
        state = TakeScreenState(before.scene(), before.engine());
    }
    EXPECT_EQ(state.menu, ScreenState::OpenMenu::kNone);
    EXPECT_TRUE(state.fields.empty());
    TestApp after(Phone({811, 1082}, 0));
    RestoreScreenState(state, after.scene(), after.engine());
    after.Frames(1);
    EXPECT_EQ(after.editor().openMenu, nullptr);
    EXPECT_FALSE(after.editor().covered);
}

}  // namespace
}  // namespace bw
