// The exports made to share the work: every kind scaled, the animated GIF and the sprite sheet,
// through the save menu of the real scene.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "platform/gif_test_support.h"
#include "platform/log.h"
#include "platform/picture_codec.h"
#include "platform/render/ttf_text_measure.h"
#include "platform/text_fit.h"
#include "storage/gif_export.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"
#include "storage/sheet_export.h"
#include "storage/storage_test_support.h"
#include "ui/animation_menu.h"

namespace bw {
namespace {

using testing::GetBytes;
using testing::PatternPixels;
using testing::TestApp;
namespace fs = std::filesystem;

// Directory iteration has no set order, so the names are sorted and tests can compare them with a
// fixed list. The error_code form yields an empty list for a folder that cannot be opened, where
// the other form would throw.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Collects log lines for as long as it lives, then puts the previous sink back. The sink holds a
// pointer to this object, so the object has to stay where it was built.
class CapturedLog {
public:
    // SetSink hands back the sink it replaces. `lines` is declared before `old_`, so it is already
    // built when this initializer installs a sink that appends to it.
    CapturedLog() : old_(Log::SetSink([this](std::string_view l) { lines.emplace_back(l); })) {}
    ~CapturedLog() { Log::SetSink(old_); }
    std::vector<std::string> lines;

private:
    Log::Sink old_;
};

// A frame of the given size with these pixels in slot 0 (and slot 1 when given).
ImagePtr Frame(Int2 size, const std::vector<uint8_t>& base, const std::vector<uint8_t>& top = {}) {
    auto image = std::make_shared<StoredImage>();
    image->InitializeBlank(size);
    image->layers[0]->tex->SetBytes(base);
    image->layers[0]->tex->Apply();
    // Slot 0 is there after InitializeBlank, but slot 1 has to be created before its pixels can be
    // set. With an empty `top` the frame has no second slot at all, which the sheet's layer list
    // depends on.
    if (!top.empty()) {
        image->layers[1] = std::make_unique<ImageLayer>(size);
        image->layers[1]->tex->SetBytes(top);
        image->layers[1]->tex->Apply();
    }
    return image;
}

// What a viewer shows of a frame scaled up and put at the bottom-left corner of a cell:
// RGBA8 rows from the top, see-through where the frame is not. With `gif`, alpha below one half
// is see-through and the rest opaque.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& bottomUp, Int2 size, Int2 cell, int scale,
                              bool gif) {
    const int w = cell.x * scale, h = cell.y * scale;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            // Dividing by the scale repeats each source pixel `scale` times, and the subtraction
            // turns rows counted from the top into the bottom-up rows of the source. In a cell 3
            // high at scale 2, output rows 0 and 1 read source row 2, and rows 4 and 5 read row 0.
            int x = sx / scale, y = cell.y - 1 - sy / scale;
            // A frame smaller than its cell leaves the zeros above it and to its right. This is
            // also what keeps the index into `bottomUp` within the frame's own pixels.
            if (x >= size.x || y >= size.y) continue;
            const uint8_t* p = &bottomUp[(static_cast<size_t>(y) * size.x + x) * 4];
            uint8_t* q = &out[(static_cast<size_t>(sy) * w + sx) * 4];
            // Alpha 127 leaves four zero bytes, colour included, while 128 keeps the colour and
            // becomes 255 below. A decoded GIF screen must therefore have zero colour in its
            // see-through pixels to compare equal.
            if (gif && p[3] < 128) continue;
            std::copy(p, p + 4, q);
            if (gif) q[3] = 255;
        }
    return out;
}

