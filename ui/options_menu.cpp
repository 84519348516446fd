/*
 * Wires each row's buttons to its setter and repaints the rows from their getters once a frame. A
 * click only calls the setter; the next Update shows what came of it.
 */
#include "ui/options_menu.h"

#include <algorithm>

#include "platform/widgets.h"

namespace bw {

void OptionsMenu::AddRow(Row row) {
    const size_t at = rows_.size();
    rows_.push_back(std::move(row));
    Row& r = rows_.back();
    for (auto& [value, button] : r.choices) {
        const int v = value;
        // The handler finds the row by index, since a later push_back may move the rows in memory.
        if (button) button->onClick = [this, at, v] { rows_[at].set(v); };
    }
    auto stepBy = [this, at](int sign) {
        const Row& r = rows_[at];
        // With max 10 and step 4, a step up from 8 gives 10, not 12.
        r.set(std::clamp(r.get() + sign * r.step, r.min, r.max));
    };
    if (r.less) r.less->onClick = [stepBy] { stepBy(-1); };
    if (r.more) r.more->onClick = [stepBy] { stepBy(1); };
}

void OptionsMenu::Update() {
    for (const Row& r : rows_) {
        if (!r.get) continue;
        const int now = r.get();
        for (const auto& [value, button] : r.choices)
            if (button) button->color = value == now ? chosenColor : plainColor;
        if (r.less) r.less->interactable = now > r.min;
        if (r.more) r.more->interactable = now < r.max;
        if (r.value) {
            std::string text = r.format ? r.format(now) : std::to_string(now);
            if (r.value->text != text) r.value->text = std::move(text);
        }
    }
}

}  // namespace bw
