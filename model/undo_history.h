#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw {

// A layer's stack of earlier states, without limit. The newest state is kept whole; each older
// one is kept only as the bytes in which it differs from the next newer state, so the memory grows
// with what each edit changed rather than with the layer's size. Popping gives back every state
// exactly.
class UndoHistory {
public:
    void Push(const std::vector<uint8_t>& state);
    // The newest state; the one before it becomes the newest. Empty when there is none.
    std::vector<uint8_t> Pop();
    // Drops every state.
    void Clear();

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // Bytes held for the states, the whole newest one included.
    size_t memoryBytes() const;

private:
    // The bytes of one older state where it differs from the next newer one, as runs, packed in
    // one allocation: for each run its start and length (4 bytes each), then its bytes.
    struct Delta {
        std::vector<uint8_t> data;
        bool whole = false;  // data is the whole older state (sizes differed)
    };
    static Delta Diff(const std::vector<uint8_t>& older, const std::vector<uint8_t>& newer);
    static void Patch(std::vector<uint8_t>& state, const Delta& delta);

    std::vector<uint8_t> newest_;
    std::vector<Delta> older_;  // older_.back() turns newest_ into the state below it
    size_t count_ = 0;
};

}  // namespace bw
