// Files back in: a work of four frames with three times and two tags goes out as a GIF and as a
// sheet in both JSON forms and comes back in through the file browser the same; sheet pictures
// cut into a grid; and hostile sheets refused with a reason, within their limits.

#include "storage/frame_import.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "editor/pixel_editor.h"
#include "model/animation_commands.h"
#include "platform/log.h"
#include "platform/picture_codec.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/list_item.h"
#include "storage/save_menu.h"
#include "storage/storage_test_support.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Direction = FrameTag::Direction;

// Opaque pixels of a few colours (a GIF keeps them exactly), see-through ones among them.
std::vector<uint8_t> ArtPixels(Int2 size, uint8_t seed) {
    // The first entry is see-through and the others are fully opaque. Only the fourth depends on
    // the seed, so frames made with different seeds still share the remaining colours, and the few
    // in use leave room for exact comparison after the trip through a GIF.
    const uint8_t colours[5][4] = {
        {0, 0, 0, 0}, {255, 0, 0, 255}, {20, 200, 90, 255}, {seed, 10, 250, 255}, {9, 9, 9, 255}};
    std::vector<uint8_t> p(static_cast<size_t>(size.x) * size.y * 4);
    for (int i = 0; i < size.x * size.y; ++i) {
        // With seed 40 and a width of 12, pixel 4 gives (28 + 40 + 0) % 5 = 3, the entry that
        // carries the seed.
        const uint8_t* c = colours[(i * 7 + seed + i / size.x) % 5];
        std::copy(c, c + 4, p.begin() + i * 4);
    }
    return p;
}

// Drives the real save menu and file browser. MakeAndExport fills `pixels` and leaves an untouched
// blank work, Import brings the exported file into it, and the checks compare the document with
// `pixels`, `times` and `tags`. They must run in that order.
struct RoundTrip : ::testing::Test {
    testing::TestApp app{testing::AppOptions({1080, 2400}, true)};
    // The expected bytes of each frame, in frame order. MakeAndExport appends to it, so it is
    // called once per test.
    std::vector<std::vector<uint8_t>> pixels;
    // Whole multiples of 10 milliseconds and none under 20, so a GIF's hundredths hold them
    // exactly: 250 is stored as 25.
    const std::vector<int32_t> times = {100, 250, 250, 40};
    // Both ends of a tag are included: the first covers frames 0, 1 and 2, the second frame 3
    // alone. The name with a letter outside ASCII has to survive the JSON as well.
    const std::vector<FrameTag> tags = {{"walk", 0, 2, Direction::PingPong},
                                        {"jump \u00c5", 3, 3, Direction::Reverse}};

    RoundTrip() { app.Settle(); }
    FileMenu& files() { return *app.scene().fileMenu; }
    SaveMenu& save() { return *app.scene().saveMenu; }

    // Four 12 x 10 frames with three times and two tags, exported as `kind` at scale 3.
    void MakeAndExport(void (SaveMenu::*kind)(), bool hash) {
        // The export goes through the menu's own fields. The name "round" leads to round.gif or
        // round_sheet.json, the names the tests import afterwards.
        PixelEditor& e = app.editor();
        std::vector<ImagePtr> frames;
        for (int i = 0; i < 4; ++i) {
            auto f = std::make_shared<StoredImage>();
            f->InitializeBlank({12, 10});
            pixels.push_back(ArtPixels({12, 10}, static_cast<uint8_t>(i * 40)));
            f->layers[0]->tex->SetBytes(pixels.back());
            f->layers[0]->tex->Apply();
            // The pixels were written straight into the texture, so the flag is set by hand to
            // agree with them.
            f->blank = false;
            f->duration = times[static_cast<size_t>(i)];
            frames.push_back(f);
        }
        // Frames go in before the tags, whose numbers refer to them.
        e.document().SetFrames(frames);
        e.document().SetTags(tags);
        e.SetImage(0);
        save().Open();
        save().nameInput->SetText("round");
        save().scaleInput->SetText("3");
        // True asks for the sheet's JSON with its frames as an object keyed by name, false for an
        // array.
        save().sheetHash = hash;
        (save().*kind)();
        // The export runs over the app's frames. A closed menu is the sign of success; if it is
        // still open, its status text explains why.
        app.Frames(30);
        ASSERT_FALSE(save().isOpen()) << save().statusText->text;
        // A new work to bring them into.
        e.StartBlankWork();
        // With the history emptied, nothing from building the work is left for a later Undo to
        // reach.
        e.history().Clear();
        e.ShowWork();
        // The import is expected to replace this single start frame, and the counts of 4 checked
        // later rest on that.
        ASSERT_EQ(e.images().size(), 1u);
    }

