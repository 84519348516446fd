#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "raster/canvas.h"
#include "raster/pixel_writes.h"
#include "raster/raster_test_support.h"
#include "tools/pixel_tool.h"
#include "tools/tool_host.h"

// The host the tool tests and benchmarks hand to a tool, a driver that plays strokes on it, and
// the pictures and layouts the area tool tests draw from.
namespace bw::test {

// Rows of a picture, top row first as it reads on screen (the layer's rows run bottom up).
using Art = std::vector<std::string>;
// The colour each character of an Art stands for.
using Legend = std::map<char, Rgba>;

// A layer and a preview of one frame size, the current colour, and a record of everything else
// a tool asks of its host. Drawing and the commit go through the same raster functions as in
// the editor. What only the editor decides (which layer of which frame, the palette's rules,
// the paste button, the tool switch) is tested with the editor; here a tool is only seen to ask.
class ToolTestHost : public ToolHost {
public:
    explicit ToolTestHost(Int2 size = {16, 16})
        : frameSize(size),
          layer(MakeTexture(size.x, size.y)),
          preview(MakeTexture(size.x, size.y)) {}

    // ---- ToolHost ------------------------------------------------------------------------------
    raster::Canvas CurrentCanvas() override {
        return {previewShown ? preview.get() : layer.get(), frameSize};
    }
    raster::Canvas LayerCanvas() override { return {layer.get(), frameSize}; }
    TexturePtr PreviewTexture() override { return preview; }
    void ShowPreview(bool shown) override { previewShown = shown; }
    void SetPreviewTint(Rgba tint) override { previewTint = tint; }
    void GFinalize(bool clear) override {
        raster::GFinalize(*preview, *layer, frameSize, clear);
        previewShown = false;
    }
    Int2 TouchPixel() const override { return touchPixel; }
    Rgba CurrentColor() const override { return color; }
    bool AddColor(Rgba c) override {
        calls.push_back("AddColor");
        addedColors.push_back(c);
        return addColorAnswer;
    }
    void SelectColor(int index) override {
        calls.push_back("SelectColor(" + std::to_string(index) + ")");
    }
    void PrevTool() override { calls.push_back("PrevTool"); }
    void EnablePaste(TexturePtr buffer) override {
        calls.push_back("EnablePaste");
        pasteBuffer = std::move(buffer);
    }
    TexturePtr PasteBuffer() const override { return pasteBuffer; }
    SymmetryAxes Symmetry() const override { return axes; }
    const std::vector<Rgba>& Palette() const override { return palette; }
    std::vector<const PixelTexture*> FrameLayers() override {
        std::vector<const PixelTexture*> out;
        for (const TexturePtr& f : frames)
            out.push_back(f.get());
        return out;
    }
    // Writes the masks into `frames` at once, as the editor's step of the history does.
    void FillMasked(std::vector<PixelMask> masks, uint32_t pixel,
                    std::optional<uint32_t> under) override {
        calls.push_back("FillMasked");
        fillUnder = under;
        for (size_t i = 0; i < masks.size() && i < frames.size(); ++i) {
            if (!frames[i]) continue;
            masks[i].ForEachRun(
                [&](int32_t y, int32_t x0, int32_t x1) { frames[i]->FillSpan(y, x0, x1, pixel); });
            frames[i]->Apply();
        }
    }
    bool IsSelected(Int2 p) const override {
        return p.x >= 0 && p.y >= 0 && p.x < frameSize.x && p.y < frameSize.y &&
               !selected.empty() && selected[Index(p.x, p.y)] != 0;
    }
    void ShowSelecting(const std::vector<uint8_t>& mask) override { shownArea = mask; }
    void Select(const std::vector<uint8_t>& mask, SelectMode mode) override {
        calls.push_back("Select(" + std::to_string(static_cast<int>(mode)) + ")");
        selectedArea = mask;
    }
    void MoveSelection(Int2 by) override {
        calls.push_back("Move(" + std::to_string(by.x) + "," + std::to_string(by.y) + ")");
    }
    void EndSelectionMove(bool keep) override {
        calls.push_back(keep ? "EndMove(keep)" : "EndMove(drop)");
    }

    // ---- Pictures ------------------------------------------------------------------------------
    PixelTexture& Layer() { return *layer; }
    PixelTexture& Preview() { return *preview; }

    size_t Count() const {
        return static_cast<size_t>(frameSize.x) * static_cast<size_t>(frameSize.y);
    }
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(frameSize.x) + static_cast<size_t>(x);
    }

    // Replaces the layer's pixels, bottom row first, and applies them.
    void Fill(const std::vector<Rgba>& pixels) {
        layer->SetPixels(pixels);
        layer->Apply();
    }

