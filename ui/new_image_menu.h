#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

// Makes a new blank frame of a typed size.
class NewImageMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

};

}  // namespace bw
