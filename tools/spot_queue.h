#pragma once

#include <deque>
#include <string>
#include <unordered_set>

#include "platform/types.h"

namespace bw {

// Positions that an area tool could not reach within one run's budget, waiting for a run of
// their own. First in, first out; a position already waiting is not added a second time, but one
// that has been taken may be added again. The set beside the list keeps both checks O(1), so a
// full 256 × 256 frame does not turn the fill quadratic.
class SpotQueue {
  public:
    // Empties the queue for a frame of the given size.
    void Reset(Int2 size);
    bool empty() const { return order.empty(); }
    size_t size() const { return order.size(); }
    // Appends pos unless it is already waiting.
    void Add(Int2 pos);
    // Removes the first position and returns it; the queue must not be empty.
    Int2 TakeFirst();

  private:
    std::deque<std::string> order;
    std::unordered_set<std::string> waiting;
};

}  // namespace bw
