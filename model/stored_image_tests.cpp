#include "model/stored_image.h"

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

void Fill(PixelTexture& t, Rgba c) {
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            t.SetPixel(x, y, c);
}

TEST(StoredImageTest, InitializeBlankGivesTransparentLayerAndKeepsOtherSlots) {
    StoredImage image;
    EXPECT_EQ(image.size, Int2(0, 0));
    EXPECT_FALSE(image.blank);
    image.InitializeBlank({4, 3});
    image.layers[3] = std::make_unique<ImageLayer>(Int2{4, 3});
    ImageLayer* kept = image.layers[3].get();
    Fill(*image.layers[0]->tex, {1, 0, 0, 1});

    image.InitializeBlank({8, 2});
    EXPECT_TRUE(image.blank);
    EXPECT_EQ(image.size, Int2(8, 2));
    EXPECT_EQ(image.layers[3].get(), kept) << "slots 1 to 9 are left alone";
    EXPECT_EQ(image.layers[0]->tex->size(), Int2(8, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.layers[0]->tex->GetPixel(x, y), kTransparent);
    EXPECT_EQ(image.layers[0]->tex->appliedBytes(), image.layers[0]->tex->bytes()) << "applied";
}

TEST(StoredImageTest, CopyTakesPixelsSlotsAndBlankButNoHistory) {
    StoredImage source;
    source.InitializeBlank({3, 2});
    source.layers[2] = std::make_unique<ImageLayer>(Int2{3, 2});
    Fill(*source.layers[2]->tex, {0, 1, 0, 1});
    source.layers[2]->visible = false;
    source.layers[0]->SaveToStack();
    source.layers[0]->tex->SetPixel(1, 1, {0.2f, 0.4f, 0.6f, 0.8f});

    StoredImage copy(source);
    EXPECT_TRUE(copy.blank);
    EXPECT_EQ(copy.size, Int2(3, 2));
    ASSERT_TRUE(copy.layers[0] && copy.layers[2]);
    EXPECT_FALSE(copy.layers[1]);
    EXPECT_TRUE(copy.layers[2]->visible) << "every copied layer is visible";
    EXPECT_EQ(copy.layers[0]->tex->bytes(), source.layers[0]->tex->bytes());
    EXPECT_EQ(copy.layers[2]->tex->bytes(), source.layers[2]->tex->bytes());
    EXPECT_NE(copy.layers[0]->tex, source.layers[0]->tex) << "pixels are copied, not shared";
    EXPECT_TRUE(copy.layers[0]->prevTex.empty());

    auto before = copy.layers[0]->tex->bytes();
    copy.layers[0]->Undo();
    EXPECT_EQ(copy.layers[0]->tex->bytes(), before) << "undo on a fresh copy does nothing";
    source.layers[0]->Undo();
    EXPECT_EQ(source.layers[0]->tex->GetPixel(1, 1), kTransparent)
        << "the source keeps its history";
}

TEST(StoredImageTest, FrameFromPictureIsNeverBlank) {
    PixelTexture picture(5, 7);  // all transparent
    StoredImage image(picture);
    EXPECT_FALSE(image.blank);
    EXPECT_EQ(image.size, Int2(5, 7));
    ASSERT_TRUE(image.layers[0]);
    for (int k = 1; k < StoredImage::kLayerSlots; ++k)
        EXPECT_FALSE(image.layers[k]);
}

TEST(ImageLayerTest, UndoRestoresSnapshotsNewestFirstThenDoesNothing) {
    ImageLayer layer({4, 4});
    Fill(*layer.tex, kTransparent);
    auto s0 = layer.tex->bytes();
    layer.SaveToStack();
    layer.tex->SetPixel(0, 0, {1, 0, 0, 1});
    auto s1 = layer.tex->bytes();
    layer.SaveToStack();
    layer.tex->SetPixel(3, 3, {0, 0, 1, 1});

    layer.Undo();
    EXPECT_EQ(layer.tex->bytes(), s1);
    EXPECT_EQ(layer.tex->appliedBytes(), s1) << "undo applies";
    layer.Undo();
    EXPECT_EQ(layer.tex->bytes(), s0);
    layer.Undo();
    EXPECT_EQ(layer.tex->bytes(), s0);
}

TEST(ImageLayerTest, SnapshotOfUnchangedLayerRestoresIdenticalPixels) {
    ImageLayer layer({2, 2});
    Fill(*layer.tex, {0.5f, 0.5f, 0.5f, 1});
    auto before = layer.tex->bytes();
    layer.SaveToStack();
    layer.Undo();
    EXPECT_EQ(layer.tex->bytes(), before);
    EXPECT_TRUE(layer.prevTex.empty());
}

TEST(ImageLayerTest, RedoReappliesWhatUndoTookBackThenDoesNothing) {
    ImageLayer layer({4, 4});
    Fill(*layer.tex, kTransparent);
    auto s0 = layer.tex->bytes();
    layer.SaveToStack();
    layer.tex->SetPixel(0, 0, {1, 0, 0, 1});
    auto s1 = layer.tex->bytes();
    layer.SaveToStack();
    layer.tex->SetPixel(3, 3, {0, 0, 1, 1});
    auto s2 = layer.tex->bytes();

    layer.Redo();
    EXPECT_EQ(layer.tex->bytes(), s2) << "nothing to redo before an undo";
    layer.Undo();
    layer.Undo();
    ASSERT_EQ(layer.tex->bytes(), s0);
    layer.Redo();
    EXPECT_EQ(layer.tex->bytes(), s1);
    EXPECT_EQ(layer.tex->appliedBytes(), s1) << "redo applies";
    layer.Redo();
    EXPECT_EQ(layer.tex->bytes(), s2);
    layer.Redo();
    EXPECT_EQ(layer.tex->bytes(), s2);
    EXPECT_EQ(layer.prevTex.size(), 2u) << "redone steps can be undone again";
    layer.Undo();
    EXPECT_EQ(layer.tex->bytes(), s1);
}

TEST(ImageLayerTest, AnEditAfterUndoLeavesNothingToRedo) {
    ImageLayer layer({3, 3});
    Fill(*layer.tex, kTransparent);
    layer.SaveToStack();
    layer.tex->SetPixel(1, 1, {1, 0, 0, 1});
    layer.Undo();
    layer.SaveToStack();
    layer.tex->SetPixel(2, 2, {0, 1, 0, 1});
    layer.tex->Apply();
    auto edited = layer.tex->bytes();
    EXPECT_TRUE(layer.nextTex.empty());
    layer.Redo();
    EXPECT_EQ(layer.tex->bytes(), edited);
    EXPECT_EQ(layer.tex->GetPixel(1, 1), kTransparent) << "the undone pixel stays undone";
}

// Any order of edits, undos and redos against whole copies of every state.
TEST(ImageLayerTest, RandomEditsUndosAndRedosMatchWholeCopies) {
    std::mt19937 rng(77);
    ImageLayer layer({16, 8});
    Fill(*layer.tex, kTransparent);
    std::vector<std::vector<uint8_t>> undo, redo;
    for (int step = 0; step < 600; ++step) {
        switch (rng() % 3) {
            case 0: {
                undo.push_back(layer.tex->bytes());
                redo.clear();
                layer.SaveToStack();
                for (int i = 0, n = 1 + static_cast<int>(rng() % 6); i < n; ++i)
                    layer.tex->SetPixel(static_cast<int>(rng() % 16), static_cast<int>(rng() % 8),
                                        {static_cast<float>(rng() % 256) / 255.0f, 0, 1, 1});
                layer.tex->Apply();
                break;
            }
            case 1:
                if (!undo.empty()) {
                    redo.push_back(layer.tex->bytes());
                    undo.pop_back();
                }
                layer.Undo();
                break;
            default:
                if (!redo.empty()) {
                    undo.push_back(layer.tex->bytes());
                    redo.pop_back();
                }
                layer.Redo();
        }
        std::vector<uint8_t> now = layer.tex->bytes();
        ASSERT_EQ(layer.prevTex.size(), undo.size()) << "step " << step;
        ASSERT_EQ(layer.nextTex.size(), redo.size()) << "step " << step;
        ASSERT_EQ(layer.tex->appliedBytes(), now) << "step " << step;
        if (!undo.empty()) {
            // Peek by undoing and redoing: both must give the recorded states back.
            layer.Undo();
            ASSERT_EQ(layer.tex->bytes(), undo.back()) << "step " << step;
            layer.Redo();
            ASSERT_EQ(layer.tex->bytes(), now) << "step " << step;
        }
    }
}

// The compact history must give back every earlier state exactly, whatever the edits were.
TEST(UndoHistoryTest, RandomEditsAreRestoredExactly) {
    std::mt19937 rng(1234);
    const size_t n = 32 * 24 * 4;
    std::vector<uint8_t> state(n, 0);
    std::vector<std::vector<uint8_t>> truth;
    UndoHistory history;
    for (int step = 0; step < 300; ++step) {
        if (!truth.empty() && rng() % 4 == 0) {
            EXPECT_EQ(history.Pop(), truth.back());
            state = truth.back();
            truth.pop_back();
            continue;
        }
        history.Push(state);
        truth.push_back(state);
        // An edit: a few scattered bytes, a run, or the whole state.
        switch (rng() % 3) {
            case 0:
                for (int i = 0; i < 5; ++i)
                    state[rng() % n] = static_cast<uint8_t>(rng());
                break;
            case 1: {
                size_t at = rng() % n, len = std::min<size_t>(n - at, rng() % 200);
                for (size_t i = 0; i < len; ++i)
                    state[at + i] ^= 0x5a;
                break;
            }
            default:
                for (auto& b : state)
                    b = static_cast<uint8_t>(rng());
        }
    }
    while (!truth.empty()) {
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history.Pop(), truth.back());
        truth.pop_back();
    }
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(history.Pop().empty());
}

TEST(UndoHistoryTest, OlderStatesCostWhatChangedNotTheLayerSize) {
    const size_t n = 256 * 256 * 4;
    std::vector<uint8_t> state(n, 0);
    UndoHistory history;
    for (int i = 0; i < 1000; ++i) {
        history.Push(state);
        state[(static_cast<size_t>(i) * 4099) % n] ^= 0xff;
    }
    // One whole state plus a small record per step, far below 1000 whole states.
    EXPECT_LT(history.memoryBytes(), n + 1000 * 200);
    EXPECT_EQ(history.size(), 1000u);
}

}  // namespace
}  // namespace bw
