/*
 * Changes the editing state and tells the subscribers. Setters that compare return silently when
 * nothing differs; the others notify on each call. State the work keeps goes through Changed,
 * which also counts the revision up, while the selection, onion options, precision cursor and
 * messages only send a notice.
 */
#include "model/session.h"

#include <algorithm>
#include <utility>

namespace bw {

void Session::SetTools(int32_t current, int32_t previous) {
    // Both tools are compared and stored together, so one switch counts as one revision, not two.
    if (current == currentTool_ && previous == prevTool_) return;
    currentTool_ = current;
    prevTool_ = previous;
    Changed();
}

void Session::SetCopyBuffer(TexturePtr buffer) {
    // A buffer with new pixels is a change even when it is the same texture.
    copyBuffer_ = std::move(buffer);
    Changed();
}

void Session::SetToolValues(const std::string& toolId, std::vector<float> values) {
    auto it = toolValues_.find(toolId);
    // Looked up with find, so a tool's first values count as a change even when they are an empty
    // list.
    if (it != toolValues_.end() && it->second == values) return;
    toolValues_[toolId] = std::move(values);
    Changed();
}

void Session::SetSelection(Selection selection) {
    if (selection == selection_) return;
    // Stored before the notice goes out, so a subscriber that reads the session sees the new
    // selection.
    selection_ = std::move(selection);
    Change c;
    c.what = Change::What::Selection;
    notices_.Notify(c);
}

void Session::Say(const std::string& text) {
    Change c;
    c.what = Change::What::Message;
    c.text = text;
    notices_.Notify(c);
}

void Session::Toast(const std::string& text) {
    Change c;
    c.what = Change::What::Toast;
    c.text = text;
    notices_.Notify(c);
}

Session::OnionOptions Session::OnionOptions::Held() const {
    OnionOptions o = *this;
    o.frames = std::clamp(o.frames, 1, kMostFrames);
    o.opacity = std::clamp(o.opacity, kLeastOpacity, kMostOpacity);
    return o;
}

void Session::SetOnionOptions(const OnionOptions& options) {
    // Compared after clamping: asking for an opacity of 95 when 90 is already set changes nothing.
    const OnionOptions held = options.Held();
    if (held == onionOptions_) return;
    onionOptions_ = held;
    Change c;
    c.what = Change::What::Session;
    notices_.Notify(c);
}

void Session::SetPrecision(const Precision& precision) {
    Precision held = precision;
    held.offsetDp = {
        std::clamp(held.offsetDp.x, -Precision::kMostOffsetDp, Precision::kMostOffsetDp),
        std::clamp(held.offsetDp.y, -Precision::kMostOffsetDp, Precision::kMostOffsetDp)};
    if (held == precision_) return;
    precision_ = held;
    Change c;
    c.what = Change::What::Session;
    notices_.Notify(c);
}

void Session::Changed() {
    ++revision_;
    Change c;
    c.what = Change::What::Session;
    notices_.Notify(c);
}

}  // namespace bw
