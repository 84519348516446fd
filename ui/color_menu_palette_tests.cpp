// The colour menu's palette controls through real input: the hex field, replace and delete, the
// palettes panel with its presets and the drawing's colours, and the export into the album.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "model/palette_presets.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "storage/palette_files.h"
#include "storage/save_menu.h"
#include "storage/storage_test_support.h"
#include "ui/color_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Expected colours go through PixelTexture's own 8-bit conversion, so the tests can compare floats
// for exact equality.
Rgba Byte(int r, int g, int b, int a = 255) {
    return {PixelTexture::ToFloat(static_cast<uint8_t>(r)),
            PixelTexture::ToFloat(static_cast<uint8_t>(g)),
            PixelTexture::ToFloat(static_cast<uint8_t>(b)),
            PixelTexture::ToFloat(static_cast<uint8_t>(a))};
}

// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty string,
// which the caller's checks then have to catch.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One way to run the suite: the window's size, its density, and whether input comes as touch or
// mouse. The test names mark a density above 0 with "InDp".
struct Screen {
    Int2 pixels;
    float density;
    bool touch;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter in
// failure messages.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.pixels.x << "x" << s.pixels.y << "@" << s.density << (s.touch ? " touch" : " mouse");
}

// Gives each test a settled app with the colour menu already open, on the screen passed as the
// parameter. The helpers reach the menu, editor and hex field through the app on each call, so
// they keep no pointers of their own.
class ColorMenuPalette : public ::testing::TestWithParam<Screen> {
protected:
    ColorMenuPalette() : app(Options()) {
        app.Settle();
        Open();
    }
    // Static because it runs in the initialiser of app, before that member exists.
    static AppOptions Options() {
        AppOptions o(GetParam().pixels, GetParam().touch);
        o.density = GetParam().density;
        return o;
    }
    void Open() {
        // Where the "more" button is on show it is tapped first; on other layouts the colour
        // button is tapped directly.
        if (Widget* more = app.engine().root().Find("open.more"); more && more->activeInHierarchy())
            app.Tap("open.more");
        app.Tap("open.color");
        ASSERT_TRUE(menu().isOpen());
    }
    ColorMenu& menu() { return *app.scene().colorMenu; }
    PixelEditor& e() { return app.editor(); }
    TextField& hex() { return *menu().hexField; }
    // Taps the hex field, types into it after clearing it, and ends with Return.
    void TypeHex(const std::string& text) {
        app.Tap("color.hex");
        ASSERT_TRUE(hex().focused());
        // Twelve presses clear the longest text the field shows in these tests, "#RRGGBBAA" with
        // nine characters.
        for (size_t i = 0; i < 12; ++i)
            app.backend().PressKey(Key::Backspace);
        app.Frames(1);
        app.backend().Type(text);
        app.Frames(1);
        app.Key(Key::Return);
    }
    std::string status() { return menu().paletteStatus->text; }

    TestApp app;
};

TEST_P(ColorMenuPalette, TypedHexMovesThePickerAndAnythingElseIsRefused) {
    ASSERT_EQ(hex().text(), "#FFFFFF") << "the field shows the selected white";
    TypeHex("3a7bd5");
    EXPECT_EQ(menu().currentColor, Byte(0x3a, 0x7b, 0xd5));
    EXPECT_EQ(hex().text(), "#3A7BD5");
    EXPECT_EQ(menu().addButton->color, Byte(0x3a, 0x7b, 0xd5));
    // The markers follow: hue, saturation and value of the typed colour.
    const Int2 coords = menu().currentCoords;
    // By the usual HSV formulas 3A7BD5 has saturation 155 / 213 and value 213 / 255. Over the
    // 496-unit span that svInc 4 gives, the marker lands near 360, 414, so both bounds leave some
    // room.
    EXPECT_GT(coords.x, 300);
    EXPECT_GT(coords.y, 400);
    const std::vector<Rgba> palette = e().colors();

    TypeHex("#80FF0040");
    EXPECT_EQ(menu().currentColor, Byte(0x80, 0xff, 0x00, 0x40));
    EXPECT_EQ(hex().text(), "#80FF0040");

    // The cases are five digits, letters outside hex, five digits after "#", and spaces between
    // the pairs. Each must leave both the field and the composed colour of the last accepted
    // entry.
    for (const char* junk : {"3a7bd", "zzzzzz", "#12345", "3a 7b d5"}) {
        SCOPED_TRACE(junk);
        TypeHex(junk);
        EXPECT_EQ(hex().text(), "#80FF0040") << "the text before is back";
        EXPECT_EQ(menu().currentColor, Byte(0x80, 0xff, 0x00, 0x40));
    }
    EXPECT_EQ(e().colors(), palette) << "typing composes a colour; it adds none";
    EXPECT_EQ(e().history().undoCount(), 0u);
}

