#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bw {

class ScreenRoot;
class Widget;

// A rectangle of whole screen pixels, from the top-left corner as the renderer counts them.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the end
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox Union(const PixelBox& o) const;
    PixelBox Intersect(const PixelBox& o) const;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// What one frame draws, widget by widget, without drawing it: every property the renderer reads
// is folded into each entry's hash, so two frames with equal lists draw equal pixels. Comparing
// the list of the last frame drawn with the current one tells whether to draw at all and which
// part of the screen changed. The contents of textures under a widget that composes its
// children are left out: the renderer's Prepare reports where those changed.
class DrawList {
public:
    struct Entry {
        const Widget* widget = nullptr;
        uint64_t hash = 0;
        // The pixels the widget may touch: its rectangle, grown to whole pixels, inside the
        // clips of its ancestors.
        PixelBox box;
        // A stretched tiled picture: clipped to part of it, SDL may round its sampling
        // differently, so it is drawn again whole or not at all.
        bool wholeOnly = false;
        // The entries of the widget's subtree are those up to `subtreeEnd` (past this one), and
        // `subtreeReach` is the union of their boxes: a redraw of a part of the screen that
        // misses it can pass the whole subtree by.
        size_t subtreeEnd = 0;
        PixelBox subtreeReach;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The list for the tree as it stands at `timeSeconds` (the caret blinks with time).
    static DrawList Collect(const ScreenRoot& root, double timeSeconds);

    const std::vector<Entry>& entries() const { return entries_; }
    // The index of the widget's entry at `from` or after it, or entries().size().
    size_t Find(const Widget* widget, size_t from) const;
    // The earliest time after the collected one at which the list changes by itself (a caret
    // blinking), or infinity.
    double nextTimedChange() const { return nextTimedChange_; }

    // The part of the screen that differs between two lists (empty when they draw the same),
    // or nothing when the whole screen should be drawn again.
    static std::optional<PixelBox> Damage(const DrawList& before, const DrawList& after);
    // The same piece by piece: each box that differs (an entry's old and new place), before
    // any growing; false when the whole screen should be drawn again.
    static bool ForEachChange(const DrawList& before, const DrawList& after,
                              const std::function<void(const PixelBox&)>& changed);
    // The damage grown over every whole-only picture it touches.
    static PixelBox GrowForWholeOnly(const DrawList& list, PixelBox damage);

    friend bool operator==(const DrawList& a, const DrawList& b) {
        return a.entries_ == b.entries_;
    }

private:
    std::vector<Entry> entries_;
    double nextTimedChange_ = 0;
    int screenW_ = 0, screenH_ = 0;
};

// Whether a focused field shows its caret at this time, and when that next changes.
bool CaretShown(double timeSeconds);
double NextCaretChange(double timeSeconds);

}  // namespace bw
