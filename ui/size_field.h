#pragma once

#include <cstdint>
#include <optional>

namespace bw {

class TextField;

// A text field that holds one side of a picture, 1 to `largest` pixels: what the new-image and
// the canvas menus read, and how they put right what was typed.
namespace size_field {

// The field's size: a whole number above 0 (past the largest as typed), or nothing.
std::optional<int32_t> Read(const TextField* field);
// Whether the field holds something other than nothing or a side from 1 to `largest`.
bool NeedsCorrection(const TextField* field, int32_t largest);
// Rewrites such a field: 1 for what is not above 0, `largest` for what is past it.
void Correct(TextField* field, int32_t largest);

}  // namespace size_field
}  // namespace bw
