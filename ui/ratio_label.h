#pragma once

#include "platform/engine.h"

namespace bw {

class Label;

// A diagnostic label that shows the screen's aspect, the number the layout choice rests on.
class AspectTest : public Component {
public:
    void Update() override;

    Label* output = nullptr;
};

// A float in its shortest round-trip decimal form, as "{0}" formats it.
std::string FormatFloat(float value);

}  // namespace bw