TEST_P(ColorMenuPalette, ReplaceAndDeleteEditTheSelectedSwatchOneStepEach) {
    // Where a page shows ten swatches, colour 3 is on the other page.
    if (!e().colorButtons[3]->activeInHierarchy()) app.Tap("palette.page");
    app.Tap("swatch.3");
    app.Frames(1);
    ASSERT_EQ(e().currentCol(), 3);
    // Copied before any edit, so it serves both as the source of the neighbouring swatch and as
    // the state the last undo must restore.
    const std::vector<Rgba> before = e().colors();
    TypeHex("102030");
    app.Tap("color.replace");
    EXPECT_EQ(e().colors()[3], Byte(0x10, 0x20, 0x30));
    EXPECT_EQ(e().colorButtons[3]->color, Byte(0x10, 0x20, 0x30));
    EXPECT_EQ(e().currentCol(), 3);
    EXPECT_EQ(e().history().undoCount(), 1u);

    app.Tap("color.delete");
    EXPECT_EQ(e().colors().size(), 19u);
    // Deleting swatch 3 moves the old swatch 4 into its place, so the selected index stays 3 while
    // its colour changes. The picker can notice this only by comparing colours.
    EXPECT_EQ(e().colors()[3], before[4]);
    EXPECT_EQ(e().currentCol(), 3);
    // The picker follows the palette in Update, so a frame has to pass before its colour is
    // checked.
    app.Frames(1);
    EXPECT_EQ(menu().currentColor, before[4]) << "the picker follows the colour now selected";
    EXPECT_EQ(e().history().undoCount(), 2u);

    // Undo runs backwards through the two steps: the first brings the deleted swatch back with its
    // replaced colour, the second restores the original colour.
    app.Tap("undo");
    EXPECT_EQ(e().colors()[3], Byte(0x10, 0x20, 0x30));
    EXPECT_EQ(e().colors().size(), 20u);
    app.Tap("undo");
    EXPECT_EQ(e().colors(), before);
}

TEST_P(ColorMenuPalette, APresetReplacesThePaletteAndUndoGivesItBack) {
    const std::vector<Rgba> before = e().colors();
    EXPECT_FALSE(menu().palettesOpen());
    app.Tap("palette.presets");
    ASSERT_TRUE(menu().palettesOpen());
    app.Tap("palette.preset.5");
    const PalettePreset& aap = PalettePresets()[5];
    EXPECT_EQ(e().colors(), aap.Colors());
    EXPECT_EQ(status(), "AAP-64: 64 colours");
    EXPECT_TRUE(menu().palettesOpen()) << "the panel stays for another choice or the export";
    app.Frames(1);
    EXPECT_EQ(menu().currentColor, e().CurrentColor()) << "the picker follows the new palette";
    app.Tap("palette.preset.0");
    EXPECT_EQ(e().colors().size(), 16u);
    // The selection must lie within the new palette of 16, whatever it was in the longer one
    // before.
    EXPECT_LT(e().currentCol(), 16);
    app.Tap("palette.presets");
    EXPECT_FALSE(menu().palettesOpen());
    // Each preset was a step of its own, so the first undo returns to the palette of preset 5 and
    // the second to the starting one.
    app.Tap("undo");
    EXPECT_EQ(e().colors(), aap.Colors());
    app.Tap("undo");
    EXPECT_EQ(e().colors(), before);
}

TEST_P(ColorMenuPalette, TheDrawingsColoursInOrderOfUse) {
    // The menu is closed while the strokes are drawn, and opened again for the panel.
    menu().Close();
    app.Frames(12);
    // Red drawn, then green; the rest of the frame stays clear.
    e().ReplacePalette({Byte(255, 0, 0), Byte(0, 255, 0), kTransparent});
    e().SelectColor(0);
    app.Stroke({{0, 15}, {1, 15}});
    e().SelectColor(1);
    app.Stroke({{5, 5}});
    Open();
    app.Tap("palette.presets");
    // The number just past the last preset is the choice that collects the drawing's colours, so
    // this holds when presets are added.
    app.Tap("palette.preset." + std::to_string(PalettePresets().size()));
    // Reading order: the top row first, where red is, then the clear pixels, then green.
    EXPECT_EQ(e().colors(), (std::vector<Rgba>{Byte(255, 0, 0), kTransparent, Byte(0, 255, 0)}));
    EXPECT_EQ(status(), "From the drawing: 3 colours");
}