// A picture's bytes from the top row down, as the expectations are written.
std::vector<uint8_t> TopFirst(const PixelTexture& t) {
    std::vector<uint8_t> out;
    const size_t stride = static_cast<size_t>(t.width()) * 4;
    // Texture rows are stored from the bottom up, so they are appended starting with the last one.
    for (int y = t.height() - 1; y >= 0; --y)
        out.insert(out.end(), t.bytes().begin() + static_cast<std::ptrdiff_t>(y * stride),
                   t.bytes().begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    return out;
}

// Pixels of many colours: every one of the w × h differs, all opaque.
std::vector<uint8_t> ManyColours(int w, int h, uint8_t seed) {
    std::vector<uint8_t> p;
    // Red repeats every 256 pixels, and by then green has moved on: pixels 0 and 256 share their
    // red, but green is 0 for one and 5 * 9 = 45 for the other. The seed shifts red alone, so two
    // pictures with different seeds may still have colours in common.
    for (int i = 0; i < w * h; ++i)
        p.insert(p.end(), {static_cast<uint8_t>(i * 5 + seed), static_cast<uint8_t>(i / 51 * 9),
                           static_cast<uint8_t>(i * 3 + i / 85), 255});
    return p;
}

// Drives the save menu of a running scene. Google Test builds a new fixture, and with it a new
// app, for each test, so the tests can state the full contents of the save folder.
class ShareExportTest : public ::testing::Test {
protected:
    ShareExportTest() : app(testing::AppOptions({1080, 2400}, true)) { app.Settle(); }

    SaveMenu& menu() { return *app.scene().saveMenu; }
    std::string saveDir() { return app.files().saveDir(); }
    std::string status() { return menu().statusText->text; }
    // The cast is unchecked, so the name must be that of a Button.
    Button& button(const std::string& name) { return *static_cast<Button*>(app.Find(name)); }

    void UseFrames(std::vector<ImagePtr> frames) {
        app.editor().document().SetFrames(std::move(frames));
        app.editor().SetImage(0);
    }
    void FinishExport() {
        // Export steps run as the app's frames pass. The bound turns an export that never ends
        // into a failed expectation and not a hang.
        for (int i = 0; i < 5000 && menu().exporting(); ++i)
            app.Frames(1);
        EXPECT_FALSE(menu().exporting());
    }
    // Opens the menu with a name and a scale and runs one kind of export to its end.
    void Export(const std::string& name, const std::string& scale, void (SaveMenu::*kind)()) {
        // Sets the fields directly and calls the menu's method, without taps. A failed export
        // leaves the menu open, so callers check isOpen() and the status for the outcome.
        menu().Open();
        menu().nameInput->SetText(name);
        menu().scaleInput->SetText(scale);
        (menu().*kind)();
        FinishExport();
    }
    // The time typed for the current frame, then given to every frame.
    void SetTiming(const std::string& ms) {
        app.Tap("open.animation");
        app.scene().animationMenu->timingInput->SetText(ms);
        app.Tap("anim.timing.all");
        app.Tap("anim.close");
        app.Frames(12);
    }
    std::optional<testing::ReadGif> SavedGif(const std::string& name) {
        return testing::DecodeGif(GetBytes(saveDir() + "/" + name));
    }
    std::vector<uint8_t> SavedPng(const std::string& name) {
        // A file that cannot be decoded records a failure and gives an empty vector, so the
        // caller's comparison fails as well and nothing is dereferenced.
        Result<TexturePtr> t = DecodePicture(GetBytes(saveDir() + "/" + name), 32768);
        EXPECT_TRUE(t) << name;
        return t ? TopFirst(**t) : std::vector<uint8_t>{};
    }
    Int2 SavedPngSize(const std::string& name) {
        Result<TexturePtr> t = DecodePicture(GetBytes(saveDir() + "/" + name), 32768);
        return t ? (*t)->size() : Int2{};
    }

    TestApp app;
};

// The picture is as large as the widest and the tallest frame, here 3 × 2, so scale 3 gives 9 × 6.
// In the file name the space turns into an underscore and the exclamation mark is dropped.
TEST_F(ShareExportTest, TheGifHoldsEveryFrameScaledAtTheAnimationsTime) {
    // Two frames of different sizes; alphas across the board, so both sides of one half show.
    std::vector<uint8_t> first = PatternPixels(3, 2, 5);
    std::vector<uint8_t> second = PatternPixels(2, 1, 9);
    UseFrames({Frame({3, 2}, first), Frame({2, 1}, second)});
    SetTiming("250");
    Export("my cat!", "3", &SaveMenu::SaveGif);

    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(status(), "Saved my_cat.gif");
    EXPECT_EQ(Names(saveDir()), std::vector<std::string>{"my_cat.gif"});
    std::optional<testing::ReadGif> gif = SavedGif("my_cat.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 9);
    EXPECT_EQ(gif->height, 6);
    EXPECT_EQ(gif->loops, 0);
    ASSERT_EQ(gif->frames.size(), 2u);
    // `screen` is compared as the whole picture seen at that frame. Pixels of the first frame
    // still showing around the smaller second one would make the next comparison fail.
    EXPECT_EQ(gif->frames[0].screen, Expected(first, {3, 2}, {3, 2}, 3, true));
    // The smaller frame at the bottom-left corner, see-through around it.
    EXPECT_EQ(gif->frames[1].screen, Expected(second, {2, 1}, {3, 2}, 3, true));
    for (const auto& f : gif->frames) {
        // 250 ms are 25 hundredths of a second, the unit in which GIF stores delays. Index 0 is
        // the see-through one in both frames.
        EXPECT_EQ(f.delayHundredths, 25);
        EXPECT_EQ(f.transparent, 0);
    }
}

TEST_F(ShareExportTest, TheGifTakesTheAnimationsStartingTimeUntilItsMenuIsOpened) {
    UseFrames({Frame({1, 1}, {1, 2, 3, 255}), Frame({1, 1}, {4, 5, 6, 255})});
    Export("t", "1", &SaveMenu::SaveGif);
    std::optional<testing::ReadGif> gif = SavedGif("t.gif");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 2u);
    // Plain division matches the exporter for a default that is a whole number of hundredths and
    // at least 20 ms. Another default would need the rounding of DelayHundredths here.
    EXPECT_EQ(gif->frames[0].delayHundredths, AnimationMenu::kDefaultTiming / 10);
    // Nothing is see-through and every frame fills the picture: no transparent index.
    EXPECT_EQ(gif->frames[0].transparent, -1);
}

TEST(GifExportDelay, HundredthsRoundHalfToEvenAndAtLeastTwo) {
    struct Case {
        int ms, hundredths;
    };
    // Exact halves go to the even neighbour: 25 ms is 2.5 and gives 2, 35 ms is 3.5 and gives 4,
    // 45 ms is 4.5 and gives 4. Other values go to the nearest, as 26 to 3 and 994 to 99. Results
    // below 2 are raised to 2, so 0, 1 and 14 ms all give 2.
    const Case cases[] = {{1, 2},    {10, 2},   {14, 2},    {15, 2},   {20, 2},     {25, 2},
                          {26, 3},   {35, 4},   {45, 4},    {100, 10}, {105, 10},   {115, 12},
                          {250, 25}, {994, 99}, {995, 100}, {0, 2},    {9999, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(GifExport::DelayHundredths(c.ms), c.hundredths) << c.ms << " ms";
}

TEST_F(ShareExportTest, AWorkOfManyColoursIsReducedAndSaysSo) {
    UseFrames({Frame({32, 32}, ManyColours(32, 32, 0)), Frame({32, 32}, ManyColours(32, 32, 77))});
    Export("many", "2", &SaveMenu::SaveGif);
    EXPECT_FALSE(menu().isOpen()) << status();
    std::optional<testing::ReadGif> gif = SavedGif("many.gif");
    ASSERT_TRUE(gif);
    EXPECT_LE(gif->colors.size(), 256u);
    ASSERT_EQ(gif->frames.size(), 2u);
    // The line says how many colours there were and how they were reduced.
    EXPECT_EQ(status().rfind("Saved many.gif: ", 0), 0u) << status();
    EXPECT_TRUE(status().ends_with(" colours, median cut to 255")) << status();
    // stoi reads the digits after the prefix and stops at the space before "colours".
    int colours = std::stoi(status().substr(std::string("Saved many.gif: ").size()));
    EXPECT_GT(colours, 255);
    // Each frame has 32 × 32 = 1024 different colours. Those found in both frames count once, so
    // 2048 is the upper limit.
    EXPECT_LE(colours, 2048);
    // Every pixel is opaque and near its colour.
    std::vector<uint8_t> want = Expected(ManyColours(32, 32, 77), {32, 32}, {32, 32}, 2, true);
    const std::vector<uint8_t>& got = gif->frames[1].screen;
    // The sizes must agree before the loop, which uses one index for both vectors.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i += 4) {
        ASSERT_EQ(got[i + 3], 255);
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += (got[i + c] - want[i + c]) * (got[i + c] - want[i + c]);
        // The limit is on the squared distance over the three channels together, 4800. With two
        // channels exact, the third may be off by 69 (4761) but not by 70 (4900).
        ASSERT_LT(d, 3 * 40 * 40) << "pixel " << i / 4;
    }
}

TEST_F(ShareExportTest, AnImportedPictureOfManyColoursGoesOutThroughRealInput) {
    std::vector<uint8_t> many = ManyColours(32, 32, 3);
    Result<Bytes> png = EncodePngRgba(many.data(), 32, 32);
    ASSERT_TRUE(png);
    // Written before the files menu is opened, and the only file in the folder, so it is the one
    // in row 0.
    testing::PutBytes(saveDir() + "/many.png", *png);
    app.Tap("open.files");
    app.Frames(6);
    app.Tap("files.row.0");
    app.Tap("files.import");
    app.Frames(12);
    ASSERT_EQ(app.editor().images().size(), 1u);
    ASSERT_EQ(app.editor().images()[0]->size, Int2(32, 32));

    app.Tap("open.save");
    app.Tap("save.name");
    app.backend().Type("out");
    app.Frames(1);
    app.Tap("save.gif");
    // No wait for the end of the export here: the scale is still 1 and the picture small, so these
    // few frames are enough for it to finish and close the menu.
    app.Frames(6);
    EXPECT_FALSE(menu().isOpen()) << status();
    // PNG keeps colours exactly, so the 1024 different pixels are still 1024 colours after
    // encoding, import and export.
    EXPECT_EQ(status(), "Saved out.gif: 1024 colours, median cut to 255");
    std::optional<testing::ReadGif> gif = SavedGif("out.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 32);
    ASSERT_EQ(gif->frames.size(), 1u);
}

TEST_F(ShareExportTest, TheSheetPutsFramesInARowBottomLeftInTheirCells) {
    std::vector<uint8_t> a = PatternPixels(3, 2, 1), b = PatternPixels(2, 1, 2),
                         c = PatternPixels(1, 3, 3);
    UseFrames({Frame({3, 2}, a), Frame({2, 1}, b), Frame({1, 3}, c)});
    SetTiming("40");
    Export("cat", "2", &SaveMenu::SaveSheet);

    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(status(), "Saved cat_sheet.png and cat_sheet.json");
    EXPECT_EQ(Names(saveDir()), (std::vector<std::string>{"cat_sheet.json", "cat_sheet.png"}));
    // Cells of 3 × 3 (the widest and the tallest frame), scaled to 6 × 6, side by side.
    ASSERT_EQ(SavedPngSize("cat_sheet.png"), Int2(18, 6));
    std::vector<uint8_t> sheet = SavedPng("cat_sheet.png");
    const std::vector<uint8_t>* frames[] = {&a, &b, &c};
    const Int2 sizes[] = {{3, 2}, {2, 1}, {1, 3}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        // The expected cell is built as a picture of its own, with the empty part of the 3 × 3
        // cell see-through. Alpha is compared unchanged, since PNG keeps its in-between values.
        std::vector<uint8_t> cellWant = Expected(*frames[f], sizes[f], {3, 3}, 2, false);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Rows of the sheet are 18 pixels wide and cell f starts at column 6f, while the
                // expected cell has rows of 6. For f = 1, x = 2, y = 4 that is byte (72 + 6 + 2) *
                // 4 = 320 of the sheet against (24 + 2) * 4 = 104 of the cell.
                size_t got = (static_cast<size_t>(y) * 18 + f * 6 + x) * 4;
                size_t want = (static_cast<size_t>(y) * 6 + x) * 4;
                ASSERT_TRUE(std::equal(sheet.begin() + got, sheet.begin() + got + 4,
                                       cellWant.begin() + want))
                    << x << "," << y;
            }
    }

    // Read as JSON whose keys keep their order: the same entries, in the same order, as the
    // readers take them; the scale as the string they expect, and no tags.
    std::vector<uint8_t> json = GetBytes(saveDir() + "/cat_sheet.json");
    // Rectangles are in scaled pixels with y counted from the top. The second frame is 2 high in a
    // cell of 6, so its y is 4, and its x is 6 in the sheet but 0 within its own cell. Each of the
    // three frames is smaller than the cell in one direction, so each is marked trimmed.
    EXPECT_EQ(
        nlohmann::ordered_json::parse(json),
        nlohmann::ordered_json::parse(
            "{\"frames\": [\n"
            "  {\"filename\": \"cat_000\", \"frame\": {\"x\": 0, \"y\": 2, \"w\": 6, \"h\": 4}, "
            "\"rotated\": false, \"trimmed\": true, "
            "\"spriteSourceSize\": {\"x\": 0, \"y\": 2, \"w\": 6, \"h\": 4}, "
            "\"sourceSize\": {\"w\": 6, \"h\": 6}, \"duration\": 40},\n"
            "  {\"filename\": \"cat_001\", \"frame\": {\"x\": 6, \"y\": 4, \"w\": 4, \"h\": 2}, "
            "\"rotated\": false, \"trimmed\": true, "
            "\"spriteSourceSize\": {\"x\": 0, \"y\": 4, \"w\": 4, \"h\": 2}, "
            "\"sourceSize\": {\"w\": 6, \"h\": 6}, \"duration\": 40},\n"
            "  {\"filename\": \"cat_002\", \"frame\": {\"x\": 12, \"y\": 0, \"w\": 2, \"h\": 6}, "
            "\"rotated\": false, \"trimmed\": true, "
            "\"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 6}, "
            "\"sourceSize\": {\"w\": 6, \"h\": 6}, \"duration\": 40}\n"
            "],\n"
            "\"meta\": {\"app\": \"Brackwen\", \"image\": \"cat_sheet.png\", \"format\": "
            "\"RGBA8888\", \"size\": {\"w\": 18, \"h\": 6}, \"scale\": \"2\", "
            "\"frameTags\": [], \"layers\": [{\"name\": \"Layer 1\", \"opacity\": 255, "
            "\"blendMode\": \"normal\"}]}}\n"));
}

TEST_F(ShareExportTest, EveryKindExportsTheFramesAsTheCanvasShowsThem) {
    // Slot 1 over the base with straight alpha, worked out by hand; then slot 1 hidden.
    std::vector<uint8_t> base = {10, 20, 30, 200, 40, 50, 60, 255};
    std::vector<uint8_t> top = {200, 0, 0, 200, 0, 200, 0, 128};
    // First pixel: alpha is 200 + 200 * 55 / 255 = 243.1, and the base has a share of 43.1 in it,
    // so red is (200 * 200 + 10 * 43.1) / 243.1 = 166. Second pixel: the base is opaque, so alpha
    // stays 255 and green is (200 * 128 + 50 * 127) / 255 = 125.
    std::vector<uint8_t> composed = {166, 4, 5, 243, 20, 125, 30, 255};
    UseFrames({Frame({2, 1}, base, top)});
    // The order matters: the second round hides slot 1 and nothing shows it again, so the composed
    // picture has to be tested first.
    for (const auto& flat : {composed, base}) {
        SCOPED_TRACE(flat == base ? "top hidden" : "both shown");
        if (flat == base) {
            LayerInfo hidden = app.editor().document().layers()[1];
            hidden.visible = false;
            app.editor().document().SetLayer(1, hidden);
        }
        // A single frame gets no number in its name, and a sheet gets "_sheet" added even to the
        // name "sheet". The second round writes to the same names, so it also needs the files of
        // the first to be replaced.
        Export("png", "2", &SaveMenu::SaveImages);
        EXPECT_EQ(SavedPng("png.png"), Expected(flat, {2, 1}, {2, 1}, 2, false));
        Export("gif", "2", &SaveMenu::SaveGif);
        std::optional<testing::ReadGif> gif = SavedGif("gif.gif");
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->frames.at(0).screen, Expected(flat, {2, 1}, {2, 1}, 2, true));
        Export("sheet", "2", &SaveMenu::SaveSheet);
        EXPECT_EQ(SavedPng("sheet_sheet.png"), Expected(flat, {2, 1}, {2, 1}, 2, false));
    }
}

TEST_F(ShareExportTest, TheSheetNamesTheLayersItsPictureShows) {
    UseFrames({Frame({1, 1}, {1, 2, 3, 255}, {4, 5, 6, 255})});
    Document& document = app.editor().document();
    LayerInfo base = document.layers()[0];
    base.name = "Sky \"far\"";
    // The layer record counts opacity to 100 and the JSON to 255: 50 becomes 127.5, written as
    // 128. The quotes in the name check that it is escaped in the file.
    base.opacity = 50;
    document.SetLayer(0, base);
    // A slot no frame has is not a layer of the picture, whatever its record says.
    struct Case {
        const char* name;
        bool topVisible;
        const char* layers;
    };
    const Case cases[] = {
        {"both", true,
         "[{\"name\": \"Sky \\\"far\\\"\", \"opacity\": 128, \"blendMode\": \"normal\"}, "
         "{\"name\": \"Layer 2\", \"opacity\": 255, \"blendMode\": \"normal\"}]"},
        {"top hidden", false,
         "[{\"name\": \"Sky \\\"far\\\"\", \"opacity\": 128, \"blendMode\": \"normal\"}]"},
    };
    // Both rounds list the layers from the bottom slot up. A hidden layer is left out of the list
    // entirely, not written with opacity 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerInfo top = document.layers()[1];
        top.visible = c.topVisible;
        document.SetLayer(1, top);
        Export("sheet", "1", &SaveMenu::SaveSheet);
        std::vector<uint8_t> bytes = GetBytes(saveDir() + "/sheet_sheet.json");
        const std::string json(bytes.begin(), bytes.end());
        EXPECT_EQ(nlohmann::ordered_json::parse(json).at("meta").at("layers"),
                  nlohmann::ordered_json::parse(c.layers))
            << json;
    }
}

