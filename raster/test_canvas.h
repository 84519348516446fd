#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editor/pixel_editor.h"
#include "model/stored_image.h"
#include "platform/engine.h"
#include "platform/numeric.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"
#include "platform/widgets.h"
#include "tools/pixel_tool.h"

namespace bw {
// Readable positions and colours in test failure messages.
inline void PrintTo(const Int2& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace bw

// A headless editor with one blank frame and a preview view, for raster and tool tests and the
// raster benchmarks. It owns the one engine that may exist, so only one canvas lives at a time.
namespace bw::test {

// Colours the tests draw with; each has its own letter in Picture().
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
constexpr Rgba kGreenMarker{0, 1, 0, 0.5f};
constexpr Rgba kRedMarker{1, 0, 0, 0.5f};
constexpr Rgba kDimmed{0, 0, 0, 0.3f};

class TestCanvas {
public:
    explicit TestCanvas(Int2 size = {16, 16}) : engine_(Engine::Config{{1080, 2400}, 60, false}) {
        Widget& root = engine_.root();
        Widget* holder = root.Add<Widget>("editor");
        editor = holder->AddComponent<PixelEditor>();
        toolHolder_ = root.Add<Widget>("tools");
        preview = root.Add<TextureView>("previewLayer");
        preview->texture = MakeTexture(size.x, size.y);
        preview->SetActive(false);
        editor->previewLayer = preview;

        auto image = std::make_shared<StoredImage>();
        image->InitializeBlank(size);
        editor->images = {image};
        editor->currentImage = 0;
        editor->currentLayer = 0;
        editor->currentSize = size;
        PixelEditor::instance = editor;
    }

    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    PixelTexture& Layer() { return *editor->CurrentLayer().tex; }
    PixelTexture& Preview() { return *preview->texture; }
    Int2 size() const { return editor->currentSize; }

    // Makes `color` the current colour through swatch 0, leaving the rest of the palette alone.
    void UseColor(Rgba color) {
        editor->colors[0] = color;
        editor->currentCol = 0;
    }

    // The palette of a fresh start, swatch 17 (white) selected.
    void UseStartPalette() {
        editor->colors = {{
            {1, 0.82f, 0.6f, 1},
            {0.53f, 0.61f, 1, 1},
            {0.64f, 1, 0.68f, 1},
            {1, 0.4f, 0.44f, 1},
            {1, 0.55f, 0.82f, 1},
            {0.66f, 0.32f, 0, 1},
            {0.49f, 0.49f, 0.49f, 1},
            {1, 0, 0.85f, 1},
            {0.69f, 0, 1, 1},
            {0, 1, 1, 1},
            {0.33f, 0.37f, 1, 1},
            {0, 0.64f, 0.73f, 1},
            {0.06f, 0.69f, 0.01f, 1},
            {0.13f, 1, 0, 1},
            {1, 0.97f, 0, 1},
            {1, 0.54f, 0, 1},
            {1, 0, 0, 1},
            {1, 1, 1, 1},
            {0, 0, 0, 1},
            {0, 0, 0, 0},
        }};
        editor->currentCol = 17;
    }

    // Creates a tool as the scene would and appends it to the editor's tool list.
    template <typename T>
    T* AddTool() {
        T* tool = toolHolder_->AddComponent<T>();
        editor->tools.push_back(tool);
        if (!editor->currentTool) editor->currentTool = tool;
        return tool;
    }

    PixelEditor* editor = nullptr;
    TextureView* preview = nullptr;

private:
    Engine engine_;
    Widget* toolHolder_ = nullptr;
};

inline void Fill(PixelTexture& tex, Rgba color) {
    tex.SetPixels(std::vector<Rgba>(static_cast<size_t>(tex.width()) * tex.height(), color));
    tex.Apply();
}

// Exact comparison of what the texture stores, after the 1/255 rounding of a write.
inline bool StoresColor(const PixelTexture& tex, Int2 pos, Rgba color) {
    const uint8_t* p = &tex.bytes()[(static_cast<size_t>(pos.y) * tex.width() + pos.x) * 4];
    return p[0] == PixelTexture::ToByte(color.r) && p[1] == PixelTexture::ToByte(color.g) &&
           p[2] == PixelTexture::ToByte(color.b) && p[3] == PixelTexture::ToByte(color.a);
}

inline bool LessXY(Int2 p, Int2 q) {
    return p.y != q.y ? p.y < q.y : p.x < q.x;
}

inline std::vector<Int2> Sorted(std::vector<Int2> pixels) {
    std::sort(pixels.begin(), pixels.end(), LessXY);
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

// Positions whose stored colour is `color`, bottom row first, left to right.
inline std::vector<Int2> PixelsOf(const PixelTexture& tex, Rgba color) {
    std::vector<Int2> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (StoresColor(tex, {x, y}, color)) out.push_back({x, y});
    return out;
}

// Positions that are not transparent (0, 0, 0, 0), bottom row first, left to right.
inline std::vector<Int2> NonTransparentPixels(const PixelTexture& tex) {
    std::vector<Int2> out;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            if (!IsTransparent(tex.GetPixel(x, y))) out.push_back({x, y});
    return out;
}

inline bool Contains(const std::vector<Int2>& pixels, Int2 p) {
    return std::find(pixels.begin(), pixels.end(), p) != pixels.end();
}

// One letter per pixel, the top row first, each row ended by a newline: '.' transparent,
// '#' `ink`, 'g' and 'r' the green and red markers, ':' the dimmed backdrop, 'B' blue, and
// '?' anything else.
inline std::string Picture(const PixelTexture& tex, Rgba ink = kRed, Int2 min = {0, 0},
                           Int2 max = {-1, -1}) {
    if (max.x < 0) max = {tex.width() - 1, tex.height() - 1};
    const std::pair<char, Rgba> legend[] = {
        {'#', ink},        {'.', kTransparent}, {'g', kGreenMarker},
        {'r', kRedMarker}, {':', kDimmed},      {'B', kBlue},
    };
    std::string out;
    for (int y = max.y; y >= min.y; --y) {
        for (int x = min.x; x <= max.x; ++x) {
            char letter = '?';
            for (const auto& [c, color] : legend) {
                if (StoresColor(tex, {x, y}, color)) {
                    letter = c;
                    break;
                }
            }
            out += letter;
        }
        out += '\n';
    }
    return out;
}

// Joins rows given top first into the form Picture() returns.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}

// Whether the pixels form one 8-connected group.
inline bool EightConnected(const std::vector<Int2>& pixels) {
    if (pixels.empty()) return true;
    std::vector<Int2> reached{pixels.front()};
    for (size_t i = 0; i < reached.size(); ++i) {
        for (Int2 p : pixels) {
            if (std::abs(p.x - reached[i].x) <= 1 && std::abs(p.y - reached[i].y) <= 1 &&
                !Contains(reached, p))
                reached.push_back(p);
        }
    }
    return reached.size() == Sorted(pixels).size();
}

}  // namespace bw::test
