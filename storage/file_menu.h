#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

// Browses folders and imports ticked pictures as frames.
class FileMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

};

}  // namespace bw
