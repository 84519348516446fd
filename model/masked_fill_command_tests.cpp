// A masked fill of one frame's layer, as the bucket's replace in every frame makes one per
// frame: it writes its pixel where the mask is set, and undo gives back exactly what was there.

#include "model/masked_fill_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "model/document.h"
#include "model/history.h"

namespace bw {
namespace {

// Copies the bytes in memory order, so the word matches the texture's bytes whatever the machine's
// byte order.
uint32_t Word(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// A document with one blank frame. `document` is declared before `history`, which is built on a
// reference to it.
struct Work {
    explicit Work(Int2 size) {
        frame = std::make_shared<StoredImage>();
        frame->InitializeBlank(size);
        document.InsertFrame(0, frame);
    }
    PixelTexture& tex() { return *frame->layers[0]->tex; }
    Document document;
    History history{document};
    ImagePtr frame;
};

TEST(MaskedFillCommand, WritesWhereTheMaskIsSetAndUndoGivesBackEveryPixel) {
    for (bool uniform : {true, false}) {
        SCOPED_TRACE(uniform ? "one colour under the mask" : "many colours under the mask");
        Work w({70, 9});
        // A fixed seed gives the same pixels and mask on every run, so a failure can be repeated.
        std::mt19937 rng(5);
        std::vector<uint8_t> bytes(70 * 9 * 4);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        PixelMask mask({70, 9});
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 70; ++x)
                if (rng() % 3 == 0) {
                    mask.Set(x, y);
                    // All four bytes become 7, so the masked pixels share one value and undo takes
                    // the single-run path. Without this the random pixels give many runs.
                    if (uniform) std::memset(&bytes[(static_cast<size_t>(y) * 70 + x) * 4], 7, 4);
                }
        w.tex().SetBytes(bytes);
        w.tex().Apply();
        const uint32_t fill = Word(1, 2, 3, 255);
        std::vector<Change> told;
        // Subscribed after the setup, so `told` holds only what the command itself causes.
        auto sub = w.document.notices().Subscribe([&](const Change& c) { told.push_back(c); });

        w.history.Perform(
            std::make_unique<MaskedFillCommand>(w.frame, w.frame->layers[0], mask, fill));
        // The expected picture is worked out pixel by pixel from the original bytes, apart from
        // the texture's own masked calls.
        std::vector<uint8_t> filled = bytes;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 70; ++x)
                if (mask.Test(x, y))
                    std::memcpy(&filled[(static_cast<size_t>(y) * 70 + x) * 4], &fill, 4);
        EXPECT_EQ(w.tex().bytes(), filled);
        EXPECT_EQ(w.tex().appliedBytes(), filled) << "applied";
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().what, Change::What::Pixels);
        EXPECT_EQ(told.back().layer, 0);

        ASSERT_TRUE(w.history.Undo(w.frame->layers[0].get()).done);
        EXPECT_EQ(w.tex().bytes(), bytes);
        // The redo takes the plain fill path, as the old values were read by the first Do. The
        // second undo then shows that the runs outlast being used once.
        ASSERT_TRUE(w.history.Redo(w.frame->layers[0].get()).done);
        EXPECT_EQ(w.tex().bytes(), filled);
        ASSERT_TRUE(w.history.Undo(w.frame->layers[0].get()).done);
        EXPECT_EQ(w.tex().bytes(), bytes);
    }
}

TEST(MaskedFillCommand, KeepsLittleForOneColourAndConcernsOnlyItsLayer) {
    Work w({256, 256});
    PixelMask mask({256, 256});
    // The span's end is excluded, so 0 to 256 covers the whole row.
    for (int y = 0; y < 256; ++y)
        mask.SetSpan(y, 0, 256);
    auto command =
        std::make_unique<MaskedFillCommand>(w.frame, w.frame->layers[0], mask, Word(9, 9, 9, 9));
    // The old values are gathered by Do, so memory is measured after it. The blank frame holds one
    // value, which makes a single run; the pixels themselves would take 256 x 256 x 4 = 262144
    // bytes.
    command->Do(w.document);
    // The mask and one value: far under the frame's 256 KB.
    EXPECT_LT(command->memoryBytes(), size_t{16} << 10);
    EXPECT_TRUE(command->Concerns(w.frame->layers[0].get()));
    // The same size as the frame's layer, so only identity tells the two apart.
    auto other = std::make_shared<ImageLayer>(Int2{256, 256});
    EXPECT_FALSE(command->Concerns(other.get()));
    EXPECT_EQ(command->rect(), (PixelRect{0, 0, 256, 256}));
}

TEST(MaskedFillCommand, ALayerOfAnotherSizeIsLeftAlone) {
    Work w({8, 8});
    PixelMask mask({4, 4});
    mask.Set(1, 1);
    const std::vector<uint8_t> before = w.tex().bytes();
    // The 4 x 4 mask doesn't match the 8 x 8 layer, so Do and Undo both return before touching a
    // pixel.
    MaskedFillCommand command(w.frame, w.frame->layers[0], mask, Word(1, 1, 1, 1));
    command.Do(w.document);
    command.Undo(w.document);
    EXPECT_EQ(w.tex().bytes(), before);
    // Nothing to fill is nothing to do, and nothing to take back.
    MaskedFillCommand empty(w.frame, w.frame->layers[0], PixelMask({8, 8}), Word(1, 1, 1, 1));
    // Here the sizes agree, but an empty mask leaves an empty rectangle, which stops both calls as
    // well.
    empty.Do(w.document);
    empty.Undo(w.document);
    EXPECT_EQ(w.tex().bytes(), before);
}

}  // namespace
}  // namespace bw