TEST_P(ColorMenuPalette, ADrawingOfOneColourGivesNoPalette) {
    const std::vector<Rgba> before = e().colors();
    app.Tap("palette.presets");
    // Nothing has been drawn yet, so the frame holds a single colour, fewer than a palette may
    // have. The refusal must leave both palette and history untouched.
    app.Tap("palette.preset." + std::to_string(PalettePresets().size()));
    EXPECT_EQ(e().colors(), before);
    EXPECT_EQ(status(), "The drawing has fewer than two colours");
    EXPECT_EQ(e().history().undoCount(), 0u);
}

TEST_P(ColorMenuPalette, ExportWritesBothFilesUnderTheSaveMenusName) {
    app.Tap("palette.presets");
    app.Tap("palette.export");
    const std::string dir = app.files().saveDir();
    // With no save name set, the export falls back to "palette" for the files and for the name
    // inside the .gpl.
    EXPECT_EQ(status(), "Saved palette.gpl and palette.hex");
    Result<std::vector<Rgba>> gpl = palette_file::ReadGpl(Text(dir + "/palette.gpl"));
    Result<std::vector<Rgba>> hexList = palette_file::ReadHex(Text(dir + "/palette.hex"));
    ASSERT_TRUE(gpl.ok()) << gpl.error().message;
    ASSERT_TRUE(hexList.ok()) << hexList.error().message;
    // The start palette's channels, such as 0.82, as the 8-bit values the files keep.
    ASSERT_EQ(gpl->size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        const Rgba c = e().colors()[i];
        // The editor's floats are rounded to bytes and back before comparing: 0.82 returns from a
        // file as 209 / 255, about 0.8196, and would not equal the original.
        const Rgba bytes = Byte(PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g),
                                PixelTexture::ToByte(c.b), PixelTexture::ToByte(c.a));
        EXPECT_EQ((*gpl)[i], bytes) << i;
        EXPECT_EQ((*hexList)[i], bytes) << i;
    }
    EXPECT_EQ((*gpl)[19], kTransparent) << "alpha kept";
    EXPECT_NE(Text(dir + "/palette.gpl").find("Name: palette\n"), std::string::npos);

    // The name is read at each export, so a change takes effect without reopening the menu.
    app.scene().saveMenu->saveName = "sunset";
    app.Tap("palette.export");
    EXPECT_EQ(status(), "Saved sunset.gpl and sunset.hex");
    EXPECT_NE(Text(dir + "/sunset.gpl").find("Name: sunset\n"), std::string::npos);
}

TEST_P(ColorMenuPalette, AFailedWriteEndsTheExportAndSaysWhichFile) {
    auto faulty = std::make_shared<testing::FaultyFileSystem>(Services::Get().files);
    // The .gpl file is the first write and the .hex file the second, so failing number 2 leaves
    // one good file and one error.
    faulty->failWrite = 2;
    std::shared_ptr<FileSystem> real = Services::Get().files;
    Services::Get().files = faulty;
    std::vector<std::string> lines;
    Log::Sink old = Log::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    app.Tap("palette.presets");
    app.Tap("palette.export");
    // The sink and the file system are global. Both are put back before the checks, so an
    // assertion that ends the test early cannot leave later tests with the faulty files or a sink
    // that refers to the dead local vector.
    Log::SetSink(old);
    Services::Get().files = real;
    EXPECT_EQ(status(), "Could not write palette.hex");
    EXPECT_EQ(menu().paletteStatus->color, menu().failureColor);
    EXPECT_EQ(faulty->writes, 2);
    EXPECT_TRUE(palette_file::ReadGpl(Text(app.files().saveDir() + "/palette.gpl")).ok())
        << "what was written stays";
    // A single line is expected: the export logs the failure once and stops.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("palette.hex"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Screens, ColorMenuPalette,
                         ::testing::Values(Screen{{1080, 2400}, 0, false},
                                           Screen{{1536, 2048}, 0, true},
                                           Screen{{1080, 2400}, 2.625f, true},
                                           Screen{{480, 800}, 1.5f, true}),
                         [](const auto& info) {
                             const Screen& s = info.param;
                             // GoogleTest needs unique names of letters and digits. Two screens
                             // share 1080x2400, and the suffixes tell them apart as 1080x2400Mouse
                             // and 1080x2400InDpTouch.
                             return std::to_string(s.pixels.x) + "x" + std::to_string(s.pixels.y) +
                                    (s.density > 0 ? "InDp" : "") + (s.touch ? "Touch" : "Mouse");
                         });

}  // namespace
}  // namespace bw
