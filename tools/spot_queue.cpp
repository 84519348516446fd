#include "tools/spot_queue.h"

#include <cassert>
#include <charconv>

#include "platform/numeric.h"

namespace bw {

void SpotQueue::Reset(Int2) {
    order.clear();
    waiting.clear();
}

void SpotQueue::Add(Int2 pos) {
    std::string key = PairKey(pos.x, pos.y);
    if (!waiting.insert(key).second) return;
    order.push_back(std::move(key));
}

Int2 SpotQueue::TakeFirst() {
    assert(!order.empty());
    std::string key = std::move(order.front());
    order.pop_front();
    waiting.erase(key);
    // The keys come only from Add, so both parts are always well-formed decimals.
    size_t comma = key.find(',');
    Int2 pos;
    std::from_chars(key.data(), key.data() + comma, pos.x);
    std::from_chars(key.data() + comma + 1, key.data() + key.size(), pos.y);
    return pos;
}

}  // namespace bw
