#include "model/session.h"

#include <utility>

namespace bw {

void Session::SetTools(int32_t current, int32_t previous) {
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
    if (it != toolValues_.end() && it->second == values) return;
    toolValues_[toolId] = std::move(values);
    Changed();
}

void Session::SetSelection(Selection selection) {
    if (selection == selection_) return;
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

void Session::Changed() {
    ++revision_;
    Change c;
    c.what = Change::What::Session;
    notices_.Notify(c);
}

}  // namespace bw
