// The file browser and palettes: palette files listed beside pictures with their colours as the
// thumbnail, imported as the palette in one step of the history, refused with one line when they
// do not parse; and a picture's colours taken with "as palette".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"
#include "storage/palette_files.h"
#include "storage/storage_test_support.h"

namespace bw {
namespace {

using testing::PutBytes;
using testing::TestApp;

// The tests compare colours with plain equality, so expected floats come from the same ToFloat
// conversion instead of a division written here.
Rgba Byte(int r, int g, int b, int a = 255) {
    return {PixelTexture::ToFloat(static_cast<uint8_t>(r)),
            PixelTexture::ToFloat(static_cast<uint8_t>(g)),
            PixelTexture::ToFloat(static_cast<uint8_t>(b)),
            PixelTexture::ToFloat(static_cast<uint8_t>(a))};
}

Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A GIMP palette of `n` distinct colours, written as another program would.
std::string Gimp(int n) {
    // The comment line and the odd header values check that the reader passes over everything
    // before the first colour.
    std::string text = "GIMP Palette\nName: forty\nColumns: 8\n# made by hand\n";
    // Colour i is red 6i, green 37i mod 256 and blue 255 - 5i, so colour 1 is written as 6, 37,
    // 250. Red leaves the byte range at i = 43 (258), so n must stay at 43 or less.
    for (int i = 0; i < n; ++i)
        text += std::to_string(i * 6) + "\t" + std::to_string((i * 37) % 256) + "\t" +
                std::to_string(255 - i * 5) + "\tcolour " + std::to_string(i) + "\n";
    return text;
}

// Repeats the formulas of Gimp() as colours; change both together, or the comparisons below fail.
std::vector<Rgba> GimpColors(int n) {
    std::vector<Rgba> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Byte(i * 6, (i * 37) % 256, 255 - i * 5));
    return out;
}

class FileMenuPaletteTest : public ::testing::Test {
protected:
    FileMenuPaletteTest() : app(testing::AppOptions({1080, 2400}, true)) { app.Settle(); }

    FileMenu& menu() { return *app.scene().fileMenu; }
    PixelEditor& e() { return app.editor(); }
    std::string Real(const std::string& name) { return app.files().saveDir() + "/" + name; }
    // Rows arrive one per frame, so the 40 frames must cover each folder the tests list here.
    void OpenFiles() {
        app.Tap("open.files");
        app.Frames(40);
    }
    ListItem* Row(const std::string& text) {
        for (ListItem* item : menu().rows())
            if (item->text->text == text) return item;
        // Records a failure without ending the test and returns null, so callers check the pointer
        // before using it.
        ADD_FAILURE() << "no row " << text;
        return nullptr;
    }
    void TapRow(const std::string& text) {
        ListItem* item = Row(text);
        // ASSERT returns from this helper only; the calling test carries on after a missing row.
        ASSERT_NE(item, nullptr);
        app.Tap(item->widget()->name());
    }
    void Import() {
        app.Tap("files.import");
        app.Frames(12);
    }

