// The browser build's fonts carry only the characters IsShownCharacter lists. Every line the
// app itself shows, on every screen and in every menu, must be made of them.

#include "app/shown_characters.h"

#include <gtest/gtest.h>

#include <string>

#include "app/test_app.h"
#include "platform/unicode.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Every character of the labels and field placeholders that are shown now.
void ExpectShown(TestApp& app, const std::string& where) {
    app.engine().root().ForEach([&](Widget& w) {
        if (!w.activeInHierarchy()) return;
        std::string text;
        if (auto* label = dynamic_cast<Label*>(&w)) text = label->text;
        if (auto* field = dynamic_cast<TextField*>(&w)) text = field->placeholder + field->text();
        for (char16_t unit : Utf16FromUtf8(text))
            EXPECT_TRUE(IsShownCharacter(unit))
                << where << ": U+" << std::hex << static_cast<int>(unit) << " in \"" << text
                << "\" (" << w.name() << ")";
    });
}

TEST(ShownCharacters, EveryLineTheAppShowsIsInTheFonts) {
    struct Screen {
        Int2 pixels;
        float density;
    };
    const Screen screens[] = {
        {{1082, 2402}, 2.625f}, {{1536, 2048}, 2}, {{811, 1082}, 0}, {{720, 1280}, 0}};
    const char* menus[] = {"open.color", "open.new", "open.animation", "open.save", "open.files"};
    for (const Screen& s : screens) {
        AppOptions o(s.pixels, true, true);
        o.density = s.density;
        TestApp app(o);
        app.Settle();
        app.Frames(10);  // the banner comes
        const std::string where = std::to_string(s.pixels.x) + "x" + std::to_string(s.pixels.y);
        ExpectShown(app, where);
        for (const char* menu : menus) {
            Widget* button = app.engine().root().Find(menu);
            if (!button || !button->activeInHierarchy()) continue;
            app.Tap(menu);
            app.Frames(5);
            ExpectShown(app, where + " " + menu);
            app.Key(Key::Escape);
            app.Frames(12);
        }
        app.editor().OpenToolSettings(0);
        app.Frames(2);
        ExpectShown(app, where + " tool settings");
    }
}

TEST(ShownCharacters, PrintableAsciiTheAppsPunctuationAndLettersAndNumbers) {
    for (char16_t c = 0x20; c < 0x7f; ++c)
        EXPECT_TRUE(IsShownCharacter(c)) << static_cast<int>(c);
    for (char16_t c : kShownPunctuation)
        EXPECT_TRUE(IsShownCharacter(c)) << static_cast<int>(c);
    // Letters and numbers of other scripts stay: names keep them.
    for (char16_t c : std::u16string(u"\u00c5\u00df\u0416\u05d0\u4e2d\u0663"))
        EXPECT_TRUE(IsShownCharacter(c)) << static_cast<int>(c);
    // What no line of the app uses, and a name turns into '_', goes.
    for (char16_t c : std::u16string(u"\x1f\x7f\u2500\u2654\u2800\u0301\u20ac"))
        EXPECT_FALSE(IsShownCharacter(c)) << static_cast<int>(c);
    EXPECT_FALSE(IsShownCharacter(0xd83d)) << "half of an emoji";
}

}  // namespace
}  // namespace bw
