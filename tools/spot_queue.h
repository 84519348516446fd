#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace bw {

// Positions that an area tool could not reach within one run's budget, waiting for a run of
// their own. First in, first out; a position already waiting is not added a second time, but one
// that has been taken may be added again.
//
// A position is its own key: (x, y) names the same entry as its text "x,y" would, without
// building and parsing text for every queued pixel. A byte per frame pixel says whether it is
// waiting, so both the duplicate check and taking the first entry are O(1) and a full 256 × 256
// frame does not turn the fill quadratic.
class SpotQueue {
public:
    // Empties the queue for a frame of the given size; later positions must lie inside it.
    void Reset(Int2 size);
    bool empty() const { return head == order.size(); }
    size_t size() const { return order.size() - head; }
    // Appends pos unless it is already waiting.
    void Add(Int2 pos);
    // Removes the first position and returns it; the queue must not be empty.
    Int2 TakeFirst();

private:
    size_t IndexOf(Int2 pos) const {
        return static_cast<size_t>(pos.y) * static_cast<size_t>(width) + static_cast<size_t>(pos.x);
    }

    // Entries before head have been taken; they are dropped once they are the larger part.
    std::vector<Int2> order;
    size_t head = 0;
    std::vector<uint8_t> waiting;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace bw
