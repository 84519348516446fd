#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bw {

class Engine;
struct Scene;

// What the user has open on the screen, beyond the work itself: the open menu (and for the tool
// settings, whose), the text in the open menu's fields, and the field being typed into with its
// caret. A scene built again for a new screen size (a rotation) takes it over, so that nothing
// the user was doing goes away.
struct ScreenState {
    enum class OpenMenu {
        kNone,
        kColor,
        kToolSettings,
        kNewImage,
        kAnimation,
        kSave,
        kFiles,
        kOnion,
        kPrecision
    };
    OpenMenu menu = OpenMenu::kNone;
    int settingsTool = -1;
    struct Field {
        std::string name;
        std::string text;
    };
    std::vector<Field> fields;
    std::string focused;  // the field being typed into, or empty
    size_t caret = 0;     // its caret, a byte offset into its text
};

// Reads what is open on the scene's screen.
ScreenState TakeScreenState(const Scene& scene, Engine& engine);
// Opens on a new scene what was open on the old one: the menu, the texts typed into its fields
// (as typing would put them there), and the focus and caret.
void RestoreScreenState(const ScreenState& state, Scene& scene, Engine& engine);

}  // namespace bw
