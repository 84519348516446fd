#pragma once

#include <cstdint>
#include <vector>

#include "model/command.h"
#include "model/document.h"
#include "model/stored_image.h"

namespace bw {

// A frame put into the list at `index`; undo takes it out again, with its pixels kept.
class InsertFrameCommand : public Command {
public:
    InsertFrameCommand(int32_t index, ImagePtr frame) : index_(index), frame_(std::move(frame)) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override { return sizeof *this; }

private:
    int32_t index_;
    ImagePtr frame_;
};

// The frame at `index` taken out of the list; undo puts the same frame back, and the tags as they
// were (a tag that began at the frame cannot tell from its range alone).
class RemoveFrameCommand : public Command {
public:
    explicit RemoveFrameCommand(int32_t index) : index_(index) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    // The frame's pixels count: once it is out of the work, the command alone keeps them.
    size_t memoryBytes() const override;

private:
    int32_t index_;
    ImagePtr frame_;
    std::vector<FrameTag> tagsBefore_;
};

// Two frames trading places.
class SwapFramesCommand : public Command {
public:
    SwapFramesCommand(int32_t a, int32_t b) : a_(a), b_(b) {}
    void Do(Document& document) override;
    void Undo(Document& document) override { Do(document); }
    size_t memoryBytes() const override { return sizeof *this; }

private:
    int32_t a_, b_;
    // The two frames, once the first swap found them.
    const StoredImage* first_ = nullptr;
    const StoredImage* second_ = nullptr;
};

}  // namespace bw
