#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/command.h"
#include "model/document.h"
#include "model/stored_image.h"

namespace bw {

// The layer slots in use across the work: every frame has a layer in each slot below this.
int32_t UsedLayerSlots(const Document& document);
// Gives a frame a transparent layer in each slot below `slots` it lacks, so that a frame made or
// brought in has the work's layers.
void GiveLayers(StoredImage& frame, int32_t slots);
// The name a new layer gets: "Layer N", N one past the highest number in use.
std::string NextLayerName(const Document& document);

// A layer put in at `slot` in every frame, those from the slot up moving one slot on; undo takes
// the same layers out again, so that steps made on them later find them at redo.
class AddLayerCommand : public Command {
public:
    // A transparent layer, or, with `copyOf`, a copy of that slot's pixels in each frame.
    AddLayerCommand(int32_t slot, LayerInfo info, int32_t copyOf = -1)
        : slot_(slot), info_(std::move(info)), copyOf_(copyOf) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override;

private:
    int32_t slot_;
    LayerInfo info_;
    int32_t copyOf_;
    // The layer made for each frame, kept for redo.
    std::vector<std::pair<const StoredImage*, LayerPtr>> made_;
};

// The layer in `slot` taken out of every frame, those above it moving one slot down.
class RemoveLayerCommand : public Command {
public:
    explicit RemoveLayerCommand(int32_t slot) : slot_(slot) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override;

private:
    int32_t slot_;
    LayerInfo info_;
    std::vector<std::pair<const StoredImage*, LayerPtr>> removed_;
};

// Two slots trading their layers in every frame.
class SwapLayersCommand : public Command {
public:
    SwapLayersCommand(int32_t a, int32_t b) : a_(a), b_(b) {}
    void Do(Document& document) override;
    void Undo(Document& document) override { Do(document); }
    size_t memoryBytes() const override { return sizeof *this; }

private:
    int32_t a_, b_;
};

// The layer in `slot` put over the one below it, at its opacity: in every frame the lower slot
// gets a new layer of the two composed, and the upper slot goes. Undo puts the old layers back.
class MergeLayerDownCommand : public Command {
public:
    explicit MergeLayerDownCommand(int32_t slot) : slot_(slot) {}
    void Do(Document& document) override;
    void Undo(Document& document) override;
    size_t memoryBytes() const override;

private:
    int32_t slot_;
    LayerInfo upperInfo_;
    struct Frame {
        const StoredImage* frame;
        LayerPtr lower, upper, merged;
    };
    std::vector<Frame> frames_;
};

// A layer's name, visibility, lock or opacity changed.
class SetLayerInfoCommand : public Command {
public:
    SetLayerInfoCommand(int32_t slot, LayerInfo before, LayerInfo after)
        : slot_(slot), before_(std::move(before)), after_(std::move(after)) {}
    void Do(Document& document) override { document.SetLayer(slot_, after_); }
    void Undo(Document& document) override { document.SetLayer(slot_, before_); }
    size_t memoryBytes() const override { return sizeof *this + before_.name.size() * 2; }

private:
    int32_t slot_;
    LayerInfo before_, after_;
};

}  // namespace bw
