#pragma once

#include "platform/engine.h"

namespace bw {

class Button;
class PixelEditor;

// Keeps the redo button enabled exactly while pressing it would change something. The undo
// button stays enabled, as it always was: an undo with nothing to take back does nothing, and a
// state read once per frame could refuse a press that follows a frame change made between
// frames.
class HistoryButtons : public Component {
public:
    // Called when the scene starts: the button shows the start state from the first frame.
    void Start() override { Refresh(); }
    // Called after every step of the frame, so the state includes what the frame did.
    void LateUpdate() override { Refresh(); }

    PixelEditor* editor = nullptr;
    Button* redoButton = nullptr;

private:
    void Refresh();
};

}  // namespace bw