TEST_F(ShareExportTest, ScaledPngsKeepTheirNamesAndALargeOneTakesSeveralSteps) {
    std::vector<uint8_t> a = PatternPixels(3, 2, 11), b = PatternPixels(3, 2, 12);
    UseFrames({Frame({3, 2}, a), Frame({3, 2}, b)});
    Export("cat", "2", &SaveMenu::SaveImages);
    // With more than one frame each file gets a three-digit number, counted from 0.
    EXPECT_EQ(Names(saveDir()), (std::vector<std::string>{"cat_000.png", "cat_001.png"}));
    EXPECT_EQ(SavedPng("cat_000.png"), Expected(a, {3, 2}, {3, 2}, 2, false));
    EXPECT_EQ(SavedPng("cat_001.png"), Expected(b, {3, 2}, {3, 2}, 2, false));
    EXPECT_EQ(status(), "Saved 2 pictures at 2\u00d7 to \u2026/Brackwen");

    // 64 × 64 at 16 is a million pixels: four steps, the file written at the last.
    std::vector<uint8_t> big = PatternPixels(64, 64, 3);
    UseFrames({Frame({64, 64}, big)});
    menu().Open();
    menu().nameInput->SetText("big");
    menu().scaleInput->SetText("16");
    // This starts the export without finishing it, so right after the call the status names the
    // first step and the file does not exist yet.
    menu().SaveImages();
    EXPECT_EQ(status(), "Exporting 1 of 4: big.png");
    EXPECT_FALSE(fs::exists(saveDir() + "/big.png"));
    FinishExport();
    ASSERT_EQ(SavedPngSize("big.png"), Int2(1024, 1024));
    EXPECT_EQ(SavedPng("big.png"), Expected(big, {64, 64}, {64, 64}, 16, false));
}

