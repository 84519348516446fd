#pragma once

#include "model/undo_history.h"
#include "platform/pixel_texture.h"
#include "platform/types.h"

namespace bw {

// One layer of a frame: its pixels and its own undo and redo history.
class ImageLayer {
public:
    // A layer of the given size; its pixels are left for the caller to fill.
    explicit ImageLayer(Int2 size);

    // Pushes a snapshot of the pixels (taken when a confirmed touch begins an edit). A new edit
    // makes what was undone before it unreachable, so the redo states go.
    void SaveToStack();
    // Restores the newest snapshot; the pixels it replaces become the newest redo state.
    // Nothing happens without a snapshot.
    void Undo();
    // Re-applies the newest undone state; the pixels it replaces go back on the undo stack.
    // Nothing happens without one.
    void Redo();

    TexturePtr tex;
    // Snapshots of earlier states, newest on top, without limit.
    UndoHistory prevTex;
    // States taken back by Undo, newest on top, kept the same compact way.
    UndoHistory nextTex;
    bool visible = true;
    Int2 size;
};

}  // namespace bw
