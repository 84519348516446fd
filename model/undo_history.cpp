#include "model/undo_history.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace bw {

UndoHistory::Delta UndoHistory::Diff(const std::vector<uint8_t>& older,
                                     const std::vector<uint8_t>& newer) {
    assert(older.size() == newer.size());
    Delta d;
    const size_t n = older.size();
    const uint8_t* a = older.data();
    const uint8_t* b = newer.data();
    size_t i = 0;
    while (i < n) {
        // Skip equal bytes eight at a time; most of a layer does not change between strokes.
        while (i + 8 <= n) {
            uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) break;
            i += 8;
        }
        while (i < n && a[i] == b[i])
            ++i;
        if (i >= n) break;
        size_t start = i;
        // A run ends at the first stretch of 8 equal bytes, so short gaps join their neighbours.
        size_t same = 0;
        size_t end = i;
        while (i < n) {
            if (a[i] == b[i]) {
                if (++same >= 8) break;
            } else {
                same = 0;
                end = i + 1;
            }
            ++i;
        }
        uint32_t head[2] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
        const auto* h = reinterpret_cast<const uint8_t*>(head);
        d.data.insert(d.data.end(), h, h + sizeof head);
        d.data.insert(d.data.end(), a + start, a + end);
        i = end;
    }
    d.data.shrink_to_fit();
    return d;
}

void UndoHistory::Patch(std::vector<uint8_t>& state, const Delta& delta) {
    size_t at = 0;
    while (at + 8 <= delta.data.size()) {
        uint32_t head[2];
        std::memcpy(head, delta.data.data() + at, sizeof head);
        at += sizeof head;
        std::memcpy(state.data() + head[0], delta.data.data() + at, head[1]);
        at += head[1];
    }
}

void UndoHistory::Push(const std::vector<uint8_t>& state) {
    if (count_ > 0) {
        if (newest_.size() == state.size()) {
            older_.push_back(Diff(newest_, state));
        } else {
            // Layers never change size; should one, keep the older state whole as one run.
            Delta whole;
            whole.data = newest_;
            whole.whole = true;
            older_.push_back(std::move(whole));
        }
    }
    newest_ = state;
    ++count_;
}

std::vector<uint8_t> UndoHistory::Pop() {
    if (count_ == 0) return {};
    std::vector<uint8_t> top = newest_;
    --count_;
    if (count_ > 0) {
        const Delta& d = older_.back();
        if (d.whole)
            newest_ = d.data;
        else
            Patch(newest_, d);
        older_.pop_back();
    } else {
        newest_.clear();
        newest_.shrink_to_fit();
    }
    return top;
}

void UndoHistory::Clear() {
    newest_.clear();
    newest_.shrink_to_fit();
    older_.clear();
    older_.shrink_to_fit();
    count_ = 0;
}

size_t UndoHistory::memoryBytes() const {
    // Each heap block also costs the allocator's own header; count 16 bytes for it.
    constexpr size_t kBlockOverhead = 16;
    size_t total = newest_.capacity() + kBlockOverhead;
    for (const Delta& d : older_)
        total += d.data.capacity() + kBlockOverhead;
    total += older_.capacity() * sizeof(Delta) + kBlockOverhead;
    return total;
}

}  // namespace bw