TEST_F(ShareExportTest, TheScaleFieldIsCorrectedAsTheNewImageFieldsAre) {
    menu().Open();
    TextField& field = *menu().scaleInput;
    EXPECT_EQ(field.text(), "1");
    struct Case {
        const char* typed;
        const char* corrected;
        int scale;
    };
    const Case cases[] = {{"0", "1", 1},  {"17", "16", 16}, {"99", "16", 16}, {"-", "1", 1},
                          {"-3", "1", 1}, {"", "", 1},      {"7", "7", 7},    {"16", "16", 16}};
    // An empty field is left empty and still counts as scale 1, so ExportScale() cannot be
    // replaced by reading the text. The other entries are brought into the range 1 to 16, in the
    // field as well as in the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field.SetText(c.typed);
        // The menu looks at the field once in a number of frames, so one frame more than that
        // interval is sure to include a check.
        app.Frames(SaveMenu::kCheckEvery + 1);
        EXPECT_EQ(field.text(), c.corrected);
        EXPECT_EQ(menu().ExportScale(), c.scale);
    }
    // Through real typing too, and the size line follows.
    field.SetText("1");
    app.Tap("save.scale");
    // Removes the "1" already in the field, so that the number typed is 40 and not one with a
    // stray digit. The frame after it lets the key take effect before the typing.
    app.backend().PressKey(Key::Backspace);
    app.Frames(1);
    app.backend().Type("40");
    app.Frames(SaveMenu::kCheckEvery + 1);
    EXPECT_EQ(field.text(), "16");
    EXPECT_EQ(menu().scaleText->text, "16 \u00d7 16 px \u2192 256 \u00d7 256 px");
}

