/*
 * Checks how the colours of a document are gathered, how a palette swap runs through the history,
 * and the table of built-in palettes. The first two tests draw small frames in memory with Frame
 * and Byte, pass them to ColorsOfWork and compare the list and its cut flag. The command test
 * counts palette notices while one action is performed, undone and redone. The preset test holds
 * each built-in list against a table of names, lengths and end colours.
 */
#include "model/palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/document.h"
#include "model/history.h"
#include "model/palette_presets.h"
#include "platform/pixel_texture.h"

namespace bw {
namespace {

// Channels go through PixelTexture::ToFloat, so an expected colour holds the very floats that a
// byte converts to and can be compared exactly.
Rgba Byte(int r, int g, int b, int a = 255) {
    return {PixelTexture::ToFloat(static_cast<uint8_t>(r)),
            PixelTexture::ToFloat(static_cast<uint8_t>(g)),
            PixelTexture::ToFloat(static_cast<uint8_t>(b)),
            PixelTexture::ToFloat(static_cast<uint8_t>(a))};
}

// A frame whose layers in `slots` are filled from `pixels` (x, y from the bottom, colour).
ImagePtr Frame(Int2 size,
               const std::vector<std::pair<int, std::vector<std::tuple<int, int, Rgba>>>>& slots) {
    auto f = std::make_shared<StoredImage>();
    f->InitializeBlank(size);
    for (const auto& [slot, pixels] : slots) {
        if (!f->layers[static_cast<size_t>(slot)])
            f->layers[static_cast<size_t>(slot)] = std::make_shared<ImageLayer>(size);
        PixelTexture& t = *f->layers[static_cast<size_t>(slot)]->tex;
        // Layers above the base are zeroed so that pixels not listed are transparent; slot 0 keeps
        // what InitializeBlank gave it.
        if (slot != 0) t.SetBytes(std::vector<uint8_t>(size.x * size.y * 4, 0));
        for (const auto& [x, y, c] : pixels)
            t.SetPixel(x, y, c);
        t.Apply();
    }
    return f;
}

TEST(PaletteOfWorkTest, EveryDistinctColourInOrderOfFirstUse) {
    const Rgba red = Byte(255, 0, 0), green = Byte(0, 255, 0), blue = Byte(0, 0, 255),
               glass = Byte(10, 20, 30, 128);
    Document d;
    // Frame 0, 2 × 2: its top row is read first. Its layer 2 comes after its base layer.
    d.InsertFrame(0, Frame({2, 2}, {{0, {{1, 1, red}, {0, 0, green}}}, {2, {{0, 1, glass}}}}));
    // Frame 1: blue, and red again, which is no new colour.
    d.InsertFrame(1, Frame({3, 1}, {{0, {{0, 0, blue}, {1, 0, red}, {2, 0, blue}}}}));
    // Layer 2 of frame 0 adds only glass, because its three clear pixels repeat the transparent
    // colour already met in the base layer.
    palette::ColorsInOrder found = palette::ColorsOfWork(d);
    // Base layer of frame 0, top row: clear (0, 1), red (1, 1); bottom row: green, clear.
    EXPECT_EQ(found.colors(), (std::vector<Rgba>{kTransparent, red, green, glass, blue}));
    EXPECT_FALSE(found.cut());
}

TEST(PaletteOfWorkTest, StopsAt256AndSaysSo) {
    Document d;
    std::vector<std::tuple<int, int, Rgba>> pixels;
    // The 300 pixels fill the 20 × 15 frame exactly and all differ: i = 255 gives (255, 0, 7) and
    // i = 256 gives (0, 1, 7). That is 44 more than the list can hold.
    for (int i = 0; i < 300; ++i)
        pixels.push_back({i % 20, i / 20, Byte(i % 256, i / 256, 7)});
    d.InsertFrame(0, Frame({20, 15}, {{0, pixels}}));
    palette::ColorsInOrder found = palette::ColorsOfWork(d);
    EXPECT_EQ(found.colors().size(), palette::kMaxColors);
    EXPECT_TRUE(found.cut());
}

TEST(SetPaletteCommandTest, UndoGivesTheListBeforeAndTellsTheChange) {
    Document d;
    const std::vector<Rgba> before = {kBlack, kWhite, kTransparent};
    const std::vector<Rgba> after = {kWhite, kBlack};
    d.SetPalette(before);
    int told = 0;
    // Subscribed after the first SetPalette, so that call is not counted.
    auto sub = d.notices().Subscribe([&](const Change& c) {
        if (c.what == Change::What::Palette) ++told;
    });
    History h(d);
    h.BeginAction(nullptr);
    h.Perform(std::make_unique<SetPaletteCommand>(before, after));
    h.EndAction(nullptr);
    EXPECT_EQ(d.palette(), after);
    EXPECT_TRUE(h.Undo(nullptr).done);
    EXPECT_EQ(d.palette(), before);
    EXPECT_TRUE(h.Redo(nullptr).done);
    EXPECT_EQ(d.palette(), after);
    // One notice each for the perform, the undo and the redo.
    EXPECT_EQ(told, 3);
}

TEST(PalettePresetsTest, WellKnownListsWithTheirLengthsAndEnds) {
    struct Known {
        const char* name;
        size_t count;
        uint32_t first, last;
    };
    const Known known[] = {
        {"PICO-8", 16, 0x000000, 0xffccaa},         {"DawnBringer 16", 16, 0x140c1c, 0xdeeed6},
        {"DawnBringer 32", 32, 0x000000, 0x8a6f30}, {"Endesga 32", 32, 0xbe4a2f, 0xc28569},
        {"Sweetie 16", 16, 0x1a1c2c, 0x333c57},     {"AAP-64", 64, 0x060608, 0x423934},
    };
    auto presets = PalettePresets();
    // The sizes must match before the loop, as it indexes both lists with the same i; this also
    // pins the order of the presets.
    ASSERT_EQ(presets.size(), std::size(known));
    for (size_t i = 0; i < presets.size(); ++i) {
        const PalettePreset& p = presets[i];
        SCOPED_TRACE(std::string(p.name));
        EXPECT_EQ(p.name, known[i].name);
        ASSERT_EQ(p.colors.size(), known[i].count);
        EXPECT_EQ(p.colors.front(), known[i].first);
        EXPECT_EQ(p.colors.back(), known[i].last);
        // A set drops repeats, so equal sizes mean that the colours are distinct.
        EXPECT_EQ(std::set<uint32_t>(p.colors.begin(), p.colors.end()).size(), p.colors.size())
            << "no colour twice";
        std::vector<Rgba> colors = p.Colors();
        ASSERT_EQ(colors.size(), p.colors.size());
        // The second colour is compared because two of the lists start with black, which would
        // look the same with its channels swapped.
        const uint32_t c = p.colors[1];
        EXPECT_EQ(colors[1], Byte(c >> 16 & 255, c >> 8 & 255, c & 255));
    }
}

}  // namespace
}  // namespace bw
