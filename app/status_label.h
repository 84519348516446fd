#pragma once

#include <string>

#include "platform/engine.h"

namespace bw {

class Label;

// Shows which frame is on the canvas and its size, e.g. "Frame 2 / 3 · 16 × 16".
class StatusLabel : public Component {
public:
    void Update() override;
    Label* output = nullptr;

private:
    std::string shown_;  // the line before it was fitted to the box
};

}  // namespace bw
