/*
 * Checks the icon art and the textures made from it. The art tests read the rows through Flatten,
 * which joins them into one string, and look up characters with IconColor; the texture tests
 * compare IconTexture's bytes with the same art. Failures name the icon by its number in the enum.
 */
#include "app/icons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace bw {
namespace {

constexpr int kSize = 16;

std::vector<Icon> AllIcons() {
    std::vector<Icon> icons;
    // Relies on the enumerators counting up from 0 with Count last, so an icon added before Count
    // is tested without a change here.
    for (int i = 0; i < static_cast<int>(Icon::Count); ++i)
        icons.push_back(static_cast<Icon>(i));
    return icons;
}

std::string Name(Icon icon) {
    return "icon " + std::to_string(static_cast<int>(icon));
}

// The art as one string, or empty when a row is missing or has the wrong length.
std::string Flatten(Icon icon) {
    const char* const* art = IconArt(icon);
    std::string all;
    for (int row = 0; row < kSize; ++row) {
        // The null check must come before strlen. Callers treat the empty result as a failure,
        // because a loop over an empty string would check nothing and pass.
        if (!art[row] || std::strlen(art[row]) != kSize) return {};
        all += art[row];
    }
    return all;
}

TEST(IconArt, EveryIconIsSixteenRowsOfSixteen) {
    for (Icon icon : AllIcons()) {
        const char* const* art = IconArt(icon);
        ASSERT_NE(art, nullptr) << Name(icon);
        for (int row = 0; row < kSize; ++row) {
            // A null row ends the test, since strlen could not read it; a wrong length is only
            // recorded, so the other rows are still reported.
            ASSERT_NE(art[row], nullptr) << Name(icon) << " row " << row;
            EXPECT_EQ(std::strlen(art[row]), static_cast<size_t>(kSize))
                << Name(icon) << " row " << row << ": " << art[row];
        }
    }
}

TEST(IconArt, UsesOnlyKnownCharacters) {
    // An unknown character would quietly come out transparent.
    EXPECT_EQ(IconColor('.'), kTransparent);
    for (Icon icon : AllIcons()) {
        std::string all = Flatten(icon);
        ASSERT_FALSE(all.empty()) << Name(icon);
        for (size_t i = 0; i < all.size(); ++i) {
            char c = all[i];
            if (c == '.') continue;
            // The index into the joined string gives the position back: i = 35 is row 2, column 3.
            EXPECT_GT(IconColor(c).a, 0.0f) << Name(icon) << " row " << i / kSize << " column "
                                            << i % kSize << " has unknown '" << c << "'";
        }
    }
}

TEST(IconArt, MainStrokeIsNearWhite) {
    Rgba c = IconColor('#');
    EXPECT_FLOAT_EQ(c.r, 0.93f);
    EXPECT_FLOAT_EQ(c.g, 0.94f);
    EXPECT_FLOAT_EQ(c.b, 0.96f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

// The export and import buttons are accent blue: every drawn pixel of their icons must stand out
// from that blue, or the icon vanishes on its button.
TEST(IconArt, IconsOnAccentButtonsStandOutFromTheAccent) {
    const Rgba accent{0.31f, 0.616f, 1.0f, 1};
    for (Icon icon : {Icon::Export, Icon::Import}) {
        std::string all = Flatten(icon);
        ASSERT_FALSE(all.empty()) << Name(icon);
        int drawn = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '.') continue;
            ++drawn;
            Rgba c = IconColor(all[i]);
            float dr = c.r - accent.r, dg = c.g - accent.g, db = c.b - accent.b;
            // Squared distance in RGB, with alpha left out. For '#' it is 0.62² + 0.324² + 0.04²,
            // about 0.49, which is well clear of the limit.
            EXPECT_GT(dr * dr + dg * dg + db * db, 0.2f)
                << Name(icon) << " row " << i / kSize << " column " << i % kSize << " '" << all[i]
                << "' is lost on the accent";
        }
        // Keeps the loop above from passing on art with little or nothing drawn. A framed square
        // inside the margin draws 2 × 14 + 2 × 12 = 52 pixels.
        EXPECT_GT(drawn, 40) << Name(icon);
    }
}

TEST(IconArt, NoIconIsEmpty) {
    for (Icon icon : AllIcons()) {
        std::string all = Flatten(icon);
        ASSERT_FALSE(all.empty()) << Name(icon);
        EXPECT_NE(all.find_first_not_of('.'), std::string::npos) << Name(icon);
    }
}

TEST(IconArt, KeepsATransparentMargin) {
    for (Icon icon : AllIcons()) {
        const char* const* art = IconArt(icon);
        // Proves that all 16 rows exist and are 16 long, so the direct indexing below stays within
        // the art.
        ASSERT_FALSE(Flatten(icon).empty()) << Name(icon);
        for (int i = 0; i < kSize; ++i) {
            EXPECT_EQ(art[0][i], '.') << Name(icon) << " top, column " << i;
            EXPECT_EQ(art[kSize - 1][i], '.') << Name(icon) << " bottom, column " << i;
            EXPECT_EQ(art[i][0], '.') << Name(icon) << " left, row " << i;
            EXPECT_EQ(art[i][kSize - 1], '.') << Name(icon) << " right, row " << i;
        }
    }
}

TEST(IconArt, NoTwoIconsShareArt) {
    // Catches a case that returns another icon's picture.
    std::set<std::string> seen;
    for (Icon icon : AllIcons()) {
        std::string all = Flatten(icon);
        ASSERT_FALSE(all.empty()) << Name(icon);
        EXPECT_TRUE(seen.insert(all).second) << Name(icon) << " repeats an earlier icon";
    }
}

TEST(IconTexture, RowZeroOfTheArtIsTheTopRow) {
    bool sawUpDownDifference = false;
    for (Icon icon : AllIcons()) {
        const char* const* art = IconArt(icon);
        ASSERT_FALSE(Flatten(icon).empty()) << Name(icon);
        TexturePtr t = IconTexture(icon);
        ASSERT_NE(t, nullptr) << Name(icon);
        ASSERT_EQ(t->size(), Int2(kSize, kSize)) << Name(icon);
        const std::vector<uint8_t>& bytes = t->bytes();
        for (int row = 0; row < kSize; ++row) {
            for (int x = 0; x < kSize; ++x) {
                Rgba want = IconColor(art[row][x]);
                // Textures store rows bottom-up, so art row 0 is y = 15.
                size_t at = (static_cast<size_t>(kSize - 1 - row) * kSize + x) * 4;
                // Four bytes per pixel, in the order r, g, b, a: row 2, x 3 starts at (13 * 16 +
                // 3) * 4 = 844.
                EXPECT_EQ(bytes[at + 0], PixelTexture::ToByte(want.r)) << Name(icon);
                EXPECT_EQ(bytes[at + 1], PixelTexture::ToByte(want.g)) << Name(icon);
                EXPECT_EQ(bytes[at + 2], PixelTexture::ToByte(want.b)) << Name(icon);
                // Asserts rather than expects, so a wrong alpha ends the test at its first pixel
                // instead of repeating the message for the rest.
                ASSERT_EQ(bytes[at + 3], PixelTexture::ToByte(want.a))
                    << Name(icon) << " row " << row << " column " << x;
                if (art[row][x] != art[kSize - 1 - row][x]) sawUpDownDifference = true;
            }
        }
    }
    // The check above only bites if some icon is not mirror-symmetric top to bottom.
    EXPECT_TRUE(sawUpDownDifference);
}

TEST(IconTexture, IsSharedAndPublished) {
    TexturePtr first = IconTexture(Icon::Save);
    EXPECT_EQ(IconTexture(Icon::Save), first);
    // Compares pointers, not pictures: each icon has its own cache slot, so two icons with equal
    // art still get separate textures.
    EXPECT_NE(IconTexture(Icon::Export), first);
    // Written pixels only reach the screen after Apply.
    EXPECT_EQ(first->appliedBytes(), first->bytes());
    EXPECT_GT(first->appliedVersion(), 0u);
}

}  // namespace
}  // namespace bw
