#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace bw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int32_t fingerId = 0;
    Float2 position;  // screen pixels from the bottom-left corner
    TouchPhase phase = TouchPhase::Began;
};

// One report of a pointer within a frame: a press (Began), a move, or a release (Ended, or
// Canceled for a finger), with the position it came with.
struct PointerSample {
    Float2 position;
    TouchPhase phase = TouchPhase::Moved;
    int32_t button = -1;  // the mouse button pressed or released; -1 for a move and for fingers
    friend bool operator==(const PointerSample&, const PointerSample&) = default;
};

enum class Key { Backspace, Return, Escape, Left, Right, Home, End, Delete };

// One input event from a backend, in screen pixels from the bottom-left corner.
struct RawEvent {
    enum class Kind {
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        MouseDown,
        MouseUp,
        MouseMove,
        Wheel,
        Text,
        KeyDown
    };
    Kind kind = Kind::MouseMove;
    int32_t id = 0;  // finger id, or mouse button (0 left, 1 right, 2 middle)
    Float2 position;
    float wheel = 0;  // notches, positive away from the user
    Key key = Key::Return;
    std::string text;  // UTF-8, for Text

    static RawEvent Make(Kind kind, int32_t id = 0, Float2 position = {}) {
        RawEvent e;
        e.kind = kind;
        e.id = id;
        e.position = position;
        return e;
    }
};

// The input of one frame: the touch list with phases, the mouse buttons and what was typed.
// Touch 0 is the oldest finger still listed; a finger that ends is listed once more, in the frame
// it ends. A press and release that fall into one frame are reported over two frames.
//
// Beside that view, which shows where each pointer ended up, every sample of the frame is kept in
// the order it came: several moves between two frames, and a move and a release in one frame,
// stay apart. A release that comes in the frame of its own press, and whatever that pointer
// reports after it, is kept for the next frame, where the view reports the release too.
class Input {
public:
    // Turns the events that arrived since the last frame into this frame's state.
    void BeginFrame(const std::vector<RawEvent>& events);

    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touches still on the screen: the list without those that end this frame.
    int fingersDown() const {
        int n = 0;
        for (const Touch& t : touches_)
            n += t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        return n;
    }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The samples of touch i this frame, oldest first: its press, moves and release. Empty for a
    // finger that reported nothing since the last frame.
    const std::vector<PointerSample>& GetTouchSamples(int i) const {
        return fingers_.at(static_cast<size_t>(i)).samples;
    }

    bool GetMouseButtonDown(int button) const { return Button(button).down; }
    bool GetMouseButton(int button) const { return Button(button).held; }
    bool GetMouseButtonUp(int button) const { return Button(button).up; }
    Float2 mousePosition() const { return mouse_; }
    // The mouse's samples this frame, oldest first: every move, and the presses and releases of
    // its buttons, each with its position.
    const std::vector<PointerSample>& mouseSamples() const { return mouseSamples_; }
    float mouseWheel() const { return wheel_; }

    const std::string& typedText() const { return text_; }
    const std::vector<Key>& keys() const { return keys_; }
    // What was typed this frame, keys and text together in the order they came: a quick typist
    // or a phone's keyboard may send a backspace and a letter in one frame.
    struct Typed {
        std::optional<Key> key;  // a key, or else the text
        std::string text;
    };
    const std::vector<Typed>& typing() const { return typing_; }

    // A finger is listed or a mouse button is down, held or about to be released.
    bool pointerActive() const;
    // Whether the next frame reports something different even if no event comes: a press or a
    // release to take back or to report, a phase that turns stationary, samples kept for it. A
    // pointer held still reports nothing new.
    bool changesByItself() const;

private:
    struct ButtonState {
        bool down = false, held = false, up = false;
        bool pendingUp = false;
    };
    struct Finger {
        Touch touch;
        bool pendingEnd = false;
        bool pendingCancel = false;
        bool seenThisFrame = false;
        std::vector<PointerSample> samples;
        std::vector<PointerSample> nextSamples;  // from the release on, for the next frame
    };
    const ButtonState& Button(int b) const;
    void AddMouseSample(PointerSample sample, bool deferred);

    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    ButtonState buttons_[3];
    Float2 mouse_;
    std::vector<PointerSample> mouseSamples_;
    std::vector<PointerSample> nextMouseSamples_;
    float wheel_ = 0;
    std::string text_;
    std::vector<Key> keys_;
    std::vector<Typed> typing_;
};

}  // namespace bw
