#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace bw {

class PixelTool;

// The settings of one tool as slider rows, with the tool's live preview.
class ToolSettingMenu : public Menu {
public:
    void Initialize() override;
    void Open() override;
    void Close() override;

    PixelTool* currentTool = nullptr;
};

}  // namespace bw
