#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/command.h"
#include "platform/types.h"

namespace bw {

class Document;

namespace palette {

// A palette holds this many colours at least and at most.
inline constexpr size_t kMinColors = 2;
inline constexpr size_t kMaxColors = 256;

// The colour an 8-bit RGBA pixel stands for; every fully transparent pixel is the one transparent
// colour, whatever its other channels hold.
Rgba FromBytes(const uint8_t* rgba);

// The distinct colours of pixels in the order they are first met, up to kMaxColors; whether a
// colour beyond those had to be left out.
class ColorsInOrder {
public:
    // Gives false once the list is full and a new colour had to be left out.
    bool Add(const uint8_t* rgba);
    // The pixels of a picture of `width` × `height` (bottom row first, as textures keep them) in
    // reading order: the top row first, each from the left.
    void AddPicture(const uint8_t* bottomUpRgba, int32_t width, int32_t height);

    const std::vector<Rgba>& colors() const { return colors_; }
    bool cut() const { return cut_; }

private:
    std::vector<Rgba> colors_;
    std::unordered_set<uint32_t> seen_;
    bool cut_ = false;
};

// Every distinct colour of the work in order of first use: the frames in order, in each its
// layers from the bottom, each layer's pixels in reading order.
ColorsInOrder ColorsOfWork(const Document& document);

}  // namespace palette

// The palette replaced by another list of colours; undo gives the list before back. Edits of
// single swatches (replace, delete, move) are such replacements too: a palette is small.
class SetPaletteCommand : public Command {
public:
    SetPaletteCommand(std::vector<Rgba> before, std::vector<Rgba> after)
        : before_(std::move(before)), after_(std::move(after)) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override {
        return sizeof *this + (before_.size() + after_.size()) * sizeof(Rgba);
    }

private:
    std::vector<Rgba> before_;
    std::vector<Rgba> after_;
};

}  // namespace bw
