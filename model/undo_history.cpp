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
        while (i < n && a[i] == b[i]) ++i;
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
        d.runs.push_back(static_cast<uint32_t>(start));
        d.runs.push_back(static_cast<uint32_t>(end - start));
        d.bytes.insert(d.bytes.end(), a + start, a + end);
        i = end;
    }
    d.runs.shrink_to_fit();
    d.bytes.shrink_to_fit();
    return d;
}

void UndoHistory::Patch(std::vector<uint8_t>& state, const Delta& delta) {
    size_t from = 0;
    for (size_t r = 0; r + 1 < delta.runs.size(); r += 2) {
        size_t start = delta.runs[r], length = delta.runs[r + 1];
        std::memcpy(state.data() + start, delta.bytes.data() + from, length);
        from += length;
    }
}

void UndoHistory::Push(const std::vector<uint8_t>& state) {
    if (count_ > 0) {
        if (newest_.size() == state.size()) {
            older_.push_back(Diff(newest_, state));
        } else {
            // Layers never change size; should one, keep the older state whole as one run.
            Delta whole;
            whole.bytes = newest_;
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
            newest_ = d.bytes;
        else
            Patch(newest_, d);
        older_.pop_back();
    } else {
        newest_.clear();
        newest_.shrink_to_fit();
    }
    return top;
}

size_t UndoHistory::memoryBytes() const {
    size_t total = newest_.capacity();
    for (const Delta& d : older_) total += sizeof(Delta) + d.runs.capacity() * 4 + d.bytes.capacity();
    total += older_.capacity() * sizeof(Delta);
    return total;
}

}  // namespace bw
