/*
 * Turns the text of GIMP, JASC and hex palette files into colour lists and writes such lists back.
 * A reader first passes the text through NotAPalette, then pulls lines from a Lines cursor and
 * parses them with ReadChannels or ParseHexColor; the first line it cannot take ends the read with
 * an Error. Finished applies the lower limit on the colour count, while each reader checks the
 * upper one itself. The writers go through Bytes, so they store 8-bit channels rather than floats.
 * Nothing is kept between calls, and the string views all point into the caller's text.
 */
#include "storage/palette_files.h"

#include <array>
#include <cstdio>

#include "model/palette.h"
#include "platform/pixel_texture.h"

namespace bw::palette_file {
namespace {

// The readers compare these with the whole trimmed line, case included, and the writers print
// them, so a change here alters both sides.
constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";
constexpr std::string_view kJascVersion = "0100";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Gives a narrower view of the same characters. Carriage returns go too, so a line ending in more
// than one still compares equal to a header.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The file's lines, each without its end (LF or CRLF), counted from 1.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {
        // A byte order mark some editors put first is no part of the header.
        if (rest_.substr(0, 3) == "\xEF\xBB\xBF") rest_.remove_prefix(3);
    }
    // Gives the next line as a view into the text, or returns false and leaves `line` as it was.
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a". Empty text still gives one empty line,
    // so the header checks have something to refuse.
    bool Next(std::string_view& line) {
        // The end of the last line is no start of another.
        if (done_ || (rest_.empty() && number_ > 0)) return false;
        size_t end = rest_.find('\n');
        // rest_ is not shortened on this path, so done_ is what stops the next call from giving
        // the same line again.
        if (end == std::string_view::npos) {
            line = rest_;
            done_ = true;
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number_;
        return true;
    }
    // The number of the line last given, for error messages; 0 before the first.
    int number() const { return number_; }

private:
    std::string_view rest_;
    bool done_ = false;
    int number_ = 0;
};

// The next word of `s` (apart by spaces or tabs), taken off its front.
std::string_view NextWord(std::string_view& s) {
    // With only blanks left the word comes back empty, which Channel reports as no number; that is
    // how a line with too few channels is caught.
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    size_t end = 0;
    while (end < s.size() && !IsBlank(s[end]))
        ++end;
    std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

// A channel of 0 to 255 written in decimal; -1 for a number above 255, -2 for no number.
int Channel(std::string_view word) {
    if (word.empty()) return -2;
    for (char c : word)
        if (c < '0' || c > '9') return -2;
    // Leading zeros go first so that the length test below measures the value: "0255" is 255. One
    // digit is kept, so "000" is 0.
    while (word.size() > 1 && word.front() == '0')
        word.remove_prefix(1);
    // Four digits without a leading zero are at least 1000. Stopping here also keeps the sum below
    // from overflowing on a long run of digits.
    if (word.size() > 3) return -1;
    int v = 0;
    for (char c : word)
        v = v * 10 + (c - '0');
    return v > 255 ? -1 : v;
}

// Expects each entry to be 0 to 255 already: the cast would wrap 256 to 0.
Rgba FromChannels(const std::array<int, 4>& c) {
    return {PixelTexture::ToFloat(static_cast<uint8_t>(c[0])),
            PixelTexture::ToFloat(static_cast<uint8_t>(c[1])),
            PixelTexture::ToFloat(static_cast<uint8_t>(c[2])),
            PixelTexture::ToFloat(static_cast<uint8_t>(c[3]))};
}

std::string LineError(int line, const char* what) {
    return "line " + std::to_string(line) + " " + what;
}

// Reads `count` channels off the front of `s` into `out`; an error naming the line otherwise.
std::optional<std::string> ReadChannels(std::string_view& s, int count, int line,
                                        std::array<int, 4>& out) {
    // Alpha starts at 255, so a line read with three channels gives an opaque colour.
    out = {0, 0, 0, 255};
    for (int i = 0; i < count; ++i) {
        // Each word is taken off the caller's view. What is left afterwards is the colour's name
        // for GIMP, and must be blank for JASC.
        int v = Channel(NextWord(s));
        // Tested before the general negative case, which would otherwise swallow it and give the
        // less exact message.
        if (v == -1) return LineError(line, "has a value over 255");
        if (v < 0) return LineError(line, "is not a colour");
        out[static_cast<size_t>(i)] = v;
    }
    return std::nullopt;
}

// What every reader refuses before it looks at a line.
std::optional<std::string> NotAPalette(std::string_view text) {
    // A file of exactly kMaxFileBytes passes. Checking the size first also bounds the search for a
    // zero byte.
    if (text.size() > kMaxFileBytes) return "it is longer than 1 MiB";
    if (text.find('\0') != std::string_view::npos) return "it is not a text file";
    return std::nullopt;
}

// Only the lower limit is checked here; callers must have refused too many colours before.
Result<std::vector<Rgba>> Finished(std::vector<Rgba> colors) {
    if (colors.empty()) return Error{"it has no colours"};
    if (colors.size() < palette::kMinColors) return Error{"it has only one colour"};
    return colors;
}

Error TooMany() {
    return Error{"it has more than " + std::to_string(palette::kMaxColors) + " colours"};
}

// Ignores case for ASCII letters only, whatever the locale. Both sides are folded, so the prefix
// may be written in either case.
bool StartsWith(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::array<uint8_t, 4> Bytes(Rgba c) {
    return {PixelTexture::ToByte(c.r), PixelTexture::ToByte(c.g), PixelTexture::ToByte(c.b),
            PixelTexture::ToByte(c.a)};
}

// Compares the byte rather than the float, so a colour counts as opaque exactly when its alpha
// would be written as 255.
bool AllOpaque(const std::vector<Rgba>& colors) {
    for (const Rgba& c : colors)
        if (Bytes(c)[3] != 255) return false;
    return true;
}

std::string HexDigits(Rgba color, bool withAlpha, bool upper) {
    const std::array<uint8_t, 4> b = Bytes(color);
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "%02X%02X%02X" : "%02x%02x%02x", b[0], b[1], b[2]);
    // Copied out before buf is used again for the alpha digits.
    std::string out = buf;
    if (withAlpha) {
        std::snprintf(buf, sizeof buf, upper ? "%02X" : "%02x", b[3]);
        out += buf;
    }
    return out;
}

// A name on one line: line ends and control characters would break the file.
std::string OneLine(std::string_view name) {
    std::string out;
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would be
    // negative there and turn into spaces.
    for (char c : name)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return out;
}

}  // namespace

std::optional<Format> FormatOfName(std::string_view fileName) {
    // The last dot counts, so "x.gpl.txt" has the extension "txt" and is refused.
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view ext = fileName.substr(dot + 1);
    // Equal length plus a matching prefix makes a whole comparison that ignores case.
    auto is = [&](std::string_view e) { return ext.size() == e.size() && StartsWith(ext, e); };
    if (is("gpl")) return Format::Gpl;
    if (is("pal")) return Format::JascPal;
    if (is("hex")) return Format::Hex;
    return std::nullopt;
}

Result<std::vector<Rgba>> ReadGpl(std::string_view text) {
    if (auto why = NotAPalette(text)) return Error{*why};
    Lines lines(text);
    std::string_view line;
    if (!lines.Next(line) || Trim(line) != kGimpHeader)
        return Error{"it has no GIMP Palette header"};
    int channels = 3;
    std::vector<Rgba> colors;
    while (lines.Next(line)) {
        std::string_view s = Trim(line);
        if (s.empty() || s.front() == '#') continue;
        // These may stand anywhere after the header. A line of any other kind is tried as a colour
        // and refused if it does not start with numbers.
        if (StartsWith(s, "Name:") || StartsWith(s, "Columns:")) continue;
        // Holds for the lines after it; colours already read keep the channels they were read
        // with.
        if (StartsWith(s, "Channels:")) {
            std::string_view value = Trim(s.substr(9));
            if (value == "RGB")
                channels = 3;
            else if (value == "RGBA")
                channels = 4;
            else
                return Error{LineError(lines.number(), "names unknown channels")};
            continue;
        }
        std::array<int, 4> c;
        // With RGBA, "0 128 128 64 Teal" has alpha 64; with RGB the same line is opaque and "64
        // Teal" is its name. The limit is tested only after a further colour has parsed, so
        // comments after the 256th do no harm.
        if (auto why = ReadChannels(s, channels, lines.number(), c)) return Error{*why};
        // The rest of the line, if any, is the colour's name.
        if (colors.size() == palette::kMaxColors) return TooMany();
        colors.push_back(FromChannels(c));
    }
    return Finished(std::move(colors));
}

Result<std::vector<Rgba>> ReadJascPal(std::string_view text) {
    if (auto why = NotAPalette(text)) return Error{*why};
    Lines lines(text);
    std::string_view line;
    if (!lines.Next(line) || Trim(line) != kJascHeader) return Error{"it has no JASC-PAL header"};
    if (!lines.Next(line) || Trim(line) != kJascVersion)
        return Error{"its JASC version is not 0100"};
    if (!lines.Next(line)) return Error{"it has no colour count"};
    std::string_view countText = Trim(line);
    size_t count = 0;
    // Six digits at most keep the sum below under a million, so it cannot overflow.
    if (countText.empty() || countText.size() > 6) return Error{"its third line is not a count"};
    for (char c : countText) {
        if (c < '0' || c > '9') return Error{"its third line is not a count"};
        count = count * 10 + static_cast<size_t>(c - '0');
    }
    // Refused on the claim alone, before a colour line is read.
    if (count > palette::kMaxColors)
        return Error{"it claims " + std::to_string(count) + " colours, over " +
                     std::to_string(palette::kMaxColors)};
    std::vector<Rgba> colors;
    // Reads exactly the claimed number of lines and ignores whatever follows. A count of 0 skips
    // the loop and is refused by Finished.
    while (colors.size() < count) {
        if (!lines.Next(line))
            return Error{"it ends after " + std::to_string(colors.size()) + " of " +
                         std::to_string(count) + " colours"};
        std::string_view s = Trim(line);
        std::array<int, 4> c;
        if (auto why = ReadChannels(s, 3, lines.number(), c)) return Error{*why};
        // Unlike GIMP's, these lines carry no name, so a fourth number or a word is an error. A
        // blank line among the colours fails above for want of a number.
        if (!Trim(s).empty()) return Error{LineError(lines.number(), "is not a colour")};
        colors.push_back(FromChannels(c));
    }
    return Finished(std::move(colors));
}

Result<std::vector<Rgba>> ReadHex(std::string_view text) {
    if (auto why = NotAPalette(text)) return Error{*why};
    Lines lines(text);
    std::string_view line;
    std::vector<Rgba> colors;
    while (lines.Next(line)) {
        std::string_view s = Trim(line);
        if (s.empty()) continue;
        std::optional<Rgba> c = ParseHexColor(s);
        if (!c) return Error{LineError(lines.number(), "is not a colour")};
        if (colors.size() == palette::kMaxColors) return TooMany();
        colors.push_back(*c);
    }
    return Finished(std::move(colors));
}

Result<std::vector<Rgba>> Read(Format format, std::string_view text) {
    switch (format) {
        case Format::Gpl:
            return ReadGpl(text);
        case Format::JascPal:
            return ReadJascPal(text);
        case Format::Hex:
            return ReadHex(text);
    }
    // Reached only by a value that is none of the enumerators.
    return Error{"it is of no palette format"};
}

std::string WriteGpl(const std::vector<Rgba>& colors, std::string_view name) {
    // One see-through colour gives every line a fourth number, since the channels are declared for
    // the file. That declaration must come before the colours, because ReadGpl reads three
    // channels until it meets it.
    const bool alpha = !AllOpaque(colors);
    std::string out = std::string(kGimpHeader) + "\nName: " + OneLine(name) + "\nColumns: 10\n";
    if (alpha) out += "Channels: RGBA\n";
    out += "#\n";
    char buf[48];
    for (const Rgba& c : colors) {
        const std::array<uint8_t, 4> b = Bytes(c);
        if (alpha)
            std::snprintf(buf, sizeof buf, "%3d %3d %3d %3d\t", b[0], b[1], b[2], b[3]);
        else
            std::snprintf(buf, sizeof buf, "%3d %3d %3d\t", b[0], b[1], b[2]);
        out += buf;
        // The hex digits stand where a colour's name goes, so ReadGpl skips them.
        out += HexDigits(c, alpha, false) + "\n";
    }
    return out;
}

std::string WriteJascPal(const std::vector<Rgba>& colors) {
    std::string out = std::string(kJascHeader) + "\r\n" + std::string(kJascVersion) + "\r\n" +
                      std::to_string(colors.size()) + "\r\n";
    char buf[32];
    for (const Rgba& c : colors) {
        const std::array<uint8_t, 4> b = Bytes(c);
        std::snprintf(buf, sizeof buf, "%d %d %d\r\n", b[0], b[1], b[2]);
        out += buf;
    }
    return out;
}

std::string WriteHex(const std::vector<Rgba>& colors) {
    std::string out;
    // Alpha is decided line by line here, unlike in WriteGpl: opaque red stays "ff0000" beside a
    // clear "00000000".
    for (const Rgba& c : colors)
        out += HexDigits(c, Bytes(c)[3] != 255, false) + "\n";
    return out;
}

std::optional<Rgba> ParseHexColor(std::string_view text) {
    // Only one "#" is taken: "##3a7bd5" keeps seven characters and fails the length test. Blanks
    // are not trimmed here, so callers do that first if they allow them.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    std::array<int, 4> c{0, 0, 0, 255};
    // The length is 6 or 8, so i + 1 stays inside the text. "3a" gives 3 * 16 + 10 = 58, and six
    // digits leave alpha at 255.
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i / 2] = hi * 16 + lo;
    }
    return FromChannels(c);
}

std::string HexColorText(Rgba color) {
    // Appended rather than "#" + ..., which GCC 12 at -O2 misreads as an overlapping copy.
    std::string out = "#";
    // Upper case here, while the palette files are written in lower case; ParseHexColor reads
    // both.
    out += HexDigits(color, Bytes(color)[3] != 255, true);
    return out;
}

}  // namespace bw::palette_file
