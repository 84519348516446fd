/*
 * Turns one touch into a selection mask of one byte a pixel. BeginArea does the whole search on
 * the layer's stored bytes and keeps the result in area_; drags add nothing, and Area hands out a
 * copy.
 */
#include "tools/magic_wand_tool.h"

#include <cstring>

#include "platform/pixel_texture.h"
#include "raster/canvas.h"

namespace bw {
namespace {

uint32_t PixelAt(const uint8_t* bytes, size_t index) {
    uint32_t v;
    std::memcpy(&v, bytes + index * 4, 4);
    return v;
}

bool On(const std::vector<float>& values, size_t i) {
    return i < values.size() && values[i] >= 0.5f;
}

}  // namespace

MagicWandTool::MagicWandTool() {
    // The getters read these two values at indices 1 and 2, so one setting must stand before them
    // and their order matters.
    settings.push_back({"Corners", SettingType::Choices, 0, 1, 0, 1, {"Off", "On"}});
    settings.push_back({"Every pixel", SettingType::Choices, 0, 1, 0, 1, {"Off", "On"}});
}

bool MagicWandTool::diagonal() const {
    return On(currentValues, 1);
}

bool MagicWandTool::everywhere() const {
    return On(currentValues, 2);
}

void MagicWandTool::BeginArea(ToolHost& host, Int2 pos) {
    const PixelTexture& layer = host.LayerCanvas().texture();
    const Int2 size = layer.size();
    area_.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0);
    // The mask is already sized and zeroed here, so a touch outside the layer selects nothing.
    if (!layer.Contains(pos.x, pos.y)) return;
    // Colours read from the layer are whole bytes: one colour exactly is one 32-bit value.
    const uint8_t* bytes = layer.bytes().data();
    const uint32_t start = PixelAt(bytes, static_cast<size_t>(pos.y) * size.x + pos.x);
    if (everywhere()) {
        for (size_t i = 0; i < area_.size(); ++i)
            area_[i] = PixelAt(bytes, i) == start ? 1 : 0;
        return;
    }
    spans_.Walk(
        size, pos, diagonal(),
        [&](size_t row, int32_t x) {
            const size_t i = row + static_cast<size_t>(x);
            // Marked pixels are refused, so a filled span is not taken again.
            return !area_[i] && PixelAt(bytes, i) == start;
        },
        [&](int32_t y, int32_t x0, int32_t x1) {
            std::memset(area_.data() + static_cast<size_t>(y) * size.x + x0, 1,
                        static_cast<size_t>(x1 - x0));
        });
}

std::vector<uint8_t> MagicWandTool::Area(Int2 size) const {
    // Before the first touch, or for another size, the answer is a blank mask, as the stored rows
    // would not line up.
    if (area_.size() != static_cast<size_t>(size.x) * static_cast<size_t>(size.y))
        return std::vector<uint8_t>(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0);
    return area_;
}

}  // namespace bw
