#pragma once

#include <cstdint>

#include "platform/engine.h"
#include "platform/types.h"

namespace bw {

class EventSystem;
class PictureView;
class PixelEditor;
class Widget;

// Moves a colour to another place in the palette: a press held still on a swatch for a while
// picks its colour up, and letting go over another swatch puts it there, one step of the
// history. While a colour is carried the swatches it passes over are not selected; letting go
// anywhere else puts nothing anywhere.
class SwatchDrag : public Component {
public:
    // Called once per frame: follows the pointer that pressed a swatch.
    void Update() override;
    // While a press counts, the time it picks the colour up: a finger held still needs no
    // frames before.
    double NextFrameDue() const override;

    bool dragging() const { return state_ == State::Carrying; }

    static constexpr float kDefaultSeconds = 0.4f;

    // Scene inputs: the editor whose swatches these are, the hit-tester, and (may be null) the
    // widget that shows the colour carried under the pointer, with its colour view.
    PixelEditor* editor = nullptr;
    const EventSystem* events = nullptr;
    Widget* ghost = nullptr;
    PictureView* ghostColor = nullptr;
    float seconds = kDefaultSeconds;

private:
    enum class State { Idle, Holding, Carrying };
    struct Pointer {
        bool down = false;      // held this frame
        bool released = false;  // let go this frame (not cancelled)
        Float2 position;
    };
    // The pointer followed: finger `finger_`, or the mouse when it is -1.
    Pointer Follow() const;
    // A press that began this frame on a swatch, if any: its pointer and swatch.
    bool FindPress(int32_t& finger, int32_t& swatch, Float2& at) const;
    // The swatch under a point (screen pixels), or -1.
    int32_t SwatchAt(Float2 pixels) const;
    void ShowGhost(Float2 pixels);
    void Reset();

    State state_ = State::Idle;
    int32_t finger_ = -1;
    int32_t swatch_ = -1;
    int32_t color_ = -1;
    float held_ = 0;
    bool pressedBefore_ = false;
};

}  // namespace bw
