#include "platform/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/services.h"
#include "platform/widgets.h"

namespace bw {
namespace {

constexpr const char* kEllipsis = "\u2026";

// Byte offsets where the code points of a UTF-8 string start, and its length at the end.
std::vector<size_t> CodePointStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

const ScreenRoot* RootOf(const Label& label) {
    const Widget* w = &label;
    while (w->parent())
        w = w->parent();
    return dynamic_cast<const ScreenRoot*>(w);
}

// The largest n in [0, count] for which fits(n) holds, fits being true up to some n and false
// after; -1 when it holds for none.
template <typename Fits>
int Largest(int count, Fits&& fits) {
    int lo = -1, hi = count;  // fits(lo) is known true (or lo is -1), fits(hi + 1) unknown
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace

int LabelPixelSize(const Label& label) {
    const ScreenRoot* root = RootOf(label);
    float ppu = root ? root->pixelsPerUnit() : 1.0f;
    float scale = label.worldTransform().scale.y;
    return std::max(4, static_cast<int>(std::lround(label.fontSize * ppu * scale)));
}

float LabelPixelWidth(const Label& label) {
    const ScreenRoot* root = RootOf(label);
    return label.screenRect().width() * (root ? root->pixelsPerUnit() : 1.0f);
}

void SetFittedText(Label& label, const std::string& part,
                   const std::function<std::string(const std::string&)>& compose,
                   TextMeasure* measure) {
    std::string whole = compose(part);
    if (!measure || !RootOf(label)) {
        label.text = whole;
        return;
    }
    const int size = LabelPixelSize(label);
    const float room = LabelPixelWidth(label);
    auto fits = [&](const std::string& line) {
        return measure->LineWidth(line, size, label.bold) <= room;
    };
    if (fits(whole)) {
        label.text = whole;
        return;
    }
    // Keep n code points of the part, a third before the ellipsis and the rest after it: the
    // end of a file name (its number, its extension) tells most.
    std::vector<size_t> cps = CodePointStarts(part);
    const int count = static_cast<int>(cps.size()) - 1;
    auto shortened = [&](int n) {
        int head = n / 3, tail = n - head;
        return compose(part.substr(0, cps[static_cast<size_t>(head)]) + kEllipsis +
                       part.substr(cps[static_cast<size_t>(count - tail)]));
    };
    int keep = Largest(count - 1, [&](int n) { return fits(shortened(n)); });
    if (keep >= 0) {
        label.text = shortened(keep);
        return;
    }
    // Too narrow even for the fixed words: the line itself is cut at its end.
    std::string line = count > 0 ? shortened(0) : whole;
    std::vector<size_t> lineCps = CodePointStarts(line);
    int lineCount = static_cast<int>(lineCps.size()) - 1;
    int prefix = Largest(lineCount - 1, [&](int n) {
        return fits(line.substr(0, lineCps[static_cast<size_t>(n)]) + kEllipsis);
    });
    label.text = prefix >= 0 ? line.substr(0, lineCps[static_cast<size_t>(prefix)]) + kEllipsis
                             : std::string();
}

void SetFittedText(Label& label, const std::string& before, const std::string& part,
                   const std::string& after) {
    SetFittedText(
        label, part, [&](const std::string& p) { return before + p + after; },
        Services::Get().text.get());
}

void SetFittedText(Label& label, const std::string& text) {
    SetFittedText(label, "", text, "");
}

void SetShrunkText(Label& label, const std::string& text, float fontSize, float smallestFontSize,
                   TextMeasure* measure) {
    label.fontSize = fontSize;
    label.text = text;
    const ScreenRoot* root = RootOf(label);
    if (!measure || !root) return;
    const float room = LabelPixelWidth(label);
    // One step a whole pixel of the drawn size, from the largest down.
    const float step = 1 / (root->pixelsPerUnit() * label.worldTransform().scale.y);
    for (float size = fontSize; size >= smallestFontSize; size -= step) {
        label.fontSize = size;
        if (measure->LineWidth(text, LabelPixelSize(label), label.bold) <= room) return;
    }
    label.fontSize = smallestFontSize;
    SetFittedText(
        label, "", [&](const std::string&) { return text; }, measure);
}

}  // namespace bw