TEST_F(ShareExportTest, NoExportStartsWhileOneRunsAndClosingStopsAGifWithNothingWritten) {
    UseFrames(
        {Frame({64, 64}, PatternPixels(64, 64, 1)), Frame({64, 64}, PatternPixels(64, 64, 2))});
    // Installed before the export starts, so the count at the end covers the whole run from start
    // to stop.
    CapturedLog log;
    menu().Open();
    menu().nameInput->SetText("cat");
    menu().scaleInput->SetText("16");
    menu().SaveGif();
    ASSERT_TRUE(menu().exporting());
    // A million pixels a frame at four steps each, after the step that reads the colours.
    EXPECT_EQ(status(), "Exporting 1 of 9: cat.gif");
    for (const char* name : {"save.export", "save.gif", "save.sheet"})
        EXPECT_FALSE(button(name).interactable) << name;
    app.Frames(2);
    // The call goes past the disabled button, so it shows that the method itself refuses. The
    // status must still name cat.gif.
    menu().SaveSheet();  // refused while the GIF runs
    EXPECT_TRUE(status().starts_with("Exporting ")) << status();
    EXPECT_TRUE(status().ends_with("cat.gif")) << status();
    app.Tap("save.close");
    EXPECT_FALSE(menu().exporting());
    // Time for any step left over from the stopped export to run, and to show up as a file.
    app.Frames(20);
    EXPECT_TRUE(Names(saveDir()).empty()) << "a GIF is written whole or not at all";
    EXPECT_TRUE(status().starts_with("Export stopped after ")) << status();
    EXPECT_EQ(log.lines.size(), 1u);
    for (const char* name : {"save.export", "save.gif", "save.sheet"})
        EXPECT_TRUE(button(name).interactable) << name;
}