    // Picks the file as a user does: the row whose text equals the name exactly is tapped first,
    // then the import button. The browser closing shows that the import went through. The function
    // returns void because the ASSERT macros need that.
    void Import(const std::string& file) {
        files().Open();
        app.Frames(40);
        ListItem* row = nullptr;
        for (ListItem* item : files().rows())
            if (item->text->text == file) row = item;
        ASSERT_NE(row, nullptr) << "no row " << file;
        app.Tap(row->widget()->name());
        app.Tap("files.import");
        ASSERT_FALSE(files().isOpen());
    }

    // Ends with an Undo that takes the imported frames away, so it has to be the last check of a
    // test.
    void ExpectTheWork(bool withTags) {
        // A reference to the live document, which is why the checks after Undo see the changed
        // state through it.
        const Document& d = app.editor().document();
        ASSERT_EQ(d.frameCount(), 4) << "the untouched start frame is replaced";
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const StoredImage& f = *d.frames()[static_cast<size_t>(i)];
            // The sheet was exported at scale 3, so each frame covers 36 x 30 pixels there; the
            // import divides that by meta.scale.
            EXPECT_EQ(f.size, Int2(12, 10)) << "unscaled";
            EXPECT_EQ(f.layers[0]->tex->bytes(), pixels[static_cast<size_t>(i)]);
            EXPECT_EQ(d.DurationAt(i), times[static_cast<size_t>(i)]);
        }
        if (withTags) {
            EXPECT_EQ(d.tags(), tags);
        }
        // One step brought it all in, and one undo takes it all back.
        app.editor().Undo();
        EXPECT_EQ(d.frameCount(), 1);
        EXPECT_TRUE(d.tags().empty());
    }
};

TEST_F(RoundTrip, AGifComesBackWithItsFramesAndTimes) {
    MakeAndExport(&SaveMenu::SaveGif, false);
    Import("round.gif");
    // The GIF is the picture at scale 3: it comes back as large.
    const Document& d = app.editor().document();
    ASSERT_EQ(d.frameCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const StoredImage& f = *d.frames()[static_cast<size_t>(i)];
        ASSERT_EQ(f.size, Int2(36, 30));
        EXPECT_EQ(d.DurationAt(i), times[static_cast<size_t>(i)]) << i;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const uint8_t* want = &pixels[static_cast<size_t>(i)][(y * 12 + x) * 4];
                // Each source pixel became a 3 x 3 square, and one point inside it is sampled.
                // Both sides count rows from the bottom, so nothing is flipped: pixel (11, 9) is
                // read at (34, 29), within the last row of 30.
                const Rgba got = f.layers[0]->tex->GetPixel(x * 3 + 1, y * 3 + 2);
                ASSERT_EQ(got, (Rgba{want[0] / 255.0f, want[1] / 255.0f, want[2] / 255.0f,
                                     want[3] / 255.0f}))
                    << i << ": " << x << "," << y;
            }
    }
}

TEST_F(RoundTrip, ASheetInTheArrayFormComesBackWhole) {
    MakeAndExport(&SaveMenu::SaveSheet, false);
    Import("round_sheet.json");
    ExpectTheWork(true);
}

