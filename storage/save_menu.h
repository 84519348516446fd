#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

// Exports every frame as PNG under a typed name.
class SaveMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

};

}  // namespace bw
