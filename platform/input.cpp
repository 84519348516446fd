/*
 * Turns the events that arrived between two frames into state that stays fixed until the next
 * BeginFrame. BeginFrame first ages the previous state: ended fingers go, one-frame flags are
 * cleared, and releases and samples held back earlier become current. Only then does it apply the
 * new events in order, and last it rebuilds the public touch list. A release in the same frame as
 * its press is split over two frames through the pending flags and the second sample lists, so
 * code that polls once per frame sees both.
 */
#include "platform/input.h"

#include <algorithm>

namespace bw {

// A button outside 0 to 2 reads as one that is neither pressed nor held. The shared static keeps
// the returned reference valid.
const Input::ButtonState& Input::Button(int b) const {
    static const ButtonState none;
    return (b >= 0 && b < 3) ? buttons_[b] : none;
}

// A finger that ended this frame still counts, since it stays listed until the next BeginFrame.
bool Input::pointerActive() const {
    if (!fingers_.empty()) return true;
    for (const auto& b : buttons_)
        if (b.down || b.held || b.up || b.pendingUp) return true;
    return false;
}

// A held button alone does not count, nor does a stationary finger with nothing pending. A finger
// that began does, because its phase turns stationary in the next frame.
bool Input::changesByItself() const {
    for (const auto& b : buttons_)
        if (b.down || b.up || b.pendingUp) return true;
    for (const Finger& f : fingers_)
        if (f.touch.phase != TouchPhase::Stationary || f.pendingEnd || f.pendingCancel ||
            !f.nextSamples.empty())
            return true;
    return !nextMouseSamples_.empty();
}

void Input::AddMouseSample(PointerSample sample, bool deferred) {
    (deferred ? nextMouseSamples_ : mouseSamples_).push_back(sample);
}

void Input::BeginFrame(const std::vector<RawEvent>& events) {
    // Fingers that ended last frame leave the list now.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    // Samples held back last frame become this frame's first ones, ahead of those from new events.
    // The swap leaves the old samples in the other list, hence the clear.
    for (auto& f : fingers_) {
        f.seenThisFrame = false;
        f.touch.phase = TouchPhase::Stationary;
        f.samples.swap(f.nextSamples);
        f.nextSamples.clear();
    }
    mouseSamples_.swap(nextMouseSamples_);
    nextMouseSamples_.clear();
    // Once a release is held back for the next frame, the mouse's later samples follow it.
    bool deferMouse = false;
    // A press or release is flagged for a single frame, while held carries over until the release
    // is reported.
    for (auto& b : buttons_) {
        b.down = false;
        b.up = false;
        if (b.pendingUp) {
            b.held = false;
            b.up = true;
            b.pendingUp = false;
        }
    }
    // Ends that arrived in the frame their finger began are reported now.
    for (auto& f : fingers_) {
        // Runs after the phases were reset to stationary, which would otherwise overwrite the end.
        // The finger is then dropped by the next BeginFrame.
        if (f.pendingEnd || f.pendingCancel) {
            f.touch.phase = f.pendingCancel ? TouchPhase::Canceled : TouchPhase::Ended;
            f.pendingEnd = f.pendingCancel = false;
            f.seenThisFrame = true;
        }
    }
    wheel_ = 0;
    text_.clear();
    keys_.clear();
    typing_.clear();

    // Ended fingers are passed over, so an id used again in the frame its old finger ends gets an
    // entry of its own. A finger whose end is still pending is found.
    auto find = [this](int32_t id) {
        return std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) {
            return f.touch.fingerId == id && f.touch.phase != TouchPhase::Ended &&
                   f.touch.phase != TouchPhase::Canceled;
        });
    };

    for (const RawEvent& e : events) {
        switch (e.kind) {
            case RawEvent::Kind::FingerDown: {
                if (find(e.id) != fingers_.end()) break;
                Finger f;
                f.touch = {e.id, e.position, TouchPhase::Began};
                f.seenThisFrame = true;
                f.samples.push_back({e.position, TouchPhase::Began});
                fingers_.push_back(std::move(f));
                break;
            }
            case RawEvent::Kind::FingerMove: {
                auto it = find(e.id);
                if (it == fingers_.end() || it->pendingEnd || it->pendingCancel) break;
                // Began outlasts moves in the same frame, so the press is not lost; the position
                // still follows. A move to the same place leaves the phase alone but is kept as a
                // sample.
                if (it->touch.position != e.position && it->touch.phase != TouchPhase::Began)
                    it->touch.phase = TouchPhase::Moved;
                it->touch.position = e.position;
                it->samples.push_back({e.position, TouchPhase::Moved});
                break;
            }
            case RawEvent::Kind::FingerUp:
            case RawEvent::Kind::FingerCancel: {
                auto it = find(e.id);
                if (it == fingers_.end()) break;
                bool cancel = e.kind == RawEvent::Kind::FingerCancel;
                // A cancel comes without a place of its own: the finger was last where it moved.
                PointerSample last{cancel ? it->touch.position : e.position,
                                   cancel ? TouchPhase::Canceled : TouchPhase::Ended};
                if (it->touch.phase == TouchPhase::Began) {
                    // Keep the begin visible for one frame; report the end in the next.
                    (cancel ? it->pendingCancel : it->pendingEnd) = true;
                    it->nextSamples.push_back(last);
                } else {
                    it->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
                    it->samples.push_back(last);
                }
                if (e.kind == RawEvent::Kind::FingerUp && it->touch.phase != TouchPhase::Began)
                    it->touch.position = e.position;
                break;
            }
            case RawEvent::Kind::MouseDown:
                mouse_ = e.position;
                // A second press of a button already held changes nothing but the mouse position.
                if (e.id >= 0 && e.id < 3 && !buttons_[e.id].held) {
                    buttons_[e.id].down = true;
                    buttons_[e.id].held = true;
                    AddMouseSample({e.position, TouchPhase::Began, e.id}, deferMouse);
                }
                break;
            case RawEvent::Kind::MouseUp:
                mouse_ = e.position;
                if (e.id >= 0 && e.id < 3 && buttons_[e.id].held && !buttons_[e.id].pendingUp) {
                    // Press and release in one frame: this frame reports down and held, the next
                    // reports up and no longer held. The flag is set before the sample is added,
                    // so the release itself is held back too.
                    if (buttons_[e.id].down) {
                        buttons_[e.id].pendingUp = true;
                        deferMouse = true;
                    } else {
                        buttons_[e.id].held = false;
                        buttons_[e.id].up = true;
                    }
                    AddMouseSample({e.position, TouchPhase::Ended, e.id}, deferMouse);
                }
                break;
            case RawEvent::Kind::MouseMove:
                mouse_ = e.position;
                AddMouseSample({e.position, TouchPhase::Moved}, deferMouse);
                break;
            case RawEvent::Kind::Wheel:
                wheel_ += e.wheel;
                break;
            case RawEvent::Kind::Text:
                text_ += e.text;
                // Text that follows text is one piece.
                if (!typing_.empty() && !typing_.back().key)
                    typing_.back().text += e.text;
                else
                    typing_.push_back({std::nullopt, e.text});
                break;
            case RawEvent::Kind::KeyDown:
                keys_.push_back(e.key);
                typing_.push_back({e.key, {}});
                break;
        }
    }

    // Rebuilt in the order of the fingers, so an index means the same finger in the touch list and
    // in GetTouchSamples.
    touches_.clear();
    for (const auto& f : fingers_)
        touches_.push_back(f.touch);
}

}  // namespace bw
