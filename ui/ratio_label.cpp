/*
 * Writes the screen's height divided by its width to a label each frame, in the fewest digits that
 * read back as the same float.
 */
#include "ui/ratio_label.h"

#include <charconv>

#include "platform/widgets.h"

namespace bw {

std::string FormatFloat(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "NaN";
    return std::string(buf, end);
}

void AspectTest::Update() {
    if (!output) return;
    Int2 s = engine().screenPixels();
    output->text = FormatFloat(static_cast<float>(s.y) / static_cast<float>(s.x));
}

}  // namespace bw
