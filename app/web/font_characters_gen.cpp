// Lists the characters the browser build's fonts keep (IsShownCharacter: printable ASCII, the
// app's own punctuation, and every letter and number a name keeps, by the host's ICU as the
// desktop build reads it), as ranges of code points for the font subsetter.
//
// Usage: font_characters_gen OUTPUT
#include <cstdio>
#include <utility>
#include <vector>

#include "app/shown_characters.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        if (!bw::IsShownCharacter(static_cast<char16_t>(unit))) continue;
        if (!ranges.empty() && ranges.back().second + 1 == unit)
            ranges.back().second = unit;
        else
            ranges.push_back({unit, unit});
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (const auto& [first, last] : ranges)
        std::fprintf(out, "%04X-%04X\n", first, last);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
