/*
 * Checks the three ways a frame comes about: blanked, copied from another frame, and made from a
 * picture. The cases look at which slots are filled, the blank flag and the pixels, and the copy
 * case also runs a stroke through a history to show that undo belongs to the source's layer and
 * not to its copy.
 */
#include "model/stored_image.h"

#include "model/document.h"
#include "model/history.h"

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
    image.layers[3] = std::make_shared<ImageLayer>(Int2{4, 3});
    ImageLayer* kept = image.layers[3].get();
    // Coloured first, so that the transparent pixels expected below can only come from the second
    // InitializeBlank.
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
    source.layers[2] = std::make_shared<ImageLayer>(Int2{3, 2});
    Fill(*source.layers[2]->tex, {0, 1, 0, 1});
    // Hidden in the source, to show that copying does not carry the flag over.
    source.layers[2]->visible = false;
    auto shared = std::make_shared<StoredImage>(source);  // the frame as a work holds it
    Document document;
    History history(document);
    history.BeginStroke(shared, shared->layers[0]);
    shared->layers[0]->tex->SetPixel(1, 1, {0.2f, 0.4f, 0.6f, 0.8f});
    history.CloseStroke();
    StoredImage& edited = *shared;

    StoredImage copy(edited);
    EXPECT_TRUE(copy.blank);
    EXPECT_EQ(copy.size, Int2(3, 2));
    ASSERT_TRUE(copy.layers[0] && copy.layers[2]);
    EXPECT_FALSE(copy.layers[1]);
    EXPECT_TRUE(copy.layers[2]->visible) << "every copied layer is visible";
    EXPECT_EQ(copy.layers[0]->tex->bytes(), edited.layers[0]->tex->bytes());
    EXPECT_EQ(copy.layers[2]->tex->bytes(), edited.layers[2]->tex->bytes());
    // The bytes were equal above, so different pointers here prove a deep copy.
    EXPECT_NE(copy.layers[0]->tex, edited.layers[0]->tex) << "pixels are copied, not shared";

    auto before = copy.layers[0]->tex->bytes();
    // Tried while the stroke can still be undone, so a refusal is due to the layer asked for, not
    // to an empty history.
    EXPECT_FALSE(history.Undo(copy.layers[0].get()).done) << "undo on a fresh copy does nothing";
    EXPECT_EQ(copy.layers[0]->tex->bytes(), before);
    EXPECT_TRUE(history.Undo(edited.layers[0].get()).done);
    EXPECT_EQ(edited.layers[0]->tex->GetPixel(1, 1), kTransparent)
        << "the source keeps its history";
}

TEST(StoredImageTest, FrameFromPictureIsNeverBlank) {
    PixelTexture picture(5, 7);  // all transparent
    StoredImage image(picture);
    // The flag follows how the frame was made, not its pixels: this picture is fully transparent
    // and still does not count as blank.
    EXPECT_FALSE(image.blank);
    EXPECT_EQ(image.size, Int2(5, 7));
    ASSERT_TRUE(image.layers[0]);
    for (int k = 1; k < StoredImage::kLayerSlots; ++k)
        EXPECT_FALSE(image.layers[k]);
}

}  // namespace
}  // namespace bw
