/*
 * Holds the cached flipped copies against SDL's own, byte by byte, and checks which pieces the
 * cache drops. A Target is a software renderer drawing into memory, so its result can be read
 * back; Picture makes random contents and Upload turns them into a texture on one renderer. The
 * random test sends the same draws to two targets, one through SDL and one through FlippedPieces,
 * while the last test follows byte totals through known frames.
 */
#include "platform/render/flipped_pieces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/pixel_texture.h"

namespace bw {
namespace {

// A software renderer on a surface, as the screenshots and the window's software renderer.
struct Target {
    explicit Target(int w, int h, Uint32 format = SDL_PIXELFORMAT_RGBA32) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Target() {
        // The renderer draws into the surface, so it goes first.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // The surface's bytes; on a surface without alpha, its padding byte (which no display
    // shows, and which SDL's blitters leave or fill as they go) reads as 0.
    std::vector<uint8_t> Pixels() {
        // SDL may queue draw calls; presenting runs those still waiting, so the bytes read next
        // include them.
        SDL_RenderPresent(renderer);
        const auto* p = static_cast<const uint8_t*>(surface->pixels);
        std::vector<uint8_t> bytes(p, p + static_cast<size_t>(surface->pitch) * surface->h);
        if (!surface->format->Amask)
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                bytes[i + 3] = 0;
        return bytes;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// A picture with see-through, half-see-through and opaque pixels.
std::unique_ptr<PixelTexture> Picture(int w, int h, std::mt19937& random, bool opaque = false) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            bytes[i + c] = static_cast<uint8_t>(random());
        // Kind 0 is clear, 1 has a random alpha, and 2 and 3 are opaque, so about half the pixels
        // of a mixed picture are opaque.
        int kind = opaque ? 2 : static_cast<int>(random() % 4);
        bytes[i + 3] = kind == 0 ? 0 : kind == 1 ? static_cast<uint8_t>(random()) : 255;
    }
    return std::make_unique<PixelTexture>(w, h, std::move(bytes));
}

// Blending and nearest sampling are the modes Copy needs to keep a piece. With others it would
// fall back to SDL's copy, and the test would compare SDL with itself.
SDL_Texture* Upload(SDL_Renderer* r, const PixelTexture& t) {
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         t.width(), t.height());
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_UpdateTexture(tex, nullptr, t.appliedBytes().data(), t.width() * 4);
    return tex;
}

// The kept pieces draw what SDL's own flipped copy draws: stretched up and down, cut by the
// target's edges and by a clip, placed on fractions of pixels, modulated, opaque or not, over a
// background with see-through parts, on a target with alpha and on one without (a window's);
// each piece drawn twice, the second time from the cache.
class FlippedPiecesOn : public testing::TestWithParam<Uint32> {};

TEST_P(FlippedPiecesOn, DrawTheSamePixelsAsSdlsFlippedCopy) {
    std::mt19937 random(17);
    constexpr int kW = 160, kH = 120;
    Target sdl(kW, kH, GetParam()), kept(kW, kH, GetParam());
    // Declared after the targets, so its textures are destroyed while their renderer still exists.
    FlippedPieces pieces(kept.renderer);
    int drawn = 0;
    for (int round = 0; round < 300; ++round) {
        std::unique_ptr<PixelTexture> picture = Picture(
            1 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 40), random);
        SDL_Texture* a = Upload(sdl.renderer, *picture);
        SDL_Texture* b = Upload(kept.renderer, *picture);
        std::uniform_int_distribution<int> partX(0, picture->width() - 1),
            partY(0, picture->height() - 1);
        SDL_Rect src{partX(random), partY(random), 0, 0};
        // The part never leaves the picture: with a width of 40 and src.x at 30, src.w is 1 to 10.
        src.w = 1 + static_cast<int>(random() % static_cast<unsigned>(picture->width() - src.x));
        src.h = 1 + static_cast<int>(random() % static_cast<unsigned>(picture->height() - src.y));
        std::uniform_real_distribution<float> place(-60, 180), size(0.5f, 150);
        SDL_FRect dst{place(random), place(random), size(random), size(random)};
        Uint8 mod[4] = {255, 255, 255, 255};
        if (round % 3 == 0)
            for (Uint8& m : mod)
                m = static_cast<Uint8>(random());
        for (SDL_Texture* t : {a, b}) {
            SDL_SetTextureColorMod(t, mod[0], mod[1], mod[2]);
            SDL_SetTextureAlphaMod(t, mod[3]);
        }
        SDL_Rect clip{static_cast<int>(random() % 80), static_cast<int>(random() % 60), 90, 70};
        for (Target* t : {&sdl, &kept}) {
            SDL_SetRenderDrawBlendMode(t->renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(t->renderer, static_cast<Uint8>(round), 40, 90,
                                   static_cast<Uint8>(round * 7));
            SDL_RenderSetClipRect(t->renderer, nullptr);
            SDL_RenderClear(t->renderer);
            SDL_RenderSetClipRect(t->renderer, round % 2 ? &clip : nullptr);
        }
        // The first Copy can build the piece and the second find it. Both targets draw twice,
        // since see-through pixels blended twice differ from once.
        for (int twice = 0; twice < 2; ++twice) {
            SDL_RenderCopyExF(sdl.renderer, a, &src, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
            pieces.Copy(b, *picture, src, dst);
        }
        ASSERT_EQ(sdl.Pixels(), kept.Pixels())
            << "round " << round << ": src " << src.x << "," << src.y << " " << src.w << "x"
            << src.h << " dst " << dst.x << "," << dst.y << " " << dst.w << "x" << dst.h;
        // Sizes below 1 truncate to 0 and aren't counted, so the check after the loop makes sure
        // that most rounds asked for a real area.
        drawn += static_cast<int>(dst.w) > 0 && static_cast<int>(dst.h) > 0;
        SDL_DestroyTexture(a);
        SDL_DestroyTexture(b);
    }
    EXPECT_GT(drawn, 250);
    EXPECT_GT(pieces.bytes(), 0u) << "pieces were kept";
}

INSTANTIATE_TEST_SUITE_P(Targets, FlippedPiecesOn,
                         testing::Values(SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB888,
                                         SDL_PIXELFORMAT_ARGB8888));

TEST(FlippedPieces, KeepsWhatIsUsedAndDropsTheLeastRecentlyUsedFirst) {
    Target target(64, 64);
    std::mt19937 random(3);
    std::unique_ptr<PixelTexture> picture = Picture(8, 8, random);
    SDL_Texture* t = Upload(target.renderer, *picture);
    FlippedPieces pieces(target.renderer);
    const SDL_Rect all{0, 0, 8, 8};
    for (int frame = 1; frame <= 3; ++frame) {
        // Widths 10, 20 and 30 give three keys, so frames 1, 2 and 3 each leave a piece of their
        // own, of 400, 800 and 1200 bytes.
        pieces.SetFrame(static_cast<uint64_t>(frame));
        pieces.Copy(t, *picture, all, {0, 0, 10.0f * frame, 10});
    }
    EXPECT_EQ(pieces.bytes(), (10 + 20 + 30) * 10 * 4u);
    EXPECT_EQ(pieces.bytesNotUsedSince(3), (10 + 20) * 10 * 4u);
    // Frames 1 and 2 hold 1200 unused bytes; dropping the 400 of frame 1 leaves 800, exactly the
    // allowance, so the piece of frame 2 stays.
    pieces.Trim(3, 20 * 10 * 4);
    EXPECT_EQ(pieces.bytes(), (20 + 30) * 10 * 4u) << "the oldest went first";
    pieces.SetFrame(11);
    // At frame 11 the piece of frame 2 is 9 draws old and goes, while that of frame 3 is exactly 8
    // and stays.
    pieces.Evict(8);
    EXPECT_EQ(pieces.bytes(), 30 * 10 * 4u) << "unused for more than 8 draws";
    SDL_DestroyTexture(t);
}

}  // namespace
}  // namespace bw