TEST_F(RoundTrip, ASheetInTheHashFormComesBackWhole) {
    MakeAndExport(&SaveMenu::SaveSheet, true);
    // The file itself is read first, since a round trip alone would not show which of the two
    // forms was written. Names count from 0, so the fourth frame is round_003, and the scale is
    // written as a string.
    const Bytes json = testing::GetBytes(app.files().saveDir() + "/round_sheet.json");
    const nlohmann::json read = nlohmann::json::parse(json);
    ASSERT_TRUE(read["frames"].is_object());
    EXPECT_TRUE(read["frames"].contains("round_003"));
    EXPECT_EQ(read["meta"]["scale"], "3");
    Import("round_sheet.json");
    ExpectTheWork(true);
}

TEST_F(RoundTrip, TheGifOfTheCurrentTagHoldsItsFramesInItsOrder) {
    PixelEditor& e = app.editor();
    // Tag 0 is "walk". It is chosen before MakeAndExport puts the tags in, so the choice has to
    // hold until the export starts.
    e.session().SetCurrentTag(0);
    save().gifTagOnly = true;
    MakeAndExport(&SaveMenu::SaveGif, false);
    Import("round.gif");
    // Ping-pong over 0..2 once round: 0, 1, 2, 1.
    ASSERT_EQ(e.document().frameCount(), 4);
    // Frame 3, the one of 40 milliseconds, lies outside the tag, so the times expected back are
    // 100, 250, 250 and 250.
    const int order[] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* want = &pixels[static_cast<size_t>(order[i])][0];
        EXPECT_EQ(e.images()[static_cast<size_t>(i)]->layers[0]->tex->GetPixel(0, 0),
                  (Rgba{want[0] / 255.0f, want[1] / 255.0f, want[2] / 255.0f, want[3] / 255.0f}))
            << i;
        EXPECT_EQ(e.document().DurationAt(i), times[static_cast<size_t>(order[i])]);
    }
}

// ---- Sheets cut into a grid -------------------------------------------------------------------

TEST(GridImportTest, CellsComeInRowByRowAndTrailingEmptyOnesGo) {
    // A 3 x 2 grid of 4 x 3 cells plus a strip too narrow for a cell: the last two cells empty.
    const Int2 size{14, 6};
    std::vector<uint8_t> p(static_cast<size_t>(size.x) * size.y * 4, 0);
    // Marks one pixel, given from the top, in a buffer that holds its bottom row first: (5, 2)
    // lands in row 6 - 1 - 2 = 3. Alpha 255 is what keeps a cell from counting as see-through.
    auto set = [&](int x, int yFromTop, uint8_t v) {
        uint8_t* q = &p[(static_cast<size_t>(size.y - 1 - yFromTop) * size.x + x) * 4];
        q[0] = v, q[3] = 255;
    };
    set(0, 0, 1);   // cell 0
    set(5, 2, 2);   // cell 1
    set(11, 1, 3);  // cell 2
    set(1, 3, 4);   // cell 3
    set(13, 5, 9);  // in the strip: no cell
    Result<Bytes> png = EncodePngRgba(p.data(), size.x, size.y);
    ASSERT_TRUE(png);
    Result<ImportedFrames> got = FramesFromGrid(*png, {4, 3});
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_EQ(got->frames.size(), 4u) << "cells 4 and 5 are see-through and last";
    // Places within each cell, now counted from its bottom. The mark at (5, 2) is in cell 1 at
    // column 5 - 4 = 1 and row 3 - 1 - 2 = 0.
    const std::pair<Int2, float> marks[] = {{{0, 2}, 1}, {{1, 0}, 2}, {{3, 1}, 3}, {{1, 2}, 4}};
    for (size_t i = 0; i < 4; ++i) {
        const PixelTexture& t = *got->frames[i]->layers[0]->tex;
        EXPECT_EQ(t.size(), Int2(4, 3));
        EXPECT_EQ(t.GetPixel(marks[i].first.x, marks[i].first.y).r, marks[i].second / 255.0f) << i;
    }
    EXPECT_FALSE(FramesFromGrid(*png, {15, 3})) << "no whole cell";
    EXPECT_FALSE(FramesFromGrid(*png, {0, 3}));
    EXPECT_FALSE(FramesFromGrid(*png, {257, 3}));
    // All 16 cells are see-through, so dropping the trailing ones would leave no frame; that is an
    // error and not an empty result.
    std::vector<uint8_t> none(16 * 16 * 4, 0);
    Result<Bytes> clear = EncodePngRgba(none.data(), 16, 16);
    EXPECT_FALSE(FramesFromGrid(*clear, {4, 4})) << "nothing but see-through";
    // A sheet of more cells than a work holds.
    std::vector<uint8_t> many(2048 * 3 * 4, 255);
    Result<Bytes> wide = EncodePngRgba(many.data(), 2048, 3);
    Result<ImportedFrames> over = FramesFromGrid(*wide, {1, 1});
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().message.find("6144 cells"), std::string::npos) << over.error().message;
}

