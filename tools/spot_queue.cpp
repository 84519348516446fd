/*
 * Keeps positions in arrival order beside one flag per pixel; taking a position clears its flag,
 * so it can be queued again. Reset has to come first, since it sizes the flags that Add and
 * TakeFirst index.
 */
#include "tools/spot_queue.h"

#include <cassert>

namespace bw {

void SpotQueue::Reset(Int2 size) {
    width = size.x;
    height = size.y;
    order.clear();
    head = 0;
    waiting.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void SpotQueue::Add(Int2 pos) {
    assert(pos.x >= 0 && pos.y >= 0 && pos.x < width && pos.y < height);
    uint8_t& flag = waiting[IndexOf(pos)];
    if (flag) return;
    flag = 1;
    order.push_back(pos);
}

Int2 SpotQueue::TakeFirst() {
    assert(!empty());
    Int2 pos = order[head];
    ++head;
    waiting[IndexOf(pos)] = 0;
    if (head == order.size()) {
        order.clear();
        head = 0;
    } else if (head >= 1024 && head * 2 >= order.size()) {
        // With 1024 of 2048 entries taken, at most 1024 are moved, so the cost of moving is
        // covered by the takes before it.
        order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
    return pos;
}

}  // namespace bw