TEST_F(ShareExportTest, AFailedWriteStopsEachKindAtItsFileAndKeepsWhatWasWritten) {
    struct Case {
        const char* what;
        void (SaveMenu::*kind)();
        int failWrite;
        std::vector<std::string> kept;
        const char* status;
    };
    // `failWrite` counts writes from 1, and `kept` is what is left on disk afterwards. A sheet
    // writes its picture first and its JSON second, so failing the second write leaves the picture
    // without its JSON.
    const Case cases[] = {
        {"scaled PNGs",
         &SaveMenu::SaveImages,
         2,
         {"cat_000.png"},
         "Could not save cat_001.png: No space left on device"},
        {"GIF", &SaveMenu::SaveGif, 1, {}, "Could not save cat.gif: No space left on device"},
        {"sheet picture",
         &SaveMenu::SaveSheet,
         1,
         {},
         "Could not save cat_sheet.png: No space left on device"},
        {"sheet JSON",
         &SaveMenu::SaveSheet,
         2,
         {"cat_sheet.png"},
         "Could not save cat_sheet.json: No space left on device"},
    };
    std::shared_ptr<FileSystem> real = Services::Get().files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round ends with an export that succeeds, so its files must go before the next round
        // compares the folder with `kept`.
        for (const std::string& n : Names(saveDir()))
            fs::remove(saveDir() + "/" + n);
        UseFrames({Frame({3, 2}, PatternPixels(3, 2, 1)), Frame({3, 2}, PatternPixels(3, 2, 2)),
                   Frame({3, 2}, PatternPixels(3, 2, 3))});
        // A new wrapper for each case starts its count of writes again. It passes work on to the
        // real file system, so the writes before the failing one do reach the disk.
        auto faulty = std::make_shared<testing::FaultyFileSystem>(real);
        faulty->failWrite = c.failWrite;
        Services::Get().files = faulty;
        {
            // The inner block ends the capture before the retry, so the one line expected here
            // belongs to the failed export.
            CapturedLog log;
            Export("cat", "2", c.kind);
            EXPECT_EQ(log.lines.size(), 1u);
        }
        // Put back before the retry below, which has to write to the real file system.
        Services::Get().files = real;
        // The failed write is counted too. With three frames and the second write failing, a count
        // of 2 shows that cat_002.png was not attempted.
        EXPECT_EQ(faulty->writes, c.failWrite) << "nothing is tried after the failed file";
        EXPECT_TRUE(menu().isOpen());
        EXPECT_EQ(Names(saveDir()), c.kept);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(menu().statusText->color, menu().failureColor);
        // With room again the same button writes everything and closes.
        (menu().*c.kind)();
        FinishExport();
        EXPECT_FALSE(menu().isOpen()) << status();
        EXPECT_EQ(menu().statusText->color, menu().statusColor);
    }
}

