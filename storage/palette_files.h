#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/types.h"

namespace bw::palette_file {

// The palette files artists trade: GIMP's .gpl, JASC's .pal (Paint Shop Pro, Aseprite and many
// more) and .hex lists, one colour a line.
enum class Format { Gpl, JascPal, Hex };

// Palette files longer than this are neither listed nor read: 256 colours with long names take a
// few kilobytes.
inline constexpr uint64_t kMaxFileBytes = uint64_t{1} << 20;

// The format a file name's extension names (any case), if it is one of them.
std::optional<Format> FormatOfName(std::string_view fileName);

// Each reader takes a whole file and gives its colours, 2 to 256 of them, in the file's order;
// anything else is refused with one sentence that says why. None reads past the text it is
// given, and each stops at the first line it cannot take.
//
// GIMP: "GIMP Palette" first, then optional "Name:", "Columns:" and "Channels: RGB" or "RGBA"
// lines, "#" comments, and one colour a line as "R G B name" (or "R G B A name" with RGBA
// channels), the numbers 0 to 255 apart by spaces or tabs, the name optional.
Result<std::vector<Rgba>> ReadGpl(std::string_view text);
// JASC: "JASC-PAL", "0100", the count, then that many "R G B" lines; CRLF or LF.
Result<std::vector<Rgba>> ReadJascPal(std::string_view text);
// One "rrggbb" (or "rrggbbaa") a line, "#" before it or not, any case; blank lines are skipped.
Result<std::vector<Rgba>> ReadHex(std::string_view text);
Result<std::vector<Rgba>> Read(Format format, std::string_view text);

// The writers, whose files the readers give back the same colours from (as 8-bit channels).
// GIMP's carries alpha (Channels: RGBA) when a colour is not opaque; a .hex line is rrggbbaa for
// such a colour; JASC's has no alpha and keeps only red, green and blue.
std::string WriteGpl(const std::vector<Rgba>& colors, std::string_view name);
std::string WriteJascPal(const std::vector<Rgba>& colors);
std::string WriteHex(const std::vector<Rgba>& colors);

// A typed colour: RRGGBB or RRGGBBAA, with or without "#", any case; nothing else.
std::optional<Rgba> ParseHexColor(std::string_view text);
// "#RRGGBB" for an opaque colour, "#RRGGBBAA" otherwise, as 8-bit channels.
std::string HexColorText(Rgba color);

}  // namespace bw::palette_file
