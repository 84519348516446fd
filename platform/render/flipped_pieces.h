#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace bw {

class PixelTexture;

// Flipped copies for SDL's software renderer, kept. That renderer draws a texture flipped
// upside down (as every pixel texture is, stored bottom row first) by stretching the source
// part into a new surface the destination's size, mirroring that into another, and blitting
// the mirror: two allocations and fills the size of the destination for every copy, every
// frame. Here the stretch goes through the same SDL call and the mirror is the same row
// reversal, once per source, part and size; the kept piece is then blitted at its own size,
// as the renderer blits its mirror. The pixels are the same; a list of rows with the same
// rounded buttons shares its pieces. A piece without a see-through pixel, drawn without alpha
// modulation, is copied rather than blended: blending an opaque pixel gives the pixel.
class FlippedPieces {
public:
    explicit FlippedPieces(SDL_Renderer* renderer);
    ~FlippedPieces();
    FlippedPieces(const FlippedPieces&) = delete;
    FlippedPieces& operator=(const FlippedPieces&) = delete;

    // Draws part `src` of `texture` (uploaded from `source`, blended, sampled by nearest
    // pixel) flipped upside down into `dst`, with the colour and alpha modulation it has, as
    // SDL_RenderCopyExF with SDL_FLIP_VERTICAL would.
    void Copy(SDL_Texture* texture, const PixelTexture& source, const SDL_Rect& src,
              const SDL_FRect& dst);

    // Pieces larger than this many pixels are not kept: they are drawn as SDL draws them.
    static constexpr int64_t kLargestPiece = 1 << 20;

    // Bytes held, and those of pieces not used since draw `frame`.
    size_t bytes() const;
    size_t bytesNotUsedSince(uint64_t frame) const;
    // Marks the draw pieces are used in.
    void SetFrame(uint64_t frame) { frame_ = frame; }
    // Drops pieces not used since `frame`, the least recently used first, until at most
    // `keepBytes` of those remain.
    void Trim(uint64_t frame, size_t keepBytes);
    // Drops pieces not used for more than `frames` draws.
    void Evict(uint64_t frames);

private:
    struct Piece {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;  // every pixel's alpha is 255
        uint64_t lastUsed = 0;
    };
    // Source texture, its version, the part, and the destination's size.
    using Key = std::tuple<uint64_t, uint64_t, int, int, int, int, int, int>;
    bool Make(const PixelTexture& source, const SDL_Rect& src, Piece& piece);

    SDL_Renderer* renderer_;
    std::map<Key, Piece> pieces_;
    uint64_t frame_ = 0;
};

}  // namespace bw