    TestApp app;
};

TEST_F(FileMenuPaletteTest, PaletteFilesAreListedWithTheirColours) {
    PutBytes(Real("forty.gpl"), TextBytes(Gimp(40)));
    // The upper-case extension is deliberate: palette files are matched whatever their case.
    PutBytes(Real("pico.PAL"), TextBytes("JASC-PAL\r\n0100\r\n2\r\n0 0 0\r\n29 43 83\r\n"));
    PutBytes(Real("broken.hex"), TextBytes("ff0000\nnot a colour\n"));
    // One byte over the limit and nothing but newlines, so the length alone can keep it out.
    PutBytes(Real("huge.hex"), Bytes(palette_file::kMaxFileBytes + 1, '\n'));
    // Holds a valid colour line, yet its extension keeps it off the list.
    PutBytes(Real("notes.txt"), TextBytes("ff0000\n"));
    OpenFiles();
    std::vector<std::string> names;
    for (ListItem* item : menu().rows())
        names.push_back(item->text->text);
    // Sorted because the folder's own order is not what is being checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken.hex", "forty.gpl", "pico.PAL"}))
        << "a file too long to read is not offered";

    // The thumbnail holds the colours, the first at the top left.
    ListItem* forty = Row("forty.gpl");
    ASSERT_NE(forty, nullptr);
    ASSERT_EQ(forty->thumbnailState, ListItem::Thumbnail::kShown);
    const TexturePtr& thumb = forty->thumbnail->texture;
    ASSERT_TRUE(thumb);
    // Forty colours need a square of side 7: 6 × 6 holds 36, 7 × 7 holds 49.
    EXPECT_EQ(thumb->size(), Int2(7, 7));
    // Row 0 is the bottom of a texture, so y = 6 is the top row.
    EXPECT_EQ(thumb->GetPixel(0, 6), GimpColors(40)[0]);
    // The last colour is index 39 = 5 × 7 + 4: column 4, five rows below the top, hence y = 6 - 5
    // = 1.
    EXPECT_EQ(thumb->GetPixel(4, 1), GimpColors(40)[39]);
    EXPECT_EQ(Row("broken.hex")->thumbnailState, ListItem::Thumbnail::kFailed)
        << "the placeholder stands for a file that does not parse";
}

TEST_F(FileMenuPaletteTest, ImportingAPaletteReplacesItInOneStep) {
    PutBytes(Real("forty.gpl"), TextBytes(Gimp(40)));
    PutBytes(Real("p.png"), testing::PngBytes(2, 2));
    const std::vector<Rgba> before = e().colors();
    OpenFiles();
    TapRow("forty.gpl");
    EXPECT_EQ(menu().statusText->text, "1 palette ticked");
    TapRow("p.png");
    EXPECT_EQ(menu().statusText->text, "1 picture and 1 palette ticked");
    Import();
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(e().colors(), GimpColors(40));
    EXPECT_EQ(e().images().size(), 1u) << "the picture took the untouched canvas's place";
    EXPECT_EQ(e().palettePages(), 2);
    EXPECT_EQ(e().history().undoCount(), 1u) << "frames and palette: one step";
    // A single undo has to bring back both the old colours and the blank frame.
    e().Undo();
    EXPECT_EQ(e().colors(), before);
    EXPECT_TRUE(e().images()[0]->blank);
}

TEST_F(FileMenuPaletteTest, AFileThatDoesNotParseIsRefusedAndThePaletteStays) {
    // The first line parses and the second does not, so a reader that kept what it had so far
    // would change the palette.
    PutBytes(Real("broken.hex"), TextBytes("ff0000\nnot a colour\n"));
    const std::vector<Rgba> before = e().colors();
    OpenFiles();
    TapRow("broken.hex");
    Import();
    EXPECT_TRUE(menu().isOpen()) << "stays open to say why";
    EXPECT_EQ(menu().statusText->text, "broken.hex: line 2 is not a colour");
    EXPECT_EQ(menu().statusText->color, menu().failureColor);
    EXPECT_EQ(e().colors(), before);
    EXPECT_EQ(e().history().undoCount(), 0u);
}

TEST_F(FileMenuPaletteTest, APictureAsPaletteGivesItsColoursInReadingOrder) {
    // Rows bottom first: the top row (red, green) is read first, then blue and red again.
    const uint8_t pixels[] = {0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    Result<Bytes> png = EncodePngRgba(pixels, 2, 2);
    ASSERT_TRUE(png.ok());
    PutBytes(Real("strip.png"), *png);
    // Sixteen bytes of 255 make four identical opaque white pixels, which is one colour and too
    // few for a palette.
    PutBytes(Real("one.png"), *EncodePngRgba(std::vector<uint8_t>(16, 255).data(), 2, 2));
    OpenFiles();
    app.Tap("files.as.palette");
    EXPECT_TRUE(menu().asPalette());
    EXPECT_EQ(menu().statusText->text, "Tick a picture to take its colours");
    TapRow("one.png");
    Import();
    EXPECT_EQ(menu().statusText->text, "one.png: it has fewer than two colours");
    // The failed import left the menu open with its ticks, so this tap unticks one.png and leaves
    // strip.png alone in the selection.
    TapRow("one.png");
    TapRow("strip.png");
    Import();
    // Red occurs twice in the picture but is kept once, at its first place.
    EXPECT_EQ(e().colors(), (std::vector<Rgba>{Byte(255, 0, 0), Byte(0, 255, 0), Byte(0, 0, 255)}));
    EXPECT_EQ(e().images().size(), 1u);
    EXPECT_TRUE(e().images()[0]->blank) << "no frame came in";
    // The switch is off again at the next opening.
    app.Frames(12);
    OpenFiles();
    EXPECT_FALSE(menu().asPalette());
}

}  // namespace
}  // namespace bw
