#pragma once

#include <cstddef>

namespace bw {

class Document;
class ImageLayer;

// One change of the work that the history can take back and make again.
class Command {
public:
    virtual ~Command() = default;
    // Called to make the change: the first time, and again at each redo.
    virtual void Do(Document& document) = 0;
    // Called to take the change back.
    virtual void Undo(Document& document) = 0;
    // Called by undo and redo to find the newest change of the layer they act on. A stroke
    // concerns its own layer; a change of the frames, the layers, the palette or the canvas
    // concerns every layer.
    virtual bool Concerns(const ImageLayer* /*layer*/) const { return true; }
    // Called to keep the history within its budget: the bytes the command holds.
    virtual size_t memoryBytes() const = 0;
};

}  // namespace bw
