#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

// The colour picker: hue, saturation–value and transparency, added to the palette.
class ColorMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

};

}  // namespace bw
