#include "platform/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "platform/widgets.h"

namespace bw {
namespace {

// Every code point is half the font size wide, the ellipsis included.
class EvenMeasure : public TextMeasure {
public:
    float LineWidth(const std::string& text, int pixelSize, bool) override {
        ++calls;
        return static_cast<float>(CodePoints(text)) * static_cast<float>(pixelSize) / 2;
    }
    static int CodePoints(const std::string& text) {
        int n = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
        return n;
    }
    int calls = 0;
};

// A label `units` wide on a screen 720 pixels wide (a pixel a unit), font 20: 10 px a character.
struct Screen {
    explicit Screen(float units, Int2 pixels = {720, 1280}) : root(pixels) {
        label = root.Add<Label>("line");
        label->SetAnchor({0, 0}, {0, 0});
        label->sizeDelta = {units, 40};
        label->fontSize = 20;
    }
    ScreenRoot root;
    Label* label;
    EvenMeasure measure;
};

std::string Compose(const std::string& before, const std::string& part, const std::string& after,
                    Screen& s) {
    SetFittedText(
        *s.label, part, [&](const std::string& p) { return before + p + after; }, &s.measure);
    return s.label->text;
}

TEST(SetFittedText, ShortensThePartInItsMiddleOnlyAsFarAsNeeded) {
    struct Case {
        const char* name;
        float units;
        std::string before, part, after, shown;
    };
    const Case cases[] = {
        {"fits whole", 300, "Saved ", "cat", ".png", "Saved cat.png"},
        {"exactly fits", 130, "Saved ", "cat", ".png", "Saved cat.png"},
        // 30 characters: 6 + 4 fixed, so 19 of the part, a third of them first, and the ellipsis.
        {"the middle goes", 300, "Saved ", "abcdefghijklmnopqrstuvwxyz0123456789", ".png",
         "Saved abcdef\u2026xyz0123456789.png"},
        {"only the ellipsis is left", 110, "Saved ", "abcdefgh", ".png", "Saved \u2026.png"},
        {"multi-byte letters stay whole", 100, "", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "", "ÅÅÅ\u2026ÅÅÅÅÅÅ"},
        // The fixed words alone are too long: the line is cut at its end.
        {"cut at the end", 100, "Could not save ", "x", ".png", "Could not\u2026"},
        {"no part, too long", 50, "Tick pictures", "", "", "Tick\u2026"},
        {"no part, fits", 130, "Tick pictures", "", "", "Tick pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(c.units);
        std::string shown = Compose(c.before, c.part, c.after, s);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(EvenMeasure::CodePoints(shown) * 10, static_cast<int>(c.units));
    }
}

TEST(SetFittedText, WithoutAMeasureShowsTheLineAsItIs) {
    Screen s(50);
    SetFittedText(
        *s.label, "abcdefghijklmnop", [](const std::string& p) { return "Saved " + p; }, nullptr);
    EXPECT_EQ(s.label->text, "Saved abcdefghijklmnop");
}

TEST(LabelPixelSize, RoundsAsTheRendererDoes) {
    struct Case {
        Int2 screen;
        float fontSize;
        float scale;
        int pixels;
    };
    const Case cases[] = {
        {{1080, 2400}, 22, 1, 33},   {{480, 800}, 22, 1, 15},  // 14.67
        {{1600, 2560}, 22, 1, 49},                             // 48.9
        {{720, 1280}, 22, 0.7f, 15},                           // 15.4
        {{720, 1280}, 2, 1, 4},                                // never below 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << " " << c.fontSize << " " << c.scale);
        Screen s(100, c.screen);
        s.label->fontSize = c.fontSize;
        s.label->localScale = {c.scale, c.scale};
        EXPECT_EQ(LabelPixelSize(*s.label), c.pixels);
        EXPECT_FLOAT_EQ(LabelPixelWidth(*s.label), 100 * c.scale * c.screen.x / 720.0f);
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(SetShrunkText, AWholeLineAtTheLargestSizeThatFitsThenCutOnlyBelowTheSmallest) {
    struct Case {
        const char* name;
        float units;
        std::string text;
        float size;  // the font size it is shown at
        std::string shown;
    };
    // 20 units of font at a pixel a unit: a character is 10 px wide, 19 px at 19 units...
    const Case cases[] = {
        {"fits as it is", 200, "twenty chars long ok", 20, "twenty chars long ok"},
        {"one pixel smaller", 190, "twenty chars long ok", 19, "twenty chars long ok"},
        {"the smallest allowed", 140, "twenty chars long ok", 14, "twenty chars long ok"},
        // Even at 14 (7 px a character) 20 characters need 140 px: cut at the end.
        {"cut below the smallest", 70, "twenty chars long ok", 14, "twenty ch\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(c.units);
        SetShrunkText(*s.label, c.text, 20, 14, &s.measure);
        EXPECT_EQ(s.label->text, c.shown);
        EXPECT_FLOAT_EQ(s.label->fontSize, c.size);
    }
    // A short line after a long one is at the full size again.
    Screen s(140);
    SetShrunkText(*s.label, "twenty chars long ok", 20, 14, &s.measure);
    SetShrunkText(*s.label, "short", 20, 14, &s.measure);
    EXPECT_FLOAT_EQ(s.label->fontSize, 20);
    // Without a measure the line is shown as it is, at its size.
    SetShrunkText(*s.label, "twenty chars long ok and more", 20, 14, nullptr);
    EXPECT_EQ(s.label->text, "twenty chars long ok and more");
    EXPECT_FLOAT_EQ(s.label->fontSize, 20);
}

}  // namespace
}  // namespace bw