TEST_F(ShareExportTest, ASheetWiderThanPngReadersTakeIsRefusedBeforeAnythingIsWritten) {
    // 245 cells of 256 × 16 pixels: 1 003 520 across.
    UseFrames(std::vector<ImagePtr>(245, Frame({256, 1}, std::vector<uint8_t>(256 * 4, 255))));
    Export("wide", "16", &SaveMenu::SaveSheet);
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(Names(saveDir()).empty());
    EXPECT_EQ(status(), "Could not save wide_sheet.png: too wide for PNG");
}

// Swaps in other services for one test and puts the old ones back.
class InstalledServices {
public:
    // Install returns the services it replaces, and they are kept here until the destructor hands
    // them back.
    explicit InstalledServices(Services s) : old_(Services::Install(std::move(s))) {}
    ~InstalledServices() { Services::Install(std::move(old_)); }

private:
    Services old_;
};

TEST(ShareExportAndroid, TheGifAndTheSheetGoThroughTheGalleryBridge) {
    testing::TempServices temp;
    Services s = Services::Get();
    std::shared_ptr<testing::AndroidLikeGallery> gallery;
    std::string sdcard = testing::UseAndroidLikeServices(s, nullptr, &gallery);
    // Declared after `temp`, so it is destroyed first and puts the earlier services back while
    // `temp` still exists.
    InstalledServices android(std::move(s));
    // Has to follow the swap, so that it runs with the Android-like services in place.
    SaveLoad::Initialize();

    std::vector<ImagePtr> frames = {Frame({2, 2}, PatternPixels(2, 2, 4))};
    std::vector<std::unique_ptr<ExportJob>> jobs;
    jobs.push_back(std::make_unique<GifExport>(frames, "cat", 2, 100));
    jobs.push_back(std::make_unique<SheetExport>(frames, "cat", 2, 100));
    // Runs the jobs without a menu or scene: the steps in order from 0, then Finish() once. A step
    // or finish that reports failure ends the test.
    for (auto& job : jobs) {
        for (size_t i = 0; i < job->StepCount(); ++i)
            ASSERT_TRUE(job->RunStep(i));
        ASSERT_TRUE(job->Finish());
    }
    // One file from the GIF job and two from the sheet job. The names are compared by position, so
    // the picture has to reach the gallery before its JSON.
    ASSERT_EQ(gallery->saved.size(), 3u);
    const char* names[] = {"cat.gif", "cat_sheet.png", "cat_sheet.json"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gallery->saved[i].album, "Brackwen");
        EXPECT_EQ(gallery->saved[i].fileName, names[i]);
        EXPECT_TRUE(fs::exists(sdcard + "/DCIM/Brackwen/" + names[i])) << names[i];
    }
}

