#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/tool_setting.h"

namespace bw {

class PixelTool;

// The drawing aids a tool may have beside its sliders. Each is a Choices setting whose value is
// the index of its choice; choice 0 is always the one with which the tool draws as it does
// without the aid.
namespace option {
inline constexpr std::string_view kPixelPerfect = "settings.pixelperfect";
inline constexpr std::string_view kDither = "settings.dither";
inline constexpr std::string_view kShade = "settings.shade";
inline constexpr std::string_view kShadeDirection = "shade.direction";
inline constexpr std::string_view kReplace = "settings.replace";
inline constexpr std::string_view kFilled = "settings.filled";
}  // namespace option

// The records the scene gives the tools, one per aid.
ToolSetting PixelPerfectSetting();
ToolSetting DitherSetting();
ToolSetting ShadeSetting();
ToolSetting ShadeDirectionSetting();
ToolSetting ReplaceSetting();
ToolSetting FilledSetting();

// Which aids each tool has, in the order its settings menu shows them.
std::vector<ToolSetting> PencilAids();
std::vector<ToolSetting> EraserAids();
std::vector<ToolSetting> BucketAids();
// The box's and the circle's.
std::vector<ToolSetting> ShapeAids();

// The choice the tool has for the aid named by `control`: its value as a whole number within
// the setting's choices, or 0 when the tool has no such setting (a tool made without its aids
// draws as it always did).
int OptionChoice(const PixelTool& tool, std::string_view control);

// The ordered patterns of the dither aid, aligned to the frame: pixel (x, y) is written when the
// pattern covers it. Half is the checkerboard; a quarter and three quarters are the 2 × 2 ordered
// (Bayer) levels below and above it, so each level covers every pixel of the one before.
enum class Dither : int32_t { Off = 0, Half = 1, Quarter = 2, ThreeQuarters = 3 };
inline bool DitherCovers(Dither d, int32_t x, int32_t y) {
    const bool oddX = (x & 1) != 0, oddY = (y & 1) != 0;
    switch (d) {
        case Dither::Off:
            return true;
        case Dither::Half:
            return oddX == oddY;
        case Dither::Quarter:
            return !oddX && !oddY;
        case Dither::ThreeQuarters:
            return oddX || !oddY;
    }
    return true;
}

// Where the bucket's replace aid acts: nowhere (it fills the touched area), on every pixel of
// the touched colour in the current layer, or in the current layer of every frame.
enum class Replace : int32_t { Off = 0, ThisFrame = 1, AllFrames = 2 };

}  // namespace bw
