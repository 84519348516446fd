/*
 * Reads a picture side from a text field and corrects the field in place, treating a null field as
 * one with nothing to read or correct.
 */
#include "ui/size_field.h"

#include "platform/number_text.h"
#include "platform/widgets.h"

namespace bw::size_field {

std::optional<int32_t> Read(const TextField* field) {
    if (!field) return std::nullopt;
    std::optional<int32_t> v = ParseInt32(field->text());
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

bool NeedsCorrection(const TextField* field, int32_t largest) {
    if (!field) return false;
    // Text that is no number counts as -1, so it gets corrected to 1, while an empty field is left
    // as it is.
    int32_t v = ParseInt32(field->text()).value_or(-1);
    return (v <= 0 && !field->text().empty()) || v > largest;
}

void Correct(TextField* field, int32_t largest) {
    if (!field) return;
    int32_t v = ParseInt32(field->text()).value_or(-1);
    if (v <= 0 && !field->text().empty()) field->SetTextWithoutNotify("1");
    if (v > largest) field->SetTextWithoutNotify(FormatInt(largest));
}

}  // namespace bw::size_field
