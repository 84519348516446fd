#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_mask.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "tools/symmetry.h"
#include "tools/tool_host.h"
#include "tools/tool_options.h"

namespace bw {

class PixelTool;

// The memory of pixel-perfect drawing: the last two pixels of a one-pixel path. Each new pixel
// of the path is told whether it is new (a walk can name a pixel twice in a row) and whether the
// pixel before it has become the outer corner of an L between the pixel before that and the new
// one; such a corner leaves the path, which is then one pixel wide without doubled corners.
class CornerFilter {
public:
    struct Step {
        bool draw = false;
        bool dropCorner = false;
        Int2 corner;
    };
    Step Add(Int2 p);
    void Reset() { count_ = 0; }

private:
    Int2 kept_[2];
    int count_ = 0;
};

// A stroke of the pencil or the eraser with drawing aids on: the mirror images, the dither
// pattern, pixel-perfect corners and shading. Without an aid the tools draw through the plain
// brushes instead, pixel for pixel as they always have.
class FreehandStroke {
public:
    struct Aids {
        int radius = 0;
        // Only for one-pixel strokes.
        bool pixelPerfect = false;
        Dither dither = Dither::Off;
        bool shade = false;
        bool lighter = true;
        SymmetryAxes axes;

        bool any() const { return pixelPerfect || dither != Dither::Off || shade || axes.on(); }
    };
    // What the tool's settings and the host's axes ask for.
    static Aids AidsOf(const PixelTool& tool, const ToolHost& host);

    // The first touch: the stroke begins on the host's current canvas and paints pos.
    void Begin(ToolHost& host, const Aids& aids, Int2 pos, Rgba color);
    // A drag: the truncating walk from `from` to `to`, each pixel of it a step of the path. A
    // drag that does not go on from where the stroke is, or on another texture than it began on
    // (a stroke handed over from another tool, a layer or frame changed under it), begins the
    // stroke afresh at `from`.
    void Drag(ToolHost& host, const Aids& aids, Int2 from, Int2 to, Rgba color);
    // The stroke is over: nothing is kept for the next one.
    void End();
    bool active() const { return tex_ != nullptr; }

private:
    void Step(Int2 p);
    // The brush at p and at its mirror images.
    void Paint(Int2 p);
    // Pixel-perfect: p and its mirror images get back their colour from before the stroke.
    void GiveBack(Int2 p);
    void Write(int32_t x, int32_t y);
    // The colour one step along the palette from the pixel's own, or false where there is none.
    bool ShadeOf(uint32_t pixel, uint32_t& out) const;
    uint32_t BeforeAt(int32_t x, int32_t y) const;

    PixelTexture* tex_ = nullptr;
    uint64_t texId_ = 0;
    Int2 size_;
    // Where the last call left the path.
    Int2 last_;
    Aids aids_;
    Rgba color_;
    CornerFilter corners_;
    // The layer at the first touch, for the pixels given back and the colours shading reads.
    std::vector<uint8_t> before_;
    // Pixels shaded in this stroke: each only once.
    PixelMask shaded_;
    // Pixel-perfect: how many pixels of the path (with their images) cover each pixel now. A
    // corner given back keeps its colour while another pixel of the path still covers it, so a
    // stroke that crosses itself stays whole.
    std::vector<uint16_t> covers_;
    // The palette's colours as stored bytes, in its order.
    std::vector<uint32_t> palette_;
};

}  // namespace bw
