/*
 * Turns one frame's Input into presses, drags, clicks, wheel scrolling and typing on the widget
 * tree. Process first gives typed text to the field that already has the focus, then follows
 * either touches or the mouse, depending on touchMode_. A press hit-tests the tree, remembers the
 * clickable widget and the scroll view it landed on in a Pointer, and settles the focus; later
 * moves and the release work from that record. Pointers and focus are raw widget pointers, so
 * Forget must be called before a widget they may name is freed.
 */
#include "platform/event_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/widgets.h"

namespace bw {
namespace {

// Collects hit-testable widgets under a point in draw order (back to front).
void Collect(Widget& w, Float2 p, std::vector<Widget*>& out, const Widget::Placement& place) {
    // A parent goes into the list before its children, so later entries are drawn in front. A
    // parent that misses the point is still searched unless it clips, since its children may stick
    // out of it.
    if (!w.active() || w.destroyed()) return;
    const Rect& r = place.screen;
    if (w.raycastTarget && r.Contains(p)) out.push_back(&w);
    if (w.clipChildren && !r.Contains(p)) return;
    if (w.childCulling == Widget::ChildCulling::None) {
        // A leaf that takes no hits needs no placement: most of the tree at every press.
        for (const auto& child : w.children())
            if ((child->raycastTarget || !child->children().empty()) && child->active() &&
                !child->destroyed())
                Collect(*child, p, out, child->PlaceIn(&place));
        return;
    }
    w.ForEachChildIn({p, p}, place, [&](Widget& child, const Widget::Placement& cp) {
        Collect(child, p, out, cp);
    });
}

// Walks up from w to the nearest widget of type T that accept takes, passing over those it
// refuses; a null w gives null.
template <typename T>
T* AncestorOrSelf(Widget* w, const std::function<bool(T&)>& accept) {
    for (; w; w = w->parent())
        if (auto* t = dynamic_cast<T*>(w); t && accept(*t)) return t;
    return nullptr;
}

// A disabled button or field is not clickable, so a press on it goes to a clickable ancestor if
// there is one.
bool IsClickable(Widget* w) {
    if (auto* b = dynamic_cast<Button*>(w)) return b->interactable;
    if (auto* f = dynamic_cast<TextField*>(w)) return f->interactable;
    return false;
}

}  // namespace

EventSystem::EventSystem(ScreenRoot& root, bool touchMode) : root_(root), touchMode_(touchMode) {}

std::vector<Widget*> EventSystem::RaycastAll(Float2 screenPixels) const {
    std::vector<Widget*> hits;
    Collect(root_, root_.UnitsFromPixels(screenPixels), hits, root_.placement());
    std::reverse(hits.begin(), hits.end());
    return hits;
}

Widget* EventSystem::FrontMost(Float2 pos) const {
    auto hits = RaycastAll(pos);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::wantsTextInput() const {
    auto* f = dynamic_cast<TextField*>(focused_);
    return f && f->focused() && f->interactable;
}

void EventSystem::SetFocus(Widget* widget) {
    if (widget == focused_) return;
    Widget* old = focused_;
    // Set before Blur, so that a look at the focus from there already finds the new widget. A
    // field that is not interactable ends with no focus at all.
    focused_ = widget;
    if (auto* f = dynamic_cast<TextField*>(old)) f->Blur();
    if (auto* f = dynamic_cast<TextField*>(focused_)) {
        if (f->interactable)
            f->Focus();
        else
            focused_ = nullptr;
    }
}

// The pointer entry itself stays, with its targets cleared, so the later release still finds and
// removes it but clicks nothing.
void EventSystem::Forget(const Widget* widget) {
    if (focused_ == widget) focused_ = nullptr;
    for (auto& p : pointers_) {
        if (p.pressTarget == widget) p.pressTarget = nullptr;
        if (p.scroll == widget) p.scroll = nullptr;
    }
}

// The cast lets through null and text fields, which are press targets too but have no pressed look
// here.
void EventSystem::SetPressed(Widget* target, bool pressed) {
    if (auto* b = dynamic_cast<Button*>(target)) b->pressed = pressed;
}

void EventSystem::Press(int id, Float2 pos) {
    Pointer p;
    p.id = id;
    p.pressPosition = p.lastPosition = pos;
    Widget* hit = FrontMost(pos);
    p.pressTarget = AncestorOrSelf<Widget>(hit, [](Widget& w) { return IsClickable(&w); });
    p.scroll = AncestorOrSelf<ScrollView>(hit, [](ScrollView&) { return true; });
    SetPressed(p.pressTarget, true);
    // Pressing anything that cannot take focus clears it, as on every platform.
    Widget* focus = AncestorOrSelf<Widget>(hit, [](Widget& w) { return w.selectable; });
    if (focus && !IsClickable(focus) &&
        (dynamic_cast<Button*>(focus) || dynamic_cast<TextField*>(focus)))
        focus = nullptr;
    SetFocus(focus);
    // Stored even when the press hit nothing, so that the moves and the release of this id are
    // matched to it.
    pointers_.push_back(p);
}

void EventSystem::Move(Pointer& p, Float2 pos) {
    if (p.scroll && !p.dragging) {
        float dx = pos.x - p.pressPosition.x, dy = pos.y - p.pressPosition.y;
        // With the threshold at 12, a move of 9 across and 12 down is 15 pixels and starts the
        // drag. From then on the click is off, even if the pointer comes back to where it was
        // pressed.
        if (std::sqrt(dx * dx + dy * dy) >= dragThreshold) {
            p.dragging = true;
            p.eligibleForClick = false;
            SetPressed(p.pressTarget, false);
        }
    }
    if (p.dragging && p.scroll) {
        // Measured from the last position, not from the press: pressed at y 100, moved to 108 and
        // then to 115, the view scrolls by 7 pixels' worth, and the first 8 are not made up.
        Float2 deltaUnits = root_.UnitsFromPixels(pos - p.lastPosition);
        p.scroll->ScrollBy(deltaUnits);
    }
    if (!p.dragging && p.pressTarget) {
        Widget* over =
            AncestorOrSelf<Widget>(FrontMost(pos), [](Widget& w) { return IsClickable(&w); });
        SetPressed(p.pressTarget, over == p.pressTarget);
    }
    p.lastPosition = pos;
}

void EventSystem::Release(Pointer& p, Float2 pos) {
    SetPressed(p.pressTarget, false);
    // Text fields have nothing to do here, since they took the focus at the press.
    if (p.eligibleForClick && p.pressTarget) {
        Widget* over =
            AncestorOrSelf<Widget>(FrontMost(pos), [](Widget& w) { return IsClickable(&w); });
        if (over == p.pressTarget && over->activeInHierarchy()) {
            if (auto* b = dynamic_cast<Button*>(over); b && b->onClick) {
                auto handler = b->onClick;  // the handler may destroy the button
                handler();
            }
        }
    }
}

void EventSystem::Wheel(Float2 pos, float notches) {
    Widget* hit = FrontMost(pos);
    if (auto* s = AncestorOrSelf<ScrollView>(hit, [](ScrollView&) { return true; })) {
        float d = notches * s->wheelStep;
        // Wheel away from the user shows what lies before: content moves down or right.
        s->ScrollBy({s->horizontal && !s->vertical ? d : 0, -d});
    }
}

void EventSystem::Process(const Input& input) {
    // A field that was hidden (its menu closed) gives up the focus.
    if (focused_ && !focused_->activeInHierarchy()) SetFocus(nullptr);
    // What was typed goes to the field that had the focus before this frame's presses: within a
    // frame the order of typing and presses is lost, and typing then tapping is the likely one.
    // Keys and text keep their own order: backspace then a letter is not the letter then
    // backspace.
    if (auto* f = dynamic_cast<TextField*>(focused_); f && f->focused()) {
        for (const Input::Typed& t : input.typing()) {
            if (!t.key) {
                f->InsertText(t.text);
                continue;
            }
            // Either key ends the typing: the focus goes, and whatever else was typed in this
            // frame is dropped.
            if (*t.key == Key::Return || *t.key == Key::Escape) {
                SetFocus(nullptr);
                break;
            }
            f->HandleKey(*t.key);
        }
    }
    if (touchMode_) {
        for (const Touch& t : input.touches()) {
            auto it = std::find_if(pointers_.begin(), pointers_.end(),
                                   [&](const Pointer& p) { return p.id == t.fingerId; });
            if (t.phase == TouchPhase::Began) {
                if (it == pointers_.end()) Press(t.fingerId, t.position);
                continue;
            }
            // A finger whose start made no pointer here is ignored until it begins again.
            if (it == pointers_.end()) continue;
            if (t.phase == TouchPhase::Moved) Move(*it, t.position);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                // Copied and erased before Release, because a click handler runs there and the
                // iterator must not be used after it.
                Pointer p = *it;
                pointers_.erase(it);
                if (t.phase == TouchPhase::Ended)
                    Release(p, t.position);
                else
                    SetPressed(p.pressTarget, false);
            }
        }
    } else {
        Float2 m = input.mousePosition();
        auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [](const Pointer& p) { return p.id == -1; });
        // One step a frame is enough, since Input reports a press and release that arrive together
        // over two frames.
        if (input.GetMouseButtonDown(0) && it == pointers_.end()) {
            Press(-1, m);
        } else if (it != pointers_.end()) {
            if (it->lastPosition != m) Move(*it, m);
            if (input.GetMouseButtonUp(0)) {
                Pointer p = *it;
                pointers_.erase(it);
                Release(p, m);
            }
        }
        if (input.mouseWheel() != 0) Wheel(m, input.mouseWheel());
    }
}

}  // namespace bw
