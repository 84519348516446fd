/*
 * Runs one frame of a fresh engine for each screen size and compares the label with the expected
 * height over width. The cases take in quotients that need eight digits, a short decimal, and a
 * whole number, printed without a point.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/widgets.h"
#include "ui/ratio_label.h"

namespace bw {
namespace {

TEST(AspectTestLabel, ShowsTheScreensAspectInShortestForm) {
    struct Case {
        Int2 screen;
        const char* text;
    } cases[] = {{{1080, 2400}, "2.2222223"},
                 {{1000, 1720}, "1.72"},
                 {{1536, 2048}, "1.3333334"},
                 {{800, 800}, "1"}};
    for (const Case& c : cases) {
        Engine engine({c.screen, 60, false});
        auto* label = engine.root().Add<Label>();
        label->AddComponent<AspectTest>()->output = label;
        engine.StartScene();
        engine.RunFrame(1 / 60.0f, {});
        EXPECT_EQ(label->text, c.text);
    }
}

}  // namespace
}  // namespace bw