// ---- Hostile sheets ---------------------------------------------------------------------------

TEST(SheetImportTest, HostileSheetsAreRefusedWithAReason) {
    const Bytes png = testing::PngBytes(64, 32);
    // Stands in for the folder beside the JSON. It knows one picture and puts any other name into
    // its error, which shows the name that was asked for.
    auto read = [&](const std::string& name) -> Result<Bytes> {
        if (name == "s.png") return png;
        return Error{"cannot read " + name};
    };
    auto frame = [](int x, int y, int w, int h) {
        return "{\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
               ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}}";
    };
    auto sheet = [](const std::string& frames, const std::string& meta = "\"image\": \"s.png\"") {
        return "{\"frames\": " + frames + ", \"meta\": {" + meta + "}}";
    };
    // About 4.4 million bytes of text, under kMaxJsonBytes, and every frame fits the sheet, so it
    // is the count that gets refused.
    std::string many = "[";
    for (int i = 0; i < 100000; ++i)
        many += (i ? "," : "") + frame(0, 0, 1, 1);
    many += "]";
    // Brackets that are never closed, far past kMaxJsonDepth. The expected reason is the depth,
    // not the broken syntax.
    std::string deep(200000, '[');
    // `what` labels a failure, `json` is the whole file, and `says` is a part of the message that
    // has to appear.
    struct Case {
        const char* what;
        std::string json;
        const char* says;
    };
    // The sheet is 64 x 32, so a frame of 8 x 8 at x 60 would end at 68, and one at y 30 would end
    // at 38. A width of 2 at scale 4 leaves no whole pixel, and with one frame a tag may not reach
    // index 1.
    const Case cases[] = {
        {"not JSON", "{\"frames\": [", "not sound"},
        {"nested without end", deep, "nests too deep"},
        {"no frames", sheet("[]"), "no frames"},
        {"a frame outside the sheet", sheet("[" + frame(60, 0, 8, 8) + "]"), "outside the sheet"},
        {"a frame below the sheet", sheet("[" + frame(0, 30, 8, 8) + "]"), "outside the sheet"},
        {"a negative place", sheet("[" + frame(-1, 0, 8, 8) + "]"), "outside the sheet"},
        {"a negative size", sheet("[" + frame(4, 4, -8, 8) + "]"), "-8"},
        {"a size of 0", sheet("[" + frame(4, 4, 0, 8) + "]"), "0 \u00d7 8"},
        {"numbers far too large",
         sheet("[{\"frame\": {\"x\": 99999999999999999, \"y\": 0, \"w\": 8, \"h\": 8}}]"),
         "not whole numbers"},
        {"a fraction", sheet("[{\"frame\": {\"x\": 0.5, \"y\": 0, \"w\": 8, \"h\": 8}}]"),
         "not whole numbers"},
        {"100,000 frames", sheet(many), "100000 frames"},
        {"a rotated frame",
         sheet("[{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}, \"rotated\": true}]"),
         "rotated"},
        {"a scale of 0",
         sheet("[" + frame(0, 0, 8, 8) + "]", "\"image\": \"s.png\", \"scale\": \"0\""),
         "scale is 0"},
        {"a scale that is no number",
         sheet("[" + frame(0, 0, 8, 8) + "]", "\"image\": \"s.png\", \"scale\": \"2x\""),
         "not a whole number"},
        {"a frame smaller than its scale",
         sheet("[" + frame(0, 0, 2, 8) + "]", "\"image\": \"s.png\", \"scale\": \"4\""),
         "unscaled"},
        {"a picture in another folder",
         sheet("[" + frame(0, 0, 8, 8) + "]", "\"image\": \"../s.png\""), "not beside it"},
        {"a picture that is not there",
         sheet("[" + frame(0, 0, 8, 8) + "]", "\"image\": \"t.png\""), "cannot read t.png"},
        {"a tag past the frames",
         sheet("[" + frame(0, 0, 8, 8) + "]",
               "\"image\": \"s.png\", \"frameTags\": [{\"name\": \"a\", \"from\": 0, \"to\": 1}]"),
         "tag's frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // How long the refusals take is measured in bench/hostile_import_bench.cpp.
        Result<ImportedFrames> got =
            FramesFromSheet(Bytes(c.json.begin(), c.json.end()), "s.json", read);
        ASSERT_FALSE(got);
        EXPECT_NE(got.error().message.find(c.says), std::string::npos) << got.error().message;
    }
    // The same sheet, sound: its frames at their own size, the picture named by the JSON's own
    // name when meta names none, and times held within 1 to 9999.
    const std::string good =
        "{\"frames\": {\"a\": {\"frame\": {\"x\": 8, \"y\": 4, \"w\": 16, "
        "\"h\": 8}, \"duration\": 0}, \"b\": {\"frame\": {\"x\": 0, \"y\": 0, "
        "\"w\": 2, \"h\": 2}, \"duration\": 20000}}, \"meta\": {\"scale\": 2}}";
    // There is no image entry, so the name s.json has to lead to s.png, the one name `read`
    // accepts. The scale is a number here and a string in the cases above.
    Result<ImportedFrames> ok = FramesFromSheet(Bytes(good.begin(), good.end()), "s.json", read);
    ASSERT_TRUE(ok) << ok.error().message;
    ASSERT_EQ(ok->frames.size(), 2u);
    // Scale 2 halves 16 x 8 to 8 x 4, and 2 x 2 to a single pixel.
    EXPECT_EQ(ok->frames[0]->size, Int2(8, 4));
    EXPECT_EQ(ok->frames[1]->size, Int2(1, 1));
    // A duration written as 0 comes in as 1, because 0 in an imported frame means the work's own
    // time.
    EXPECT_EQ(ok->frames[0]->duration, 1);
    EXPECT_EQ(ok->frames[1]->duration, 9999);
    // Frame a's top-left pixel is the sheet's (8, 4) from the top.
    const std::vector<uint8_t> sheetPixels = testing::PatternPixels(64, 32, 1);
    // The pattern holds its bottom row first: row 4 from the top is row 27, so the pixel's index
    // is 27 * 64 + 8 = 1736.
    const uint8_t* want = &sheetPixels[((32 - 1 - 4) * 64 + 8) * 4];
    EXPECT_EQ(ok->frames[0]->layers[0]->tex->GetPixel(0, 3),
              (Rgba{want[0] / 255.0f, want[1] / 255.0f, want[2] / 255.0f, want[3] / 255.0f}));
}

}  // namespace
}  // namespace bw
