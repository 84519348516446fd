// Layers across every frame: each operation moves, adds or takes away a slot in all frames at
// once, with the slot's name, visibility, lock and opacity; undo gives back the same layers.

#include "model/layer_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/history.h"
#include "platform/compose.h"

namespace bw {
namespace {

struct Work {
    Work() {
        for (int i = 0; i < 3; ++i) {
            auto f = std::make_shared<StoredImage>();
            f->InitializeBlank({4, 3});
            f->layers[0]->tex->SetPixel(i, 0, {1, 0, 0, 1});
            f->layers[0]->tex->Apply();
            document.InsertFrame(i, f);
        }
    }
    // The layer objects of every frame, slot by slot.
    std::vector<std::vector<const ImageLayer*>> Slots() const {
        std::vector<std::vector<const ImageLayer*>> out;
        for (const ImagePtr& f : document.frames()) {
            out.emplace_back();
            for (const auto& l : f->layers)
                out.back().push_back(l.get());
        }
        return out;
    }
    Document document;
    History history{document};
};

TEST(LayerCommandsTest, AddRemoveSwapAndTheirUndosActOnEveryFrame) {
    Work w;
    EXPECT_EQ(UsedLayerSlots(w.document), 1);
    const auto start = w.Slots();
    w.history.Perform(std::make_unique<AddLayerCommand>(1, LayerInfo{"Ink", true, false, 60}));
    EXPECT_EQ(UsedLayerSlots(w.document), 2);
    for (const ImagePtr& f : w.document.frames()) {
        ASSERT_TRUE(f->layers[1]);
        EXPECT_EQ(f->layers[1]->tex->GetPixel(0, 0), kTransparent) << "a new layer is clear";
    }
    EXPECT_EQ(w.document.layers()[1].name, "Ink");
    EXPECT_EQ(NextLayerName(w.document), "Layer 2");
    const auto added = w.Slots();

    // A copy of slot 0 under the new one: the new layer moves up with its name.
    w.history.Perform(std::make_unique<AddLayerCommand>(1, LayerInfo{"Copy", true, false, 100}, 0));
    EXPECT_EQ(w.document.layers()[2].name, "Ink");
    EXPECT_EQ(w.document.frames()[1]->layers[1]->tex->bytes(),
              w.document.frames()[1]->layers[0]->tex->bytes());
    EXPECT_NE(w.document.frames()[1]->layers[1], w.document.frames()[1]->layers[0]);

    w.history.Perform(std::make_unique<SwapLayersCommand>(0, 2));
    EXPECT_EQ(w.document.layers()[0].name, "Ink");
    w.history.Perform(std::make_unique<RemoveLayerCommand>(1));
    EXPECT_EQ(UsedLayerSlots(w.document), 2);

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(w.history.Undo(nullptr).done);
    EXPECT_EQ(w.Slots(), start) << "the same layers, in the same slots";
    EXPECT_EQ(w.document.layers()[1].name, "Layer 2") << "names as they were";
    ASSERT_TRUE(w.history.Redo(nullptr).done);
    EXPECT_EQ(w.Slots(), added) << "redo puts the same new layers back";
}

TEST(LayerCommandsTest, MergeComposesTheUpperAtItsOpacityAndUndoKeepsBoth) {
    Work w;
    w.history.Perform(std::make_unique<AddLayerCommand>(1, LayerInfo{"Blue", true, false, 50}));
    const ImagePtr f = w.document.frames()[0];
    f->layers[1]->tex->SetPixel(0, 0, {0, 0, 1, 1});
    f->layers[1]->tex->SetPixel(3, 2, {0, 0, 1, 1});
    f->layers[1]->tex->Apply();
    const ImageLayer* lower = f->layers[0].get();
    const ImageLayer* upper = f->layers[1].get();
    w.history.Perform(std::make_unique<MergeLayerDownCommand>(1));
    EXPECT_EQ(UsedLayerSlots(w.document), 1);
    const PixelTexture& merged = *f->layers[0]->tex;
    // Red under half-opaque blue, and half-opaque blue over nothing.
    EXPECT_EQ(merged.GetPixel(0, 0), (Rgba{128 / 255.0f, 0, 128 / 255.0f, 1})) << "127.5 to even";
    EXPECT_EQ(merged.GetPixel(3, 2), (Rgba{0, 0, 1, 128 / 255.0f}));
    EXPECT_EQ(merged.GetPixel(1, 1), kTransparent);
    ASSERT_TRUE(w.history.Undo(nullptr).done);
    EXPECT_EQ(f->layers[0].get(), lower);
    EXPECT_EQ(f->layers[1].get(), upper);
    EXPECT_EQ(w.document.layers()[1].opacity, 50);
}

TEST(ComposeTest, OverOfStraightAlphaRoundedOnceAndOneLayerItself) {
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 128}, odd[4] = {7, 200, 3, 0};
    uint8_t out[4];
    // One layer at full opacity is its own bytes, a see-through pixel's colour included.
    const ComposeLayer one[1] = {{odd, 100}};
    ComposeOver(one, 1, 1, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(odd, odd + 4));
    // Blue at half its alpha over red: a = 64/255 + 1·(1 − 64/255), colours mixed by it.
    const ComposeLayer two[2] = {{red, 100}, {blue, 50}};
    ComposeOver(two, 2, 1, out);
    const float sa = 128 / 255.0f * 0.5f;
    EXPECT_EQ(out[0], PixelTexture::ToByte((0 * sa + 1 * (1 - sa)) / 1));
    EXPECT_EQ(out[2], PixelTexture::ToByte((1 * sa + 0) / 1));
    EXPECT_EQ(out[3], 255);
    // A hidden layer (opacity 0) plays no part.
    const ComposeLayer hidden[2] = {{red, 100}, {blue, 0}};
    ComposeOver(hidden, 2, 1, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(red, red + 4));
}

}  // namespace
}  // namespace bw
