#pragma once

#include <vector>

#include "platform/input.h"
#include "platform/types.h"

namespace bw {

class Button;
class ScrollView;
class ScreenRoot;
class TextField;
class Widget;

// Turns pointers into widget events: presses, clicks on release inside, input focus, drags that
// scroll, wheel scrolling and typed text for the focused field. Hit-tests front-most first.
class EventSystem {
public:
    EventSystem(ScreenRoot& root, bool touchMode);

    void Process(const Input& input);

    // Every hit-testable widget under a screen point (pixels), front-most first.
    std::vector<Widget*> RaycastAll(Float2 screenPixels) const;
    bool IsPointerOverWidget(Float2 screenPixels) const {
        return !RaycastAll(screenPixels).empty();
    }

    Widget* focused() const { return focused_; }
    void SetFocus(Widget* widget);
    // Whether the focused widget takes typed text (the backend then shows a keyboard).
    bool wantsTextInput() const;

    // Called when a widget goes away, so no pointer keeps it.
    void Forget(const Widget* widget);

    // Pixels a press must travel before it becomes a drag.
    float dragThreshold = 12;

private:
    struct Pointer {
        int id = 0;
        Float2 pressPosition;
        Float2 lastPosition;
        Widget* pressTarget = nullptr;  // button or text field that took the press
        ScrollView* scroll = nullptr;
        bool dragging = false;
        bool eligibleForClick = true;
    };
    void Press(int id, Float2 pos);
    void Move(Pointer& p, Float2 pos);
    void Release(Pointer& p, Float2 pos);
    Widget* FrontMost(Float2 pos) const;
    void Wheel(Float2 pos, float notches);
    void SetPressed(Widget* target, bool pressed);

    ScreenRoot& root_;
    bool touchMode_;
    std::vector<Pointer> pointers_;
    Widget* focused_ = nullptr;
};

}  // namespace bw
