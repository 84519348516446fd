// Lists the characters the browser build's fonts keep (IsShownCharacter: printable ASCII, the
// app's own punctuation, and every letter and number a name keeps, by the host's ICU as the
// desktop build reads it), as ranges of code points for the font subsetter.
//
// Usage: font_characters_gen OUTPUT
#include <cstdio>

#include "app/shown_characters.h"
#include "platform/unit_ranges.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const auto ranges = bw::UnitRanges(bw::IsShownCharacter);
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
