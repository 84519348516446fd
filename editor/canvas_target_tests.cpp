// Where the editor's drawing goes: the preview while its view is shown, otherwise the current
// layer of the current frame; the commit brings it back to the layer.

#include <gtest/gtest.h>

#include <memory>

#include "app/test_app.h"
#include "editor/pixel_editor.h"

namespace bw {
namespace {

using testing::TestApp;

// Each case sets the preview flag, frame and layer separately, then expects one exact texture,
// compared by address because the blank layers would look alike.
TEST(CurrentTex, FollowsThePreviewFlagAndTheCurrentLayer) {
    TestApp app;
    PixelEditor& editor = app.editor();
    auto second = std::make_shared<StoredImage>();
    second->InitializeBlank({16, 16});
    second->layers[2] = std::make_unique<ImageLayer>(Int2{16, 16});
    // Inserting at frameCount appends, which makes this frame index 1 in the cases.
    editor.document().InsertFrame(editor.document().frameCount(), second);
    // Taken once and expected for both frames, so this relies on the preview texture not being
    // replaced when the frame changes; both are 16 × 16.
    PixelTexture* preview = editor.previewLayer->texture.get();

    struct Case {
        bool previewActive;
        int image, layer;
        PixelTexture* expected;
    };
    const Case cases[] = {
        {false, 0, 0, editor.images()[0]->layers[0]->tex.get()},
        {true, 0, 0, preview},
        {false, 1, 0, second->layers[0]->tex.get()},
        {false, 1, 2, second->layers[2]->tex.get()},
        {true, 1, 2, preview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "preview " << c.previewActive << " image " << c.image
                                          << " layer " << c.layer);
        editor.previewLayer->SetActive(c.previewActive);
        editor.session().SetCurrentImage(c.image);
        editor.session().SetCurrentLayer(c.layer);
        EXPECT_EQ(&editor.CurrentTex(), c.expected);
        // CurrentCanvas has to name the same texture as CurrentTex, or tools using one would draw
        // somewhere other than those using the other.
        EXPECT_EQ(editor.CurrentCanvas().tex, c.expected);
    }
}

// The preview's own flag counts, not whether its parents are active.
TEST(CurrentTex, UsesThePreviewViewsOwnActiveFlag) {
    TestApp app;
    PixelEditor& editor = app.editor();
    editor.previewLayer->SetActive(true);
    // With its parent off the preview is not visible on screen, yet it must remain the drawing
    // target.
    editor.previewLayer->parent()->SetActive(false);
    EXPECT_EQ(&editor.CurrentTex(), editor.previewLayer->texture.get());
    editor.previewLayer->SetActive(false);
    EXPECT_EQ(&editor.CurrentTex(), editor.images()[0]->layers[0]->tex.get());
}

TEST(GFinalize, HidesThePreviewSoDrawingGoesToTheLayerAgain) {
    TestApp app;
    PixelEditor& editor = app.editor();
    editor.previewLayer->SetActive(true);
    // Written to the preview alone, so finding the pixel in the layer afterwards proves that
    // GFinalize carried it over before drawing returned to the layer.
    editor.PreviewTex().SetPixel(3, 4, kWhite);
    editor.GFinalize(false);
    EXPECT_FALSE(editor.previewLayer->active());
    EXPECT_EQ(&editor.CurrentTex(), editor.images()[0]->layers[0]->tex.get());
    EXPECT_EQ(editor.images()[0]->layers[0]->tex->GetPixel(3, 4), kWhite);
}

}  // namespace
}  // namespace bw