    // Paints the layer from art of exactly the frame size.
    void Paint(const Art& art, const Legend& legend) {
        if (static_cast<int32_t>(art.size()) != frameSize.y) std::abort();
        std::vector<Rgba> pixels(Count());
        for (int32_t row = 0; row < frameSize.y; ++row) {
            const std::string& line = art[static_cast<size_t>(row)];
            if (static_cast<int32_t>(line.size()) != frameSize.x) std::abort();
            int32_t y = frameSize.y - 1 - row;
            for (int32_t x = 0; x < frameSize.x; ++x)
                pixels[Index(x, y)] = legend.at(line[static_cast<size_t>(x)]);
        }
        Fill(pixels);
    }

    // A texture as art, one line per row joined with newlines; a pixel whose stored bytes match
    // no legend colour shows as '?'.
    static std::string Draw(const PixelTexture& tex, const Legend& legend) {
        std::string out;
        for (int32_t y = tex.height() - 1; y >= 0; --y) {
            for (int32_t x = 0; x < tex.width(); ++x) {
                char found = '?';
                for (const auto& [symbol, c] : legend) {
                    if (StoresColor(tex, {x, y}, c)) {
                        found = symbol;
                        break;
                    }
                }
                out += found;
            }
            if (y > 0) out += '\n';
        }
        return out;
    }
    std::string Draw(const Legend& legend) const { return Draw(*layer, legend); }

    static std::string Join(const Art& art) {
        std::string out;
        for (size_t i = 0; i < art.size(); ++i) {
            if (i > 0) out += '\n';
            out += art[i];
        }
        return out;
    }

    // What a texture reads back after storing the colour: 8 bits a channel.
    static Rgba Stored(Rgba c) {
        return {PixelTexture::ToFloat(PixelTexture::ToByte(c.r)),
                PixelTexture::ToFloat(PixelTexture::ToByte(c.g)),
                PixelTexture::ToFloat(PixelTexture::ToByte(c.b)),
                PixelTexture::ToFloat(PixelTexture::ToByte(c.a))};
    }

    // ---- State, set up and read by the tests ---------------------------------------------------
    Int2 frameSize;
    // The current layer; a test may swap in another, as the editor does on a frame or layer
    // change.
    TexturePtr layer;
    TexturePtr preview;
    bool previewShown = false;
    Rgba previewTint = kWhite;
    // The pixel under the finger now.
    Int2 touchPixel;
    Rgba color = kBlack;
    // What AddColor answers: true as for a colour new to the palette.
    bool addColorAnswer = true;
    // The palette, tool and paste requests in the order they came, e.g. "SelectColor(0)".
    std::vector<std::string> calls;
    std::vector<Rgba> addedColors;
    TexturePtr pasteBuffer;
    // The mirror axes and the palette the aids read.
    SymmetryAxes axes;
    std::vector<Rgba> palette;
    // Every frame's layer for the tools that change them all; none unless a test gives them (a
    // test that does puts `layer` among them).
    std::vector<TexturePtr> frames;
    // What the last FillMasked was told the masked pixels hold.
    std::optional<uint32_t> fillUnder;
    // What is selected (a mask of the frame's size, empty for nothing), the area a selection
    // tool shows while the finger moves, and the last one it handed over.
    std::vector<uint8_t> selected;
    std::vector<uint8_t> shownArea;
    std::vector<uint8_t> selectedArea;
};

// Plays a stroke on a tool the way the editor delivers it: the first touch, a drag only when
// the finger reaches another pixel (from the pixel of the update before), and the release at
// the last pixel reached.
class StrokeDriver {
public:
    StrokeDriver(PixelTool& tool, ToolTestHost& host) : tool_(tool), host_(host) {}

    // The finger is at `finger` and the tool hears nothing: before the first touch is confirmed,
    // or in a stroke whose first touch went to another tool.
    void Touch(Int2 finger) {
        host_.touchPixel = finger;
        last_ = finger;
    }
    // The first touch at `pos`, confirmed while the finger is at `finger`.
    void Begin(Int2 pos, Int2 finger) {
        Touch(finger);
        tool_.OnFirstTouch(host_, pos);
    }
    void Begin(Int2 pos) { Begin(pos, pos); }
    void DragTo(Int2 pos) {
        host_.touchPixel = pos;
        if (pos != last_) tool_.OnDrag(host_, pos, last_);
        last_ = pos;
    }
    void Release() { tool_.OnRelease(host_, last_); }

    // A whole stroke through the pixels: the first touch at the first, drags through the rest.
    void Play(const std::vector<Int2>& pixels) {
        Begin(pixels.front());
        for (size_t i = 1; i < pixels.size(); ++i)
            DragTo(pixels[i]);
        Release();
    }

private:
    PixelTool& tool_;
    ToolTestHost& host_;
    Int2 last_;
};

