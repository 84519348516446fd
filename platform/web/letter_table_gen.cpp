// Writes the table behind the browser build's IsLetterOrNumber: every UTF-16 code unit whose
// general category ICU gives as a letter or a number, as sorted ranges of units. Run at build
// time with the desktop build's own IsLetterOrNumber over the host's ICU, so the browser answers
// exactly as the desktop build does.
#include <unicode/uchar.h>  // U_UNICODE_VERSION
#include <unicode/uversion.h>

#include <cstdio>

#include "platform/unicode.h"
#include "platform/unit_ranges.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const auto ranges = bw::UnitRanges(bw::IsLetterOrNumber);
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by letter_table_gen from ICU %s (Unicode %s); do not edit.\n"
                 "#pragma once\n\n"
                 "namespace bw::portable {\n\n"
                 "// UTF-16 units of general category L* or N*, as inclusive ranges in order.\n"
                 "inline constexpr char16_t kLetterOrNumberRanges[][2] = {\n",
                 U_ICU_VERSION, U_UNICODE_VERSION);
    for (const auto& [first, last] : ranges)
        std::fprintf(out, "    {0x%04X, 0x%04X},\n", first, last);
    std::fprintf(out, "};\n\n}  // namespace bw::portable\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
