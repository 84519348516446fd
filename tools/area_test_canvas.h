#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/pixel_editor.h"
#include "model/image_layer.h"
#include "model/stored_image.h"
#include "platform/engine.h"
#include "platform/numeric.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "platform/widgets.h"

namespace bw {

// Rows of a picture, top row first as it reads on screen (the layer's rows run bottom up).
using Art = std::vector<std::string>;
// The colour each character of an Art stands for.
using Legend = std::map<char, Rgba>;

// A headless editor holding one frame of the given size, ready for an area tool's first touch.
// The scene is never started: only what the area tools read is set up. One at a time, since the
// engine is.
class AreaTestCanvas {
public:
    explicit AreaTestCanvas(Int2 size) : engine({{1080, 2400}, 60, false}), frameSize(size) {
        Widget* host = engine.root().Add<Widget>("editor");
        editor = host->AddComponent<PixelEditor>();
        PixelEditor::instance = editor;
        editor->images = {MakeFrame()};
        editor->currentImage = 0;
        editor->currentLayer = 0;
        editor->currentSize = size;
        editor->previewLayer = engine.root().Add<TextureView>("preview");
        editor->previewLayer->texture = MakeTexture(size.x, size.y);
        editor->previewLayer->SetActive(false);
        SetCurrentColor(kBlack);
    }

    // Tools live on their own widget, as in the scene.
    template <typename T>
    T& AddTool() {
        return *engine.root().Add<Widget>("tool")->AddComponent<T>();
    }

    // The palette's current colour, through swatch 0.
    void SetCurrentColor(Rgba color) {
        editor->colors[0] = color;
        editor->currentCol = 0;
    }

    // Appends a blank frame of the canvas size and returns its index.
    int AddFrame() {
        editor->images.push_back(MakeFrame());
        return static_cast<int>(editor->images.size()) - 1;
    }

    // Gives a frame a transparent layer in the given slot.
    ImageLayer& AddLayer(int frame, int slot) {
        auto& layer = editor->images[static_cast<size_t>(frame)]->layers[static_cast<size_t>(slot)];
        layer = std::make_unique<ImageLayer>(frameSize);
        layer->tex->SetPixels(std::vector<Rgba>(Count(), kTransparent));
        layer->tex->Apply();
        return *layer;
    }

    ImageLayer& Layer(int frame, int slot) {
        return *editor->images[static_cast<size_t>(frame)]->layers[static_cast<size_t>(slot)];
    }
    ImageLayer& CurrentLayer() { return editor->CurrentLayer(); }

    void Fill(ImageLayer& layer, const std::vector<Rgba>& pixels) {
        layer.tex->SetPixels(pixels);
        layer.tex->Apply();
    }
    void Fill(const std::vector<Rgba>& pixels) { Fill(CurrentLayer(), pixels); }

    // Paints a layer from art of exactly the canvas size.
    void Paint(ImageLayer& layer, const Art& art, const Legend& legend) {
        if (static_cast<int32_t>(art.size()) != frameSize.y) std::abort();
        std::vector<Rgba> pixels(Count());
        for (int32_t row = 0; row < frameSize.y; ++row) {
            const std::string& line = art[static_cast<size_t>(row)];
            if (static_cast<int32_t>(line.size()) != frameSize.x) std::abort();
            int32_t y = frameSize.y - 1 - row;
            for (int32_t x = 0; x < frameSize.x; ++x)
                pixels[Index(x, y)] = legend.at(line[static_cast<size_t>(x)]);
        }
        Fill(layer, pixels);
    }
    void Paint(const Art& art, const Legend& legend) { Paint(CurrentLayer(), art, legend); }

    // The layer as art, one line per row joined with newlines; a pixel whose stored bytes match
    // no legend colour shows as '?'.
    std::string Draw(const ImageLayer& layer, const Legend& legend) const {
        const std::vector<uint8_t>& bytes = layer.tex->bytes();
        std::string out;
        for (int32_t y = frameSize.y - 1; y >= 0; --y) {
            for (int32_t x = 0; x < frameSize.x; ++x) {
                const uint8_t* p = &bytes[Index(x, y) * 4];
                char found = '?';
                for (const auto& [symbol, color] : legend) {
                    if (p[0] == PixelTexture::ToByte(color.r) &&
                        p[1] == PixelTexture::ToByte(color.g) &&
                        p[2] == PixelTexture::ToByte(color.b) &&
                        p[3] == PixelTexture::ToByte(color.a)) {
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
    std::string Draw(const Legend& legend) { return Draw(CurrentLayer(), legend); }

    static std::string Join(const Art& art) {
        std::string out;
        for (size_t i = 0; i < art.size(); ++i) {
            if (i > 0) out += '\n';
            out += art[i];
        }
        return out;
    }

    // What the layer would read back after storing the colour: 8 bits a channel.
    static Rgba Stored(Rgba color) {
        return {PixelTexture::ToFloat(PixelTexture::ToByte(color.r)),
                PixelTexture::ToFloat(PixelTexture::ToByte(color.g)),
                PixelTexture::ToFloat(PixelTexture::ToByte(color.b)),
                PixelTexture::ToFloat(PixelTexture::ToByte(color.a))};
    }

    size_t Count() const {
        return static_cast<size_t>(frameSize.x) * static_cast<size_t>(frameSize.y);
    }
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(frameSize.x) + static_cast<size_t>(x);
    }

    Engine engine;
    PixelEditor* editor = nullptr;
    Int2 frameSize;

private:
    ImagePtr MakeFrame() const {
        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank(frameSize);
        return image;
    }
};

// The bytes a layer holds after storing these colours, for whole-layer comparisons.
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

// Test failures name positions as "x,y" rather than as bytes.
inline void PrintTo(const Int2& p, std::ostream* os) {
    *os << PairKey(p.x, p.y);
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

// A whole-frame case for the tests that run a tool on a small stack.
struct LargeCase {
    const char* name;
    std::vector<Rgba> (*layout)();
    Int2 tap;
};
inline void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}
// Names parameterised tests after their case.
struct LargeCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

}  // namespace bw