inline void PlayStroke(PixelTool& tool, ToolTestHost& host, const std::vector<Int2>& pixels) {
    StrokeDriver(tool, host).Play(pixels);
}

// The bytes a texture holds after storing these colours, for whole-texture comparisons.
inline std::vector<uint8_t> StoredBytes(const std::vector<Rgba>& pixels) {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    for (const Rgba& p : pixels) {
        bytes.push_back(PixelTexture::ToByte(p.r));
        bytes.push_back(PixelTexture::ToByte(p.g));
        bytes.push_back(PixelTexture::ToByte(p.b));
        bytes.push_back(PixelTexture::ToByte(p.a));
    }
    return bytes;
}

// ---- Layouts -----------------------------------------------------------------------------------

// Each pixel is palette[0] with the given chance in percent, otherwise any palette colour, so a
// high chance makes large areas. Uses the engine's raw output only: the standard distributions
// differ between libraries, and a fixed seed must give the same layouts everywhere.
inline std::vector<Rgba> RandomLayout(std::mt19937& rng, Int2 size,
                                      const std::vector<Rgba>& palette, uint32_t mainPercent) {
    std::vector<Rgba> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y));
    for (Rgba& p : pixels) {
        if (rng() % 100 < mainPercent)
            p = palette[0];
        else
            p = palette[rng() % palette.size()];
    }
    return pixels;
}

// A one-pixel-wide corridor of `path` winding through `wall`: every even row is open, and the
// odd rows between them open at alternate ends. The longest single area a frame can hold.
inline std::vector<Rgba> SerpentineLayout(Int2 size, Rgba path, Rgba wall) {
    std::vector<Rgba> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), wall);
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            bool open = y % 2 == 0;
            if (y % 2 == 1 && y + 1 < size.y) open = x == ((y / 2) % 2 == 0 ? size.x - 1 : 0);
            if (open) pixels[static_cast<size_t>(y) * static_cast<size_t>(size.x) + x] = path;
        }
    }
    return pixels;
}

// A one-pixel-wide square spiral of `line` on `back`, from the bottom-left corner inwards with
// one pixel of `back` between its turns: a thin outline shape as long as the frame allows.
inline std::vector<Rgba> SpiralLayout(Int2 size, Rgba line, Rgba back) {
    std::vector<Rgba> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), back);
    std::vector<uint8_t> drawn(pixels.size(), 0);
    auto inside = [&](Int2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; };
    auto at = [&](Int2 p) { return static_cast<size_t>(p.y) * static_cast<size_t>(size.x) + p.x; };
    const Int2 steps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    auto canMove = [&](Int2 p, Int2 d) {
        Int2 next{p.x + d.x, p.y + d.y};
        Int2 beyond{next.x + d.x, next.y + d.y};
        return inside(next) && !drawn[at(next)] && (!inside(beyond) || !drawn[at(beyond)]);
    };
    Int2 pos{0, 0};
    int dir = 0;
    drawn[at(pos)] = 1;
    for (;;) {
        if (!canMove(pos, steps[dir])) {
            dir = (dir + 1) % 4;
            if (!canMove(pos, steps[dir])) break;
        }
        pos = {pos.x + steps[dir].x, pos.y + steps[dir].y};
        drawn[at(pos)] = 1;
    }
    for (size_t i = 0; i < pixels.size(); ++i)
        if (drawn[i]) pixels[i] = line;
    return pixels;
}

// A filled disc of `inside` centred in the frame on `outside`.
inline std::vector<Rgba> DiscLayout(Int2 size, Rgba inside, Rgba outside) {
    std::vector<Rgba> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), outside);
    float cx = static_cast<float>(size.x) * 0.5f;
    float cy = static_cast<float>(size.y) * 0.5f;
    float r = (cx < cy ? cx : cy) - 1.0f;
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            float dx = static_cast<float>(x) + 0.5f - cx;
            float dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(size.x) + x] = inside;
        }
    }
    return pixels;
}

// Runs fn on a thread with a deliberately small stack, so that a spread that recurses once per
// pixel of a large area crashes here instead of passing by luck on a big main-thread stack.
inline void RunOnSmallStack(const std::function<void()>& fn, size_t stackBytes = 256 * 1024) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    void* arg = const_cast<std::function<void()>*>(&fn);
    if (pthread_create(&thread, &attr, body, arg) != 0) std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A whole-frame layout and the pixel tapped on it, for the tests that run a tool on a small
// stack.
struct LargeCase {
    const char* name;
    std::vector<Rgba> (*layout)();
    Int2 tap;
};
inline void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace bw::test
