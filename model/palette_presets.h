#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace bw {

// A well-known free palette, its colours as 0xRRGGBB, all opaque, in their published order.
struct PalettePreset {
    std::string_view name;
    std::span<const uint32_t> colors;

    std::vector<Rgba> Colors() const;
};

// The palettes built in, in the order the colour menu lists them.
std::span<const PalettePreset> PalettePresets();

}  // namespace bw
