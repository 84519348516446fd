/*
 * Draws upside-down copies by preparing each mirrored stretch once as a texture and blitting it
 * from then on. Copy looks a piece up by key, has Make build it on a miss, and hands the call to
 * SDL's own flipped copy when a piece can't be kept or made. Each use stamps the piece with the
 * current frame number, which Trim and Evict go by, so SetFrame belongs before a frame's Copy
 * calls.
 */
#include "platform/render/flipped_pieces.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pixel_texture.h"

namespace bw {

FlippedPieces::FlippedPieces(SDL_Renderer* renderer) : renderer_(renderer) {}

FlippedPieces::~FlippedPieces() {
    for (auto& [key, p] : pieces_)
        SDL_DestroyTexture(p.texture);
}

// The caller sets p.w and p.h first, both above zero. A failure at any step leaves p.texture null,
// which the result reports.
bool FlippedPieces::Make(const PixelTexture& source, const SDL_Rect& src, Piece& p) {
    // The renderer's own steps: the part stretched, without blending, into a surface of the
    // destination's size in ARGB8888, then its rows taken bottom first.
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(source.appliedBytes().data()), source.width(), source.height(), 32,
        source.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!whole) return false;
    // A surface with alpha blends by default, which would mix the picture into the empty
    // destination; this way colours and alpha arrive unchanged.
    SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_NONE);
    SDL_Surface* scaled =
        SDL_CreateRGBSurface(0, p.w, p.h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
    if (scaled) {
        SDL_Rect from = src, to{0, 0, p.w, p.h};
        if (SDL_BlitScaled(whole, &from, scaled, &to) == 0) {
            const size_t row = static_cast<size_t>(p.w) * 4;
            std::vector<uint8_t> mirrored(row * static_cast<size_t>(p.h));
            const auto* pixels = static_cast<const uint8_t*>(scaled->pixels);
            // With three rows, row 0 comes from row 2 and row 2 from row 0. The surface may pad
            // its rows, so reading steps by its pitch, while the mirror is packed.
            for (int y = 0; y < p.h; ++y)
                std::memcpy(mirrored.data() + static_cast<size_t>(y) * row,
                            pixels + static_cast<size_t>(p.h - 1 - y) * scaled->pitch, row);
            p.opaque = true;
            // ARGB8888 in memory, little end first: the alpha is each pixel's fourth byte.
            for (size_t i = 3; i < mirrored.size() && p.opaque; i += 4)
                p.opaque = mirrored[i] == 255;
            p.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, p.w, p.h);
            if (p.texture)
                SDL_UpdateTexture(p.texture, nullptr, mirrored.data(), static_cast<int>(row));
        }
        SDL_FreeSurface(scaled);
    }
    SDL_FreeSurface(whole);
    return p.texture != nullptr;
}

void FlippedPieces::Copy(SDL_Texture* texture, const PixelTexture& source, const SDL_Rect& src,
                         const SDL_FRect& dst) {
    // The destination as the renderer takes it: each of its numbers truncated.
    SDL_Rect to{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                static_cast<int>(dst.h)};
    SDL_Rect bounds{0, 0, source.width(), source.height()}, part;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureScaleMode(texture, &scale);
    // The product is taken in 64 bits, as 70000 x 70000 would overflow an int. A piece of 1024 x
    // 1024 is exactly at the limit and still kept.
    if (blend != SDL_BLENDMODE_BLEND || scale != SDL_ScaleModeNearest || to.w <= 0 || to.h <= 0 ||
        static_cast<int64_t>(to.w) * to.h > kLargestPiece ||
        !SDL_IntersectRect(&src, &bounds, &part)) {
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
        return;
    }
    // Place on screen and modulation aren't in the key, so copies differing only in those share a
    // piece. A new applied version gets a new piece, and the old one stays until dropped.
    Key key{source.id(), source.appliedVersion(), part.x, part.y, part.w, part.h, to.w, to.h};
    Piece& p = pieces_[key];
    if (!p.texture) {
        p.w = to.w;
        p.h = to.h;
        if (!Make(source, part, p)) {
            // An empty entry left behind would make bytes() count memory that isn't held.
            pieces_.erase(key);
            SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr, SDL_FLIP_VERTICAL);
            return;
        }
    }
    p.lastUsed = frame_;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    // Set on every copy, because the last use of a shared piece may have left other values on it.
    SDL_SetTextureColorMod(p.texture, r, g, b);
    SDL_SetTextureAlphaMod(p.texture, a);
    SDL_SetTextureBlendMode(p.texture,
                            p.opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, p.texture, nullptr, &to);
}

size_t FlippedPieces::bytes() const {
    size_t total = 0;
    for (const auto& [key, p] : pieces_)
        total += static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4;
    return total;
}

size_t FlippedPieces::bytesNotUsedSince(uint64_t frame) const {
    size_t total = 0;
    for (const auto& [key, p] : pieces_)
        if (p.lastUsed < frame) total += static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4;
    return total;
}

// With unused pieces of 400 and 800 bytes, oldest first, and 500 to keep, the first removal leaves
// 800, so the second goes too.
void FlippedPieces::Trim(uint64_t frame, size_t keepBytes) {
    size_t unused = bytesNotUsedSince(frame);
    if (unused <= keepBytes) return;
    std::vector<std::map<Key, Piece>::iterator> old;
    for (auto it = pieces_.begin(); it != pieces_.end(); ++it)
        if (it->second.lastUsed < frame) old.push_back(it);
    // The map is ordered by key, not age. Erasing from it leaves the other collected iterators
    // valid.
    std::sort(old.begin(), old.end(),
              [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : old) {
        if (unused <= keepBytes) break;
        unused -= static_cast<size_t>(it->second.w) * static_cast<size_t>(it->second.h) * 4;
        SDL_DestroyTexture(it->second.texture);
        pieces_.erase(it);
    }
}

void FlippedPieces::Evict(uint64_t frames) {
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        if (frame_ - it->second.lastUsed > frames) {
            SDL_DestroyTexture(it->second.texture);
            it = pieces_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bw
