#pragma once

#include "model/undo_history.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// One layer of a frame: its pixels and its own undo history.
class ImageLayer {
public:
    // A layer of the given size; its pixels are left for the caller to fill.
    explicit ImageLayer(Int2 size);

    // Pushes a snapshot of the pixels (taken when a confirmed touch begins an edit).
    void SaveToStack();
    // Restores the newest snapshot and drops it; nothing happens without one.
    void Undo();

    TexturePtr tex;
    // Snapshots of earlier states, newest on top, without limit.
    UndoHistory prevTex;
    bool visible = true;
    Int2 size;
};

}  // namespace bw
