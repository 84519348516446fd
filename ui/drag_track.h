#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/types.h"

namespace bw {

// Makes its widget a track that a pointer drags along: from a press on it until that pointer
// lets go, wherever the pointer goes meanwhile, it reports how far along the track the pointer
// is (0 at the left end, 1 at the right) each frame it moves, and once more, done, when it lets
// go. A press jumps to where it lands.
class DragTrack : public Component {
public:
    // Called once per frame while the track is shown: follows the pointer that pressed it.
    void Update() override;
    // Ends a drag in progress where it is, as the pointer letting go would (the track is about
    // to be hidden).
    void Finish();
    bool dragging() const { return dragging_; }

    // How far along the track a screen point is, clamped to the track.
    float FractionAt(Float2 screenPixels) const;

    // Scene input: what a move reports; and how far in from each end, in layout units, the part
    // of the track begins that the fraction measures (a handle's half width keeps it inside).
    std::function<void(float fraction, bool done)> onDrag;
    float inset = 0;

private:
    bool HitsTrack(Float2 screenPixels) const;
    void Report(Float2 screenPixels, bool done);

    bool dragging_ = false;
    // The finger that pressed, or -1 for the mouse.
    int pointer_ = -1;
    Float2 last_;
};

}  // namespace bw