// ---- Status lines on the five screens --------------------------------------------------------

const Int2 kScreens[] = {{1080, 2400}, {720, 1280}, {1600, 2560}, {1536, 2048}, {480, 800}};

// Runs the app at one of the listed screen sizes and measures the status text against the width of
// its label there.
class ShareStatusLines : public ::testing::TestWithParam<Int2> {
protected:
    ShareStatusLines() : app(testing::AppOptions(GetParam(), true)) { app.Settle(); }

    // Checks that the line fits and that its beginning and end survived any shortening. The middle
    // of a name may be cut, so the full text is not compared.
    void ExpectFits(const std::string& starts, const std::string& ends) {
        const Label& l = *app.scene().saveMenu->statusText;
        SCOPED_TRACE(l.text);
        float width = measure.LineWidth(l.text, LabelPixelSize(l), l.bold);
        EXPECT_LE(width, LabelPixelWidth(l));
        EXPECT_EQ(l.text.rfind(starts, 0), 0u);
        EXPECT_TRUE(l.text.ends_with(ends));
    }

    TestApp app;
    TtfTextMeasure measure;
};

TEST_P(ShareStatusLines, TheGifAndSheetLinesFitWithTheLongestName) {
    SaveMenu& menu = *app.scene().saveMenu;
    app.editor().document().SetFrames({Frame({32, 32}, ManyColours(32, 32, 1))});
    app.editor().SetImage(0);
    menu.Open();
    // W is among the widest letters, so 48 of them make a name far too long for the line.
    menu.nameInput->SetText(std::string(48, 'W'));
    menu.scaleInput->SetText("16");
    menu.SaveGif();
    ExpectFits("Exporting 1 of ", "W.gif");
    // Running out of turns needs no check of its own: the line would still begin with "Exporting"
    // and the next expectation would fail.
    for (int i = 0; i < 100 && menu.exporting(); ++i)
        app.Frames(1);
    // The name gives way to what the line must say.
    ExpectFits("Saved W", "W.gif: 1024 colours, median cut to 255");
    menu.Open();
    menu.SaveSheet();
    for (int i = 0; i < 100 && menu.exporting(); ++i)
        app.Frames(1);
    // The name was not entered again after the menu was reopened, so the W before the ending also
    // shows that the field kept it. Here two file names share the line, and both endings have to
    // stay readable.
    ExpectFits("Saved ", "W_sheet.json");
    EXPECT_NE(menu.statusText->text.find("_sheet.png and "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FiveScreens, ShareStatusLines, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Int2>& info) {
                             // Names each instance after its screen, such as 1080x2400. Google
                             // Test accepts only letters, digits and underscores here, and the
                             // names must differ, so two equal sizes in the list would clash.
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace bw
