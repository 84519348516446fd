#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

// The frames as a strip of thumbnails: select, add, copy, delete, move and play.
class AnimationMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

    int32_t selected = 0;
};

}  // namespace bw
