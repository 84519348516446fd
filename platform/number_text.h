#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Reads a decimal 32-bit integer: optional white space around it and one leading sign. Anything
// else, and a value that does not fit in 32 bits, gives nothing.
std::optional<int32_t> ParseInt32(std::string_view text);

// The decimal text of a number, as "{0}" formats it.
std::string FormatInt(int32_t value);

}  // namespace bw
