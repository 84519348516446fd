#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/command.h"
#include "model/document.h"
#include "model/stored_image.h"

namespace bw {

// Frames' own times changed, and with `timing` the time new frames get as well.
class SetDurationsCommand : public Command {
public:
    struct FrameTime {
        ImagePtr frame;
        int32_t before = 0;
        int32_t after = 0;
    };
    explicit SetDurationsCommand(std::vector<FrameTime> times,
                                 std::optional<std::pair<int32_t, int32_t>> timing = {})
        : times_(std::move(times)), timing_(timing) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override { return sizeof *this + times_.size() * sizeof(FrameTime); }

private:
    std::vector<FrameTime> times_;
    // The time for new frames, before and after.
    std::optional<std::pair<int32_t, int32_t>> timing_;
};

// The tags as a whole: one added, stretched, renamed, turned or deleted.
class SetTagsCommand : public Command {
public:
    SetTagsCommand(std::vector<FrameTag> before, std::vector<FrameTag> after)
        : before_(std::move(before)), after_(std::move(after)) {}
    void Do(Document& document) override { document.SetTags(after_); }
    void Undo(Document& document) override { document.SetTags(before_); }
    size_t memoryBytes() const override;

private:
    std::vector<FrameTag> before_, after_;
};

}  // namespace bw
